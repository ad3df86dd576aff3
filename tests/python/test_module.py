"""The module frame: import rules, module attributes, the two classes and argument binding."""
import inspect
import sys

import pytest

import conftest
import velkorin

FULL_ORDER = ["__version__", "EntityResolver", "DatasetCatalog",
              "index_sqlite", "index_csv", "index_records", "normalize"]


def run_python(code):
    return conftest.run_python(code, "-W", "error")


def test_all_lists_the_added_names_in_import_order():
    assert velkorin.__version__ == "1.1.0"
    assert velkorin.__all__ == [n for n in FULL_ORDER if hasattr(velkorin, n)]
    assert {"__version__", "EntityResolver", "DatasetCatalog", "normalize"} <= set(velkorin.__all__)
    assert not hasattr(velkorin, "PanicException")  # made on first need, not at import


def test_reimport_gives_the_same_module():
    first = sys.modules.pop("velkorin")
    try:
        import velkorin as again
        assert again is first
    finally:
        sys.modules["velkorin"] = first


def test_import_raises_no_warning_and_second_interpreter_is_refused():
    result = run_python("""
        import sys
        import velkorin
        try:
            import _xxsubinterpreters as interpreters
        except ImportError:
            print("no-subinterpreters")
            raise SystemExit(0)
        sub = interpreters.create()
        interpreters.run_string(sub, f'''
        import sys
        sys.path[:] = {sys.path!r}
        try:
            import velkorin
        except ImportError as e:
            print("ImportError", e)
        else:
            print("imported", velkorin.__file__)
        ''')
    """)
    assert result.returncode == 0, result.stderr
    if "no-subinterpreters" in result.stdout:
        pytest.skip("this Python has no sub-interpreter module")
    assert result.stdout.startswith("ImportError"), result.stdout


@pytest.mark.parametrize("cls", [velkorin.EntityResolver, velkorin.DatasetCatalog])
def test_class_identity_and_subclassing_refused(cls):
    name = cls.__name__
    assert name in ("EntityResolver", "DatasetCatalog")
    assert cls.__qualname__ == name
    assert cls.__module__ == "velkorin"
    assert repr(cls) == f"<class 'velkorin.{name}'>"
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    with pytest.raises(TypeError):
        cls.extra = 1  # the classes themselves are immutable too


def test_entity_resolver_shows_its_constructor_signature():
    sig = str(inspect.signature(velkorin.EntityResolver))
    assert sig.startswith("(values, aliases=None, *, max_edit_distance=None")
    assert sig.endswith("reject_numeric_mismatch=True, min_fuzzy_token_similarity=None)")
    assert velkorin.EntityResolver.__doc__ == ""
    assert velkorin.DatasetCatalog.__doc__ is None


@pytest.mark.parametrize("args, kwargs", [((), {}), (("x.db",), {}), ((), {"path": "x"})])
def test_dataset_catalog_cannot_be_called(args, kwargs):
    with pytest.raises(TypeError, match=r"^No constructor defined for DatasetCatalog$"):
        velkorin.DatasetCatalog(*args, **kwargs)


