"""How the time and memory of one call grow with the length of its text. Fixed seeds.

Every row but those of `resolve` is one call of DatasetCatalog.resolve_anywhere made in a fresh
interpreter of its own (`--run`, below), which builds the catalog, writes the text and then times
the call alone. Each row gives:

  CPU        time.process_time() of the call (every thread of the process), the least over the
             runs;
  call peak  the resident size the call added at its highest: the kernel's high-water mark of
             resident memory (VmHWM) is reset to the current resident size just before the call
             (/proc/self/clear_refs, 5) and read just after it, less that size; the least over the
             runs;
  peak       the child's whole resident peak (interpreter, catalog, text and call), VmHWM, the
             least over the runs; the figure the earlier tables of benchmarks/README.md call the
             peak of the process.

Memory is read from /proc/self/status, not from getrusage: a child started by fork and exec
inherits in ru_maxrss the peak of the process it was forked from, so while the 3 MB `anywhere` text
ran in the parent, every child after it reported the parent's 222 MB whatever its own call took.
MB here is 2**20 bytes. Linux only.

resolve: EntityResolver.resolve of queries of 1 KB to 1 MB of random words against a resolver of
generated company names; wall time in this process, best of a few runs for the short queries, one
run for the longest.

anywhere: DatasetCatalog.resolve_anywhere (defaults: top_n 10, max_span_tokens 6) over texts of
short random words (2 to 5 letters) against a catalog of cities holding 'Rio de Janeiro'; one word
in twenty is 'de' (shape 'de'), through which every span holding it finds that value, or 'xq'
(shape 'xq'), which finds nothing (the random words still meet 'de', 'sao' and the like now and
then). Texts of 2,000 and 16,000 words, then, with 'xq', of 100 KB, 1 MB and 3 MB. Three runs up
to 100 KB, one beyond.

parts: DatasetCatalog.resolve_anywhere over a sentence of many distinct numbered parts, 'unit 1b
and unit 2b and ...', of 4,000 to 32,000 words, against a catalog of five cities (shape 'cities',
no part names a value) and against one of 2,000 values 'Unit 1B' to 'Unit 2000B' (shape 'units',
a part names a value up to 2000b). Three runs.

shared: DatasetCatalog.resolve_anywhere (top_n 10) over sentences of parts that share one number:
random words of three to six letters each before '4b' (shape 'shared': 'abc 4b def 4b ...'), of
500 to 4,000 words, beside the same words before 'unit 4b' (shape 'one part', one part after many
words: 'abc unit 4b def unit 4b ...') and before numbers 1 to 120 and letters a to d (shape
'spread'); against a catalog of 2,000 records of a unit ('Unit 1B' ...), an address ('Building 1
Unit 1B' ...) and a suite ('Suite 1' ...). Three runs up to 1,000 words, one beyond.

letters: DatasetCatalog.resolve_anywhere (top_n 10) over 'unit 4' followed by one to four random
letters, again and again ('unit 4qx unit 4b unit 4kfa ...': one number written with many
letters), of 500 to 8,000 words, against a catalog of the 702 codes '4A' to '4ZZ' (shape 'codes')
and against a mixed one of the same codes as units, addresses, suites and bare codes (shape
'mixed': 'Unit 4QX', 'Building 3 Unit 4QX', 'Suite 12', '4QX'). Three runs up to 1,000 words, one
beyond.

pairs: DatasetCatalog.resolve_anywhere (top_n 10) over sentences of parts of two numbers. Codes
(shape 'codes'): a random word before '2a' and again before 4 with a random letter ('qabc 2a qabc
4x qdef 2a qdef 4k ...', every group matched only through '2a' by a value that writes both numbers
led by no word), of 500 to 8,000 words, against the 104 codes '2A 4A' to '2D 4Z'. Addresses (shape
'addresses'): random words of three to six letters before 2 or 4 with a random letter, one part in
25 followed by 4 with two letters led by no word ('abc 2k defg 4c 4qx ...'), of 2,000 to 16,000
words, against 1,248 addresses of two numbers and two words ('Apartment 2 Pavilion 4K',
'Apartment 4 Pavilion 2K' ...). Three runs up to 1,000 words, one beyond.

readings: DatasetCatalog.resolve_anywhere (top_n 10) over sentences of the ways a word after a
number reads, against a catalog of addresses ('Building 2 Apartment 17B'), units without letters
('Unit 4') and with them ('Unit 4B'): parts in runs (shape 'runs': 'bldg 3 apt 17b bldg 1 apt 4a
...'), one part before thousands of others (shape 'one before many': 'building 2 qxa 4a building 2
qyt 17c ...'), one number with thousands of words of three or four letters after it (shape
'letters or none': 'unit 4 qbc unit 4 qwer ...'), parts without letters (shape 'without letters':
'unit 7b unit 12 and unit 4031 and ...') and parts led by words that abbreviate 'apartment' (shape
'abbreviated': 'apt 4a aprt 17c apmtq 2b ...'), of 2,000 and 8,000 words. One run.

sentences: DatasetCatalog.resolve_anywhere (top_n 10) over many sentences of two addresses each,
one after another in one text (shape 'two addresses': 'building 2 unit 4b and building 3 unit 7c,
building 5 unit 1a then unit 9d in building 4; ...'): the two addresses of a sentence joined by
'and' or 'then', the sentences by ',' or ';', one address in four written unit first ('unit 4b in
building 2'), buildings 1 to 12, units 1 to 20 and letters a to d drawn from a fixed seed; against
one column of the 960 addresses 'Building 1 Unit 1A' to 'Building 12 Unit 20D' beside their parts'
own values ('Building 1' ... 'Building 12', 'Unit 1A' ... 'Unit 20D'). Of 4,000 and 16,000 words:
four times the words should cost at most six times the CPU. Three runs up to 1,000 words, one
beyond.

    python benchmarks/long_query_bench.py [resolve] [anywhere] [parts] [shared] [letters] [pairs]
        [readings] [sentences] [--shape NAME] [--words SIZE,...] [--runs N]
    (all groups when none; --shape keeps the shapes of that name in the groups given, --words
    replaces their sizes (a number of words, or bytes as 100KB or 1MB), --runs the number of
    children for each row)

    python benchmarks/long_query_bench.py --run GROUP SHAPE SIZE
    (one call in this process; prints one JSON line: cpu seconds, call_peak_kb, peak_kb, words)
"""
import argparse
import gc
import json
import random
import string
import subprocess
import sys
import time

