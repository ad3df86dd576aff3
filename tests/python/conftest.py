"""Helpers and fixtures shared by the Python tests (imported as `from conftest import ...`)."""
import itertools
import os
import random
import subprocess
import sys
import textwrap


def seeds(*kept):
    """The seeds a property test runs at: `kept`, the few the suite keeps (what CI runs), or
    those that the environment variable VELKORIN_SEEDS lists in their place, for every property
    test at once and without editing a file:

        VELKORIN_SEEDS=5           seed 5 alone
        VELKORIN_SEEDS=0-29        seeds 0, 1, ..., 29 (a range, both ends included)
        VELKORIN_SEEDS=1,4,7-9     seeds 1, 4, 7, 8 and 9

    A property holds at any seed: where a seed meets a disagreement, the code or the test's
    reference is mended, never the draw. The C++ tests that compare a reading with its plain
    definition on random inputs read the same variable, each number there a shift added to
    their kept seeds (tests/cpp/reference/seeds.hpp)."""
    text = os.environ.get("VELKORIN_SEEDS", "").strip()
    if not text:
        return list(kept)
    chosen = []
    for item in text.split(","):
        first, _, last = item.strip().partition("-")
        try:
            chosen.extend(range(int(first), int(last or first) + 1))
        except ValueError:
            raise ValueError(f"VELKORIN_SEEDS: {text!r} is no list of seeds such as '3', "
                             f"'0-29' or '1,4,7-9'") from None
    return chosen


def names(candidates):
    """The names of a candidate list, in order."""
    return [c["name"] for c in candidates]


def boosts(resolver, query):
    """Each candidate's prior boost for `query` (None where it has none)."""
    return {c["name"]: c.get("prior_boost") for c in resolver.resolve(query)}


def write(tmp_path, text, name="data.csv"):
    """A file in `tmp_path` holding `text` (str as UTF-8, or bytes as they are)."""
    path = tmp_path / name
    path.write_bytes(text.encode("utf-8") if isinstance(text, str) else text)
    return path


def run_python(code, *options, timeout=60):
    """Runs `code` (dedented) in a fresh interpreter and returns the finished process."""
    return subprocess.run([sys.executable, *options, "-c", textwrap.dedent(code)],
                          capture_output=True, text=True, timeout=timeout)


def run_limited(code, extra_mib):
    """Runs `code` (dedented) in a fresh interpreter whose address space may grow by `extra_mib`
    past its start (RLIMIT_AS), so an allocation that grows with the square of an input fails
    there instead of exhausting the machine; returns the finished process."""
    prelude = textwrap.dedent(f"""
        import resource
        def vm_bytes():
            for line in open("/proc/self/status"):
                if line.startswith("VmSize:"):
                    return int(line.split()[1]) * 1024
        limit = vm_bytes() + {extra_mib} * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    """)
    return subprocess.run([sys.executable, "-c", prelude + textwrap.dedent(code)],
                          capture_output=True, text=True, timeout=300)


def sanitizer_loaded():
    """Whether AddressSanitizer runs in this process (the module built with the sanitizers)."""
    import ctypes
    try:
        ctypes.CDLL(None).__asan_init
    except AttributeError:
        return False
    return True


def sqlite_db(path, script):
    """A SQLite database file at `path` made by running `script`; returns the path."""
    import sqlite3
    con = sqlite3.connect(path)
    try:
        con.executescript(script)
        con.commit()
    finally:
        con.close()
    return path


# A small database of two related tables: countries with codes and names, and cities with their
# country's code (a foreign key).
GEO_SCRIPT = """
CREATE TABLE countries (code TEXT PRIMARY KEY, name TEXT, continent TEXT);
INSERT INTO countries VALUES
  ('FR', 'France', 'Europe'), ('DE', 'Germany', 'Europe'), ('JP', 'Japan', 'Asia'),
  ('BR', 'Brazil', 'South America'), ('US', 'United States', 'North America');
CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT,
                     country_code TEXT REFERENCES countries(code));
INSERT INTO cities (name, country_code) VALUES
  ('Paris', 'FR'), ('Lyon', 'FR'), ('Berlin', 'DE'), ('Tokyo', 'JP'), ('Osaka', 'JP'),
  ('Rio de Janeiro', 'BR'), ('New York', 'US');
"""


