"""A lone letter in a whole query: a letter that repeats the designator just written ('unit 4b
b', 'niches 4b and b') names nothing of its own, and a letter after a part's word ('row a' of
'seat 4a row a') is that part's letter."""
import random

import pytest

from conftest import CASES, QUERY_FRAMES, cased, seeds, shortening
import velkorin


def catalog(values):
    return velkorin.index_records([{"place": v} for v in values])


UNITS = ("Unit 4B", "Unit 4C", "Suite 4B", "Niche 4B", "Property 4B")


# `first` is the first answer; `never` is no answer; `as_text` answers alike.
@pytest.mark.parametrize("values, text, first, never, as_text", [
    (UNITS, "unit 4b b", "Unit 4B", None, "unit 4b"),
    (UNITS, "properties 4b and b", "Property 4B", None, "properties 4b"),
    (UNITS, "suite 4b or b", "Suite 4B", None, "suite 4b"),
    (("Floor 3B", "Unit 3B", "Floor 3C"), "floor 3b b", "Floor 3B", None, "floor 3b"),
    (("Building 2 Apartment 7B", "Building 3 Apartment 7B", "Building 2 Apartment 7C",
      "Building 3 Apartment 7C"), "building 2 apartment 7b b", "Building 2 Apartment 7B",
     "Building 3 Apartment 7B", "building 2 apartment 7b"),
    (("Seat 12C", "Row C Seat 12C", "Row D Seat 12C", "Seat 12D"), "seat 12c row c",
     "Row C Seat 12C", "Row D Seat 12C", None),
    (("Seat 4A", "Row A Seat 4A", "Row B Seat 4A", "Seat 4B"), "seat 4a row a", "Row A Seat 4A",
     "Row B Seat 4A", None),
    (("Seat 4I", "Row I Seat 4I", "Row B Seat 4I", "Seat 4B"), "seat 4i row i", "Row I Seat 4I",
     "Row B Seat 4I", None),
    (("4B", "4C", "5B", "6A"), "niches 4b and b", "4B", None, "niches 4b"),
])
def test_lone_letters_in_a_query(values, text, first, never, as_text):
    answer = [(c["value"], c["ranking_score"]) for c in catalog(values).resolve(text, top_n=6)]
    found = [value for value, _ in answer]
    assert found[:1] == [first]
    assert never not in found
    if as_text is not None:
        assert answer == [(c["value"], c["ranking_score"])
                          for c in catalog(values).resolve(as_text, top_n=6)]


def test_a_value_covering_a_word_stays_beside_values_covering_none():
    # 'blue' is no word of any value: 'Unit 4B' explains 'unit' and not 'blue', the others explain
    # neither, and all answer to 4b.
    units = catalog(UNITS)
    assert [c["value"] for c in units.resolve("unit 4b blue", top_n=6)][:1] == ["Unit 4B"]
    # A letter after a word that leads a part of the column is that part's; what the query writes
    # after the word elsewhere is another choice.
    models = catalog(["Model 3", "Model S", "Model X", "Model Y"])
    assert {c["value"] for c in models.resolve("model 3 or model s", top_n=6)} == {"Model 3",
                                                                                 "Model S"}
    # A letter after a word that leads no part of the column is a word as before.
    pies = catalog(["Ate Pie", "Pie Shop", "Apple Pie"])
    assert [c["value"] for c in pies.resolve("we ate a pie", top_n=6)] == ["Ate Pie"]


