"""Building a DatasetCatalog from SQLite, CSV and records: arguments, checks, the build settings,
the table sources' rules and every message a caller can meet."""
import os
import pathlib
import sys

import pytest

from conftest import GEO_SCRIPT, catalog_json, run_python, sanitizer_loaded, sqlite_db, write
import velkorin
from velkorin import DatasetCatalog


@pytest.fixture
def geo_path(tmp_path):
    return sqlite_db(tmp_path / "geo.db", GEO_SCRIPT)


def table_names(catalog):
    return [t["name"] for t in catalog.tables()]


def columns(catalog):
    return [f["name"] for f in catalog.fields()]


# --- the three sources ------------------------------------------------------------------------

def test_sqlite_entries_give_equal_catalogs(geo_path):
    by_function = velkorin.index_sqlite(str(geo_path))
    by_method = DatasetCatalog.from_sqlite(pathlib.Path(geo_path))
    assert by_function.to_bytes() == by_method.to_bytes()
    assert by_function.database_path == by_method.database_path == str(geo_path)
    assert table_names(by_function) == ["cities", "countries"]


def test_sqlite_path_is_opened_by_its_raw_bytes(tmp_path):
    raw = os.fsencode(tmp_path) + b"/caf\xe9.db"  # not UTF-8
    sqlite_db(raw, GEO_SCRIPT)
    catalog = velkorin.index_sqlite(os.fsdecode(raw))  # surrogate escapes carry the byte
    assert catalog.table_count() == 2
    assert sorted(os.listdir(os.fsencode(tmp_path))) == [b"caf\xe9.db"]  # no second file made
    assert catalog.database_path == str(tmp_path) + "/caf\ufffd.db"


def test_sqlite_path_that_cannot_be_opened_fails_at_once(tmp_path):
    # No wait mends it, so it is no time-out: the message says what failed.
    with pytest.raises(ValueError, match=r"^connection error: cannot open connection: unable to "
                                         r"open database file: No such file or directory "
                                         r"\(os error 2\)$"):
        velkorin.index_sqlite(str(tmp_path / "missing" / "x.db"))


# The sanitizers' runtime needs descriptors of its own to check memory, and reports any object it
# cannot read then as a fault.
@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc/self/fd")
@pytest.mark.skipif(sanitizer_loaded(), reason="the sanitizers need descriptors of their own")
def test_too_few_file_descriptors_are_named(geo_path):
    done = run_python(f"""
        import os, resource, time, velkorin
        open_now = len(os.listdir("/proc/self/fd"))
        resource.setrlimit(resource.RLIMIT_NOFILE,
                           (open_now, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
        start = time.monotonic()
        try:
            velkorin.index_sqlite({str(geo_path)!r})
        except ValueError as e:
            print(e)
        print(time.monotonic() - start < 10)
    """)
    message, fast = done.stdout.splitlines()
    assert message.startswith("connection error: cannot open connection: ")
    assert message.endswith("Too many open files (os error 24)")
    assert fast == "True"


def test_csv_entries_and_table_names(tmp_path):
    path = write(tmp_path, "Country Name;ISO Code\nFrance;FR\nGermany;DE\nJapan;JP\n",
                 name="World Countries.csv")
    auto = velkorin.index_csv(str(path), delimiter="  AUTO ")
    assert auto.to_bytes() == DatasetCatalog.from_csv(path, delimiter=";").to_bytes()
    assert auto.database_path == str(path)
    assert table_names(auto) == ["World Countries"]
    assert columns(auto) == ["Country Name", "ISO Code"]
    named = velkorin.index_csv(path, delimiter=";", table_name=" Nations ", normalize_headers=True)
    assert table_names(named) == ["Nations"]
    assert columns(named) == ["country_name", "iso_code"]
    snake = velkorin.index_csv(path, delimiter=";", normalize_table_name=True)
    assert table_names(snake) == ["world_countries"]


