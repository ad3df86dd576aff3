"""A word of a sentence that is also a code: a frequent word written in lower case (or any word of
a text written all in capitals) reads the code only after every value the sentence names, and
below one half; a code written in capitals, a whole query and a name found by its own text read
as before."""
import random
import sqlite3
from pathlib import Path

import pytest

import velkorin
from conftest import seeds

AIRPORTS = [
    ("FLY", "Finley Airport", "Finley"),
    ("BOS", "General Edward Lawrence Logan International Airport", "Boston"),
    ("ORD", "Chicago O'Hare International Airport", "Chicago"),
    ("SON", "Santo Pekoa International Airport", "Luganville"),
    ("DEN", "Denver International Airport", "Denver"),
    ("FAR", "Hector International Airport", "Fargo"),
    ("PAY", "Pamol Airport", "Pamol"),
    ("WIR", "Wairoa Airport", "Wairoa"),
    ("HAM", "Hamburg Airport", "Hamburg"),
    ("ZRH", "Zurich Airport", "Zurich"),
    ("SEA", "Seattle-Tacoma International Airport", "Seattle"),
    ("LAX", "Los Angeles International Airport", "Los Angeles"),
    ("JFK", "John F Kennedy International Airport", "New York"),
    ("GVA", "Geneva Cointrin International Airport", "Geneva"),
    ("NCE", "Nice Cote d'Azur Airport", "Nice"),
    ("MOB", "Mobile Regional Airport", "Mobile"),
    ("YEN", "Estevan Airport", "Estevan"),
]
COUNTRIES = [("JE", "Jersey"), ("CH", "Switzerland"), ("DE", "Germany"), ("FR", "France"),
             ("JP", "Japan")]
CURRENCIES = [("JPY", "Yen"), ("EUR", "Euro"), ("USD", "US Dollar")]
STATES = [("OH", "Ohio"), ("ME", "Maine"), ("IN", "Indiana"), ("DE", "Delaware"),
          ("OR", "Oregon"), ("PA", "Pennsylvania")]
CITIES = [("Akron", "OH"), ("Portland", "OR"), ("Portland", "ME"), ("Bend", "OR"),
          ("Reading", "PA")]


def database(path, tables):
    with sqlite3.connect(path) as db:
        for table, (columns, rows) in tables.items():
            db.execute(f"CREATE TABLE {table} ({', '.join(columns)})")
            db.executemany(f"INSERT INTO {table} VALUES ({', '.join('?' * len(columns))})", rows)
    return velkorin.index_sqlite(str(path))


@pytest.fixture(scope="module")
def catalogs(tmp_path_factory):
    folder = tmp_path_factory.mktemp("codes")
    airports = (["iata", "name", "city"], AIRPORTS)
    return {
        "airports": database(folder / "airports.db", {"airports": airports}),
        "money": database(folder / "money.db", {
            "countries": (["iso", "name"], COUNTRIES),
            "currencies": (["code", "name"], CURRENCIES),
            "airports": airports}),
        "states": database(folder / "states.db", {
            "states": (["code", "name"], STATES),
            "cities": (["city", "state"], CITIES)}),
    }


# Catalog, sentence, the values of which one is wanted first, and the codes that may stay only
# after every other value, below one half.
ROWS = [
    ("airports", "we fly from Boston or Chicago past midnight",
     {"Boston", "BOS", "Chicago", "ORD", "General Edward Lawrence Logan International Airport",
      "Chicago O'Hare International Airport"}, {"FLY", "Finley Airport"}),
    ("airports", "my son and I fly to Denver in May",
     {"Denver", "DEN", "Denver International Airport"},
     {"SON", "Santo Pekoa International Airport", "FLY", "Finley Airport"}),
    ("airports", "is it far from Boston to Chicago",
     {"Boston", "BOS", "Chicago", "ORD", "General Edward Lawrence Logan International Airport",
      "Chicago O'Hare International Airport"}, {"FAR", "Hector International Airport"}),
    ("money", "is it OK to pay in yen or euros", {"Yen", "Euro", "JPY", "EUR"},
     {"PAY", "Pamol Airport"}),
    ("money", "je voudrais un billet pour Genève demain",
     {"Geneva", "GVA", "Geneva Cointrin International Airport"}, {"JE", "Jersey"}),
    ("airports", "wir fliegen nächste Woche von Hamburg nach Zürich",
     {"Hamburg", "HAM", "Hamburg Airport", "Zurich", "ZRH", "Zurich Airport"},
     {"WIR", "Wairoa Airport"}),
    ("states", "oh no, Akron again", {"Akron"}, {"OH", "Ohio"}),
    ("states", "MEET ME IN PORTLAND", {"Portland"}, {"ME", "Maine", "IN", "Indiana"}),
]