@pytest.mark.parametrize("call, message", [
    (lambda: velkorin.normalize(), r"^normalize\(\) argument 'text': missing required argument$"),
    (lambda: velkorin.normalize("a", "b"),
     r"^normalize\(\) takes at most 1 positional argument \(2 given\)$"),
    (lambda: velkorin.normalize(txt="a"),
     r"^normalize\(\) argument 'txt': unexpected keyword argument$"),
    (lambda: velkorin.normalize("a", text="b"),
     r"^normalize\(\) argument 'text': given by position and by keyword$"),
    (lambda: velkorin.normalize(**{"text": "a", "x": 1}),
     r"^normalize\(\) argument 'x': unexpected keyword argument$"),
    (lambda: velkorin.normalize(b"a"), r"^argument 'text': expected str, got bytes$"),
    (lambda: velkorin.EntityResolver(["a"], None, 1),
     r"^EntityResolver\(\) takes at most 2 positional arguments \(3 given\)$"),
    (lambda: velkorin.DatasetCatalog.from_sqlite(1, 2),
     r"^DatasetCatalog\.from_sqlite\(\) takes at most 1 positional argument \(2 given\)$"),
    (lambda: velkorin.index_sqlite(1, 2),
     r"^index_sqlite\(\) takes at most 1 positional argument \(2 given\)$"),
])
def test_binding_errors_name_the_function_and_argument(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def every_callable():
    """(qualified name as Python shows it, callable) for every function and method of the module
    and both classes, instance methods bound to an instance."""
    resolver = velkorin.EntityResolver(["a"])
    catalog = velkorin.index_records([{"a": "x"}])
    yield "EntityResolver", velkorin.EntityResolver
    for cls, instance in ((velkorin.EntityResolver, resolver), (velkorin.DatasetCatalog, catalog)):
        for name in vars(cls):
            if not name.startswith("_") and callable(getattr(instance, name)):
                yield f"{cls.__name__}.{name}", getattr(instance, name)
    for name in ("index_sqlite", "index_csv", "index_records", "normalize"):
        yield name, getattr(velkorin, name)


def test_every_binding_error_names_its_function():
    # Surplus positional arguments, an unexpected keyword and a missing argument: binding fails
    # before any argument is converted, in every method (static ones and those without
    # arguments, which Python itself refuses, included).
    for qualified, function in every_callable():
        parameters = inspect.signature(function).parameters.values()
        positional = sum(p.kind == p.POSITIONAL_OR_KEYWORD for p in parameters)
        prefix = "^" + qualified.replace(".", r"\.") + r"\(\) "
        with pytest.raises(TypeError, match=prefix + "takes "):
            function(*[None] * (positional + 1))
        with pytest.raises(TypeError, match=prefix):
            function(no_such_argument=None)
        if any(p.default is p.empty for p in parameters):
            with pytest.raises(TypeError, match=prefix + "argument '.*': missing required"):
                function()


def test_keyword_names_match_by_value_not_identity():
    runtime_name = "".join(["te", "xt"])  # a str that is not the interned parameter name
    assert velkorin.normalize(**{runtime_name: "ABC"}) == "abc"


def test_functions_carry_their_text_signatures():
    assert str(inspect.signature(velkorin.normalize)) == "(text)"
    assert not velkorin.normalize.__doc__  # empty after the signature marker
    assert velkorin.normalize.__module__ == "velkorin"


SETTINGS = ("max_edit_distance=None, min_trigram_similarity=None, max_candidates=None, "
            "min_raw_score=None, abstention_enabled=True, require_meaningful_token_evidence=True, "
            "reject_numeric_mismatch=True, min_fuzzy_token_similarity=None")
PRIOR_OPTIONS = ("context_year=None, context_start_year=None, context_end_year=None, "
                 "raw_score_margin=0.5, max_raw_score_boost=0.75")
# The method table of EntityResolver, in table order, with each method's text signature.
ENTITY_RESOLVER_METHODS = {
    # inspect shows string defaults with single quotes; the stored text uses double quotes.
    "from_records": "(records, value_key='value', aliases_key='aliases', alias_separator=None, "
                    f"prior_key=None, frequency_key=None, *, {SETTINGS})",
    "from_csv": "(path, value_column, aliases_column=None, alias_separator='|', delimiter=',', "
                f"prior_column=None, frequency_column=None, *, has_headers=True, {SETTINGS})",
    "from_bytes": "(data)",
    "load": "(path)",
    "from_file": "(path)",
    "to_bytes": "()",
    "save": "(path)",
    "to_file": "(path)",
    "len": "()",
    "is_empty": "()",
    "estimated_memory_bytes": "()",
    "config": "()",
    "resolve": "(query, top_n=5)",
    "resolve_many": "(queries, top_n=5)",
    "resolve_response": "(query, top_n=5, include_explanations=False, min_raw_score=None)",
    "resolve_many_response": "(queries, top_n=5, include_explanations=False, min_raw_score=None, "
                             f"priors=None, {PRIOR_OPTIONS})",
    "resolve_with_priors": f"(query, priors, top_n=5, {PRIOR_OPTIONS}, include_explanations=False, "
                           "min_raw_score=None)",
    "resolve_anchor_token": "(query, top_n=5)",
    "resolve_anchor_token_response": f"(query, top_n=5, priors=None, {PRIOR_OPTIONS})",
}


def test_entity_resolver_method_table():
    cls = velkorin.EntityResolver
    public = [name for name, value in vars(cls).items() if not name.startswith("_")]
    assert public == list(ENTITY_RESOLVER_METHODS)
    instance = cls(["a"])
    for name, signature in ENTITY_RESOLVER_METHODS.items():
        assert str(inspect.signature(getattr(instance, name))) == signature, name
        assert not getattr(cls, name).__doc__, name
    assert 'alias_separator="|", delimiter=","' in cls.from_csv.__text_signature__
    for name in ("from_records", "from_csv", "from_bytes", "load", "from_file"):
        assert isinstance(vars(cls)[name], staticmethod), name
