#!/usr/bin/env python3
"""DatasetCatalog from Python over the 1,000,000-row benchmark database (make_bench_db.py):
index_sqlite, then to_bytes / from_bytes and save / load of the catalog it built, with sizes,
times, estimated_memory_bytes and the process's resident memory before and after; then resolving
across the whole catalog, beside what a caller would otherwise write with RapidFuzz.

    python benchmarks/catalog_bench.py [--db build/bench-data/bench.db] [--repeat 3]
                                       [--catalog FILE] [--queries 300] [--baseline-queries 60]
                                       [--sentences 100] [--baseline-sentences 4]

--catalog FILE loads the catalog from FILE when it exists (no build timings) and otherwise saves
the one built there, for repeated runs of the resolve part.

--processes N times index_sqlite in N pairs of new Python processes, one plain and one that ran
`import sqlite3` first (which starts SQLite before velkorin can set it up, as most programs that
use the database will have done), alternately, and prints both with the ratio of each pair; 0
skips it. --only-processes stops after that. Everything else runs in this process, which does
not import sqlite3 unless it must generate the database.

Resolving (fixed seed; benchmark-only extra: pip install rapidfuzz). Query kinds, over the values
the catalog's resolvers hold (every resolvable field, read with field_values_response): exact
values, aliases the catalog recorded for a value, one-edit typos of values and unknown made-up
names; and 20-word sentences of request words ("show", "orders", "of", "customer", ...) around
one two-word value. Then resolve_anywhere over texts of 10 to 10,000 words (--growth).
velkorin: DatasetCatalog.resolve (top_n 5) and resolve_anywhere (top_n 10, max_span_tokens 6);
--top-n N asks both for N answers. The baseline: process.extract(query, choices, scorer=WRatio,
limit=5) over the distinct values of every resolvable field (choices through
utils.default_process once), and for a sentence over every window of up to 6 of its words.
Printed per kind and method: p50 and p99 latency and the share whose top answer is the expected
value.

The database is generated first when it is missing (fixed seed). Building is timed once per
repeat on a fresh catalog; loading repeats on the bytes and the file of the last one. Resident
memory is read from /proc/self/statm around the first build (the catalog kept alive), so its
growth is what that catalog holds plus what the build left in the allocator's free lists.
"""
import argparse
import gc
import os
import pathlib
import random
import statistics
import subprocess
import sys
import tempfile
import time

import velkorin

BENCHMARKS = pathlib.Path(__file__).parent

# One build in a new process: the seconds index_sqlite took and the process's peak resident
# size in MiB, printed.
BUILD_IN_PROCESS = """
import resource, sys, time
{imports}
import velkorin
start = time.perf_counter()
velkorin.index_sqlite(sys.argv[1])
print(time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024)
"""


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


SYLLABLES = ["zo", "qua", "vex", "ly", "pim", "dru", "kest", "oon", "yaf", "glo"]
# Request words that the candidate conflict tests pass over in a sentence (stop words, articles
# and words under three letters): any other word of the text that a value leaves unexplained
# drops the value ("show all orders of ..." finds nothing through "all").
REQUEST_WORDS = ["show", "me", "rows", "the", "orders", "of", "customer", "for", "in", "and",
                 "from", "with", "list", "find", "records", "to", "a", "by", "on", "or", "get",
                 "client", "vendor", "search"]


def percentile(times, q):
    ordered = sorted(times)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def typo(rng, value):
    words = value.split()
    long_words = [i for i, w in enumerate(words) if len(w) >= 5]
    if not long_words:
        return None
    i = rng.choice(long_words)
    w = list(words[i])
    j = rng.randrange(1, len(w) - 1)
    edit = rng.randrange(3)
    if edit == 0:
        w[j] = rng.choice("aeioulnrst".replace(w[j].lower(), ""))
    elif edit == 1:
        del w[j]
    else:
        w[j], w[j + 1] = w[j + 1], w[j]
    words[i] = "".join(w)
    return " ".join(words)


