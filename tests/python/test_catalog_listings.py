"""Listings, field and table dicts, value listings and the summary of a DatasetCatalog."""
import pytest

from conftest import GEO_SCRIPT, sqlite_db
import velkorin

FIELD_KEYS = ["table", "name", "field", "path", "data_type", "is_nullable", "is_primary_key",
              "is_foreign_key", "foreign_key_ref", "semantic_type", "resolvable", "resolver_backed",
              "readiness_status", "readiness_reasons", "resolver_value_count",
              "resolver_coverage_status", "resolver_coverage_ratio",
              "resolver_missing_distinct_values", "eligibility_score", "reasons", "stats",
              "coverage", "sample_error"]
STATS_KEYS = [
    "sampled_distinct_values", "total_distinct_values", "sampled_value_row_count",
    "max_value_count", "max_value_frequency", "singleton_value_ratio", "row_count", "null_count",
    "empty_row_count", "non_empty_row_count", "null_rate", "empty_rate", "uniqueness_ratio",
    "truncated", "high_cardinality", "avg_chars", "min_chars", "max_chars", "avg_tokens",
    "boolean_like_ratio", "numeric_like_ratio", "temporal_like_ratio", "code_like_ratio",
    "identifier_like_ratio", "location_like_ratio", "entity_like_ratio", "person_like_ratio",
    "named_thing_like_ratio", "normalized_collision_count", "normalized_collision_value_count",
    "max_normalized_collision_size", "token_signature_collision_count",
    "token_signature_collision_value_count", "max_token_signature_collision_size",
    "alias_collision_count", "alias_collision_value_count", "max_alias_collision_size",
    "empty_value_count"]
COVERAGE_KEYS = ["sample_limit", "sampled_distinct_values", "total_distinct_values",
                 "coverage_ratio", "missing_distinct_values", "truncated"]
TYPE_COUNTS = ["semantic_type_counts", "resolvable_semantic_type_counts",
               "resolver_backed_semantic_type_counts", "unbacked_resolvable_semantic_type_counts"]
KNOWN = ["known_total_distinct_values", "known_resolver_value_count",
         "known_resolver_missing_distinct_values", "known_resolver_coverage_ratio"]
TABLE_KEYS = (["name", "field_count", "resolvable_field_count", "resolver_field_count",
               "resolver_backed_field_count", "unbacked_resolvable_field_count",
               "skipped_field_count"] + TYPE_COUNTS
              + ["high_cardinality_field_count", "truncated_field_count"] + KNOWN)
SUMMARY_KEYS = (["database_path", "format_version", "table_count", "field_count",
                 "resolvable_field_count", "resolver_field_count", "resolver_backed_field_count",
                 "unbacked_resolvable_field_count", "skipped_field_count"] + TYPE_COUNTS
                + ["high_cardinality_field_count", "truncated_field_count", "indexed_value_count",
                   "persisted_value_count"] + KNOWN
                + [k + "_by_semantic_type" for k in KNOWN] + ["estimated_memory_bytes"])
RESPONSE_KEYS = ["table", "field", "path", "semantic_type", "resolver_backed",
                 "resolver_value_count", "resolver_coverage_status", "resolver_coverage_ratio",
                 "resolver_missing_distinct_values", "retained_value_count",
                 "returned_value_count", "omitted_value_count", "sample_limit",
                 "sampled_distinct_values", "total_distinct_values", "coverage_ratio",
                 "missing_distinct_values", "truncated", "values",
                 "resolver_values_returned_count", "resolver_values_omitted_count",
                 "resolver_values"]


@pytest.fixture(scope="module")
def geo(tmp_path_factory):
    script = GEO_SCRIPT + "CREATE TABLE audit (id INTEGER PRIMARY KEY, amount REAL);" \
                          "INSERT INTO audit (amount) VALUES (1.5), (2.5);"
    return velkorin.index_sqlite(sqlite_db(tmp_path_factory.mktemp("geo") / "geo.db", script))


