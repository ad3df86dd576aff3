"""EntityResolver.from_records: string and dict-like records, keys, aliases, priors and
frequencies, and the record-position messages."""
import pytest

from conftest import boosts, names
from velkorin import EntityResolver


def test_strings_and_dicts_mix():
    r = EntityResolver.from_records(["Paris", {"value": "Lyon", "aliases": ["Lugdunum"]}])
    assert r.len() == 2
    hit = r.resolve("Lugdunum")[0]
    assert (hit["name"], hit["matched_alias"]) == ("Lyon", "lugdunum")  # the alias as indexed


@pytest.mark.parametrize("records, expected_len", [
    ([], 0),
    ("abc", 3),                      # a str is iterated character by character
    ({"Paris": 1, "Lyon": 2}, 2),    # a dict contributes its keys
    ([{"value": 42}], 1),            # non-str values go through str()
])
def test_iterables_of_records(records, expected_len):
    assert EntityResolver.from_records(records).len() == expected_len


def test_non_string_value_becomes_its_text():
    r = EntityResolver.from_records([{"value": 42}, {"value": 1.5}])
    assert names(r.resolve("42"))[:1] == ["42"]


class Lookup:
    """Dict-like only through item lookup."""
    def __init__(self, data):
        self.data = data

    def __getitem__(self, key):
        return self.data[key]


def test_any_object_with_item_lookup_is_a_record():
    r = EntityResolver.from_records([Lookup({"value": "Paris", "aliases": "Lutece"})])
    assert r.resolve("Lutece")[0]["matched_alias"] == "lutece"


@pytest.mark.parametrize("records, kwargs, message", [
    (None, {}, "records must be an iterable of dict-like objects or canonical value strings"),
    (5, {}, "records must be an iterable of dict-like objects or canonical value strings"),
    (["Paris", ["not", "a", "record"]], {}, "record 1 must be dict-like or a canonical value string"),
    ([7], {}, "record 0 must be dict-like or a canonical value string"),
    ([{"name": "x"}], {}, "record 0 is missing value_key 'value'"),
    ([{"name": "x"}], {"value_key": "  name  "}, None),
    ([{"value": None}], {}, "record 0 value_key 'value' could not be converted to string: value must not be None"),
    ([{"value": "a", "aliases": 5}], {},
     "record 0 aliases_key 'aliases' is invalid: aliases must be a string, sequence of strings, or None"),
    ([{"value": "a", "aliases": ["b", None]}], {},
     "record 0 aliases_key 'aliases' is invalid: value must not be None"),
    ([{"value": "a", "p": "abc"}], {"prior_key": "p"},
     "record 0 key 'p' is invalid: numeric prior/frequency value must parse as a number"),
    ([{"value": "a", "p": -1}], {"prior_key": " p "},
     "record 0 key 'p' is invalid: numeric prior/frequency value must be a finite non-negative number"),
    ([{"value": "a", "p": [1]}], {"prior_key": "p"},
     "record 0 key 'p' is invalid: numeric prior/frequency value must be a number or string"),
    ([{"value": "a", "p": 1.5}], {"prior_key": "p"}, "prior score must be between 0.0 and 1.0"),
    ([{"value": "a", "f": "inf"}], {"frequency_key": "f"},
     "record 0 key 'f' is invalid: numeric prior/frequency value must be a finite non-negative number"),
    (["a"], {"value_key": "   "}, "value_key must not be empty"),
    (["a"], {"prior_key": "p", "frequency_key": "f"},
     "provide either a prior score key/column or a frequency key/column, not both"),
    ([{"value": "a"}], {"max_candidates": 0}, "max_candidates must be greater than 0"),
])
def test_record_errors(records, kwargs, message):
    if message is None:
        assert EntityResolver.from_records(records, **kwargs).len() == 1
        return
    with pytest.raises(ValueError) as info:
        EntityResolver.from_records(records, **kwargs)
    assert str(info.value) == message


def test_value_str_failure_message_is_kept():
    class Bad:
        def __str__(self):
            raise RuntimeError("no text")

    with pytest.raises(ValueError, match=r"^record 0 value_key 'value' could not be converted to string: no text$"):
        EntityResolver.from_records([{"value": Bad()}])


def test_caller_exceptions_pass_through():
    def failing():
        yield "a"
        raise KeyError("from the iterator")

    with pytest.raises(KeyError, match="from the iterator"):
        EntityResolver.from_records(failing())

    class Strict(dict):
        def __missing__(self, key):
            if key == "aliases":
                raise RuntimeError("lookup failed")
            raise KeyError(key)

    with pytest.raises(RuntimeError, match="lookup failed"):
        EntityResolver.from_records([Strict(value="a")])


@pytest.mark.parametrize("aliases, separator, expected", [
    ("a; b;; a", ";", ["a", "b"]),
    ([" a ", "a", ""], None, ["a"]),
    ("  one alias  ", None, ["one alias"]),
    (None, None, []),
])
def test_aliases_are_split_and_cleaned(aliases, separator, expected):
    r = EntityResolver.from_records([{"value": "Zzyzx", "aliases": aliases}], alias_separator=separator)
    for alias in expected:
        assert r.resolve(alias)[0].get("matched_alias") == alias


def test_aliases_key_none_ignores_alias_fields():
    r = EntityResolver.from_records([{"value": "Paris", "aliases": ["Lutetia"]}], aliases_key=None)
    assert all("matched_alias" not in c for c in r.resolve("Lutetia"))


def test_prior_scores_are_stored():
    # Two spellings with one normal form both match exactly, so the prior can apply.
    records = [{"value": "Paris", "p": " 0.25 "}, {"value": "paris!", "p": None}, {"value": "x"}]
    r = EntityResolver.from_records(records, prior_key="p")
    assert boosts(r, "paris") == {"Paris": pytest.approx(0.25 * 0.75), "paris!": pytest.approx(0.25 * 0.75)}
    assert r.to_bytes()[:4] == (2).to_bytes(4, "little")


def test_frequencies_become_log_scaled_priors():
    records = [{"value": "Lyon", "f": 100}, {"value": "LYON!", "f": 0},
               {"value": "Nice", "f": True * 10}, {"value": "nice.", "f": "0"}]
    r = EntityResolver.from_records(records, frequency_key="f")
    assert boosts(r, "lyon") == {"Lyon": pytest.approx(0.75), "LYON!": pytest.approx(0.75)}
    assert boosts(r, "nice") == {"Nice": pytest.approx(0.375), "nice.": pytest.approx(0.375)}


def test_frequencies_not_above_one_give_no_priors():
    records = [{"value": "a", "f": True}, {"value": "A.", "f": 0}, {"value": "b", "f": 0.5}]
    r = EntityResolver.from_records(records, frequency_key="f")
    assert boosts(r, "a") == {"a": None, "A.": None}
