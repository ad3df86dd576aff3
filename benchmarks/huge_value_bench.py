"""What one huge value costs each query: a catalog (records, a name column of 1,201 companies on
two rows each and a city column) and an EntityResolver over the same names, each with and
without one value of N megabytes in the name column. The value is left out of the profiling
sample (one row against two for every company), so only the field's resolver holds it. It is
made of invented words, one in twenty 'lion' or 'wain': it sounds like 'Lyon' and 'Wayne', so
the queries below reach it as a fuzzy candidate, and it shares no word with them closely enough
to be an answer, except in the last two queries, which it answers (it holds the word 'lion').

Printed per size: build times, then for each query the best of --repeats runs without and with
the value and their ratio (the first query, which builds the lookup tables and reads the value
once, is run before timing).

Then the same catalog with, in place of that value, one of N megabytes made as a pasted document
(conftest's document_words: the companies' own words, numbers up to 999 and invented words), which
the spans of sentences about the companies reach, and which some of them keep as an answer: the
build, the first fuzzy resolve (which builds the lookup tables and reads the value once), one
normalisation of the value (velkorin.normalize), and for each call its first run (which reads
the value for the field) and the best of --repeats runs without and with the value, with the
latter in normalisations of the value.

    python benchmarks/huge_value_bench.py [--megabytes 1 5 50] [--repeats 7] [--only document]
"""
import argparse
import pathlib
import sys
import time

import velkorin

# The data of the test that keeps the ratio (tests/python/test_long_inputs.py).
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "python"))
from conftest import company_names, document_words, invented_words  # noqa: E402


def timed(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def best(call, repeats):
    return min(timed(call)[0] for _ in range(repeats))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--megabytes", type=float, nargs="+", default=[1, 5, 50])
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--only", choices=["invented", "document"])
    args = parser.parse_args()

    cities = ["Lyon", "Paris", "Marseille", "Nice", "Lille", "Nantes"]
    rows = [{"name": name, "city": cities[i % 6]}
            for i, name in enumerate(company_names()) for _ in range(2)]
    plain_catalog = velkorin.index_records(rows)
    plain_resolver = velkorin.EntityResolver(company_names())
    queries = [
        ("catalog resolve('Lyon')", lambda c, r: c.resolve("Lyon")),
        ("catalog resolve_anywhere('invoices of Wayne inc 5 in Lyon')",
         lambda c, r: c.resolve_anywhere("invoices of Wayne inc 5 in Lyon")),
        ("EntityResolver resolve('Lyon')", lambda c, r: r.resolve("Lyon")),
        ("EntityResolver resolve('Wayne Lyon')", lambda c, r: r.resolve("Wayne Lyon")),
        # The value holds the word 'lion': it is the answer, scored on every metric.
        ("catalog resolve('lion'), answered by the value", lambda c, r: c.resolve("lion")),
        ("EntityResolver resolve('lion'), answered by the value", lambda c, r: r.resolve("lion")),
    ]
    if args.only != "document":
        invented_value(args, rows, plain_catalog, plain_resolver, queries)
    if args.only != "invented":
        document_value(args, rows, plain_catalog)


def invented_value(args, rows, plain_catalog, plain_resolver, queries):
    for megabytes in args.megabytes:
        huge = invented_words(int(megabytes * 1_000_000))
        catalog_build, catalog = timed(
            lambda: velkorin.index_records(rows + [{"name": huge, "city": "Lyon"}]))
        resolver_build, resolver = timed(lambda: velkorin.EntityResolver(company_names() + [huge]))
        print(f"== {megabytes:g} MB value: catalog build {catalog_build:.2f} s, "
              f"EntityResolver build {resolver_build:.2f} s")
        for label, query in queries:
            first = timed(lambda: query(catalog, resolver))[0]
            query(plain_catalog, plain_resolver)
            without = best(lambda: query(plain_catalog, plain_resolver), args.repeats)
            with_value = best(lambda: query(catalog, resolver), args.repeats)
            print(f"{label:60} first {first * 1e3:9.2f} ms  without {without * 1e3:8.3f} ms  "
                  f"with {with_value * 1e3:9.3f} ms  ratio {with_value / without:8.2f}",
                  flush=True)


def document_value(args, rows, plain_catalog):
    orders, invoices = "orders of Wayne inc 5 from Paris", "invoices of Wayne inc 5 in Lyon"
    calls = [(f"resolve_anywhere({text!r})", lambda c, text=text: c.resolve_anywhere(text))
             for text in ["show me Acme rhlhvh 7 please", "orders of Acme mvg 5 from Paris",
                          orders, invoices]]
    calls += [(f"resolve_anywhere({orders!r}, top_n=1)",
               lambda c: c.resolve_anywhere(orders, top_n=1)),
              (f"resolve_anywhere_response({orders!r})",
               lambda c: c.resolve_anywhere_response(orders)),
              ("resolve('inc 5 from paris')", lambda c: c.resolve("inc 5 from paris")),
              ("resolve('inc 5 from paris', top_n=1)",
               lambda c: c.resolve("inc 5 from paris", top_n=1))]
    fuzzy = "Acme Nort Tradng"
    for megabytes in args.megabytes:
        huge = document_words(int(megabytes * 1_000_000))
        build, catalog = timed(
            lambda: velkorin.index_records(rows + [{"name": huge, "city": "Lyon"}]))
        first_fuzzy = timed(lambda: catalog.resolve(fuzzy))[0]
        normalize = best(lambda: velkorin.normalize(huge), args.repeats)
        print(f"== {megabytes:g} MB document value: catalog build {build:.2f} s, first "
              f"resolve({fuzzy!r}) {first_fuzzy * 1e3:.1f} ms, normalize {normalize * 1e3:.1f} ms",
              flush=True)
        for label, call in calls:
            first = timed(lambda: call(catalog))[0]
            call(plain_catalog)
            without = best(lambda: call(plain_catalog), args.repeats)
            with_value = best(lambda: call(catalog), args.repeats)
            print(f"catalog {label:66} first {first * 1e3:9.2f} ms  without {without * 1e3:8.3f} "
                  f"ms  with {with_value * 1e3:9.3f} ms  ratio {with_value / without:8.2f}  "
                  f"normalisations {with_value / normalize:6.2f}", flush=True)


if __name__ == "__main__":
    main()