def paths(dicts):
    return [d["path"] for d in dicts]


def test_field_dict(geo):
    name = geo.field("countries", "name")
    assert list(name) == FIELD_KEYS
    assert list(name["stats"]) == STATS_KEYS
    assert list(name["coverage"]) == COVERAGE_KEYS
    assert (name["path"], name["field"], name["semantic_type"]) == ("countries.name", "name",
                                                                     "location")
    assert (name["readiness_status"], name["readiness_reasons"]) == (
        "resolver_backed", ["persisted_resolver_available", "known_distinct_values_fully_covered"])
    assert (name["resolver_value_count"], name["resolver_coverage_status"],
            name["resolver_coverage_ratio"], name["resolver_missing_distinct_values"]) == (
        5, "full", 1.0, 0)
    assert name["coverage"] == {"sample_limit": 1000, "sampled_distinct_values": 5,
                                "total_distinct_values": 5, "coverage_ratio": 1.0,
                                "missing_distinct_values": 0, "truncated": False}
    assert name["foreign_key_ref"] is None and name["sample_error"] is None

    code = geo.field("cities", "country_code")
    assert code["is_foreign_key"] and code["foreign_key_ref"] == {"table": "countries",
                                                                  "column": "code"}
    key = geo.field("countries", "code")  # a primary key is not sampled: its known total is 0
    assert (key["resolvable"], key["resolver_backed"], key["readiness_status"],
            key["readiness_reasons"], key["resolver_coverage_status"],
            key["resolver_coverage_ratio"], key["resolver_missing_distinct_values"]) == (
        False, False, "skipped", ["skipped_by_profiler"], "empty", 1.0, 0)


def test_values_only_on_request(geo):
    assert "value_counts" not in geo.field("countries", "continent")
    values = geo.field("countries", "continent", include_values=True)
    assert list(values)[-2:] == ["value_counts", "value_aliases"]
    assert values["value_counts"][0] == {"value": "Europe", "count": 2}
    with_aliases = geo.field("countries", "name", include_values=True)["value_aliases"]
    france = [e for e in with_aliases if e["value"] == "France"][0]
    assert list(france["aliases"][0]) == ["alias", "source_field", "count", "valid_from_year",
                                          "valid_to_year"]


@pytest.mark.parametrize("table, field, expected", [
    ("CITIES", "Country-Code", "cities.country_code"),
    (" countries ", "NAME", "countries.name"),
    ("countries", "nm", "countries.name"),  # column-name abbreviations are expanded
    ("countries", "population", None),
    ("regions", "name", None),
])
def test_lookups_by_identifier_form(geo, table, field, expected):
    found = geo.field(table, field)
    assert (found and found["path"]) == expected


@pytest.mark.parametrize("name, expected", [("CITIES", "cities"), (" Countries", "countries"),
                                            ("regions", None)])
def test_table_lookup(geo, name, expected):
    found = geo.table(name)
    assert (found and found["name"]) == expected


def test_abbreviated_names_find_the_field():
    catalog = velkorin.index_records([{"customer_name": n} for n in ("Acme", "Globex", "Acme")],
                                     table_name="customers")
    assert catalog.field("CUSTOMERS", "Cust Nm")["path"] == "customers.customer_name"


