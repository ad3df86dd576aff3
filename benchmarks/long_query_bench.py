"""How the time of one resolve grows with the length of the query (1 KB to 1 MB of random
words), against a resolver of generated company names. Fixed seed; best of a few runs for the
short queries, one run for the longest."""
import random
import sys
import time

from velkorin import EntityResolver

WORDS = ["acme", "river", "stone", "delta", "harbor", "zenith", "summit", "north", "global",
         "systems", "holdings", "tier", "unit", "route", "alpha", "omega", "crest", "vale"]


def main():
    rng = random.Random(20261215)
    values = sorted({" ".join(rng.choice(WORDS).title() for _ in range(rng.randint(1, 3)))
                     + (f" {rng.randint(1, 999)}" if rng.random() < 0.3 else "")
                     for _ in range(5000)})
    resolver = EntityResolver(values)
    resolver.resolve("acme river")  # builds the lookup tables
    print(f"{len(values)} values")
    print(f"{'query':>8} {'words':>8} {'resolve':>12} {'per KB':>10}")
    for size in (1_000, 10_000, 100_000, 1_000_000):
        words = []
        total = 0
        while total < size:
            w = rng.choice(WORDS)
            words.append(w)
            total += len(w) + 1
        query = " ".join(words)[:size]
        runs = 5 if size <= 100_000 else 1
        best = float("inf")
        for _ in range(runs):
            start = time.perf_counter()
            resolver.resolve(query)
            best = min(best, time.perf_counter() - start)
        print(f"{size // 1000:>6} KB {len(words):>8} {best * 1e3:>9.1f} ms {best * 1e3 / (size / 1000):>7.2f} ms")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
