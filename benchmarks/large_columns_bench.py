#!/usr/bin/env python3
"""index_sqlite over tables of large columns (most values distinct, or a few values on most
rows), against the SQL statements of the same questions run one after the other by Python's
sqlite3, each in a new process, with the seconds, the peak resident size and the bytes written
of every run.

    python benchmarks/large_columns_bench.py [--data build/bench-data] [--rounds 1]
                                             [--one 1000000,4000000] [--people 1000000]
                                             [--dominant 200000:3000000] [--repeated 300000:10]
                                             [--towns-long 300000:20000:4000,...]
                                             [--long 200000:100000:5001] [--heavy 200000:25000:40]
                                             [--after-import 1] [--keep 0]

The databases (fixed seed; written to --data when missing, and deleted afterwards unless --keep):

  one-N     one table `t (v TEXT)` of N rows, every value distinct, about 90 bytes each;
  people-N  one table `people (id INTEGER PRIMARY KEY, name TEXT, email TEXT, street TEXT,
            company TEXT, note TEXT)` of N rows: names of 2,000 first and 6,000 last names
            (most distinct), unique e-mail addresses, streets (most distinct), 50,000
            companies, and a distinct note of about 90 bytes;
  dominant-N-M  one table `t (v TEXT)`: N distinct texts of about 90 bytes, then M rows of
            'Springfield';
  repeated-N-K  one table `t (v TEXT)`: N distinct texts of about 90 bytes, each on K rows, in
            random order;
  towns-N-M-L  one table `t (v TEXT)`: N distinct town names (about 8 bytes), then M rows of one
            text of L bytes (by default L is 4,000, 4,100 and 5,000: a record of 4,000 fits a
            spilled part's buffer of 4 KiB at the default bound, the others do not);
  long-N-M-L  one table `t (v TEXT)`: N distinct texts of about 90 bytes, then M rows of one
            text of L bytes;
  heavy-N-R-K  one table `t (v TEXT)`: N distinct texts of about 90 bytes, then R rounds of K
            town names, one row of each in turn. (Texts whose hashes share the bits that choose
            a part and a slot cannot be made here, since the hash is seeded per process:
            `sources_bench --make-heavy` makes them in the process that counts them.)

Each round runs, in new processes and in this order: `velkorin.index_sqlite(path)`; the same
after `import sqlite3` (with --after-import 1), which starts SQLite before velkorin can set it
up; and the statements of the questions such a build asks, run serially on one connection of
Python's sqlite3 (the texts the SQLite source sends): for every column field_counts; for every
sampled column (all here but the key) top_values with limit 1,001 and distinct_count; and for
the people table the resolver stage's top_values with limit 25,001 of name, street and company
and value_alias_pairs of name and of company with email, limit 25,000 (`build_bench --verbose
1` lists a build's questions). Each child prints its seconds and its peak resident size
(getrusage ru_maxrss) and the bytes it wrote (the wchar line of /proc/self/io: for these
runs, what the scans write to their spill files and SQLite's sorter to its temporary files). The
velkorin runs use the module this interpreter imports: run the script with another build's
interpreter (or PYTHONPATH) to time that build. The page cache is warmed before every run.
"""
import argparse
import os
import random
import sqlite3
import subprocess
import sys
from itertools import chain, repeat

SEED = 20261216

# Each child prints its seconds, its peak resident size in MiB and the MB it wrote.
WRITTEN = """
def written():
    with open('/proc/self/io') as f:
        return next(int(line.split()[1]) for line in f if line.startswith('wchar:'))
"""

BUILD = WRITTEN + """
import resource, sys, time
{imports}
import velkorin
before = written()
start = time.perf_counter()
velkorin.index_sqlite(sys.argv[1])
print(time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024,
      (written() - before) / 1e6)
"""

STATEMENTS = WRITTEN + """
import resource, sqlite3, sys, time
sys.path.insert(0, sys.argv[2])
from large_columns_bench import questions
db = sqlite3.connect(sys.argv[1])
before = written()
start = time.perf_counter()
for sql, params in questions(db):
    db.execute(sql, params).fetchall()
print(time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024,
      (written() - before) / 1e6)
"""


def q(name):
    return "`" + name.replace("`", "``") + "`"