# A query that writes a value's own text in another spelling, or after a few words, names it
# first: a frame no value covers ('where is', 'wo ist'), its letter apart from its number (also
# after a qualifier word), a plural, an abbreviation with or without its full stop; a value with a
# part the query does not write ('Row C', 'Suite') comes after it.
@pytest.mark.parametrize("values, text, first", [
    (("Gate 28C", "Hall 28C", "Gate 28D"), "where is gate 28c", "Gate 28C"),
    (("12C", "12D", "13C", "Seat 12C"), "the 12 C", "12C"),
    (("Level 25A", "Level 25B", "Gate 25A"), "level 25 a", "Level 25A"),
    (("Apartment 23 B", "Apartment 23 C", "Suite 23 B"), "Apt 23B", "Apartment 23 B"),
    (("Block 18 C", "Hall 18 C", "Block 18 D"), "Blk. 18c", "Block 18 C"),
    (("Gate 14 I", "Hall 14 I", "Flat 14 I"), "wo ist GT 14I", "Gate 14 I"),
    (("Tower 13 Gate 23A", "Tower 13 Gate 23B", "Tower 9 Gate 23A", "Gate 23A"),
     "towers 13 gate 23a", "Tower 13 Gate 23A"),
    (("Seat 21I", "Row C Seat 21I", "Row A Seat 21I"), "where is seat 21i", "Seat 21I"),
    (("Seat 5D", "Row E Seat 5D", "Seat 5E"), "OÙ EST SEAT 5D", "Seat 5D"),
    (("Office 29C", "Floor 29C", "Gate 29C"), "Wo Ist Of. 29 C", "Office 29C"),
    (("Hall 2C", "Hall 2B", "Gate 2C"), "dónde está halls 2 c", "Hall 2C"),
])
def test_a_query_names_the_value_it_spells_otherwise(values, text, first):
    assert [c["value"] for c in catalog(values).resolve(text, top_n=6)][:1] == [first]


PART_WORDS = ("unit", "suite", "niche", "property", "floor", "seat", "gate", "hall", "room",
              "booth", "block", "flat", "apartment", "building", "office", "level")
LETTERS = "abcdei"


def generated_column(rng):
    """Values of one of five shapes: a word with a number and letter (siblings under other words
    and with other letters), two parts (several inner words under one outer word, the inner
    parts alone beside them or not), rows and seats, or bare codes; letters written joined or
    apart ('7C', '7 C')."""
    numbers = rng.sample(range(1, 30), 3)
    letters = rng.sample(LETTERS, 3)
    words = rng.sample(PART_WORDS, 4)
    apart = " " if rng.random() < 0.3 else ""
    shape = rng.choice(("words", "words", "two parts", "rows", "codes"))
    if shape == "words":
        values = {f"{w.title()} {n}{apart}{x.upper()}" for w in words for n in numbers
                  for x in letters if rng.random() < 0.5}
    elif shape == "two parts":
        outer = rng.choice(("Building", "Tower", "Block", "Floor"))
        inner = [w for w in words if w.title() != outer][:rng.randint(1, 3)]
        values = {f"{outer} {b} {w.title()} {n}{apart}{x.upper()}" for b in numbers[:2]
                  for w in inner for n in numbers for x in letters if rng.random() < 0.4}
        if rng.random() < 0.5:
            values |= {v.split(" ", 2)[2] for v in values if rng.random() < 0.5}
    elif shape == "rows":
        values = {f"Row {r.upper()} Seat {n}{apart}{x.upper()}" for r in letters for n in numbers
                  for x in letters if rng.random() < 0.4}
        values |= {f"Seat {n}{apart}{x.upper()}" for n in numbers for x in letters}
    else:
        values = {f"{n}{x.upper()}" for n in numbers for x in letters}
    return sorted(values) or ["Unit 1A", "Unit 1B"], shape


def written_word(rng, word, words, case):
    """A word of a value as a query writes it: itself, its plural, or a shortening that fits it
    alone among the column's `words` ('Apt.', 'bldg'), in `case`."""
    draw = rng.random()
    if draw < 0.2:
        return cased(word + "s", case)
    if draw < 0.5:
        short = shortening(rng, word, words, case)
        if short:
            return short
    return cased(word, case)


