"""How the time of one call grows with the length of its text. Fixed seeds.

resolve: EntityResolver.resolve of queries of 1 KB to 1 MB of random words against a resolver of
generated company names; wall time, best of a few runs for the short queries, one run for the
longest.

anywhere: DatasetCatalog.resolve_anywhere (defaults: top_n 10, max_span_tokens 6) over texts of
short random words (2 to 5 letters) against a catalog of cities holding 'Rio de Janeiro'; one word
in twenty is 'de', through which every span holding it finds that value, or 'xq', which finds
nothing (the random words still meet 'de', 'sao' and the like now and then). Texts of 2,000 and
16,000 words, then of 100 KB, 1 MB and 3 MB. CPU time of the process, best of three up to
100 KB, one run beyond.

parts: DatasetCatalog.resolve_anywhere over a sentence of many distinct numbered parts, 'unit 1b
and unit 2b and ...', of 4,000 to 32,000 words, against a catalog of five cities (no part names a
value) and against one of 2,000 values 'Unit 1B' to 'Unit 2000B' (a part names a value up to
2000b). Each size runs in a process of its own, three times: the best CPU time of the call and
the peak memory of the process (the interpreter and the catalog included).

shared: DatasetCatalog.resolve_anywhere (top_n 10) over sentences of parts that share one number:
random words of three to six letters each before '4b' ('abc 4b def 4b ...'), of 500 to 4,000
words, beside the same words before 'unit 4b' (one part after many words: 'abc unit 4b def unit
4b ...') and before numbers 1 to 120 and letters a to d; against a catalog of 2,000 records of a
unit ('Unit 1B' ...), an address ('Building 1 Unit 1B' ...) and a suite ('Suite 1' ...). CPU
time of one call, best of three up to 1,000 words, one run beyond.

letters: DatasetCatalog.resolve_anywhere (top_n 10) over 'unit 4' followed by one to four random
letters, again and again ('unit 4qx unit 4b unit 4kfa ...': one number written with many
letters), of 500 to 8,000 words, against a catalog of the 702 codes '4A' to '4ZZ' and against a
mixed one of the same codes as units, addresses, suites and bare codes ('Unit 4QX', 'Building 3
Unit 4QX', 'Suite 12', '4QX'). CPU time of one call, best of three up to 1,000 words, one run
beyond.

pairs: DatasetCatalog.resolve_anywhere (top_n 10) over sentences of parts of two numbers. Codes:
a random word before '2a' and again before 4 with a random letter ('qabc 2a qabc 4x qdef 2a qdef
4k ...', every group matched only through '2a' by a value that writes both numbers led by no
word), of 500 to 8,000 words, against the 104 codes '2A 4A' to '2D 4Z'. Addresses: random words
of three to six letters before 2 or 4 with a random letter, one part in 25 followed by 4 with two
letters led by no word ('abc 2k defg 4c 4qx ...'), of 2,000 to 16,000 words, against 1,248
addresses of two numbers and two words ('Apartment 2 Pavilion 4K', 'Apartment 4 Pavilion 2K'
...). CPU time of one call, best of three up to 1,000 words, one run beyond.

readings: DatasetCatalog.resolve_anywhere (top_n 10) over sentences of the ways a word after a
number reads, against a catalog of addresses ('Building 2 Apartment 17B'), units without letters
('Unit 4') and with them ('Unit 4B'): parts in runs ('bldg 3 apt 17b bldg 1 apt 4a ...'), one part
before thousands of others ('building 2 qxa 4a building 2 qyt 17c ...'), one number with
thousands of words of three or four letters after it ('unit 4 qbc unit 4 qwer ...'), parts
without letters ('unit 7b unit 12 and unit 4031 and ...') and parts led by words that abbreviate
'apartment' ('apt 4a aprt 17c apmtq 2b ...'), of 2,000 and 8,000 words. Each sentence runs in a
process of its own: the CPU time of the call and the peak memory of the process (the interpreter
and the catalog included).

    python benchmarks/long_query_bench.py [resolve] [anywhere] [parts] [shared] [letters] [pairs]
        [readings]
    (all when none)
"""
import string
import random
import resource
import subprocess
import sys
import time