def questions(db):
    """The statements of the questions index_sqlite asks of every table in `db`."""
    out = []
    tables = [r[0] for r in db.execute(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
        "ORDER BY name")]
    for table in tables:
        for _, column, _, _, _, pk in db.execute(f"PRAGMA table_info({q(table)})").fetchall():
            c, t = q(column), q(table)
            text = f"CAST({c} AS TEXT)"
            present = f"{c} IS NOT NULL AND typeof({c}) != 'blob' AND trim({text})"
            out.append((
                f"SELECT COUNT(*) AS {q('_velkorin_row_count')}, "
                f"SUM(CASE WHEN {c} IS NULL THEN 1 ELSE 0 END) AS {q('_velkorin_null_count')}, "
                f"SUM(CASE WHEN {present} = '' THEN 1 ELSE 0 END) AS "
                f"{q('_velkorin_empty_count')}, SUM(CASE WHEN {present} <> '' THEN 1 ELSE 0 END) "
                f"AS {q('_velkorin_non_empty_count')} FROM {t}", ()))
            if pk:
                continue
            out.append((
                f"SELECT {text} AS {q('_velkorin_value')}, COUNT(*) AS {q('_velkorin_count')} "
                f"FROM {t} WHERE {present} <> '' GROUP BY {text} "
                f"ORDER BY {q('_velkorin_count')} DESC, {q('_velkorin_value')} ASC LIMIT ?",
                (1001,)))
            out.append((
                f"SELECT COUNT(DISTINCT {text}) AS {q('_velkorin_distinct_count')} FROM {t} "
                f"WHERE {present} <> ''", ()))
    # What the resolver stage asks of the people table: the values of its three resolvable
    # fields, and the pairs of two of them with the e-mail column.
    if "people" in tables:
        t = q("people")
        for column in ("name", "street", "company"):
            text = f"CAST({q(column)} AS TEXT)"
            out.append((
                f"SELECT {text} AS {q('_velkorin_value')}, COUNT(*) AS {q('_velkorin_count')} "
                f"FROM {t} WHERE {q(column)} IS NOT NULL AND typeof({q(column)}) != 'blob' AND "
                f"trim({text}) <> '' GROUP BY {text} ORDER BY {q('_velkorin_count')} DESC, "
                f"{q('_velkorin_value')} ASC LIMIT ?", (25001,)))
        for value in ("name", "company"):
            v, a = q(value), q("email")
            vt, at = f"CAST({v} AS TEXT)", f"CAST({a} AS TEXT)"
            out.append((
                f"SELECT {vt} AS {q('_velkorin_value')}, {at} AS {q('_velkorin_alias')}, "
                f"COUNT(*) AS {q('_velkorin_count')} FROM {t} WHERE {v} IS NOT NULL AND {a} IS "
                f"NOT NULL AND typeof({v}) != 'blob' AND typeof({a}) != 'blob' AND trim({vt}) <> "
                f"'' AND trim({at}) <> '' AND {vt} <> {at} GROUP BY {vt}, {at} ORDER BY "
                f"{q('_velkorin_count')} DESC, {q('_velkorin_value')} ASC, "
                f"{q('_velkorin_alias')} ASC LIMIT ?", (25000,)))
    return out


SYLLABLES = [a + b for a in ["b", "c", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "s", "t",
                             "v", "w", "z", "br", "st", "tr"]
             for b in ["a", "e", "i", "o", "u", "ai", "ou", "ie"]]


def words(rng, count, syllables):
    seen, out = set(), []
    while len(out) < count:
        w = "".join(rng.choices(SYLLABLES, k=syllables)).capitalize()
        if w not in seen:
            seen.add(w)
            out.append(w)
    return out


def note(rng, vocabulary, i):
    """A distinct text of about 90 bytes: words, then the row's number."""
    text = " ".join(rng.choices(vocabulary, k=12))
    return f"{text[:80]} #{i:08d}"


def write(path, schema, table, columns, rows):
    for p in (path, path + "-wal", path + "-shm"):
        if os.path.exists(p):
            os.remove(p)
    db = sqlite3.connect(path)
    db.executescript(f"PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; {schema}")
    marks = ", ".join("?" * columns)
    batch = []
    for row in rows:
        batch.append(row)
        if len(batch) == 100_000:
            db.executemany(f"INSERT INTO {table} VALUES ({marks})", batch)
            batch = []
    db.executemany(f"INSERT INTO {table} VALUES ({marks})", batch)
    db.commit()
    # The mode index_sqlite leaves a database in, so that no run changes the file.
    db.execute("PRAGMA journal_mode=WAL")
    db.close()


def write_column(path, texts):
    """A table t of one text column, a row for each of `texts`."""
    write(path, "CREATE TABLE t (v TEXT);", "t", 1, ((text,) for text in texts))


def notes(rng, n):
    """n distinct texts of about 90 bytes (note), made as they are read."""
    vocabulary = [w.lower() for w in words(rng, 5_000, 3)]
    return (note(rng, vocabulary, i) for i in range(n))


def make_one(path, n):
    write_column(path, notes(random.Random(SEED), n))


def make_dominant(path, n, m):
    write_column(path, chain(notes(random.Random(SEED + 2), n), repeat("Springfield", m)))


def make_repeated(path, n, k):
    rng = random.Random(SEED + 3)
    values = list(notes(rng, n))
    order = [i for i in range(n) for _ in range(k)]
    rng.shuffle(order)
    write_column(path, (values[i] for i in order))