def test_headerless_csv_and_its_errors(tmp_path):
    path = write(tmp_path, "Oslo,NO\nBergen,NO\n")
    catalog = velkorin.index_csv(path, has_headers=False)
    assert columns(catalog) == ["column_1", "column_2"]
    empty = write(tmp_path, "", name="empty.csv")
    with pytest.raises(ValueError, match=r"^schema error: headerless CSV '.*empty\.csv' requires "
                                         r"at least one data row to infer columns$"):
        velkorin.index_csv(empty, has_headers=False)


@pytest.mark.parametrize("text, kwargs, message", [
    ("a,b\n1,2\n", {"delimiter": ",,"}, r"^delimiter must be exactly one UTF-8 byte$"),
    ("a,b\n1,2\n", {"delimiter": "\u00e9"}, r"^delimiter must be exactly one UTF-8 byte$"),
    ("a,b\n1,2,3\n", {}, r"^csv error: .*found record with 3 fields, but the previous record has "
                         r"2 fields$"),
    ("a,b\n\xff,2\n".encode("latin-1"), {}, r"^csv error: "),
])
def test_csv_errors(tmp_path, text, kwargs, message):
    with pytest.raises(ValueError, match=message):
        velkorin.index_csv(write(tmp_path, text), **kwargs)


def test_csv_file_that_cannot_be_read(tmp_path):
    missing = str(tmp_path / "missing.csv")
    with pytest.raises(ValueError, match=r"^io error: No such file or directory \(os error 2\)$"):
        velkorin.index_csv(missing, delimiter="auto")
    # The message names the file, as the refusal of a folder does.
    for entry in (velkorin.index_csv, DatasetCatalog.from_csv):
        with pytest.raises(ValueError) as raised:
            entry(missing)
        assert str(raised.value) == f"csv error: '{missing}': No such file or directory (os error 2)"


@pytest.mark.parametrize("entry", [velkorin.index_sqlite, velkorin.index_csv,
                                   DatasetCatalog.load])
def test_paths_are_str_or_path_like_giving_str(entry):
    with pytest.raises(TypeError, match=r"^argument 'path': "):
        entry(b"data.db")
    with pytest.raises(TypeError, match=r"^argument 'path': "):
        entry(None)


def test_records_entries_give_equal_catalogs():
    rows = [{"city": "Oslo", "country": "Norway"}, {"city": "Bergen", "country": "Norway"},
            {"city": "Lyon", "country": "France"}]
    by_function = velkorin.index_records(rows)
    by_method = DatasetCatalog.from_records(iter(rows))  # any iterable, read once
    assert by_function.to_bytes() == by_method.to_bytes()
    assert by_function.database_path is None
    assert table_names(by_function) == ["records"]


# --- build settings and checks ----------------------------------------------------------------

def test_build_settings_stored_in_the_catalog():
    rows = [{"name": "Oslo"}]
    config = catalog_json(velkorin.index_records(rows).to_bytes())["config"]
    assert (config["sample_limit"], config["resolver_sample_limit"]) == (1000, 25000)
    assert config["alias_mining_distinct_threshold"] == 256
    config = catalog_json(velkorin.index_records(rows, sample_limit=7,
                                                 resolver_sample_limit=9).to_bytes())["config"]
    assert (config["sample_limit"], config["resolver_sample_limit"]) == (7, 9)


@pytest.mark.parametrize("kwargs, error, message", [
    ({"sample_limit": 0}, ValueError, r"^sample_limit must be greater than 0$"),
    ({"resolver_sample_limit": 0}, ValueError, r"^resolver_sample_limit must be greater than 0$"),
    ({"sample_limit": 0, "resolver_sample_limit": 0}, ValueError,
     r"^sample_limit must be greater than 0$"),
    ({"sample_limit": 0, "aliases": 5}, ValueError, r"^aliases must be an iterable of dicts"),
    ({"sample_limit": -1}, OverflowError, r"^argument 'sample_limit': -1 is out of range"),
    ({"exact_distinct_limit": 2**64}, OverflowError, r"^argument 'exact_distinct_limit'"),
    ({"sample_limit": None}, TypeError, r"^argument 'sample_limit': expected int, got NoneType$"),
    ({"table_name": None}, TypeError, r"^argument 'table_name': expected str, got NoneType$"),
    ({"normalize_names": 1}, TypeError, r"^argument 'normalize_names': expected bool, got int$"),
    ({"sample_limit": 0, "records": None}, ValueError, r"^sample_limit must be greater than 0$"),
])
def test_argument_checks_in_order(kwargs, error, message):
    records = kwargs.pop("records", [{"a": "x"}])
    with pytest.raises(error, match=message):
        velkorin.index_records(records, **kwargs)