import velkorin
from velkorin import EntityResolver

WORDS = ["acme", "river", "stone", "delta", "harbor", "zenith", "summit", "north", "global",
         "systems", "holdings", "tier", "unit", "route", "alpha", "omega", "crest", "vale"]
CITIES = ["Rio de Janeiro", "Zurich", "Lyon", "Paris", "Berlin", "Sao Paulo", "Tokyo", "Lima"]
COUNTRIES = ["Brazil", "Switzerland", "France", "France", "Germany", "Brazil", "Japan", "Peru"]


def resolve_benchmark():
    rng = random.Random(20261215)
    values = sorted({" ".join(rng.choice(WORDS).title() for _ in range(rng.randint(1, 3)))
                     + (f" {rng.randint(1, 999)}" if rng.random() < 0.3 else "")
                     for _ in range(5000)})
    resolver = EntityResolver(values)
    resolver.resolve("acme river")  # builds the lookup tables
    print(f"resolve: {len(values)} values")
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


def best_cpu(call, runs):
    """The least CPU time of the process over `runs` calls of call()."""
    best = float("inf")
    for _ in range(runs):
        start = time.process_time()
        call()
        best = min(best, time.process_time() - start)
    return best


def random_text(rng, shared, words=None, size=None):
    """Short random words, one in twenty `shared`: `words` of them, or `size` bytes of them."""
    out = []
    total = 0
    while (words is not None and len(out) < words) or (size is not None and total < size):
        w = shared if rng.random() < 0.05 else "".join(
            rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 5)))
        out.append(w)
        total += len(w) + 1
    return " ".join(out)


def anywhere_benchmark():
    catalog = velkorin.index_records(
        [{"city": c, "country": k} for c, k in zip(CITIES, COUNTRIES)], table_name="places")
    print("resolve_anywhere: cities and countries, 14 values")
    print(f"{'text':>10} {'words':>8} {'shared':>7} {'CPU':>10} {'per 1,000 words':>16}")
    cases = [(f"{n:,} words", {"words": n}, shared)
             for n in (2_000, 16_000) for shared in ("de", "xq")]
    cases += [(label, {"size": size}, "xq")
              for label, size in (("100 KB", 100_000), ("1 MB", 1_000_000), ("3 MB", 3_000_000))]
    for label, length, shared in cases:
        text = random_text(random.Random(7), shared, **length)
        best = best_cpu(lambda: catalog.resolve_anywhere(text), 3 if len(text) <= 100_000 else 1)
        words = len(text.split())
        print(f"{label:>10} {words:>8,} {shared:>7} {best:>8.2f} s {best * 1e6 / words:>13.1f} ms")
        sys.stdout.flush()


PARTS_CATALOGS = {
    "cities": [{"city": c} for c in ("Vienna", "Paris", "Perth", "Berlin", "Tokyo")],
    "units": [{"unit": f"Unit {k}B"} for k in range(1, 2001)],
}