def generated_query(rng, values, other_word=True):
    """A value's text or a designator of the column, as a user may write it: its words spelt
    out, plural or shortened, its letter joined to the number or apart, in lower case, Title Case
    or capitals, alone or after a few words of English, French, Spanish or German; with
    `other_word`, the designator is now and then led by another part word. Returns the text, the
    designator's last letter and the value."""
    value = rng.choice(values)
    tokens = value.split()
    if len(tokens) > 2 and len(tokens[-1]) == 1:  # 'Unit 7 C'
        tokens[-2:] = [tokens[-2] + tokens[-1]]
    designator = tokens[-1]
    number, letter = designator[:-1], designator[-1].lower()
    words = {t.lower() for v in values for t in v.split() if t.isalpha() and len(t) > 1}
    case = rng.choice(CASES)
    if other_word and rng.random() < 0.3:
        head = [rng.choice(PART_WORDS)] if len(tokens) > 1 else []
        tokens = head + [designator]
    tokens = [written_word(rng, t.lower(), words, case) if t.isalpha() and len(t) > 1
              else cased(t, case) for t in tokens[:-1]]
    written = number + rng.choice(("", " ")) + cased(letter, case)
    text = " ".join(tokens + [written])
    if rng.random() < 0.3:
        text = cased(rng.choice(QUERY_FRAMES), case).format(text)
    return text, letter, value


def repeated_letter_moves(seed):
    # Over generated columns and queries, a lone letter that repeats the designator just written,
    # alone, after 'and' or 'or', a comma or '&', in either case, with a word after it or none,
    # leaves the answer as the query without it gives it.
    rng = random.Random(seed)
    failures = []
    for _ in range(20):
        values, shape = generated_column(rng)
        cat = catalog(values)
        for _ in range(15):
            text, letter, _ = generated_query(rng, values)
            between = rng.choice((" ", " and ", " or ", ", ", " & "))
            after = rng.choice(("", "", " please"))
            if letter in "ai" and after:
                after = ""  # 'a' and 'i' before a word are the article and the pronoun
            written = rng.choice((letter, letter.upper()))
            repeated = text + between + written + after
            without = text + ("," if between == ", " else "") + after
            answer = [(c["path"], c["value"], c["ranking_score"])
                      for c in cat.resolve(repeated, top_n=6)]
            expected = [(c["path"], c["value"], c["ranking_score"])
                        for c in cat.resolve(without, top_n=6)]
            if answer != expected:
                failures.append((shape, repeated, answer[:3], expected[:3]))
    return failures


@pytest.mark.parametrize("seed", seeds(1, 2, 3))
def test_a_repeated_letter_answers_as_the_query_without_it(seed):
    assert repeated_letter_moves(seed) == []


def named_value_misses(seed):
    # Over generated columns, a query that writes one value's text (its words spelt out, plural
    # or shortened, its letter joined or apart, in any case, alone or after a few words) gives
    # that value first: a value that covers less of the query ('Suite 4B' for 'where is unit
    # 4b'), or more of the column's parts ('Building 2 Unit 4B'), never comes before it.
    rng = random.Random(seed)
    failures = []
    for _ in range(20):
        values, shape = generated_column(rng)
        cat = catalog(values)
        for _ in range(10):
            text, _, value = generated_query(rng, values, other_word=False)
            words = text.lower().replace(".", "").split()
            if any(a[-1].isdigit() and len(b) <= 4 and b not in PART_WORDS and c[0].isdigit()
                   for a, b, c in zip(words, words[1:], words[2:])):
                # A whole query reads a shortened word of up to four letters after a number as
                # that number's letters ('bldg 2 apt 7c': '2apt'), and names no value of two
                # parts so (docs/design.md, item 32, 'Shortened words in a span').
                continue
            found = [c["value"] for c in cat.resolve(text, top_n=6)]
            if found[:1] != [value]:
                failures.append((shape, text, value, found))
    return failures


@pytest.mark.parametrize("seed", seeds(1, 2, 3))
def test_a_query_names_the_value_it_writes_first(seed):
    assert named_value_misses(seed) == []