def test_exact_distinct_limit_bounds_distinct_counting():
    rows = [{"code": f"C{i:03}"} for i in range(30)]

    def total(limit):
        (field,) = velkorin.index_records(rows, exact_distinct_limit=limit,
                                          sample_limit=10).fields()
        return field["coverage"]["total_distinct_values"]

    assert total(0) == total(1000000) == 30  # 0: no limit
    assert total(1) is None  # gives up at the first distinct value


@pytest.mark.parametrize("entry", ["records", "csv"])
def test_a_cut_sample_keeps_the_values_met_first(tmp_path, entry):
    # Values seen equally often: the first 1,000 met are kept, the first of them too, whatever
    # its place in byte order; the 1,001st is not.
    names = ["zz first met"] + [f"town {i}" for i in range(1, 1006)]
    if entry == "records":
        catalog = velkorin.index_records([{"city": n} for n in names], resolver_sample_limit=1000)
    else:
        path = tmp_path / "towns.csv"
        path.write_text("city\n" + "\n".join(names) + "\n", encoding="utf-8")
        catalog = velkorin.index_csv(path, resolver_sample_limit=1000)
    (field,) = catalog.fields()
    kept = {v["value"] for v in catalog.field_values(field["table"], field["name"])}
    assert len(kept) == 1000 and "zz first met" in kept and "town 1000" not in kept
    assert field["coverage"]["truncated"]
    assert [c["value"] for c in catalog.resolve("zz first met", top_n=1)] == ["zz first met"]
    assert "town 1000" not in {c["value"] for c in catalog.resolve("town 1000")}


@pytest.mark.parametrize("entry", ["records", "csv"])
def test_a_sample_is_cut_only_when_the_column_holds_more_than_its_limit(tmp_path, entry):
    # The distinct count gives up at 2 values, below the limit of 5: only the sample itself can
    # tell a column of exactly 5 values from one of 6. The first met is last in byte order.
    names = ["zz first met", "b", "c", "d", "e", "a"]

    def build(values):
        settings = {"sample_limit": 5, "resolver_sample_limit": 5, "exact_distinct_limit": 2}
        if entry == "records":
            return velkorin.index_records([{"city": v} for v in values], **settings)
        return velkorin.index_csv(write(tmp_path, "city\n" + "\n".join(values) + "\n"),
                                  **settings)

    for values, truncated, total in [(names[:5], False, 5), (names, True, None)]:
        catalog = build(values)
        (field,) = catalog.fields()
        coverage = field["coverage"]
        assert (coverage["sampled_distinct_values"], coverage["total_distinct_values"],
                coverage["truncated"]) == (5, total, truncated), values
        assert catalog.summary()["truncated_field_count"] == int(truncated)
        kept = {v["value"] for v in catalog.field_values(field["table"], field["name"])}
        assert kept == set(names[:5])


# --- records ----------------------------------------------------------------------------------

@pytest.mark.parametrize("table_name, normalize, expected", [
    ("  ", False, "records"),
    ("!!!", True, "records"),
    ("!!!", False, "!!!"),
    (" Cust Orders ", True, "customer_orders"),
    (" Cust Orders ", False, "Cust Orders"),
])
def test_records_table_name(table_name, normalize, expected):
    catalog = velkorin.index_records([{"a": "x"}], table_name=table_name, normalize_names=normalize)
    assert table_names(catalog) == [expected]