def catalog_json(snapshot):
    """The catalog JSON held by catalog snapshot bytes, parsed."""
    import json
    import struct
    (length,) = struct.unpack_from("<Q", snapshot, 4)
    return json.loads(snapshot[12:12 + length].decode("utf-8"))


def save_over_size_limit(path, imports, small, big):
    """Runs in a fresh interpreter: saves the object `small` (an expression) to `path`, then
    limits the file size to a little more than that snapshot and saves `big`, which then fails
    part way (EFBIG); checks that the first snapshot survived. Returns the finished process,
    whose output holds "error: ..." with the second save's message."""
    code = f"""
        import resource, signal
        {imports}
        path = {str(path)!r}
        ({small}).save(path)
        old = open(path, "rb").read()
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (len(old) + 16, resource.RLIM_INFINITY))
        big = {big}
        try:
            big.save(path)
        except ValueError as e:
            print("error:", e)
        assert open(path, "rb").read() == old, "old snapshot damaged"
    """
    return run_python(code, timeout=120)


def invented_words(total_bytes):
    """About `total_bytes` of words of invented syllables, one in twenty 'lion' or 'wain': these
    sound like 'Lyon' and 'Wayne' (a value of them is a phonetic hit, so a fuzzy candidate, of
    queries holding those words) but are too far from them to count as evidence, so such a value
    is never their answer. Fixed seed."""
    rng = random.Random(2026)
    syllables = ["ka", "lo", "mi", "ra", "te", "zu", "po", "ne", "vi", "sa", "do", "ru"]
    words, size = [], 0
    while size < total_bytes:
        if rng.random() < 0.05:
            word = rng.choice(["lion", "wain"])
        else:
            word = "".join(rng.choice(syllables) for _ in range(rng.randint(2, 4)))
        words.append(word)
        size += len(word) + 1
    return " ".join(words)


def document_words(total_bytes):
    """About `total_bytes` of words as a pasted document holds them: three in ten are words of
    company_names() ('Acme', 'North', 'Trading', ...), one in ten a number up to 999, the rest
    invented words of two to four syllables. A value of them is reached by the spans of a
    sentence about those companies (it holds their words and numbers) and is no answer to
    them. Fixed seed."""
    rng = random.Random(2027)
    syllables = ["ka", "lo", "mi", "ra", "te", "zu", "po", "ne", "vi", "sa", "do", "ru"]
    name_words = sorted({word for name in company_names() for word in name.split()})
    words, size = [], 0
    while size < total_bytes:
        draw = rng.random()
        if draw < 0.3:
            word = rng.choice(name_words)
        elif draw < 0.4:
            word = str(rng.randint(0, 999))
        else:
            word = "".join(rng.choice(syllables) for _ in range(rng.randint(2, 4)))
        words.append(word)
        size += len(word) + 1
    return " ".join(words)


def company_names():
    """1,201 distinct company names (1,200 of four words, then 'Wayne Inc'); fixed seed."""
    parts = (["Acme", "Globex", "Initech", "Umbrella", "Stark", "Wonka", "Hooli", "Vandelay",
              "Tyrell", "Cyberdyne"],
             ["North", "South", "Blue", "Red", "Prime", "United", "First", "Grand", "Royal",
              "Metro"],
             ["Trading", "Foods", "Motors", "Labs", "Logistics", "Media", "Energy", "Textiles"],
             ["Group", "Holdings", "Partners"])
    names = [" ".join(p) for p in itertools.product(*parts)]
    random.Random(7).shuffle(names)
    return names[:1200] + ["Wayne Inc"]


