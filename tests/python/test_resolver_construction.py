"""EntityResolver(values, aliases, ...): argument conversion, setting checks, alias dicts,
and what an instance is."""
import math
import weakref

import pytest

import velkorin
from conftest import names
from velkorin import EntityResolver

DEFAULT_CONFIG = {
    "query": {"max_edit_distance": 2, "min_trigram_similarity": 0.3, "max_candidates": 100},
    "min_raw_score": None,
    "abstention": {"enabled": True, "require_meaningful_token_evidence": True,
                   "reject_numeric_mismatch": True, "min_fuzzy_token_similarity": 0.8},
}


@pytest.mark.parametrize("values, expected_len", [
    ([], 0),
    (("Paris", "Lyon"), 2),
    (["Paris", "Paris", "PARIS"], 3),   # duplicates and equal normal forms all count
    (["Paris", "!!!", ""], 1),          # empty normal forms are dropped
])
def test_len_counts_kept_values(values, expected_len):
    r = EntityResolver(values)
    assert r.len() == expected_len
    assert r.is_empty() == (expected_len == 0)


def test_default_config():
    assert EntityResolver(["a"]).config() == DEFAULT_CONFIG
    assert list(EntityResolver(["a"]).config()) == ["query", "min_raw_score", "abstention"]


def test_largest_limits_are_usable():
    r = EntityResolver(["Paris", "Lyon"], max_edit_distance=2**32 - 1, max_candidates=2**64 - 1)
    assert r.config()["query"]["max_candidates"] == 2**64 - 1
    assert r.resolve("parsi")[0]["name"] == "Paris"


def test_settings_are_stored():
    r = EntityResolver(["a"], max_edit_distance=0, min_trigram_similarity=1, max_candidates=7,
                       min_raw_score=-0.0, abstention_enabled=False,
                       require_meaningful_token_evidence=False, reject_numeric_mismatch=False,
                       min_fuzzy_token_similarity=0.0)
    c = r.config()
    assert c["query"] == {"max_edit_distance": 0, "min_trigram_similarity": 1.0, "max_candidates": 7}
    assert type(c["query"]["min_trigram_similarity"]) is float
    assert c["min_raw_score"] == 0.0
    assert c["abstention"] == {"enabled": False, "require_meaningful_token_evidence": False,
                               "reject_numeric_mismatch": False, "min_fuzzy_token_similarity": 0.0}


@pytest.mark.parametrize("kwargs, message", [
    ({"min_trigram_similarity": 1.0000001}, "min_trigram_similarity must be between 0.0 and 1.0"),
    ({"min_trigram_similarity": math.nan}, "min_trigram_similarity must be between 0.0 and 1.0"),
    ({"min_trigram_similarity": -0.1}, "min_trigram_similarity must be between 0.0 and 1.0"),
    ({"min_trigram_similarity": 2, "max_candidates": 0},
     "min_trigram_similarity must be between 0.0 and 1.0"),
    ({"max_candidates": 0}, "max_candidates must be greater than 0"),
    ({"min_raw_score": -1e-300}, "min_raw_score must be a finite non-negative number"),
    ({"min_raw_score": math.inf}, "min_raw_score must be a finite non-negative number"),
    ({"min_fuzzy_token_similarity": math.inf}, "min_fuzzy_token_similarity must be between 0.0 and 1.0"),
])
def test_bad_settings_raise_the_first_message(kwargs, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        EntityResolver(["a"], **kwargs)


@pytest.mark.parametrize("args, kwargs, error", [
    (("Paris",), {}, TypeError),                       # a str is not a list of values
    (((v for v in ["a"]),), {}, TypeError),            # a generator is not a sequence
    ((["a", 1],), {}, TypeError),
    ((["a"],), {"max_candidates": -1}, OverflowError),
    ((["a"],), {"max_edit_distance": 2**32}, OverflowError),
    ((["a"],), {"max_edit_distance": 1.0}, TypeError),
    ((["a"],), {"abstention_enabled": None}, TypeError),
    ((["a"],), {"abstention_enabled": 1}, TypeError),
    ((["a"],), {"min_raw_score": "0.5"}, TypeError),
    ((["a"], None, 3), {}, TypeError),                  # at most two positional arguments
    ((), {}, TypeError),
    ((["a"],), {"aliases": [("a", ["b"])]}, TypeError),  # aliases must be a dict
    ((["a"],), {"aliases": {"a": "b"}}, TypeError),      # a str is not a list of aliases
    ((["a"],), {"aliases": {1: ["b"]}}, TypeError),
])
def test_conversion_errors(args, kwargs, error):
    with pytest.raises(error):
        EntityResolver(*args, **kwargs)


def test_conversion_errors_name_the_argument_and_come_before_setting_checks():
    with pytest.raises(TypeError, match=r"^argument 'aliases': "):
        EntityResolver(["a"], {"a": "b"}, max_candidates=0)
    with pytest.raises(TypeError, match=r"^argument 'abstention_enabled': "):
        EntityResolver(["a"], max_candidates=0, abstention_enabled=None)


def test_aliases_attach_to_the_exact_value_text():
    r = EntityResolver(["Lyon", "Paris"], {"Paris": ["Lutetia"], "paris": ["Paname"], "Nice": ["x"]})
    found = r.resolve("Lutetia")
    assert names(found)[:1] == ["Paris"]
    assert found[0]["matched_alias"] == "lutetia"
    assert all(c.get("matched_alias") != "paname" for c in r.resolve("Paname"))


def test_alias_dict_subclass_hooks_are_not_used():
    class Tricky(dict):
        def __getitem__(self, key):
            raise AssertionError("lookup hook used")

        def items(self):
            raise AssertionError("iteration hook used")

    r = EntityResolver(["Paris"], Tricky({"Paris": ["Lutetia"]}))
    assert names(r.resolve("Lutetia"))[:1] == ["Paris"]


@pytest.mark.parametrize("mutation, message", [
    (lambda d: d.__setitem__("zzz", ["new"]), "dictionary changed size during iteration"),
    (lambda d: (d.pop("b"), d.__setitem__("c", ["x"])), "dictionary keys changed during iteration"),
])
def test_alias_dict_changed_during_the_walk_is_a_panic(mutation, message):
    aliases = {}

    class Mutating:
        """A sequence of aliases whose conversion changes the dict being walked."""
        def __len__(self):
            mutation(aliases)
            return 1

        def __getitem__(self, i):
            if i == 0:
                return "alias"
            raise IndexError

    aliases["a"] = ["x"]
    aliases["b"] = Mutating()
    with pytest.raises(BaseException) as info:
        EntityResolver(["a", "b"], aliases)
    panic = info.value
    assert not isinstance(panic, Exception)
    assert type(panic).__name__ == "PanicException"
    assert type(panic).__module__ == "velkorin"
    assert str(panic) == message


def test_instances_are_sealed():
    r = EntityResolver(["a"])
    with pytest.raises(AttributeError):
        r.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(r)
    with pytest.raises(TypeError):
        len(r)  # `len` is a method, not the length protocol
    assert r.len() == 1
    assert type(r) is EntityResolver


def test_static_constructors_work_on_instances_too():
    r = EntityResolver(["a"])
    for make in (EntityResolver.from_records, r.from_records):
        assert make(["x", "y"]).len() == 2