def test_records_column_names():
    rows = [{"Name": "Oslo"}, {"name ": "Bergen", 1: "x"}]
    assert columns(velkorin.index_records(rows)) == ["Name", "name", "1"]
    assert columns(velkorin.index_records(rows, normalize_names=True)) == ["name", "1"]
    assert columns(velkorin.index_records([{"cust nm": "Acme"}], normalize_names=True)) == [
        "customer_name"]


def test_records_values_become_texts():
    rows = [{"size": "small"}, {"size": 2.5}, {"size": True}, {"size": None}, {"other": "x"}]
    size = velkorin.index_records(rows * 2).field("records", "size", include_values=True)
    assert size["value_counts"] == [{"value": "2.5", "count": 2}, {"value": "True", "count": 2},
                                    {"value": "small", "count": 2}]
    assert size["stats"]["null_count"] == 4  # None, and the records without the key


# A column can first appear through None, beside a column it precedes, or in a later record.
@pytest.mark.parametrize("rows", [
    [{"a": None, "b": "x"}],
    [{"a": None, "b": None, "c": "x"}],
    [{"a": "x"}, {"b": None, "c": "y"}],
    [{"b": "x"}, {"a": None}, {"a": "y", "b": "z"}],
    [{"a": None}, {"a": None, "b": "x"}],
    [{"name": "France", "official_name": "French Republic", "code": "FR"},
     {"name": "Italy", "official_name": None, "code": "IT"}],
    [{"name": "Italy", "official_name": None, "code": "IT"},
     {"name": "France", "official_name": "French Republic", "code": "FR"}],
])
@pytest.mark.parametrize("entry", [velkorin.index_records, DatasetCatalog.from_records])
def test_none_cells_in_every_position(entry, rows):
    names = list(dict.fromkeys(name for row in rows for name in row))
    catalog = entry(rows)
    assert columns(catalog) == names
    nulls = [catalog.field("records", name)["stats"]["null_count"] for name in names]
    assert nulls == [sum(row.get(name) is None for row in rows) for name in names]


class Boom(Exception):
    pass


class BadStr:
    def __str__(self):
        raise Boom("no text")


def raising_generator():
    yield {"a": "x"}
    raise Boom("stopped")


@pytest.mark.parametrize("records, kwargs, message", [
    (None, {}, r"^records must not be None$"),
    (5, {}, r"^records must be an iterable of dict records$"),
    ([], {}, r"^records must contain at least one dict record$"),
    ([{}], {}, r"^records must contain at least one column$"),
    ("ab", {}, r"^record 0 must be a dict$"),
    ([{"a": "x"}, ["a"]], {}, r"^record 1 must be a dict$"),
    ([{None: "x"}], {}, r"^record 0 has invalid column key: ValueError: value must not be None$"),
    ([{BadStr(): "x"}], {}, r"^record 0 has invalid column key: Boom: no text$"),
    ([{" ": "x"}], {}, r"^record 0 has an empty column name$"),
    ([{"!!": "x"}], {"normalize_names": True}, r"^record 0 column '!!' normalizes to an empty name$"),
    ([{"a": "x", " a": "y"}], {}, r"^record 0 has duplicate column 'a' after normalization$"),
    ([{"a": "x"}, {"A b": 1, "a_b": 2}], {"normalize_names": True},
     r"^record 1 has duplicate column 'a_b' after normalization$"),
])
def test_records_errors(records, kwargs, message):
    with pytest.raises(ValueError, match=message):
        velkorin.index_records(records, **kwargs)


@pytest.mark.parametrize("records", [[{"a": BadStr()}], raising_generator()])
def test_callers_own_exceptions_pass_unchanged(records):
    with pytest.raises(Boom):
        velkorin.index_records(records)


