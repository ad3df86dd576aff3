"""Build against snapshot load of an EntityResolver, from Python, at several sizes.

Values are generated company, place and person names with codes (fixed seed), one in eight with
an alias. Printed per size: the build (EntityResolver(values, aliases)), the snapshot size, the
load (EntityResolver.from_bytes, best of three) as wall time and as the CPU time of the whole
process (every thread counted), and build / load.

    python benchmarks/load_bench.py [--values 10000 100000]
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


def cpu():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--values", type=int, nargs="+", default=[10000, 100000])
    args = ap.parse_args()
    print(f"{'values':>8} {'build ms':>9} {'snapshot MB':>12} {'load ms':>8} {'load cpu ms':>12} "
          f"{'build/load':>11}")
    for n in args.values:
        values, aliases = make_values(n, random.Random(20261216))
        t = time.perf_counter()
        resolver = velkorin.EntityResolver(values, aliases)
        build = time.perf_counter() - t
        data = resolver.to_bytes()
        best, best_cpu = float("inf"), float("inf")
        for _ in range(3):
            c, t = cpu(), time.perf_counter()
            loaded = velkorin.EntityResolver.from_bytes(data)
            best = min(best, time.perf_counter() - t)
            best_cpu = min(best_cpu, cpu() - c)
            del loaded
        print(f"{n:8d} {build * 1e3:9.1f} {len(data) / 1e6:12.1f} {best * 1e3:8.1f} "
              f"{best_cpu * 1e3:12.1f} {build / best:10.1f}x")


if __name__ == "__main__":
    main()