# The dimensions the property tests of sentences draw from (docs/design.md, item 32).

# Ordinary frames around a mention ({}), in English, French, Spanish and German. The words right
# beside the mention name nothing alone (function words of the four languages), or are words of
# three letters or more that follow a number as its letters or none ('hoy', 'esta') or, from five
# letters on, as none ('today', 'demain', 'heute'): a word of one or two letters after a number
# that is no function word is that number's letters, and no frame.
FRAMES = {
    "en": ("meet at {} today", "where is {}", "{} is shut", "go to {} now", "send it to {}",
           "the {} today"),
    "fr": ("rendez-vous à {} demain", "où est {} ?", "{} est fermé", "je vais à {} demain soir"),
    "es": ("nos vemos en {} mañana", "¿dónde está {}?", "{} está cerrado", "voy a {} hoy"),
    "de": ("wir treffen uns am {} heute", "wo ist {}?", "{} ist geschlossen", "bis {} morgen"),
}
ALL_FRAMES = tuple(f for frames in FRAMES.values() for f in frames)
# Frames of a whole query (`resolve`): words before the mention only.
QUERY_FRAMES = ("where is {}", "find {}", "the {}", "où est {}", "dónde está {}", "wo ist {}")
CASES = ("lower", "title", "upper")


def cased(text, case):
    """`text` in lower case, Title Case or CAPITALS."""
    return {"lower": str.lower, "title": str.title, "upper": str.upper}[case](text)


def abbreviates(short, word):
    """Whether `short` abbreviates `word` as the library reads it (core/scoring/abbreviations.hpp):
    the same first letter and fewer letters, then either no vowel but a last 'e' and the rest in
    order, or the word's first three letters or more and then consonants of it in order."""
    if not short or len(short) >= len(word) or short[0] != word[0]:
        return False

    def in_order(k):
        if short[:k] != word[:k]:
            return False
        at = k
        for c in short[k:]:
            at = word.find(c, at)
            if at < 0:
                return False
            at += 1
        return True

    rest = short[1:]
    drops = all(c not in "aeiou" or (i == len(rest) - 1 and c == "e") for i, c in enumerate(rest))
    return (drops and in_order(1)) or any(
        all(c not in "aeiou" for c in short[k:]) and in_order(k) for k in range(3, len(short)))


# Words of numbered parts, each with shortenings that abbreviate it.
SHORTENED = {
    "building": ("bldg", "bld", "bdg"), "apartment": ("apt", "aprt", "apmt"), "suite": ("ste",),
    "floor": ("fl", "flr"), "room": ("rm",), "tower": ("twr",), "office": ("ofc", "of"),
    "block": ("blk",), "flat": ("flt",), "department": ("dept", "dpt"), "terminal": ("trml",),
    "platform": ("pltf", "plat"), "gate": ("gt",), "wing": ("wg",), "hangar": ("hgr",),
    "court": ("ct", "crt"), "house": ("hse",), "garage": ("grg",), "partition": ("ptn",),
    "stall": ("stl",), "cabin": ("cbn",), "dock": ("dk",), "unit": ("unt",), "lot": ("lt",),
    "zone": ("zn",), "sector": ("sect", "sctr"), "module": ("mdl",), "site": ("st",),
    "level": ("lvl",),
}


def shortening(rng, word, column_words, case="lower"):
    """A shortening of `word` that abbreviates it and no other word of `column_words`, as a user
    writes it: in the sentence's `case` or capitalised, with a full stop or none; None where no
    shortening of it fits one word alone. 'of' ('Of.' for 'office') is a word of its own without
    its full stop, and is drawn only with it."""
    fits = [s for s in SHORTENED.get(word, ()) if abbreviates(s, word)
            and not any(abbreviates(s, w) for w in column_words if w != word)]
    if not fits:
        return None
    short = rng.choice(fits)
    if short == "of" or rng.random() < 0.3:
        short += "."
    return short.title() if rng.random() < 0.3 else cased(short, case)