@pytest.mark.parametrize("mutation, message", [
    (lambda d: d.__setitem__("zzz", "new"), "dictionary changed size during iteration"),
    (lambda d: (d.pop("a"), d.__setitem__("c", "x")), "dictionary keys changed during iteration"),
])
def test_record_changed_while_it_is_read_is_a_panic(mutation, message):
    record = {}

    class Mutating:
        def __str__(self):
            mutation(record)
            return "text"

    record["a"] = Mutating()
    record["b"] = "x"
    with pytest.raises(BaseException) as info:
        velkorin.index_records([record])
    assert type(info.value).__name__ == "PanicException"
    assert not isinstance(info.value, Exception)
    assert str(info.value) == message


@pytest.mark.parametrize("column, lends", [("login_url", True), ("login_url_token", False)])
def test_secret_columns_lend_no_aliases(column, lends):
    # A web-address column lends its domains to the names beside it, unless its name marks a
    # secret: then none of its texts may reach the catalog.
    names = ["Acme Supplies", "Globex Corporation", "Initech Systems", "Umbrella Group"]
    rows = [{"company_name": n, column: f"https://{n.split()[0].lower()}.com/reset?t=TKN{i}"}
            for i, n in enumerate(names)]
    catalog = velkorin.index_records(rows * 3)
    company = catalog.field("records", "company_name", include_values=True)
    sources = {a["source_field"] for e in company["value_aliases"] for a in e["aliases"]}
    assert (column in sources) == lends
    assert catalog.field("records", column, include_values=True)["value_counts"] == [] or lends


SECRET_COLUMNS = ["passwd", "pwd", "api_key", "apikey", "private_key", "access_key",
                  "credit_card", "card_number", "cvv", "cvc", "pin", "iban", "apiToken",
                  "userPassword", "AccessToken", "passwordHash", "SessionCookie", "mySecret",
                  "clientSecretKey", "PASSWORDHASH"]
ORDINARY_COLUMNS = ["shipping", "opinion", "pinyin", "caribbean", "secretary", "tokens_count"]


def test_secrets_by_other_names_stay_out_of_the_catalog():
    companies = ["Acme Supplies", "Globex Corporation", "Initech Systems", "Umbrella Group",
                 "Stark Industries", "Wayne Enterprises"]
    rows = []
    for i, company in enumerate(companies):
        row = {"company_name": company}
        for j, column in enumerate(SECRET_COLUMNS):
            row[column] = f"tok_{j:02d}{i:02d}_Qz7k"  # code-like: a code field, were it kept
        for j, column in enumerate(ORDINARY_COLUMNS):
            row[column] = f"ORD-{j}{i}"
        rows.append(row)
    catalog = velkorin.index_records(rows * 2)
    secrets = {row[c] for row in rows for c in SECRET_COLUMNS}

    fields = {f["name"]: f for f in catalog.fields(include_values=True)}
    for column in SECRET_COLUMNS:
        assert fields[column]["semantic_type"] == "identifier", column
        assert not fields[column]["resolvable"] and fields[column]["value_counts"] == [], column
        assert catalog.field_values("records", column, include_aliases=True) == [], column
    for column in ORDINARY_COLUMNS:  # no secret word stands whole in these names
        assert fields[column]["resolvable"], column
        assert len(catalog.field_values("records", column)) == len(companies), column

    answers = [catalog.resolve(secret, top_n=50) for secret in sorted(secrets)[:5]]
    answers += [catalog.resolve_anywhere(f"reset {secret} for Acme Supplies")
                for secret in sorted(secrets)[:5]]
    aliases = catalog.field_values("records", "company_name", include_aliases=True)
    kept = [catalog.to_bytes().decode("utf-8", "replace"), repr(fields), repr(catalog.summary()),
            repr(catalog.to_dict()), repr(answers), repr(aliases),
            repr([catalog.field_values("records", c, include_aliases=True) for c in fields])]
    for secret in secrets:
        assert not any(secret in text for text in kept), secret
    # Never mined: no alias anywhere comes from a secret column.
    sources = {a["source_field"] for e in aliases for a in e["aliases"]}
    assert sources.isdisjoint(SECRET_COLUMNS)


