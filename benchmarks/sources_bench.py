#!/usr/bin/env python3
"""Table sources against what a user would otherwise run: the same SQL through Python's sqlite3
module, and the same counting over the CSV file with Python's csv module.

    python benchmarks/sources_bench.py [--data build/bench-data] [--repeat 3] [--columns a,b]
                                       [--bin build/bench/benchmarks/sources/sources_bench]

Builds the benchmark database and its CSV with make_bench_db.py when they are missing, runs the
C++ timing program (build it with -DVELKORIN_BUILD_BENCHMARKS=ON, target sources_bench) and the
Python side alternately, --repeat rounds per column, keeping each side's best round, checks that both sides found the same results,
and prints Markdown tables of the best times with, for SQLite, velkorin's time over the bare
SQL's (aim: at most 1.2) and, for CSV, Python's time over velkorin's (aim: at least 3).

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

    # Warm the page cache, so that the first measurement does not pay for reading the disk.
    for path in (db_path, csv_path):
        with open(path, "rb") as f:
            while f.read(1 << 24):
                pass

    # Column by column and round by round, the C++ side then the Python side, each keeping its
    # best round: a burst of load on a shared machine then spoils a round, not a whole side.
    db = sqlite3.connect(db_path)
    ours, theirs = {}, {}

    def keep_best(table, key, ms, digest):
        if key not in table or ms < table[key][0]:
            table[key] = (ms, digest)

    for column in columns:
        for _ in range(args.repeat):
            out = subprocess.run([args.bin, "--db", db_path, "--csv", csv_path, "--repeat", "1",
                                  "--columns", column],
                                 check=True, capture_output=True, text=True).stdout
            for line in out.splitlines():
                source, op, col, ms, digest = line.split("\t")
                keep_best(ours, (source, op, col), float(ms), digest)
            for op, (sql, params) in sql_texts("customers", column).items():
                keep_best(theirs, ("sqlite", op, column),
                          *best_of(1, lambda: sql_digest(op, db.execute(sql, params).fetchall())))
            for op in ("field_counts", "top_values", "distinct_count"):
                keep_best(theirs, ("csv", op, column),
                          *best_of(1, lambda: csv_op(csv_path, column, op)))

    totals = {}
    for source, title, ratio_name in (
            ("sqlite", "SQLite source against the same SQL through Python's sqlite3",
             "velkorin / SQL"),
            ("csv", "CSV source against Python's csv module", "speed-up")):
        print(f"{title}\n")
        print(f"| operation | column | velkorin ms | Python ms | {ratio_name} |")
        print("|---|---|---|---|---|")
        for key in ours:
            if key[0] != source:
                continue
            (ms, digest), (py_ms, py_digest) = ours[key], theirs[key]
            # SQLite orders equal counts itself: only the first entry's count must agree.
            same = digest == py_digest or (key[1] == "top_values" and
                                           digest.split("=")[-1] == py_digest.split("=")[-1])
            mark = "" if same else f" (results differ: {digest} vs {py_digest})"
            ratio = ms / py_ms if source == "sqlite" else py_ms / ms
            print(f"| {key[1]} | {key[2]} | {ms:.0f} | {py_ms:.0f} | {ratio:.2f}x{mark} |")
            t = totals.setdefault((source, key[1]), [0.0, 0.0])
            t[0] += ms
            t[1] += py_ms
        print()
    print("| source | operation | velkorin total ms | Python total ms | ratio |")
    print("|---|---|---|---|---|")
    for (source, op), (ms, py_ms) in totals.items():
        ratio = ms / py_ms if source == "sqlite" else py_ms / ms
        name = "velkorin / SQL" if source == "sqlite" else "speed-up"
        print(f"| {source} | {op} | {ms:.0f} | {py_ms:.0f} | {name} {ratio:.2f}x |")


if __name__ == "__main__":
    main(sys.argv[1:])