# City names that are part words of another column too ('Halle 4B'), or one letter from one
# ('Perth' beside 'Berth 4', 'Hull' beside 'Hall 2B'), with their country codes.
PART_WORD_CITIES = (("Halle", "DE", "halle"), ("Rome", "IT", "rome"), ("Perth", "AU", "berth"),
                    ("Hull", "GB", "hall"), ("Porto", "PT", "port"), ("Split", "HR", "split"),
                    ("Bath", "GB", "bath"), ("Suita", "JP", "suite"), ("Linz", "AT", "line"))
# Country codes, some of them function words ('IN', 'IS', 'TO', 'AT', 'ME', 'US').
COUNTRY_CODES = ("ME", "IN", "IS", "TO", "AT", "IT", "BE", "NO", "US", "AO", "RU", "YE", "BR",
                 "GB", "FR", "DE", "PE", "CL")
# The codes above that are words naming nothing alone in a sentence (function words of the six
# languages, and words that follow numbers: core/normalize/function_words.hpp). A sentence written
# all in capitals says nothing by its case, so there they are those words, not codes
# (docs/design.md, items 29 and 32).
WORD_CODES = frozenset({"ME", "IN", "IS", "TO", "AT", "IT", "BE", "NO", "US", "AO", "DE", "AU",
                        "HR"})
SYLLABLES = ("ba", "chi", "ta", "to", "lan", "zhou", "gan", "san", "ya", "na", "qui", "po",
             "dgo", "ri", "ca", "mum", "bai", "ko", "lu", "ve", "sa", "ma", "ra", "tu", "de")


def invented_name(rng):
    return "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 4))).title()


def place_names(rng, count):
    """About `count` invented place names of one to four words ('Rio de Janeiro', 'New York'),
    with near siblings: the name's last words alone ('York' beside 'New York'), a prefix, one
    letter changed, a longer name that holds it."""
    names = set()
    while len(names) < count:
        shape = rng.randrange(6)
        name = invented_name(rng)
        if shape == 1:
            name = f"{rng.choice(('New', 'San', 'Port', 'Saint', 'Fort'))} {name}"
        elif shape == 2:
            name = f"{name} {rng.choice(('de', 'la', 'del', 'do', 'am'))} {invented_name(rng)}"
        elif shape == 3:
            name = f"{name} {invented_name(rng)}"
        names.add(name)
        draw, at = rng.random(), rng.randrange(len(name))
        if draw < 0.2 and " " in name:
            names.add(name.split(" ", 1)[1].strip().title())
        elif draw < 0.35 and len(name) >= 7:
            names.add(name[:-1])
        elif draw < 0.5 and name[at].isalpha():
            names.add((name[:at] + rng.choice("aeioulnst") + name[at + 1:]).title())
        elif draw < 0.6:
            names.add(name + " " + rng.choice(("City", "Nova", "Beach")))
    return sorted(names)


def name_records(rng):
    """Records of a city and its country code (two columns), some cities of several words, and
    a third column of numbered places whose word is a city's name or one letter from it
    ('Halle 4B' beside the city 'Halle', 'Hall 2B' beside 'Hull'). Each column holds two values
    or more: a column of one value is no column to resolve."""
    cities = {n.lower(): (n, rng.choice(COUNTRY_CODES))
              for n in place_names(rng, rng.randint(15, 40))}
    places = {}
    for city, code, word in rng.sample(PART_WORD_CITIES, rng.randint(1, 3)):
        cities[city.lower()] = (city, code)
        for number in rng.sample(range(1, 30), rng.randint(2, 4)):
            letters = rng.choice(("", "A", "B"))
            place = f"{rng.choice((word, city.lower())).title()} {number}{letters}"
            places[place.lower()] = place
    return ([{"city": city, "country": code} for city, code in cities.values()] +
            [{"place": place} for place in places.values()])
