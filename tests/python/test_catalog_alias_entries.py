"""The constructors' `aliases` argument: caller alias entries, their shape rules, their messages
and what a build makes of them."""
import pytest

import velkorin

ROWS = [{"country": "Norway"}, {"country": "Sweden"}, {"country": "Norway"}]


def entry(**overrides):
    e = {"table": "records", "column": "country", "canonical": "Norway", "aliases": ["Noreg"]}
    e.update(overrides)
    return {k: v for k, v in e.items() if v is not ...}


def aliases_of(catalog, value="Norway"):
    (listed,) = [v for v in catalog.field_values("records", "country", include_aliases=True)
                 if v["value"] == value]
    return [(a["alias"], a["source_field"], a["valid_from_year"], a["valid_to_year"])
            for a in listed["aliases"]]


def test_entries_add_aliases_under_their_value():
    catalog = velkorin.index_records(ROWS, aliases=[
        # Names compared by identifier form; aliases trimmed, blanks and repeats dropped, any
        # object made text; one str is one alias, never split.
        entry(table="Records", column=" COUNTRY", aliases=["Noreg", " Norge ", "", "Noreg"],
              valid_from_year=1905),
        entry(canonical="Sweden", aliases="Sverige, Svea rike"),
        entry(canonical="Finland", aliases=["Suomi"]),  # no such value: nothing added
    ])
    assert aliases_of(catalog) == [("Noreg", "metadata", 1905, None),
                                   ("Norge", "metadata", 1905, None)]
    assert aliases_of(catalog, "Sweden") == [("Sverige, Svea rike", "metadata", None, None)]


@pytest.mark.parametrize("aliases", [None, [], iter([]), {}])
def test_no_entries(aliases):
    assert aliases_of(velkorin.index_records(ROWS, aliases=aliases)) == []


@pytest.mark.parametrize("value", [None, [], "   "])
def test_entry_without_aliases_is_accepted(value):
    catalog = velkorin.index_records(ROWS, aliases=[entry(aliases=value)])
    assert aliases_of(catalog) == []


class Boom(Exception):
    pass


class BadStr:
    def __str__(self):
        raise Boom("no text")


def failing_entries():
    yield entry()
    raise Boom("stopped")


@pytest.mark.parametrize("aliases, message", [
    (5, r"^aliases must be an iterable of dicts with table, column, canonical, and aliases$"),
    ("x", r"^catalog alias entry 0 must be a dict with table, column, canonical, and aliases$"),
    ({"table": "records"}, r"^catalog alias entry 0 must be a dict with table"),
    ([entry(), ["records"]], r"^catalog alias entry 1 must be a dict with table"),
    ([entry(table=...)], r"^catalog alias entry 0 is missing 'table'$"),
    ([entry(column=...)], r"^catalog alias entry 0 is missing 'column'$"),
    ([entry(table=..., column=...)], r"^catalog alias entry 0 is missing 'table'$"),
    ([entry(canonical=None)],
     r"^catalog alias entry 0 key 'canonical' is invalid: ValueError: value must not be None$"),
    ([entry(column=BadStr())], r"^catalog alias entry 0 key 'column' is invalid: Boom: no text$"),
    ([entry(aliases=...)], r"^catalog alias entry 0 is missing 'aliases'$"),
    ([entry(aliases=5)], r"^catalog alias entry 0 aliases are invalid: ValueError: aliases must "
                         r"be a string, sequence of strings, or None$"),
    ([entry(aliases=["a", None])],
     r"^catalog alias entry 0 aliases are invalid: ValueError: value must not be None$"),
    ([entry(aliases=[BadStr()])], r"^catalog alias entry 0 aliases are invalid: Boom: no text$"),
    ([entry(aliases=failing_entries())],
     r"^catalog alias entry 0 aliases are invalid: Boom: stopped$"),
    ([entry(valid_from_year=2.0)],
     r"^catalog alias entry 0 key 'valid_from_year' must be an integer or None: TypeError: "),
    ([entry(valid_to_year="1999")],
     r"^catalog alias entry 0 key 'valid_to_year' must be an integer or None: TypeError: "),
    ([entry(valid_to_year=2**31)],
     r"^catalog alias entry 0 key 'valid_to_year' must be an integer or None: OverflowError: "),
    # The checks of one entry run in order, and the entries in input order.
    ([entry(table=None, aliases=5)], r"^catalog alias entry 0 key 'table' is invalid"),
    ([entry(aliases=5, valid_from_year="x")], r"^catalog alias entry 0 aliases are invalid"),
    ([entry(), entry(column=...), entry(table=...)], r"^catalog alias entry 1 is missing 'column'"),
])
def test_entry_errors(aliases, message):
    with pytest.raises(ValueError, match=message):
        velkorin.index_records(ROWS, aliases=aliases)


def test_accepted_values_of_entries():
    # A dict subclass's own hook for missing keys is not used; a table named by a number is its
    # text; None years are no years; other keys are ignored.
    class Defaulting(dict):
        def __missing__(self, key):
            return "from hook"

    catalog = velkorin.index_records(
        ROWS, table_name="3",
        aliases=[Defaulting(table=3, column="country", canonical="Norway", aliases=["Noreg"],
                            valid_from_year=None, note="ignored")])
    listed = catalog.field_values("3", "country", include_aliases=True)
    assert [a["alias"] for a in listed[0]["aliases"]] == ["Noreg"]
    with pytest.raises(ValueError, match=r"is missing 'aliases'"):
        velkorin.index_records(ROWS, aliases=[Defaulting(table="records", column="country",
                                                         canonical="Norway")])


def test_outer_iterator_exception_passes_unchanged():
    def entries():
        yield entry()
        raise Boom("outer")

    with pytest.raises(Boom, match="outer"):
        velkorin.index_records(ROWS, aliases=entries())