def parts_run(catalog, words):
    """One call in this process: prints its CPU seconds and the process's peak memory in KB."""
    cat = velkorin.index_records(PARTS_CATALOGS[catalog])
    text = " ".join(f"unit {k}b and" for k in range(1, words // 3 + 1))
    start = time.process_time()
    cat.resolve_anywhere(text)
    cpu = time.process_time() - start
    print(cpu, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)


def parts_benchmark():
    print("resolve_anywhere: 'unit 1b and unit 2b and ...', each size in a process of its own")
    print(f"{'catalog':>8} {'words':>8} {'CPU':>9} {'peak':>9}")
    for catalog in PARTS_CATALOGS:
        for words in (4_000, 8_000, 16_000, 32_000):
            runs = []
            for _ in range(3):
                out = subprocess.run([sys.executable, __file__, "--parts-run", catalog, str(words)],
                                     check=True, capture_output=True, text=True).stdout.split()
                runs.append((float(out[0]), int(out[1])))
            cpu = min(r[0] for r in runs)
            peak = max(r[1] for r in runs)
            print(f"{catalog:>8} {words:>8,} {cpu:>7.2f} s {peak / 1024:>6.0f} MB")
            sys.stdout.flush()


def shared_benchmark():
    catalog = velkorin.index_records([
        {"unit": f"Unit {i + 1}B", "address": f"Building {1 + i % 10} Unit {1 + i // 10 % 20}B",
         "suite": f"Suite {1 + i % 500}"} for i in range(2000)])
    print("resolve_anywhere: parts that share one number, one part after many words, and parts "
          "of numbers 1 to 120")
    print(f"{'words':>8} {'shared':>10} {'one part':>10} {'spread':>10}")
    shapes = {"shared": (2, lambda rng: "4b"), "one part": (3, lambda rng: "unit 4b"),
              "spread": (2, lambda rng: f"{rng.randint(1, 120)}{rng.choice('abcd')}")}
    for words in (500, 1_000, 2_000, 4_000):
        times = []
        for part_words, number in shapes.values():
            rng = random.Random(20261216)
            parts = []
            for _ in range(words // part_words):
                word = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz")
                               for _ in range(rng.randint(3, 6)))
                parts.append(f"{word} {number(rng)}")
            text = " ".join(parts)
            times.append(best_cpu(lambda: catalog.resolve_anywhere(text, top_n=10),
                                  3 if words <= 1_000 else 1))
        print(f"{words:>8,}" + "".join(f" {t:>8.2f} s" for t in times))
        sys.stdout.flush()


def letters_benchmark():
    codes = [a for a in string.ascii_uppercase] + [a + b for a in string.ascii_uppercase
                                                   for b in string.ascii_uppercase]
    catalogs = {
        "codes": velkorin.index_records([{"code": f"4{x}"} for x in codes]),
        "mixed": velkorin.index_records([
            {"unit": f"Unit 4{x}", "address": f"Building {1 + i % 10} Unit 4{x}",
             "suite": f"Suite {1 + i % 50}", "code": f"4{x}"} for i, x in enumerate(codes)]),
    }
    print("resolve_anywhere: 'unit 4' with one to four random letters, again and again")
    print(f"{'words':>8}" + "".join(f" {name:>10}" for name in catalogs))
    for words in (500, 1_000, 2_000, 4_000, 8_000):
        rng = random.Random(20261216)
        text = " ".join("unit 4" + "".join(rng.choice(string.ascii_lowercase)
                                           for _ in range(rng.randint(1, 4)))
                        for _ in range(words // 2))
        times = [best_cpu(lambda: catalog.resolve_anywhere(text, top_n=10),
                          3 if words <= 1_000 else 1) for catalog in catalogs.values()]
        print(f"{words:>8,}" + "".join(f" {t:>8.2f} s" for t in times))
        sys.stdout.flush()


PART_WORDS = ["apartment", "office", "building", "department", "government", "international",
              "terminal", "platform", "section", "property", "level", "floor", "shelf", "course",
              "station", "chamber", "pavilion", "corridor", "warehouse", "division", "quarter",
              "cottage", "garden", "studio"]


def pairs_benchmark():
    letters = string.ascii_lowercase

    def word(rng, shortest, longest):
        return "".join(rng.choice(letters) for _ in range(rng.randint(shortest, longest)))

    def codes_text(rng, words):
        out = []
        while len(out) < words:
            w = "q" + word(rng, 2, 5)
            out += [w, "2a", w, f"4{rng.choice(letters)}"]
        return " ".join(out)

    def addresses_text(rng, words):
        out = []
        while len(out) < words:
            out += [word(rng, 3, 6), f"{rng.choice([2, 4])}{rng.choice(letters)}"]
            if rng.random() < 0.04:
                out.append(f"4{rng.choice(letters)}{rng.choice(letters)}")
        return " ".join(out)

    codes = velkorin.index_records([{"code": f"2{x} 4{y}"} for x in "ABCD"
                                    for y in string.ascii_uppercase])
    addresses = velkorin.index_records([
        {"address": f"{a.title()} {m} {b.title()} {k}{x}"}
        for a, b in zip(PART_WORDS, PART_WORDS[5:] + PART_WORDS[:5]) for m, k in [(2, 4), (4, 2)]
        for x in string.ascii_uppercase])
    print("resolve_anywhere: parts of two numbers, every group matched through '2a' (codes), and "
          "groups of 2 or 4 beside parts of 4 led by no word (addresses)")
    print(f"{'sentence':>10} {'words':>8} {'CPU':>10}")
    for name, catalog, text, sizes in [("codes", codes, codes_text, (500, 2_000, 8_000)),
                                       ("addresses", addresses, addresses_text,
                                        (2_000, 8_000, 16_000))]:
        for words in sizes:
            sentence = text(random.Random(20261219), words)
            best = best_cpu(lambda: catalog.resolve_anywhere(sentence, top_n=10),
                            3 if words <= 1_000 else 1)
            print(f"{name:>10} {words:>8,} {best:>8.2f} s")
            sys.stdout.flush()


def _reading_word(rng, shortest, longest):
    return "".join(rng.choice(string.ascii_lowercase) for _ in range(rng.randint(shortest, longest)))


def _reading_part(rng):
    return f"{rng.randint(1, 29)}{rng.choice('abc')}"


def _runs(rng, words):
    out = []
    while len(out) < words:
        out += ["bldg", str(rng.randint(1, 5)), "apt", _reading_part(rng)]
    return " ".join(out)


def _one_before_many(rng, words):
    out = []
    while len(out) < words:
        out += ["building", "2", "q" + _reading_word(rng, 2, 4), _reading_part(rng)]
    return " ".join(out)


def _letters_or_none(rng, words):
    out = []
    while len(out) < words:
        out += ["unit", "4", "q" + _reading_word(rng, 2, 3)]
    return " ".join(out)


def _without_letters(rng, words):
    out = ["unit", "7b"]
    while len(out) < words:
        out += ["unit", str(rng.randint(1, 5000)), "and"]
    return " ".join(out)


def _abbreviated(rng, words):
    shortened = ["apt", "aprt", "apmt", "aptm", "aprtmt", "apartmnt", "apmnt", "artmt", "aptt",
                 "apart", "apar", "aparm", "aparmt"]
    out = []
    while len(out) < words:
        out += [rng.choice(shortened) + rng.choice(["", "q", "x"]), _reading_part(rng)]
    return " ".join(out)


READINGS = {"runs": _runs, "one before many": _one_before_many,
            "letters or none": _letters_or_none, "without letters": _without_letters,
            "abbreviated": _abbreviated}


def readings_run(name, words):
    """One call in this process: prints its CPU seconds and the process's peak memory in KB."""
    catalog = velkorin.index_records(
        [{"place": f"Building {b} Apartment {n}{x}"} for b in range(1, 6) for n in range(1, 30)
         for x in "ABC"] + [{"place": f"Unit {n}"} for n in range(1, 200)]
        + [{"place": f"Unit {n}B"} for n in range(1, 200)])
    sentence = READINGS[name](random.Random(20261216), words)
    start = time.process_time()
    catalog.resolve_anywhere(sentence, top_n=10)
    cpu = time.process_time() - start
    print(cpu, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)


def readings_benchmark():
    print("resolve_anywhere: how the word after a number reads, over addresses and units,")
    print("each sentence in a process of its own")
    print(f"{'sentence':>16} {'words':>8} {'CPU':>10} {'peak':>9}")
    for name in READINGS:
        for words in (2_000, 8_000):
            out = subprocess.run([sys.executable, __file__, "--readings-run", name, str(words)],
                                 check=True, capture_output=True, text=True).stdout.split()
            print(f"{name:>16} {words:>8,} {float(out[0]):>8.2f} s {int(out[1]) / 1024:>6.0f} MB")
            sys.stdout.flush()


def main():
    if sys.argv[1:2] == ["--parts-run"]:
        parts_run(sys.argv[2], int(sys.argv[3]))
        return
    if sys.argv[1:2] == ["--readings-run"]:
        readings_run(sys.argv[2], int(sys.argv[3]))
        return
    benchmarks = {"resolve": resolve_benchmark, "anywhere": anywhere_benchmark,
                  "parts": parts_benchmark, "shared": shared_benchmark,
                  "letters": letters_benchmark, "pairs": pairs_benchmark,
                  "readings": readings_benchmark}
    parts = sys.argv[1:] or list(benchmarks)
    for part in parts:
        benchmarks[part]()


if __name__ == "__main__":
    main()
