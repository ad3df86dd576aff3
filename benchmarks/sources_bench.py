#!/usr/bin/env python3
"""Table sources against what a user would otherwise run: the same SQL through Python's sqlite3
module, and the same counting over the CSV file with Python's csv module.

    python benchmarks/sources_bench.py [--data build/bench-data] [--repeat 3] [--columns a,b]
                                       [--bin build/bench/benchmarks/sources/sources_bench]

Builds the benchmark database and its CSV with make_bench_db.py when they are missing, runs the
C++ timing program (build it with -DVELKORIN_BUILD_BENCHMARKS=ON, target sources_bench), times
the Python side the same way (best of --repeat), checks that both sides found the same results,
and prints a Markdown table of the best times and the ratios (Python time / velkorin time).

The SQL is the text the SQLite source sends. The Python CSV side does per row what the CSV
source does: read the record with csv.reader, strip the cell, and count into a dict or set with
the same limits (the first 1001 distinct values for top_values; at most 1,000,000 values held
for distinct_count).
"""
import argparse
import csv
import os
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_bench_db  # noqa: E402

COLUMNS = ["full_name", "email", "city", "country_code", "segment", "signup_date",
           "lifetime_value", "company_id"]
TOP_LIMIT = 1001
DISTINCT_LIMIT = 1_000_000


def q(name):
    return "`" + name.replace("`", "``") + "`"


def sql_texts(table, column):
    c, t = q(column), q(table)
    text = f"CAST({c} AS TEXT)"
    present = f"{c} IS NOT NULL AND typeof({c}) != 'blob' AND trim({text})"
    return {
        "field_counts": (
            f"SELECT COUNT(*) AS {q('_velkorin_row_count')}, "
            f"SUM(CASE WHEN {c} IS NULL THEN 1 ELSE 0 END) AS {q('_velkorin_null_count')}, "
            f"SUM(CASE WHEN {present} = '' THEN 1 ELSE 0 END) AS {q('_velkorin_empty_count')}, "
            f"SUM(CASE WHEN {present} <> '' THEN 1 ELSE 0 END) AS "
            f"{q('_velkorin_non_empty_count')} FROM {t}", ()),
        "top_values": (
            f"SELECT {text} AS {q('_velkorin_value')}, COUNT(*) AS {q('_velkorin_count')} "
            f"FROM {t} WHERE {present} <> '' GROUP BY {text} "
            f"ORDER BY {q('_velkorin_count')} DESC, {q('_velkorin_value')} ASC LIMIT ?",
            (TOP_LIMIT,)),
        "distinct_count": (
            f"SELECT COUNT(DISTINCT {text}) AS {q('_velkorin_distinct_count')} FROM {t} "
            f"WHERE {present} <> ''", ()),
    }


def sql_digest(op, rows):
    if op == "field_counts":
        return "/".join(str(v) for v in rows[0])
    if op == "top_values":
        return f"{len(rows)}:{rows[0][0]}={rows[0][1]}" if rows else "0:="
    return str(rows[0][0])


def csv_op(path, column, op):
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        i = next(reader).index(column)
        if op == "field_counts":
            rows = empty = non_empty = 0
            for record in reader:
                rows += 1
                if record[i].strip():
                    non_empty += 1
                else:
                    empty += 1
            return f"{rows}/0/{empty}/{non_empty}"
        if op == "top_values":
            counts = {}
            for record in reader:
                cell = record[i].strip()
                if cell:
                    if cell in counts:
                        counts[cell] += 1
                    elif len(counts) < TOP_LIMIT:
                        counts[cell] = 1
            top = sorted(counts.items(), key=lambda kv: (-kv[1], kv[0]))
            return f"{len(top)}:{top[0][0]}={top[0][1]}" if top else "0:="
        seen = set()
        for record in reader:
            cell = record[i].strip()
            if cell and cell not in seen:
                if len(seen) >= DISTINCT_LIMIT:
                    return "none"
                seen.add(cell)
        return str(len(seen))


def best_of(repeat, fn):
    best, result = float("inf"), None
    for _ in range(repeat):
        start = time.perf_counter()
        result = fn()
        best = min(best, (time.perf_counter() - start) * 1000)
    return best, result


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default="build/bench-data")
    parser.add_argument("--bin", default="build/bench/benchmarks/sources/sources_bench")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--columns", default=",".join(COLUMNS))
    args = parser.parse_args(argv)
    columns = args.columns.split(",")
    db_path = os.path.join(args.data, "bench.db")
    csv_path = os.path.join(args.data, "customers.csv")
    if not (os.path.exists(db_path) and os.path.exists(csv_path)):
        os.makedirs(args.data, exist_ok=True)
        make_bench_db.generate(db_path, csv_path)

    out = subprocess.run([args.bin, "--db", db_path, "--csv", csv_path, "--repeat",
                          str(args.repeat), "--columns", ",".join(columns)],
                         check=True, capture_output=True, text=True).stdout
    ours = {}
    for line in out.splitlines():
        source, op, column, ms, digest = line.split("\t")
        ours[(source, op, column)] = (float(ms), digest)

    db = sqlite3.connect(db_path)
    theirs = {}
    for column in columns:
        for op, (sql, params) in sql_texts("customers", column).items():
            theirs[("sqlite", op, column)] = best_of(
                args.repeat, lambda: sql_digest(op, db.execute(sql, params).fetchall()))
    for column in columns:
        for op in ("field_counts", "top_values", "distinct_count"):
            theirs[("csv", op, column)] = best_of(args.repeat,
                                                  lambda: csv_op(csv_path, column, op))

    print("| source | operation | column | velkorin ms | Python ms | ratio |")
    print("|---|---|---|---|---|---|")
    totals = {}
    for key in ours:
        (ms, digest), (py_ms, py_digest) = ours[key], theirs[key]
        # SQLite orders equal counts itself, so only the counts of the first entry must agree.
        same = digest == py_digest or (key[1] == "top_values" and
                                       digest.split("=")[-1] == py_digest.split("=")[-1])
        mark = "" if same else f" (results differ: {digest} vs {py_digest})"
        print(f"| {key[0]} | {key[1]} | {key[2]} | {ms:.0f} | {py_ms:.0f} | "
              f"{py_ms / ms:.2f}x{mark} |")
        t = totals.setdefault((key[0], key[1]), [0.0, 0.0])
        t[0] += ms
        t[1] += py_ms
    print()
    print("| source | operation | velkorin total ms | Python total ms | ratio |")
    print("|---|---|---|---|---|")
    for (source, op), (ms, py_ms) in totals.items():
        print(f"| {source} | {op} | {ms:.0f} | {py_ms:.0f} | {py_ms / ms:.2f}x |")


if __name__ == "__main__":
    main(sys.argv[1:])
