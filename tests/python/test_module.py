"""The module frame: import rules, module attributes, the two classes and argument binding."""
import inspect
import subprocess
import sys
import textwrap

import pytest

import velkorin

FULL_ORDER = ["__version__", "EntityResolver", "DatasetCatalog",
              "index_sqlite", "index_csv", "index_records", "normalize"]


def run_python(code):
    return subprocess.run([sys.executable, "-W", "error", "-c", textwrap.dedent(code)],
                          capture_output=True, text=True, timeout=60)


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
    (lambda: velkorin.normalize(), r"^argument 'text': missing required argument$"),
    (lambda: velkorin.normalize("a", "b"), r"takes at most 1 positional argument \(2 given\)"),
    (lambda: velkorin.normalize(txt="a"), r"^argument 'txt': unexpected keyword argument$"),
    (lambda: velkorin.normalize("a", text="b"), r"^argument 'text': given by position and by keyword$"),
    (lambda: velkorin.normalize(b"a"), r"^argument 'text': expected str, got bytes$"),
])
def test_binding_errors_name_the_argument(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def test_keyword_names_match_by_value_not_identity():
    runtime_name = "".join(["te", "xt"])  # a str that is not the interned parameter name
    assert velkorin.normalize(**{runtime_name: "ABC"}) == "abc"


def test_functions_carry_their_text_signatures():
    assert str(inspect.signature(velkorin.normalize)) == "(text)"
    assert not velkorin.normalize.__doc__  # empty after the signature marker
    assert velkorin.normalize.__module__ == "velkorin"
