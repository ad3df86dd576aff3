"""index_sqlite while another process writes to the database: every count a build reads of a
column comes from one state of the database, a state some transaction committed."""
import sqlite3
import subprocess
import sys
import textwrap

import velkorin

# Distinct texts enough that counting the column outgrows what the source's scans hold in memory
# (about 14 MB of groups against their 10 MiB), so the column is spilled to parts and read back.
UNIQUE = 130_000
TEXT = "a distinct note of about eighty bytes, number {:09d}, padded out with words"
HEAVY = {"heavy a": 30, "heavy b": 20, "heavy c": 10}

# Each transaction removes the row of the oldest distinct text (among the first rows a read of
# the table meets) and adds a new one after the last row: every committed state holds UNIQUE
# distinct texts beside the heavy rows. Prints "ready" after its first commit; stops once the
# file `stop` exists.
WRITER = textwrap.dedent("""
    import os, sqlite3, sys
    path, stop, text, unique = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    db = sqlite3.connect(path, isolation_level=None, timeout=30)
    db.execute("PRAGMA synchronous=OFF")
    n = unique
    while not os.path.exists(stop):
        n += 1
        db.execute("BEGIN IMMEDIATE")
        db.execute("DELETE FROM t WHERE id = ?", (n - unique,))
        db.execute("INSERT INTO t VALUES (?, ?)", (n, text.format(n)))
        db.execute("COMMIT")
        if n == unique + 1:
            print("ready", flush=True)
""")


def last_id(path):
    db = sqlite3.connect(path)
    try:
        return db.execute("SELECT max(id) FROM t").fetchone()[0]
    finally:
        db.close()


def test_counts_come_from_one_committed_state(tmp_path):
    path = str(tmp_path / "written.db")
    db = sqlite3.connect(path)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, note TEXT)")
    db.executemany("INSERT INTO t VALUES (?, ?)",
                   ((i, TEXT.format(i)) for i in range(1, UNIQUE + 1)))
    heavy = [value for value, count in HEAVY.items() for _ in range(count)]
    db.executemany("INSERT INTO t VALUES (?, ?)", ((-i, v) for i, v in enumerate(heavy, 1)))
    db.commit()
    db.close()

    stop = tmp_path / "stop"
    writer = subprocess.Popen([sys.executable, "-c", WRITER, path, str(stop), TEXT, str(UNIQUE)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert writer.stdout.readline() == "ready\n", writer.stderr.read()
        before = last_id(path)
        rows = UNIQUE + len(heavy)
        for _ in range(3):
            catalog = velkorin.index_sqlite(path)
            field = catalog.field("t", "note")
            stats = field["stats"]
            assert (stats["row_count"], stats["null_count"], stats["empty_row_count"],
                    stats["non_empty_row_count"]) == (rows, 0, 0, rows)
            assert field["coverage"]["total_distinct_values"] == UNIQUE + len(HEAVY)
            top = catalog.field_values("t", "note", limit=5)
            assert [v["count"] for v in top] == [30, 20, 10, 1, 1]
            assert [v["value"] for v in top[:3]] == list(HEAVY)
        assert last_id(path) > before  # the writer went on committing during the builds
    finally:
        stop.touch()
        _, err = writer.communicate(timeout=60)
    assert writer.returncode == 0, err