@pytest.mark.parametrize("catalog, text, wanted, codes", ROWS)
def test_an_ordinary_word_reads_a_code_after_the_values_a_sentence_names(
        catalogs, catalog, text, wanted, codes):
    answers = catalogs[catalog].resolve_anywhere(text, top_n=10)
    assert answers and answers[0]["value"] in wanted, [a["value"] for a in answers]
    first_code = next((i for i, a in enumerate(answers) if a["value"] in codes), len(answers))
    assert all(a["value"] not in codes for a in answers[:first_code])
    for answer in answers[first_code:]:
        if answer["value"] in codes:
            assert answer["confidence"] < 0.5, answer
    # Every value another span names comes before the first code.
    assert all(a["value"] in codes or a["confidence"] < 0.5 for a in answers[first_code:])


def values(answers):
    return [a["value"] for a in answers]


def test_codes_alone_are_still_the_answer(catalogs):
    """Where nothing else is named the codes are the answer, below one half; in capitals, as
    any value; a whole query and a name found by its own text read as ever."""
    airports = catalogs["airports"]
    alone = airports.resolve_anywhere("flights from sea to lax", top_n=10)
    assert {"SEA", "LAX"} <= set(values(alone))
    assert next(a for a in alone if a["value"] == "SEA")["confidence"] < 0.5
    assert next(a for a in alone if a["value"] == "LAX")["confidence"] == pytest.approx(1.0)
    for text, code in [("we land at FLY tomorrow", "FLY"), ("flights from LAX to JFK", "LAX")]:
        answer = next(a for a in airports.resolve_anywhere(text, top_n=10) if a["value"] == code)
        assert answer["confidence"] >= 0.5
    for query in ["fly", "FLY"]:
        assert "FLY" in values(airports.resolve(query, top_n=3))
        assert "FLY" in values(airports.resolve_anywhere(query, top_n=3))
    # A name found by its own text reads as ever, though its word is an ordinary one.
    cities = catalogs["states"]
    for catalog, text, name in [(airports, "weekend in Nice", "Nice"),
                                (airports, "the ferry to Mobile", "Mobile"),
                                (cities, "our office in Reading is open", "Reading"),
                                (cities, "our office in Bend is open", "Bend")]:
        answers = catalog.resolve_anywhere(text, top_n=5)
        assert next(a for a in answers if a["value"] == name)["confidence"] == pytest.approx(1.0)
    # In capitals a sentence's codes come last, not gone: 'SALES IN DE AND FR'.
    shouted = cities.resolve_anywhere("SALES IN DE AND FR", top_n=10)
    assert "DE" in values(shouted)
    assert all(a["confidence"] < 0.5 for a in shouted if a["value"] in {"DE", "IN"})


def frequent_words(count):
    """Frequent English words of three letters, as the table holds them."""
    path = Path(__file__).resolve().parents[2] / "third_party/wordfreq/3.1.1/en.txt"
    words = [w.strip() for w in path.read_text(encoding="utf-8").splitlines()[:2000]]
    three = [w for w in words if len(w) == 3 and w.isascii() and w.isalpha()]
    return three[:count]


FRAMES = ["{w} to {name}", "we {w} near {name} today", "{w} and then {name}",
          "they {w} past {name}", "so {w} in {name}"]


def drawn_codes(seed):
    """A column of codes that are frequent words beside a column of made-up names, and
    sentences that write one of the words and one name."""
    rng = random.Random(seed)
    frame_words = {w for f in FRAMES for w in f.replace("{w}", "").replace("{name}", "").split()}
    words = [w for w in frequent_words(300) if w not in frame_words]
    codes = rng.sample(words, rng.randint(4, 30))
    syllables = ["bra", "ko", "vel", "tur", "mis", "dan", "ol", "ren", "sak", "pu", "zim", "ta"]
    names = set()
    while len(names) < len(codes):
        names.add("".join(rng.choice(syllables) for _ in range(rng.randint(2, 4))).title())
    rows = [{"code": c.upper(), "name": n} for c, n in zip(codes, sorted(names))]
    rng.shuffle(rows)
    cases = []
    for _ in range(8):
        # A name of another row: a row's name names its own code too.
        word_row, name_row = rng.sample(rows, 2)
        cases.append((rng.choice(FRAMES), word_row["code"].lower(), name_row["name"]))
    return rows, cases


@pytest.mark.parametrize("seed", seeds(0, 1, 2))
def test_a_frequent_word_reads_its_code_only_after_a_name(seed):
    rows, cases = drawn_codes(seed)
    catalog = velkorin.index_records(rows)
    for frame, word, name in cases:
        lower = catalog.resolve_anywhere(frame.format(w=word, name=name), top_n=10)
        assert lower and lower[0]["value"] == name, (frame, word, name, values(lower))
        for answer in lower:
            if answer["value"] == word.upper():
                assert answer["confidence"] < 0.5
        upper = catalog.resolve_anywhere(frame.format(w=word.upper(), name=name), top_n=10)
        code = [a for a in upper if a["value"] == word.upper()]
        assert code and code[0]["confidence"] >= 0.5, (frame, word, name, values(upper))