import velkorin
from velkorin import EntityResolver

WORDS = ["acme", "river", "stone", "delta", "harbor", "zenith", "summit", "north", "global",
         "systems", "holdings", "tier", "unit", "route", "alpha", "omega", "crest", "vale"]
CITIES = ["Rio de Janeiro", "Zurich", "Lyon", "Paris", "Berlin", "Sao Paulo", "Tokyo", "Lima"]
COUNTRIES = ["Brazil", "Switzerland", "France", "France", "Germany", "Brazil", "Japan", "Peru"]


def resolve_benchmark(args):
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


# --- sizes: a number of words, or of bytes written 100KB, 1MB ---------------------------------

def parse_size(text):
    text = text.replace(",", "").replace("_", "").strip()
    for suffix, unit in (("KB", 1_000), ("MB", 1_000_000)):
        if text.upper().endswith(suffix):
            return {"size": int(float(text[:-2]) * unit)}
    return {"words": int(text)}


def size_label(size):
    length = parse_size(str(size))
    if "words" in length:
        return f"{length['words']:,}"
    return f"{length['size'] // 1_000_000} MB" if length["size"] >= 1_000_000 else (
        f"{length['size'] // 1_000} KB")


def _random_word(rng, shortest, longest):
    return "".join(rng.choice(string.ascii_lowercase)
                   for _ in range(rng.randint(shortest, longest)))


def _by_words(text):
    """A text of a length from a text of a number of words."""
    return lambda length: text(length["words"])


# --- anywhere -----------------------------------------------------------------------------------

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


def cities_catalog():
    return velkorin.index_records(
        [{"city": c, "country": k} for c, k in zip(CITIES, COUNTRIES)], table_name="places")