def make_queries(rng, catalog, n):
    """(kind, text, expected top value or None) per query, the choices of the baseline."""
    values, aliases = [], []
    for f in catalog.fields(resolvable=True):
        response = catalog.field_values_response(f["table"], f["name"], include_aliases=True,
                                                 limit=10**9, include_resolver_values=True,
                                                 resolver_limit=10**9)
        values += response["resolver_values"]
        aliases += [(a["alias"], v["value"]) for v in response["values"] for a in v["aliases"]]
    choices = sorted(set(values))
    two_words = [v for v in choices if len(v.split()) == 2 and v.replace(" ", "").isalpha()]
    queries = [("exact", v, v) for v in rng.sample(choices, n)]
    queries += [("alias", a, v) for a, v in rng.sample(aliases, min(n, len(aliases)))]
    typos = []
    while len(typos) < n:
        v = rng.choice(choices)
        t = typo(rng, v)
        if t and t != v:
            typos.append(("typo", t, v))
    queries += typos
    known = set(choices)
    while len([q for q in queries if q[0] == "unknown"]) < n:
        name = " ".join("".join(rng.choice(SYLLABLES) for _ in range(3)).capitalize()
                        for _ in range(2))
        if name not in known:
            queries.append(("unknown", name, None))
    sentences = []
    for _ in range(n):
        words = [rng.choice(REQUEST_WORDS) for _ in range(18)]
        value = rng.choice(two_words)
        at = rng.randrange(19)
        sentences.append(("sentence", " ".join(words[:at] + [value] + words[at:]), value))
    return queries + sentences, choices


def top_n(args):
    """The top_n argument of velkorin's resolve calls: the methods' own default unless given."""
    return {} if args.top_n is None else {"top_n": args.top_n}


def resolve_benchmark(catalog, args):
    from rapidfuzz import fuzz, process, utils

    rng = random.Random(20261216)
    queries, choices = make_queries(rng, catalog, max(args.queries, args.sentences))
    processed = [utils.default_process(c) for c in choices]
    print(f"\nresolving: {len(choices):,} distinct values of the resolvable fields as the "
          f"baseline's choices")

    def vk_resolve(text):
        return [c["value"] for c in catalog.resolve(text, **top_n(args))]

    def vk_anywhere(text):
        return [c["value"] for c in catalog.resolve_anywhere(text, **top_n(args))]

    def rf_extract(text):
        hits = process.extract(utils.default_process(text), processed, scorer=fuzz.WRatio,
                               limit=5, processor=None)
        return [choices[i] for _, _, i in hits]

    def rf_windows(text):
        words = text.split()
        best = []
        for length in range(min(6, len(words)), 0, -1):
            for start in range(len(words) - length + 1):
                window = " ".join(words[start:start + length])
                best += process.extract(utils.default_process(window), processed,
                                        scorer=fuzz.WRatio, limit=5, processor=None)
        best.sort(key=lambda hit: -hit[1])
        return [choices[i] for _, _, i in best[:10]]

    def run(method, items):
        times, right = [], 0
        for _, text, expected in items:
            start = time.perf_counter()
            answer = method(text)
            times.append(time.perf_counter() - start)
            right += bool(answer) and answer[0] == expected
        return times, right

    print(f"{'kind':9} {'method':34} {'calls':>6} {'p50 us':>10} {'p99 us':>10} {'top-1':>7}")
    p50 = {}
    for kind in ("exact", "alias", "typo", "unknown", "sentence"):
        items = [q for q in queries if q[0] == kind]
        if kind == "sentence":
            methods = [("velkorin resolve_anywhere", vk_anywhere, items[:args.sentences]),
                       ("rapidfuzz WRatio, windows of <= 6", rf_windows,
                        items[:args.baseline_sentences])]
        else:
            methods = [("velkorin resolve", vk_resolve, items[:args.queries]),
                       ("rapidfuzz WRatio", rf_extract, items[:args.baseline_queries])]
        for name, method, subset in methods:
            times, right = run(method, subset)
            p50[(kind, name.split()[0])] = statistics.median(times)
            top1 = "-" if kind == "unknown" else f"{100 * right / len(subset):.1f}%"
            print(f"{kind:9} {name:34} {len(subset):6} {statistics.median(times) * 1e6:10.1f} "
                  f"{percentile(times, 0.99) * 1e6:10.1f} {top1:>7}")
    typo_ratio = p50[("typo", "velkorin")] / p50[("typo", "rapidfuzz")]
    sentence_ratio = p50[("sentence", "velkorin")] / p50[("sentence", "rapidfuzz")]
    print(f"aims: typo <= 1/10 of the baseline: {typo_ratio:.3f} of it "
          f"({'met' if typo_ratio <= 0.1 else 'missed'}); 20-word sentence <= 1/20: "
          f"{sentence_ratio:.4f} of it ({'met' if sentence_ratio <= 0.05 else 'missed'})")


