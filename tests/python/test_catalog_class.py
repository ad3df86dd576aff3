"""DatasetCatalog as a class: its method table and text signatures, the module functions that
share the constructors, the object model, database_path and the six counters."""
import inspect
import weakref

import pytest

from conftest import GEO_SCRIPT, sqlite_db
import velkorin
from velkorin import DatasetCatalog

FROM_SQLITE = "(path, *, sample_limit=1000, resolver_sample_limit=None, aliases=None)"
FROM_CSV = ("(path, *, table_name=None, delimiter=',', has_headers=True, normalize_headers=False, "
            "normalize_table_name=False, sample_limit=1000, resolver_sample_limit=None, "
            "exact_distinct_limit=1000000, aliases=None)")
FROM_RECORDS = ("(records, *, table_name='records', normalize_names=False, sample_limit=1000, "
                "resolver_sample_limit=None, exact_distinct_limit=1000000, aliases=None)")
FILTERS = "resolvable=None, semantic_type=None, resolver_backed=None"
SHARED = ("include_explanations=False, min_raw_score=None, context_year=None, "
          "context_start_year=None, context_end_year=None, priors=None, raw_score_margin=0.5, "
          "max_raw_score_boost=0.75, preferred_table=None, preferred_field=None, "
          "preferred_semantic_type=None, context_values=None, semantic_type=None)")
RESOLVE = "table=None, field=None, top_n=5, " + SHARED
ANYWHERE = "top_n=10, table=None, field=None, max_span_tokens=6, " + SHARED
# The method table in table order, with the signatures inspect shows (string defaults in single
# quotes; the stored texts use double quotes).
METHODS = {
    "from_sqlite": FROM_SQLITE,
    "from_csv": FROM_CSV,
    "from_records": FROM_RECORDS,
    "from_bytes": "(data)",
    "load": "(path)",
    "from_file": "(path)",
    "table_count": "()",
    "field_count": "()",
    "resolver_field_count": "()",
    "indexed_value_count": "()",
    "persisted_value_count": "()",
    "estimated_memory_bytes": "()",
    "summary": "()",
    "to_bytes": "()",
    "save": "(path)",
    "to_file": "(path)",
    "tables": f"(include_fields=False, include_values=False, {FILTERS})",
    "table": "(table, include_fields=False, include_values=False)",
    "fields": f"(include_values=False, {FILTERS})",
    "table_fields": f"(table, include_values=False, {FILTERS})",
    "eligible_fields": "(include_values=False)",
    "field": "(table, field, include_values=False)",
    "field_values": "(table, field, include_aliases=False, limit=None)",
    "field_values_response": ("(table, field, include_aliases=False, limit=None, "
                              "include_resolver_values=False, resolver_limit=None)"),
    "to_dict": "(include_values=False)",
    "resolve": "(text, " + RESOLVE,
    "resolve_response": "(text, " + RESOLVE,
    "resolve_many": "(texts, " + RESOLVE,
    "resolve_many_response": "(texts, " + RESOLVE,
    "resolve_anywhere": "(text, " + ANYWHERE,
    "resolve_anywhere_response": "(text, " + ANYWHERE,
    "resolve_anywhere_many": "(texts, " + ANYWHERE,
    "resolve_anywhere_many_response": "(texts, " + ANYWHERE,
}
STATIC = ["from_sqlite", "from_csv", "from_records", "from_bytes", "load", "from_file"]


@pytest.fixture(scope="module")
def geo(tmp_path_factory):
    path = sqlite_db(tmp_path_factory.mktemp("geo") / "geo.db", GEO_SCRIPT)
    return velkorin.index_sqlite(str(path))


def test_method_table_and_signatures(geo):
    members = [n for n in vars(DatasetCatalog) if not n.startswith("_")]
    assert [n for n in members if n != "database_path"] == list(METHODS)
    assert inspect.isdatadescriptor(vars(DatasetCatalog)["database_path"])
    for name, signature in METHODS.items():
        assert str(inspect.signature(getattr(geo, name))) == signature, name
        assert not getattr(DatasetCatalog, name).__doc__, name
    for name in STATIC:
        assert isinstance(vars(DatasetCatalog)[name], staticmethod), name
        assert getattr(geo, name) is getattr(DatasetCatalog, name)  # no self bound
    assert 'delimiter=","' in DatasetCatalog.from_csv.__text_signature__
    assert DatasetCatalog.database_path.__doc__ is None