TOWNS = [("Springfield", "US"), ("Middletown", "US"), ("Richmond", "US"), ("Franklin", "US"),
         ("Clinton", "US"), ("Salem", "US"), ("Munich", "DE"), ("Hamburg", "DE"),
         ("Cologne", "DE"), ("Paris", "FR")]
# The first two names met are no pair of known places, so a sample of two reads a name field.
COUNTRIES = [("Andorra", "AND", "EUR"), ("France", "FRA", "EUR"), ("Germany", "DEU", "EUR"),
             ("United States", "USA", "USD"), ("American Samoa", "ASM", "USD"),
             ("Japan", "JPN", "JPY")]


def answers(catalog, query):
    return [(c["field"], c["value"], c["match_kind"]) for c in catalog.resolve(query)]


# A large sample mines while the build profiles the table; a cut one when it builds resolvers.
@pytest.mark.parametrize("sample_limit", [1000, 2])
def test_a_code_several_values_share_is_the_alias_of_none(sample_limit):
    cities = velkorin.index_records([{"name": n, "country_code": c} for n, c in TOWNS] * 2,
                                    sample_limit=sample_limit)
    countries = velkorin.index_records(
        [{"name": n, "iso3": i, "currency_code": c} for n, i, c in COUNTRIES] * 2,
        sample_limit=sample_limit)
    # A country's code is no city's alias, nor a currency any country's.
    assert answers(cities, "US") == [("country_code", "US", "canonical")]
    assert answers(cities, "DE") == [("country_code", "DE", "canonical")]
    assert answers(countries, "EUR") == [("currency_code", "EUR", "canonical")]
    assert answers(countries, "USD") == [("currency_code", "USD", "canonical")]
    # One-to-one pairs keep their aliases: a code of one city, an iso3 code, a currency of one
    # country.
    assert answers(cities, "FR")[0] == ("name", "Paris", "alias")
    assert answers(countries, "DEU")[0] == ("name", "Germany", "alias")
    assert answers(countries, "JPY")[0] == ("name", "Japan", "alias")


PRODUCTS = [("AX-100", "Anvil Deluxe"), ("AX-200", "Rocket Skates"), ("BX-310", "Giant Magnet"),
            ("CX-420", "Portable Hole"), ("CX-421", "Earthquake Pills")]


@pytest.mark.parametrize("header", ["sku", "SKU", "Iso_Code"])
def test_code_headers_mine_whatever_their_case(header):
    # The cut sample leaves the mining to the resolver build, which reads names lower-cased.
    catalog = velkorin.index_records([{header: s, "product_name": n} for s, n in PRODUCTS] * 2,
                                     sample_limit=2)
    assert (header, "BX-310", "alias") in answers(catalog, "Giant Magnet")


def test_an_address_in_a_web_query_is_no_domain_of_the_company():
    rows = [{"company_name": "Acme Widgets", "website": "www.acme-widgets.com/?ref=a@globex.com"},
            {"company_name": "Initech Systems", "website": "https://initech.io"},
            {"company_name": "Hooli Labs", "website": "hooli.com/jobs?cv=me@globex.com"}]
    catalog = velkorin.index_records(rows * 2)
    listed = catalog.field_values("records", "company_name", include_aliases=True)
    aliases = {v["value"]: [a["alias"] for a in v["aliases"]] for v in listed}
    assert aliases["Acme Widgets"] == ["acme-widgets.com", "acmewidgets"]
    assert aliases["Hooli Labs"] == []  # neither a scheme nor "www.": no domain at all


def test_caller_entries_may_share_an_alias():
    catalog = velkorin.index_records(
        [{"name": n, "country_code": c} for n, c in TOWNS],
        aliases=[{"table": "records", "column": "name", "canonical": town, "aliases": ["Twin"]}
                 for town in ("Springfield", "Salem")])
    assert {c["value"] for c in catalog.resolve("Twin") if c["field"] == "name"} == {
        "Springfield", "Salem"}