def anywhere_text(shared):
    return lambda length: random_text(random.Random(7), shared, **length)


# --- parts --------------------------------------------------------------------------------------

PARTS_CATALOGS = {
    "cities": [{"city": c} for c in ("Vienna", "Paris", "Perth", "Berlin", "Tokyo")],
    "units": [{"unit": f"Unit {k}B"} for k in range(1, 2001)],
}


def parts_text(words):
    return " ".join(f"unit {k}b and" for k in range(1, words // 3 + 1))


# --- shared -------------------------------------------------------------------------------------

def shared_catalog():
    return velkorin.index_records([
        {"unit": f"Unit {i + 1}B", "address": f"Building {1 + i % 10} Unit {1 + i // 10 % 20}B",
         "suite": f"Suite {1 + i % 500}"} for i in range(2000)])


def shared_text(part_words, number):
    def text(words):
        rng = random.Random(20261216)
        parts = []
        for _ in range(words // part_words):
            word = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz")
                           for _ in range(rng.randint(3, 6)))
            parts.append(f"{word} {number(rng)}")
        return " ".join(parts)
    return text


# --- letters ------------------------------------------------------------------------------------

LETTER_CODES = [a for a in string.ascii_uppercase] + [a + b for a in string.ascii_uppercase
                                                      for b in string.ascii_uppercase]


def letters_codes_catalog():
    return velkorin.index_records([{"code": f"4{x}"} for x in LETTER_CODES])


def letters_mixed_catalog():
    return velkorin.index_records([
        {"unit": f"Unit 4{x}", "address": f"Building {1 + i % 10} Unit 4{x}",
         "suite": f"Suite {1 + i % 50}", "code": f"4{x}"} for i, x in enumerate(LETTER_CODES)])


def letters_text(words):
    rng = random.Random(20261216)
    return " ".join("unit 4" + "".join(rng.choice(string.ascii_lowercase)
                                       for _ in range(rng.randint(1, 4)))
                    for _ in range(words // 2))


# --- pairs --------------------------------------------------------------------------------------

PART_WORDS = ["apartment", "office", "building", "department", "government", "international",
              "terminal", "platform", "section", "property", "level", "floor", "shelf", "course",
              "station", "chamber", "pavilion", "corridor", "warehouse", "division", "quarter",
              "cottage", "garden", "studio"]


def pairs_codes_text(words):
    rng = random.Random(20261219)
    letters = string.ascii_lowercase
    out = []
    while len(out) < words:
        w = "q" + _random_word(rng, 2, 5)
        out += [w, "2a", w, f"4{rng.choice(letters)}"]
    return " ".join(out)


def pairs_addresses_text(words):
    rng = random.Random(20261219)
    letters = string.ascii_lowercase
    out = []
    while len(out) < words:
        out += [_random_word(rng, 3, 6), f"{rng.choice([2, 4])}{rng.choice(letters)}"]
        if rng.random() < 0.04:
            out.append(f"4{rng.choice(letters)}{rng.choice(letters)}")
    return " ".join(out)


def pairs_codes_catalog():
    return velkorin.index_records([{"code": f"2{x} 4{y}"} for x in "ABCD"
                                   for y in string.ascii_uppercase])


def pairs_addresses_catalog():
    return velkorin.index_records([
        {"address": f"{a.title()} {m} {b.title()} {k}{x}"}
        for a, b in zip(PART_WORDS, PART_WORDS[5:] + PART_WORDS[:5]) for m, k in [(2, 4), (4, 2)]
        for x in string.ascii_uppercase])


# --- readings -----------------------------------------------------------------------------------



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
        out += ["building", "2", "q" + _random_word(rng, 2, 4), _reading_part(rng)]
    return " ".join(out)


def _letters_or_none(rng, words):
    out = []
    while len(out) < words:
        out += ["unit", "4", "q" + _random_word(rng, 2, 3)]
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


def readings_catalog():
    return velkorin.index_records(
        [{"place": f"Building {b} Apartment {n}{x}"} for b in range(1, 6) for n in range(1, 30)
         for x in "ABC"] + [{"place": f"Unit {n}"} for n in range(1, 200)]
        + [{"place": f"Unit {n}B"} for n in range(1, 200)])


def readings_text(name):
    return lambda words: READINGS[name](random.Random(20261216), words)


# --- sentences ----------------------------------------------------------------------------------

def two_addresses_catalog():
    return velkorin.index_records(
        [{"place": f"Building {b} Unit {n}{x}"} for b in range(1, 13) for n in range(1, 21)
         for x in "ABCD"] + [{"place": f"Building {b}"} for b in range(1, 13)]
        + [{"place": f"Unit {n}{x}"} for n in range(1, 21) for x in "ABCD"])


def two_addresses_text(words):
    rng = random.Random(20261220)

    def address():
        building, unit = str(rng.randint(1, 12)), f"{rng.randint(1, 20)}{rng.choice('abcd')}"
        if rng.random() < 0.25:
            return ["unit", unit, "in", "building", building]
        return ["building", building, "unit", unit]

    out = []
    while len(out) < words:
        if out:
            out[-1] += rng.choice([",", ";"])
        out += address() + [rng.choice(["and", "then"])] + address()
    return " ".join(out)


# --- the table of groups and shapes ---------------------------------------------------------------

def _three_up_to(limit):
    return lambda length: 3 if length.get("words", 0) <= limit and length.get("size", 0) <= limit \
        else 1


# group: (title, {shape: (catalog builder, text of a length, resolve_anywhere keywords, sizes)},
#         default runs for a length)
GROUPS = {
    "anywhere": (
        "resolve_anywhere: cities and countries, 14 values; one word in twenty 'de' or 'xq'",
        {"de": (cities_catalog, anywhere_text("de"), {}, (2_000, 16_000)),
         "xq": (cities_catalog, anywhere_text("xq"), {},
                (2_000, 16_000, "100KB", "1MB", "3MB"))},
        lambda length: 3 if length.get("words", 0) <= 16_000 and length.get("size", 0) <= 100_000
        else 1),
    "parts": (
        "resolve_anywhere: 'unit 1b and unit 2b and ...'",
        {name: ((lambda rows: lambda: velkorin.index_records(rows))(rows), _by_words(parts_text),
                {}, (4_000, 8_000, 16_000, 32_000))
         for name, rows in PARTS_CATALOGS.items()},
        lambda length: 3),
    "shared": (
        "resolve_anywhere: parts that share one number, one part after many words, and parts "
        "of numbers 1 to 120",
        {name: (shared_catalog, _by_words(shared_text(*shape)), {"top_n": 10},
                (500, 1_000, 2_000, 4_000))
         for name, shape in {
             "shared": (2, lambda rng: "4b"), "one part": (3, lambda rng: "unit 4b"),
             "spread": (2, lambda rng: f"{rng.randint(1, 120)}{rng.choice('abcd')}")}.items()},
        _three_up_to(1_000)),
    "letters": (
        "resolve_anywhere: 'unit 4' with one to four random letters, again and again",
        {"codes": (letters_codes_catalog, _by_words(letters_text), {"top_n": 10},
                   (500, 1_000, 2_000, 4_000, 8_000)),
         "mixed": (letters_mixed_catalog, _by_words(letters_text), {"top_n": 10},
                   (500, 1_000, 2_000, 4_000, 8_000))},
        _three_up_to(1_000)),
    "pairs": (
        "resolve_anywhere: parts of two numbers, every group matched through '2a' (codes), and "
        "groups of 2 or 4 beside parts of 4 led by no word (addresses)",
        {"codes": (pairs_codes_catalog, _by_words(pairs_codes_text), {"top_n": 10},
                   (500, 2_000, 8_000)),
         "addresses": (pairs_addresses_catalog, _by_words(pairs_addresses_text), {"top_n": 10},
                       (2_000, 8_000, 16_000))},
        _three_up_to(1_000)),
    "readings": (
        "resolve_anywhere: how the word after a number reads, over addresses and units",
        {name: (readings_catalog, _by_words(readings_text(name)), {"top_n": 10}, (2_000, 8_000))
         for name in READINGS},
        lambda length: 1),
    "sentences": (
        "resolve_anywhere: many sentences of two addresses each, over addresses of two parts "
        "beside the parts' own values",
        {"two addresses": (two_addresses_catalog, _by_words(two_addresses_text), {"top_n": 10},
                           (4_000, 16_000))},
        _three_up_to(1_000)),
}


# --- one call in a process of its own -------------------------------------------------------------

def _resident_kb():
    """(VmRSS, VmHWM) of this process in KB, from /proc/self/status."""
    fields = {}
    with open("/proc/self/status") as status:
        for line in status:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                fields[key] = int(rest.split()[0])
    return fields["VmRSS"], fields["VmHWM"]


def run_one(group, shape, size):
    """One call in this process: prints its CPU seconds, the resident memory it added at its
    highest, the process's whole resident peak (both in KB) and the text's words, as JSON."""
    catalog_of, text_of, kwargs, _ = GROUPS[group][1][shape]
    catalog = catalog_of()
    text = text_of(parse_size(size))
    gc.collect()
    _, build_peak = _resident_kb()
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")  # VmHWM := VmRSS
    base, _ = _resident_kb()
    start = time.process_time()
    result = catalog.resolve_anywhere(text, **kwargs)
    cpu = time.process_time() - start
    _, call_peak = _resident_kb()
    del result
    print(json.dumps({"cpu": cpu, "call_peak_kb": call_peak - base,
                      "peak_kb": max(build_peak, call_peak), "words": len(text.split())}))


def run_child(group, shape, size):
    out = subprocess.run([sys.executable, __file__, "--run", group, shape, str(size)],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out.splitlines()[-1])


def group_benchmark(group, args):
    title, shapes, default_runs = GROUPS[group]
    chosen = [name for name in shapes if args.shape is None or name == args.shape]
    if not chosen:
        return
    print(f"{title}; each row a process of its own, the least of its runs")
    print(f"{'shape':>16} {'size':>8} {'words':>9} {'CPU':>10} {'call peak':>10} {'peak':>9} "
          f"{'runs':>4}")
    for name in chosen:
        for size in args.words or shapes[name][3]:
            runs = args.runs or default_runs(parse_size(str(size)))
            results = [run_child(group, name, size) for _ in range(runs)]
            cpu = min(r["cpu"] for r in results)
            call_peak = min(r["call_peak_kb"] for r in results)
            peak = min(r["peak_kb"] for r in results)
            print(f"{name:>16} {size_label(size):>8} {results[0]['words']:>9,} {cpu:>8.2f} s "
                  f"{call_peak / 1024:>7.1f} MB {peak / 1024:>6.1f} MB {runs:>4}")
            sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description="Time and memory of one call over long texts.")
    parser.add_argument("groups", nargs="*", metavar="GROUP",
                        help="resolve, " + ", ".join(GROUPS) + " (all when none)")
    parser.add_argument("--shape", help="only the shapes of this name")
    parser.add_argument("--words", type=lambda s: [w for w in s.split(",") if w], default=None,
                        help="sizes, comma-separated: words, or bytes as 100KB or 1MB")
    parser.add_argument("--runs", type=int, help="children for each row")
    parser.add_argument("--run", nargs=3, metavar=("GROUP", "SHAPE", "SIZE"),
                        help="one call in this process")
    args = parser.parse_args()
    if args.run:
        run_one(*args.run)
        return
    unknown = [g for g in args.groups if g != "resolve" and g not in GROUPS]
    if unknown:
        parser.error(f"unknown group {unknown[0]!r}")
    if args.shape is not None and not any(args.shape in GROUPS[g][1]
                                          for g in args.groups or GROUPS if g in GROUPS):
        parser.error(f"no shape {args.shape!r} in the groups given")
    for group in args.groups or ["resolve"] + list(GROUPS):
        if group == "resolve":
            if args.shape is None and args.words is None:
                resolve_benchmark(args)
        else:
            group_benchmark(group, args)


if __name__ == "__main__":
    main()