def growth_benchmark(catalog, args):
    """resolve_anywhere over texts of 10 to 10,000 words: the benchmark's sentences one after
    the other (a value every 19 request words), so the windows stay mostly distinct."""
    rng = random.Random(7)
    queries, _ = make_queries(rng, catalog, 600)
    words = " ".join(text for kind, text, _ in queries if kind == "sentence").split()
    print(f"\nresolve_anywhere by text length (max_span_tokens 6, top_n "
          f"{10 if args.top_n is None else args.top_n})")
    print(f"{'words':>7} {'ms':>10} {'us per word':>12}")
    for count in args.growth:
        text = " ".join(words[:count])
        start = time.perf_counter()
        catalog.resolve_anywhere(text, **top_n(args))
        took = time.perf_counter() - start
        print(f"{count:7,} {took * 1e3:10.1f} {took * 1e6 / count:12.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--db", default="build/bench-data/bench.db")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--catalog")
    parser.add_argument("--queries", type=int, default=300)
    parser.add_argument("--baseline-queries", type=int, default=60)
    parser.add_argument("--sentences", type=int, default=100)
    parser.add_argument("--baseline-sentences", type=int, default=4)
    parser.add_argument("--growth", type=lambda t: [int(x) for x in t.split(",") if x],
                        default=[10, 100, 1000, 10000],
                        help="text lengths in words for resolve_anywhere (empty: skip)")
    parser.add_argument("--top-n", type=int,
                        help="top_n of resolve and resolve_anywhere (default: 5 and 10)")
    parser.add_argument("--processes", type=int, default=3)
    parser.add_argument("--only-processes", action="store_true")
    args = parser.parse_args()
    db = pathlib.Path(args.db)
    if not db.exists():
        db.parent.mkdir(parents=True, exist_ok=True)
        print(f"generating {db} ...")
        sys.path.insert(0, str(BENCHMARKS))
        import make_bench_db  # imports sqlite3, which the builds timed here then come after
        make_bench_db.generate(str(db))
    print(f"database {db} ({db.stat().st_size / 2**20:.1f} MiB), velkorin {velkorin.__version__}")
    if args.processes:
        builds_in_new_processes(db, args.processes)
        if args.only_processes:
            return
    if args.catalog and pathlib.Path(args.catalog).exists():
        catalog = velkorin.DatasetCatalog.load(args.catalog)
        print(f"catalog loaded from {args.catalog}")
    else:
        catalog = build_and_snapshot(db, args)
        if args.catalog:
            catalog.save(args.catalog)
    resolve_benchmark(catalog, args)
    growth_benchmark(catalog, args)


def builds_in_new_processes(db, pairs):
    """index_sqlite in new processes, plain and after `import sqlite3`, alternately."""
    def build(imports, times, peaks):
        code = BUILD_IN_PROCESS.format(imports=imports)
        out = subprocess.run([sys.executable, "-c", code, str(db)], check=True,
                             capture_output=True, text=True).stdout
        seconds, peak = out.split()[-2:]
        times.append(float(seconds))
        peaks.append(float(peak))

    fresh, after, fresh_peaks, after_peaks = [], [], [], []
    for _ in range(pairs):
        build("", fresh, fresh_peaks)
        build("import sqlite3", after, after_peaks)
    ratios = [a / f for f, a in zip(fresh, after)]
    show("index_sqlite, new process", fresh,
         f"peak resident size {statistics.median(fresh_peaks):.0f} MiB")
    show("index_sqlite, after import sqlite3", after,
         f"peak resident size {statistics.median(after_peaks):.0f} MiB")
    print(f"after import / new process, pair by pair: " +
          " ".join(f"{r:.2f}" for r in ratios) + f"  median {statistics.median(ratios):.2f}")


def build_and_snapshot(db, args):
    """index_sqlite timed, then the snapshot round trips; returns the first catalog built."""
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
    return catalog


if __name__ == "__main__":
    main()