def long_text(rng, length):
    """A text of exactly `length` bytes, of words."""
    vocabulary = [w.lower() for w in words(rng, 2_000, 3)]
    text = ""
    while len(text) < length:
        text += rng.choice(vocabulary) + " "
    return text[:length - 1] + "."


def make_towns_long(path, n, m, length):
    rng = random.Random(SEED + 4)
    towns = words(rng, n, 3)
    write_column(path, chain(towns, repeat(long_text(rng, length), m)))


def make_long(path, n, m, length):
    rng = random.Random(SEED + 5)
    distinct = notes(rng, n)  # its vocabulary is drawn before the long text
    write_column(path, chain(distinct, repeat(long_text(rng, length), m)))


def make_heavy(path, n, rounds, k):
    rng = random.Random(SEED + 6)
    distinct = notes(rng, n)  # its vocabulary is drawn before the heavy towns
    heavy = words(rng, k, 3)
    write_column(path, chain(distinct, (town for _ in range(rounds) for town in heavy)))


def make_people(path, n):
    rng = random.Random(SEED + 1)
    first = words(rng, 2_000, 2)
    last = words(rng, 6_000, 3)
    vocabulary = [w.lower() for w in words(rng, 5_000, 3)]
    streets = words(rng, 20_000, 3)
    kinds = ["Street", "Avenue", "Road", "Lane", "Way", "Place", "Drive", "Court"]
    companies = [f"{w} {rng.choice(['Inc', 'LLC', 'Ltd', 'GmbH', 'Group', 'Co'])}"
                 for w in words(rng, 50_000, 3)]

    def rows():
        for i in range(n):
            f, l = rng.choice(first), rng.choice(last)
            yield (i + 1, f"{f} {l}", f"{f.lower()}.{l.lower()}.{i}@example.org",
                   f"{rng.randint(1, 9999)} {rng.choice(streets)} {rng.choice(kinds)}",
                   rng.choice(companies), note(rng, vocabulary, i))

    write(path, "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, email TEXT, "
                "street TEXT, company TEXT, note TEXT);", "people", 6, rows())


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass


def child(code, *args):
    out = subprocess.run([sys.executable, "-c", code, *args], check=True, capture_output=True,
                         text=True).stdout.split()
    return float(out[0]), float(out[1]), float(out[2])


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default="build/bench-data")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--one", default="1000000,4000000")
    parser.add_argument("--people", default="1000000")
    parser.add_argument("--dominant", default="200000:3000000")
    parser.add_argument("--repeated", default="300000:10")
    parser.add_argument("--towns-long",
                        default="300000:20000:4000,300000:20000:4100,300000:20000:5000")
    parser.add_argument("--long", default="200000:100000:5001")
    parser.add_argument("--heavy", default="200000:25000:40")
    parser.add_argument("--after-import", type=int, default=1)
    parser.add_argument("--keep", type=int, default=0)
    args = parser.parse_args(argv)
    os.makedirs(args.data, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))

    databases = []
    for kind, sizes, make in (("one", args.one, make_one), ("people", args.people, make_people),
                              ("dominant", args.dominant, make_dominant),
                              ("repeated", args.repeated, make_repeated),
                              ("towns", args.towns_long, make_towns_long),
                              ("long", args.long, make_long), ("heavy", args.heavy, make_heavy)):
        for size in (s for s in sizes.split(",") if s):
            numbers = [int(n) for n in size.split(":")]
            name = "-".join([kind] + [str(n) for n in numbers])
            path = os.path.join(args.data, f"{name}.db")
            if not os.path.exists(path):
                make(path, *numbers)
            databases.append((name, path))

    print("| database | round | index_sqlite s | peak MiB | written MB | after import s | peak MiB "
          "| written MB | statements s | peak MiB | written MB | index_sqlite / statements |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for name, path in databases:
        for r in range(args.rounds):
            warm(path)
            build = child(BUILD.format(imports=""), path)
            imported = ("", "", "")
            if args.after_import:
                warm(path)
                t, m, w = child(BUILD.format(imports="import sqlite3"), path)
                imported = (f"{t:.1f}", f"{m:.0f}", f"{w:.0f}")
            warm(path)
            sql = child(STATEMENTS, path, here)
            print(f"| {name} | {r + 1} | {build[0]:.1f} | {build[1]:.0f} | {build[2]:.0f} | "
                  f"{' | '.join(imported)} | {sql[0]:.1f} | {sql[1]:.0f} | {sql[2]:.0f} | "
                  f"{build[0] / sql[0]:.2f} |", flush=True)
        if not args.keep:
            for p in (path, path + "-wal", path + "-shm"):
                if os.path.exists(p):
                    os.remove(p)


if __name__ == "__main__":
    main(sys.argv[1:])