def test_table_dicts_and_table_filters(geo):
    assert [t["name"] for t in geo.tables()] == ["audit", "cities", "countries"]
    audit = geo.table("audit", include_fields=True)
    assert list(audit) == TABLE_KEYS + ["fields"]
    assert (audit["field_count"], audit["resolvable_field_count"],
            audit["skipped_field_count"]) == (2, 0, 2)
    assert audit["known_resolver_coverage_ratio"] is None
    countries = geo.table("countries")
    assert "fields" not in countries
    assert countries["semantic_type_counts"] == {"category": 1, "identifier": 1, "location": 1}
    assert list(countries["semantic_type_counts"]) == ["category", "identifier", "location"]
    assert (countries["resolver_field_count"], countries["resolver_backed_field_count"],
            countries["known_total_distinct_values"], countries["known_resolver_value_count"],
            countries["known_resolver_coverage_ratio"]) == (2, 2, 9, 9, 1.0)
    # A filter keeps a table when one of its fields passes; the dict still covers every field.
    resolvable = geo.tables(include_fields=True, resolvable=True)
    assert [t["name"] for t in resolvable] == ["cities", "countries"]
    assert [f["name"] for f in resolvable[1]["fields"]] == ["code", "name", "continent"]
    assert [t["name"] for t in geo.tables(semantic_type="number")] == ["audit"]
    assert [t["name"] for t in geo.tables(resolver_backed=False)] == ["audit", "cities",
                                                                      "countries"]


def test_field_listings_and_filters(geo):
    everything = paths(geo.fields())
    assert everything[:2] == ["audit.id", "audit.amount"] and len(everything) == 8
    assert paths(geo.fields(resolvable=None, semantic_type=None, resolver_backed=None)) == everything
    eligible = ["cities.name", "cities.country_code", "countries.name", "countries.continent"]
    assert paths(geo.eligible_fields()) == eligible
    assert paths(geo.fields(resolvable=True)) == eligible
    assert paths(geo.fields(resolver_backed=True)) == eligible
    assert paths(geo.fields(semantic_type="Geography")) == ["countries.name"]
    assert paths(geo.fields(semantic_type="CAT", resolvable=True)) == ["countries.continent"]
    assert paths(geo.fields(resolvable=False, semantic_type="id")) == [
        "audit.id", "cities.id", "countries.code"]
    assert paths(geo.table_fields("Countries", resolvable=False)) == ["countries.code"]
    assert all("value_counts" in f for f in geo.eligible_fields(include_values=True))


@pytest.mark.parametrize("call, message", [
    (lambda c: c.fields(semantic_type="colour"), r"^unknown semantic_type 'colour'$"),
    (lambda c: c.tables(semantic_type="LongText"), r"^unknown semantic_type 'LongText'$"),
    (lambda c: c.table_fields("nope"), r"^table 'nope' is not present in the catalog$"),
    (lambda c: c.table_fields("nope", semantic_type="colour"),
     r"^table 'nope' is not present in the catalog$"),
    (lambda c: c.table_fields("cities", semantic_type="colour"), r"^unknown semantic_type"),
])
def test_listing_errors(geo, call, message):
    with pytest.raises(ValueError, match=message):
        call(geo)


@pytest.mark.parametrize("call, name", [
    (lambda c: c.fields(resolvable=1), "resolvable"),
    (lambda c: c.tables(semantic_type=3), "semantic_type"),
    (lambda c: c.field("cities", None), "field"),
    (lambda c: c.field_values("cities", "name", limit=1.0), "limit"),
    (lambda c: c.to_dict(include_values=None), "include_values"),
])
def test_listing_argument_types(geo, call, name):
    with pytest.raises(TypeError, match=rf"^argument '{name}': "):
        call(geo)


def test_field_values(geo):
    assert geo.field_values("countries", "continent") == [
        {"value": "Europe", "count": 2}, {"value": "Asia", "count": 1},
        {"value": "North America", "count": 1}, {"value": "South America", "count": 1}]
    assert geo.field_values("countries", "continent", limit=0) == []
    assert len(geo.field_values("countries", "continent", limit=2)) == 2
    assert len(geo.field_values("countries", "continent", limit=2**64 - 1)) == 4
    with_aliases = geo.field_values("countries", "name", include_aliases=True)
    assert all(list(v) == ["value", "count", "aliases"] for v in with_aliases)
    assert geo.field_values("countries", "code") == []  # a key field keeps no values
    assert geo.field_values("countries", "population") is None
    assert geo.field_values_response("nowhere", "name") is None
    with pytest.raises(OverflowError, match=r"^argument 'limit': "):
        geo.field_values("countries", "name", limit=-1)