def test_module_functions_share_the_constructors():
    assert velkorin.__all__ == ["__version__", "EntityResolver", "DatasetCatalog",
                                "index_sqlite", "index_csv", "index_records", "normalize"]
    for suffix, signature in (("sqlite", FROM_SQLITE), ("csv", FROM_CSV),
                              ("records", FROM_RECORDS)):
        function = getattr(velkorin, "index_" + suffix)
        assert str(inspect.signature(function)) == signature
        assert function.__text_signature__.startswith("(")
        assert function.__module__ == "velkorin"


def test_objects_have_no_dict_or_weak_references_and_a_read_only_path(geo):
    with pytest.raises(AttributeError):
        geo.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(geo)
    with pytest.raises(AttributeError):
        geo.database_path = "other.db"
    with pytest.raises(AttributeError):
        del geo.database_path


def test_methods_check_their_self_and_arguments(geo):
    # The method descriptors refuse another self before any body runs.
    with pytest.raises(TypeError):
        DatasetCatalog.table_count("not a catalog")
    with pytest.raises(TypeError):
        DatasetCatalog.tables(velkorin.EntityResolver(["a"]))
    with pytest.raises(TypeError):
        geo.table_count(1)  # Python's own refusal of an argument to a no-argument method
    with pytest.raises(TypeError, match=r"^argument 'include_fields': expected bool, got int$"):
        geo.tables(1)
    missing = r"^DatasetCatalog\.table\(\) argument 'table': missing required argument$"
    with pytest.raises(TypeError, match=missing):
        geo.table()


def test_counters_of_a_built_catalog(geo):
    # countries: code (key), name, continent; cities: id (key), name, country_code.
    assert (geo.table_count(), geo.field_count()) == (2, 6)
    assert geo.resolver_field_count() == len(geo.eligible_fields()) == 4
    # Every sampled value of the four resolvable fields: 5 + 5 continents' 4 + 7 + 7 codes' 5.
    assert geo.indexed_value_count() == 5 + 4 + 7 + 5
    assert geo.persisted_value_count() == geo.indexed_value_count()
    assert geo.estimated_memory_bytes() > 200
    assert geo.database_path.endswith("geo.db")
    summary = geo.summary()
    for name in ("table_count", "field_count", "indexed_value_count", "persisted_value_count",
                 "estimated_memory_bytes", "resolver_field_count"):
        assert summary[name] == getattr(geo, name)(), name
    assert summary["database_path"] == geo.database_path


def test_counters_of_an_empty_database(tmp_path):
    path = tmp_path / "empty.db"
    catalog = DatasetCatalog.from_sqlite(path)
    assert path.exists()  # a missing database file is created
    assert [catalog.table_count(), catalog.field_count(), catalog.resolver_field_count(),
            catalog.indexed_value_count(), catalog.persisted_value_count()] == [0] * 5
    assert catalog.estimated_memory_bytes() == 200
    assert catalog.database_path == str(path)


def test_memory_estimate_counts_lookup_tables_once_built(tmp_path):
    catalog = DatasetCatalog.from_sqlite(sqlite_db(tmp_path / "geo.db", GEO_SCRIPT))
    unused = catalog.estimated_memory_bytes()
    catalog.resolve("Pariss")  # no exact match: the key-variant tables are built
    used = catalog.estimated_memory_bytes()
    assert used > unused
    assert catalog.summary()["estimated_memory_bytes"] == used
    catalog.resolve("Pariss")
    assert catalog.estimated_memory_bytes() == used  # built once
    assert DatasetCatalog.from_bytes(catalog.to_bytes()).estimated_memory_bytes() < used


def test_values_that_normalise_to_nothing_are_not_indexed():
    rows = [{"status": s} for s in ("open", "closed", "open", "...", "pending", "closed")]
    catalog = velkorin.index_records(rows)
    (field,) = catalog.eligible_fields(include_values=True)
    assert [v["value"] for v in field["value_counts"]] == ["closed", "open", "...", "pending"]
    assert catalog.indexed_value_count() == 3
    assert catalog.persisted_value_count() == 3

