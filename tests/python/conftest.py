"""Helpers and fixtures shared by the Python tests (imported as `from conftest import ...`)."""
import itertools
import random
import subprocess
import sys
import textwrap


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
