"""Dumps what DatasetCatalog answers for a few catalogs, as JSON into the file named on the
command line: every listing, field dict, value listing, summary and to_dict, the resolve family's
answers (lists and responses, with and without explanations, filters, preferences, context
values and priors), the errors of refused calls (type and message) and the SHA-256 of each
catalog's snapshot bytes; each catalog directly and after a snapshot round trip. Run it with two
builds of the module and compare the files byte for byte to check that a change keeps every
answer. Dict key order is kept (it is part of the interface); the random catalog has a fixed
seed.

    python benchmarks/dump_catalog_answers.py OUT.json

The catalogs: the three related tables of examples/data (SQLite, with a caller alias entry), the
countries CSV of examples/data, the two tables of the Python tests' fixture database, the world
cities read from Python records with names normalised, and random records of names, codes,
years, numbers and gaps.
"""
import csv
import hashlib
import json
import pathlib
import random
import sys
import tempfile

import velkorin
from velkorin import DatasetCatalog

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "examples" / "data"
sys.path.insert(0, str(ROOT / "tests" / "python"))
from conftest import GEO_SCRIPT, sqlite_db  # noqa: E402

sys.path.insert(0, str(ROOT / "examples"))
from catalog_quickstart import make_database  # noqa: E402


def rows_of(name):
    with open(DATA / name, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def random_records(rng):
    syllables = ["ka", "lo", "mi", "ren", "tos", "va", "dor", "el", "qui", "sa"]

    def word():
        return "".join(rng.choice(syllables) for _ in range(rng.randint(2, 3))).capitalize()

    records = []
    for i in range(300):
        records.append({
            "company": f"{word()} {word()}" + rng.choice(["", " Inc", " GmbH", " Ltd"]),
            "city": word() if rng.random() < 0.9 else None,
            "code": f"C-{rng.randrange(120):04d}",
            "segment": rng.choice(["Retail", "Energy", "Media", "", "Energy"]),
            "year": str(rng.randint(1990, 2024)),
            "amount": f"{rng.uniform(0, 1e5):.2f}",
            "contact": f"{word().lower()}@{word().lower()}.com",
            "password": word(),
        })
    return records


def catalogs(folder):
    rng = random.Random(20261217)
    world = folder / "world.db"
    make_database(world)
    geo = sqlite_db(folder / "geo.db", GEO_SCRIPT)
    yield "world", velkorin.index_sqlite(world, aliases=[
        {"table": "countries", "column": "name", "canonical": "Germany",
         "aliases": ["Deutschland", "BRD"], "valid_from_year": 1990},
        {"table": "currencies", "column": "name", "canonical": "Euro", "aliases": ["EUR"]}])
    yield "world_small_sample", velkorin.index_sqlite(world, sample_limit=20,
                                                      resolver_sample_limit=50)
    yield "countries_csv", DatasetCatalog.from_csv(DATA / "countries.csv",
                                                   normalize_table_name=True)
    yield "geo", velkorin.index_sqlite(geo)
    yield "cities_records", velkorin.index_records(
        [{"City Name": r["name"], "Country Code": r["country_code"], "Capital?": r["is_capital"]}
         for r in rows_of("world_cities.csv")], table_name="World Cities", normalize_names=True)
    yield "random_records", velkorin.index_records(random_records(rng), table_name="firms",
                                                   sample_limit=100)


def attempt(fn, *args, **kwargs):
    try:
        return fn(*args, **kwargs)
    except Exception as e:  # the dump records refusals as they are
        return {"error": type(e).__name__, "message": str(e)}


def listings(c):
    out = {"counts": [c.table_count(), c.field_count(), c.resolver_field_count(),
                      c.indexed_value_count(), c.persisted_value_count(),
                      c.estimated_memory_bytes()],
           "database_path": c.database_path is not None,
           "summary": c.summary(),
           "to_dict": c.to_dict(),
           "to_dict_values": c.to_dict(include_values=True),
           "eligible_fields": c.eligible_fields(include_values=True)}
    filters = [{}, {"resolvable": True}, {"resolvable": False}, {"resolver_backed": True},
               {"resolver_backed": False}, {"semantic_type": "location"},
               {"semantic_type": "Entity Name"}, {"semantic_type": "bogus"},
               {"resolvable": True, "semantic_type": "code", "resolver_backed": False}]
    out["tables"] = [attempt(c.tables, include_fields=True, **f) for f in filters]
    out["tables_plain"] = c.tables()
    out["fields"] = [attempt(c.fields, **f) for f in filters]
    names = [t["name"] for t in c.tables()]
    for name in names + [n.upper() for n in names] + ["nope"]:
        out[f"table/{name}"] = [c.table(name), c.table(name, True, True)]
        out[f"table_fields/{name}"] = [attempt(c.table_fields, name, **f) for f in filters]
        for field in (c.table(name, True) or {"fields": []})["fields"] + [{"name": "nope"}]:
            key = f"{name}.{field['name']}"
            out[f"field/{key}"] = [c.field(name, field["name"]),
                                   c.field(name, field["name"].title(), include_values=True)]
            out[f"field_values/{key}"] = [
                c.field_values(name, field["name"]),
                c.field_values(name, field["name"], include_aliases=True, limit=5),
                c.field_values(name, field["name"], limit=0)]
            out[f"field_values_response/{key}"] = [
                c.field_values_response(name, field["name"]),
                c.field_values_response(name, field["name"], True, 3, True),
                c.field_values_response(name, field["name"], include_resolver_values=True,
                                        resolver_limit=0),
                c.field_values_response(name, field["name"], include_resolver_values=True,
                                        limit=2, resolver_limit=7)]
    return out


def queries_of(c, rng):
    values = []
    for field in c.eligible_fields():
        listed = c.field_values(field["table"], field["field"], include_aliases=True) or []
        values += [v["value"] for v in listed]
        values += [a["alias"] for v in listed for a in v["aliases"]]
    picked = rng.sample(values, min(len(values), 40))
    queries = list(picked)
    for v in picked[:20]:
        if len(v) > 3:
            i = rng.randrange(len(v))
            queries.append(v[:i] + rng.choice("aeiouxz") + v[i + 1:])
        queries.append(v.upper())
    queries += ["", "   ", "?!", "the", "IN", "usa", "Germny", "jpn", "2019", "C-0042",
                "Retail Energy", "x" * 200]
    sentences = [f"show {rng.choice(['orders', 'customers', 'cities'])} of {v} in 2019"
                 for v in picked[:12]]
    sentences += ["customers in Tokyo and Berlin", "list country Japan", "Paris FR",
                  "shipments to Zurich during 2019 by Acme Inc", ""]
    return queries, sentences


def resolves(c, rng):
    queries, sentences = queries_of(c, rng)
    tables = [t["name"] for t in c.tables(include_fields=True)]
    first = c.eligible_fields()[:1]
    option_sets = [
        {},
        {"include_explanations": True},
        {"top_n": 1},
        {"min_raw_score": 0.8},
        {"semantic_type": "location"},
        {"preferred_semantic_type": "code"},
        {"priors": [(q, 1.0) for q in queries[:5]], "context_year": 2000},
        {"priors": [{"value": q, "score": 0.5, "valid_from_year": 1995} for q in queries[:3]],
         "context_start_year": 2010, "context_end_year": 1990, "raw_score_margin": 0.2,
         "max_raw_score_boost": 1.5},
        {"context_values": [(tables[0], None, queries[0] if queries else None)]},
        {"context_values": [{"table_name": tables[-1], "value": "x"},
                            {"path": f"{tables[0]}.name"}, (None, None, None, "location")]},
    ]
    if first:
        f = first[0]
        option_sets += [{"table": f["table"].upper(), "field": f["field"]},
                        {"context_values": [{"table_name": f["table"], "column": f["field"],
                                             "name": queries[0] if queries else "x"}]},
                        {"field": f["field"]},
                        {"preferred_table": f["table"], "preferred_field": f["field"]}]
    out = {}
    for i, options in enumerate(option_sets):
        out[f"resolve_response/{i}"] = [attempt(c.resolve_response, q, **options) for q in queries]
        out[f"resolve_anywhere_response/{i}"] = [
            attempt(c.resolve_anywhere_response, s, **options) for s in sentences]
    out["resolve"] = [c.resolve(q, top_n=3) for q in queries]
    out["resolve_many"] = c.resolve_many(queries[:10], include_explanations=True)
    out["resolve_many_response"] = c.resolve_many_response(queries[:10])
    out["resolve_anywhere"] = [c.resolve_anywhere(s, 3, max_span_tokens=2) for s in sentences]
    out["resolve_anywhere_many"] = c.resolve_anywhere_many(sentences[:5])
    out["resolve_anywhere_many_response"] = c.resolve_anywhere_many_response(sentences[:5])
    return out


class Boom:
    def __str__(self):
        raise RuntimeError("boom")


def refusals(c):
    calls = [
        ("resolve", ("x",), {"top_n": 0}),
        ("resolve", ("x",), {"top_n": 0, "table": "nope"}),
        ("resolve", ("x",), {"field": "nope"}),
        ("resolve", ("x",), {"table": "nope", "field": "x"}),
        ("resolve", ("x",), {"min_raw_score": -1, "priors": 5}),
        ("resolve", ("x",), {"priors": 5, "table": "nope"}),
        ("resolve", ("x",), {"priors": [("a", 1.0)], "max_raw_score_boost": -1}),
        ("resolve", ("x",), {"priors": [("a", 1.0)], "raw_score_margin": float("nan")}),
        ("resolve", ("x",), {"semantic_type": "bogus", "preferred_semantic_type": "bogus"}),
        ("resolve", ("x",), {"preferred_table": "nope", "context_values": 5}),
        ("resolve", ("x",), {"preferred_semantic_type": "bogus", "context_values": 5}),
        ("resolve", ("x",), {"context_values": 42}),
        ("resolve", ("x",), {"context_values": ["ab"]}),
        ("resolve", ("x",), {"context_values": [("a",)]}),
        ("resolve", ("x",), {"context_values": [{"table": Boom()}]}),
        ("resolve", ("x",), {"context_values": [{"table": "  ", "value": "x"}]}),
        ("resolve", ("x",), {"context_values": [{"path": "nodot"}]}),
        ("resolve", ("x",), {"context_values": [{"table": "nope"}]}),
        ("resolve", ("x",), {"context_values": [{"field": "name", "semantic_type": "bad"}]}),
        ("resolve", ("x",), {"context_values": [{"field": Boom(), "path": Boom()}]}),
        ("resolve_anywhere", ("x",), {"top_n": 0, "min_raw_score": -1}),
        ("resolve_anywhere", ("x",), {"max_span_tokens": 0, "table": "nope"}),
        ("resolve_anywhere_many", ([],), {"top_n": 0}),
        ("resolve_many", ([],), {"top_n": 0}),
        ("table_fields", ("nope",), {"semantic_type": "bogus"}),
        ("fields", (), {"semantic_type": "bogus"}),
    ]
    return [attempt(getattr(c, m), *a, **k) for m, a, k in calls]


def main():
    out = {}
    with tempfile.TemporaryDirectory() as folder:
        for label, catalog in catalogs(pathlib.Path(folder)):
            data = catalog.to_bytes()
            loaded = DatasetCatalog.from_bytes(data)
            for form, c in (("direct", catalog), ("loaded", loaded)):
                rng = random.Random(20261218)
                out[f"{label}/{form}"] = {
                    "sha256": hashlib.sha256(c.to_bytes()).hexdigest(),
                    "listings": listings(c),
                    "resolves": resolves(c, rng),
                    "refusals": refusals(c),
                }
        text = json.dumps(out, default=repr).replace(folder, "<tmp>")
    with open(sys.argv[1], "w") as f:
        f.write(text)
    print(len(out), "catalogs")


if __name__ == "__main__":
    main()
