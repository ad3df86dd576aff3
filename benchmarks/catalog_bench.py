#!/usr/bin/env python3
"""DatasetCatalog from Python over the 1,000,000-row benchmark database (make_bench_db.py):
index_sqlite, then to_bytes / from_bytes and save / load of the catalog it built, with sizes,
times, estimated_memory_bytes and the process's resident memory before and after.

    python benchmarks/catalog_bench.py [--db build/bench-data/bench.db] [--repeat 3]

The database is generated first when it is missing (fixed seed). Building is timed once per
repeat on a fresh catalog; loading repeats on the bytes and the file of the last one. Resident
memory is read from /proc/self/statm around the first build (the catalog kept alive), so its
growth is what that catalog holds plus what the build left in the allocator's free lists.
"""
import argparse
import gc
import os
import pathlib
import statistics
import sys
import tempfile
import time

import velkorin

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import make_bench_db  # noqa: E402


def rss_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def timed(fn, repeat):
    times, result = [], None
    for _ in range(repeat):
        start = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - start)
    return result, times


def show(label, times, extra=""):
    best, median = min(times), statistics.median(times)
    print(f"{label:34} best {best * 1000:10.1f} ms   median {median * 1000:10.1f} ms  {extra}")
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--db", default="build/bench-data/bench.db")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    db = pathlib.Path(args.db)
    if not db.exists():
        db.parent.mkdir(parents=True, exist_ok=True)
        print(f"generating {db} ...")
        make_bench_db.generate(str(db))
    print(f"database {db} ({db.stat().st_size / 2**20:.1f} MiB), velkorin {velkorin.__version__}")

    gc.collect()
    before = rss_bytes()
    start = time.perf_counter()
    catalog = velkorin.index_sqlite(db)
    build_times = [time.perf_counter() - start]
    grown = rss_bytes() - before
    for _ in range(args.repeat - 1):
        start = time.perf_counter()
        velkorin.index_sqlite(db)
        build_times.append(time.perf_counter() - start)
    s = catalog.summary()
    print(f"catalog: {s['table_count']} tables, {s['field_count']} fields, "
          f"{s['resolver_field_count']} resolvers, {s['persisted_value_count']:,} values in them")
    build = show("index_sqlite", build_times)

    data, times = timed(catalog.to_bytes, args.repeat)
    show("to_bytes", times, f"{len(data) / 2**20:.1f} MiB")
    _, times = timed(lambda: velkorin.DatasetCatalog.from_bytes(data), args.repeat)
    from_bytes = show("from_bytes", times)
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "bench.catalog"
        _, times = timed(lambda: catalog.save(path), args.repeat)
        show("save", times, f"{path.stat().st_size / 2**20:.1f} MiB")
        _, times = timed(lambda: velkorin.DatasetCatalog.load(path), args.repeat)
        load = show("load", times)
    print(f"building / from_bytes: {build / from_bytes:.1f}x   building / load: {build / load:.1f}x")
    print(f"estimated_memory_bytes {catalog.estimated_memory_bytes() / 2**20:.1f} MiB   "
          f"resident memory growth over the first build {grown / 2**20:.1f} MiB")


if __name__ == "__main__":
    main()
