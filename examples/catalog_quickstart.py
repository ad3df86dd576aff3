"""Quick start, part two: a catalog of a small SQLite database.

The database is made here from examples/data/world_*.csv (ISO 4217 currencies, countries with
their ISO 3166 codes, continent and currency, and major cities with their country): three tables
tied by foreign keys. velkorin.index_sqlite profiles every column, decides which ones hold names,
codes, places or categories that text can be resolved to, derives aliases for their values and
builds one resolver per such column.

    python examples/catalog_quickstart.py            # the database in a temporary folder
    python examples/catalog_quickstart.py world.db   # made there (unless it exists) and kept

The second form leaves the database that README.md's examples open in the current folder.
"""
import csv
import pathlib
import sqlite3
import sys
import tempfile

import velkorin

DATA = pathlib.Path(__file__).with_name("data")
SCHEMA = """
CREATE TABLE currencies (code TEXT PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE countries (iso2 TEXT PRIMARY KEY, iso3 TEXT NOT NULL, name TEXT NOT NULL,
                        continent TEXT NOT NULL,
                        currency_code TEXT REFERENCES currencies (code));
CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT NOT NULL,
                     country_code TEXT REFERENCES countries (iso2), is_capital TEXT);
"""


def make_database(path):
    with sqlite3.connect(path) as db:
        db.executescript(SCHEMA)
        for table in ("currencies", "countries", "cities"):
            with open(DATA / f"world_{table}.csv", newline="", encoding="utf-8") as f:
                rows = list(csv.DictReader(f))
            columns = ", ".join(rows[0])
            marks = ", ".join("?" for _ in rows[0])
            db.executemany(f"INSERT INTO {table} ({columns}) VALUES ({marks})",
                           [tuple(r.values()) for r in rows])
    db.close()


def main(argv):
    if argv:
        path = pathlib.Path(argv[0])
        if not path.exists():
            make_database(path)
        catalog = velkorin.index_sqlite(path)
    else:
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "world.db"
            make_database(path)
            catalog = velkorin.index_sqlite(path)

    summary = catalog.summary()
    print(f"Catalog of {path.name}: {summary['table_count']} tables, {summary['field_count']} fields, "
          f"{summary['resolvable_field_count']} resolvable, {summary['indexed_value_count']} values "
          f"indexed, about {summary['estimated_memory_bytes'] // 1024} KiB\n")

    for table in catalog.tables(include_fields=True):
        print(f"{table['name']} ({table['field_count']} fields)")
        for field in table["fields"]:
            verdict = "resolvable" if field["resolvable"] else "skipped"
            why = ", ".join(field["reasons"]) or "-"
            print(f"  {field['name']:14} {field['semantic_type']:12} {verdict:10} because {why}")
        print()

    print("A few aliases the catalog derived (the value, then alias <- where it came from):")
    for table, field, values in [("countries", "name", ["Germany", "Japan"]),
                                 ("cities", "name", ["Ho Chi Minh City", "Rio de Janeiro"]),
                                 ("currencies", "name", ["New Zealand Dollar"])]:
        listed = catalog.field_values(table, field, include_aliases=True)
        for entry in listed:
            if entry["value"] in values:
                shown = ", ".join(f"{a['alias']} <- {a['source_field']}" for a in entry["aliases"][:4])
                print(f"  {table}.{field} {entry['value']!r}: {shown or '(none)'}")

    print("\nResolvable fields by kind:", summary["resolvable_semantic_type_counts"])
    print(f"Values known to the resolvers: {summary['known_resolver_value_count']} of "
          f"{summary['known_total_distinct_values']} distinct values "
          f"(coverage {summary['known_resolver_coverage_ratio']:.0%})")

    print("\nResolving text across the whole catalog (top candidate: table.field = value, score):")
    for query in ["Germny", "Zurch", "Viena",          # misspelt
                  "Deutschland", "Holland", "yen",     # aliased or a second name
                  "jpn", "USD", "Swiss Franc"]:        # codes and names of other tables
        best = catalog.resolve(query, top_n=1)
        shown = (f"{best[0]['path']} = {best[0]['value']!r} ({best[0]['ranking_score']:.2f}, "
                 f"{best[0]['match_kind']})" if best else "nothing")
        print(f"  {query!r:15} -> {shown}")

    print("\nFinding values inside a sentence with resolve_anywhere:")
    for sentence in ["show customers in Sao Paulo", "show orders of customer Vienna",
                     "list country Japan", "shipments for Zurich during 2019"]:
        for hit in catalog.resolve_anywhere(sentence, top_n=2):
            print(f"  {sentence!r:36} {hit['matched_text']!r:12} -> {hit['table']}.{hit['field']} "
                  f"= {hit['value']!r} ({hit['ranking_score']:.2f})")

    response = catalog.resolve_response("Germny")
    if response["ambiguous"]:
        a = response["ambiguity"]
        print(f"\n'Germny' is ambiguous ({', '.join(a['kinds'])}): {a['top_path']} = "
              f"{a['top_value']!r} against {a['runner_up_path']} = {a['runner_up_value']!r}, "
              f"{a['ranking_score_gap']:.2f} apart")


if __name__ == "__main__":
    main(sys.argv[1:])