def test_field_values_response(geo):
    response = geo.field_values_response("cities", "name", limit=3, include_resolver_values=True)
    assert list(response) == RESPONSE_KEYS
    assert (response["retained_value_count"], response["returned_value_count"],
            response["omitted_value_count"]) == (7, 3, 4)
    assert response["resolver_values"] == ["Berlin", "Lyon", "New York"]  # byte order, cut to 3
    assert (response["resolver_values_returned_count"],
            response["resolver_values_omitted_count"]) == (3, 4)
    response = geo.field_values_response("cities", "name", include_resolver_values=True,
                                         limit=1, resolver_limit=0)
    assert response["resolver_values"] == [] and response["resolver_values_omitted_count"] == 7
    assert geo.field_values_response("cities", "name")["resolver_values"] == []
    skipped = geo.field_values_response("cities", "id", include_resolver_values=True)
    assert (skipped["resolver_backed"], skipped["resolver_value_count"],
            skipped["resolver_values"], skipped["resolver_values_omitted_count"]) == (
        False, 0, [], 0)


def test_resolver_values_default_cap_and_byte_order():
    names = [f"city {i:03}" for i in range(120)] + ["Zurich", "Aarhus"]
    catalog = velkorin.index_records([{"city": n} for n in names])
    response = catalog.field_values_response("records", "city", include_resolver_values=True)
    assert len(response["resolver_values"]) == 100
    assert response["resolver_values"][:3] == ["Aarhus", "Zurich", "city 000"]
    assert response["resolver_values_omitted_count"] == 22


def test_summary_and_to_dict(geo):
    summary = geo.summary()
    assert list(summary) == SUMMARY_KEYS
    assert summary["semantic_type_counts"] == {"category": 1, "code": 1, "entity_name": 1,
                                               "identifier": 3, "location": 1, "numeric": 1}
    assert list(summary["semantic_type_counts"]) == sorted(summary["semantic_type_counts"])
    assert (summary["resolvable_field_count"], summary["skipped_field_count"],
            summary["resolver_backed_field_count"], summary["format_version"]) == (4, 4, 4, 1)
    assert summary["known_resolver_coverage_ratio_by_semantic_type"] == {
        "category": 1.0, "code": 1.0, "entity_name": 1.0, "location": 1.0}
    whole = geo.to_dict()
    assert list(whole) == SUMMARY_KEYS + ["tables"]
    assert [t["name"] for t in whole["tables"]] == ["audit", "cities", "countries"]
    assert all("fields" in t for t in whole["tables"])
    assert "value_counts" not in whole["tables"][1]["fields"][1]
    assert "value_counts" in geo.to_dict(include_values=True)["tables"][1]["fields"][1]


def test_summary_without_resolvable_fields():
    catalog = velkorin.index_records([{"id": str(i), "amount": i * 1.5} for i in range(20)])
    s = catalog.summary()
    assert (s["database_path"], s["format_version"], s["resolver_field_count"],
            s["resolvable_field_count"], s["skipped_field_count"]) == (None, 1, 0, 0, 2)
    assert s["resolvable_semantic_type_counts"] == {}
    assert s["known_total_distinct_values_by_semantic_type"] == {}
    assert (s["known_total_distinct_values"], s["known_resolver_coverage_ratio"]) == (0, None)


def test_truncated_sample_is_a_readiness_reason():
    rows = [{"city": f"Town {i}"} for i in range(40)]
    (field,) = velkorin.index_records(rows, sample_limit=10).fields()
    assert field["coverage"]["truncated"]
    assert field["readiness_reasons"][-1] == "profile_sample_truncated"
    assert field["coverage"]["coverage_ratio"] == 10 / 40
