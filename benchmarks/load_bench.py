"""Build against snapshot load of an EntityResolver, from Python, at several sizes.

Values are generated company, place and person names with codes (fixed seed), one in eight with
an alias. A load leaves the lookup tables to the first query that needs them, so a load is
timed together with the first typo query after it. Printed per size: the build
(EntityResolver(values, aliases)), the snapshot size, the load (EntityResolver.from_bytes) as
wall time and as the CPU time of the whole process (every thread counted), the first typo query
after that load, a second typo query (the same kind of query once nothing is left to build),
load + first query, build / load and build / (load + first query). Loads and first queries are
the best of three, each on a freshly loaded resolver.

    python benchmarks/load_bench.py [--values 10000 100000] [--repeat 3]
"""
import argparse
import random
import resource
import time

import velkorin

WORDS = ["north", "river", "stone", "delta", "harbor", "summit", "zenith", "global", "atlas",
         "cedar", "maple", "orion", "pioneer", "quartz", "sierra", "tundra", "vertex", "willow"]
KINDS = ["inc", "gmbh", "holdings", "systems", "partners", "labs", "group", "logistics"]
PLACES = ["springfield", "riverside", "fairview", "kingston", "lakewood", "oakland", "zürich"]
PEOPLE = ["anna", "bruno", "chen", "dara", "elif", "farid", "greta", "hiro", "ines", "jonas"]


def make_values(n, rng):
    values, aliases = [], {}
    while len(values) < n:
        kind = rng.randrange(4)
        if kind == 0:
            v = f"{rng.choice(WORDS).title()} {rng.choice(WORDS).title()} {rng.choice(KINDS).title()}"
        elif kind == 1:
            v = f"{rng.choice(PLACES).title()} {rng.choice(WORDS).title()}"
        elif kind == 2:
            v = f"{rng.choice(PEOPLE).title()} {rng.choice(WORDS).title()}son"
        else:
            v = f"{rng.choice(WORDS).upper()[:3]}-{rng.randrange(100000):05d}"
        v = f"{v} {len(values)}"
        values.append(v)
        if rng.random() < 0.125:
            aliases[v] = [f"{rng.choice(WORDS)} {len(values)}"]
    return values, aliases


def typo_queries(values, rng, count):
    """Values without their number, two different neighbouring letters of the first word
    swapped ("Kingsotn Cedar"): no exact, key-variant or code hit, so each runs the whole
    cascade down to the fuzzy search."""
    queries = []
    while len(queries) < count:
        words = rng.choice(values).split()[:-1]
        first = words[0]
        i = rng.randrange(len(first) - 1)
        if not first.isalpha() or first[i] == first[i + 1]:
            continue
        words[0] = first[:i] + first[i + 1] + first[i] + first[i + 2:]
        queries.append(" ".join(words))
    return queries


def cpu():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--values", type=int, nargs="+", default=[10000, 100000])
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    print(f"{'values':>8} {'build ms':>9} {'snapshot MB':>12} {'load ms':>8} {'(cpu)':>8} "
          f"{'1st query ms':>13} {'2nd query ms':>13} {'load+1st ms':>12} {'build/load':>11} "
          f"{'build/(load+1st)':>17}")
    for n in args.values:
        rng = random.Random(20261216)
        values, aliases = make_values(n, rng)
        queries = typo_queries(values, rng, 2 * args.repeat)
        t = time.perf_counter()
        resolver = velkorin.EntityResolver(values, aliases)
        build = time.perf_counter() - t
        data = resolver.to_bytes()
        del resolver
        load = load_cpu = first = second = together = float("inf")
        for r in range(args.repeat):
            c, t = cpu(), time.perf_counter()
            loaded = velkorin.EntityResolver.from_bytes(data)
            t1, c1 = time.perf_counter(), cpu()
            loaded.resolve(queries[2 * r])
            t2 = time.perf_counter()
            loaded.resolve(queries[2 * r + 1])
            t3 = time.perf_counter()
            load, load_cpu = min(load, t1 - t), min(load_cpu, c1 - c)
            first, second = min(first, t2 - t1), min(second, t3 - t2)
            together = min(together, t2 - t)
            del loaded
        print(f"{n:8d} {build * 1e3:9.1f} {len(data) / 1e6:12.1f} {load * 1e3:8.1f} "
              f"{load_cpu * 1e3:8.1f} {first * 1e3:13.1f} {second * 1e3:13.2f} "
              f"{together * 1e3:12.1f} {build / load:10.1f}x {build / together:16.1f}x")


if __name__ == "__main__":
    main()
