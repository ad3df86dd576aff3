"""A lone letter in a whole query: a letter that repeats the designator just written ('unit 4b
b', 'niches 4b and b') names nothing of its own, and a letter after a part's word ('row a' of
'seat 4a row a') is that part's letter."""
import random

import pytest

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


PART_WORDS = ("unit", "suite", "niche", "property", "floor", "seat", "gate", "hall", "room",
              "booth", "block", "flat")
LETTERS = "abcdei"


def generated_column(rng):
    """Values of one of five shapes: a word with a number and letter (siblings under other words
    and with other letters), two parts, rows and seats, or bare codes."""
    numbers = rng.sample(range(1, 30), 3)
    letters = rng.sample(LETTERS, 3)
    words = rng.sample(PART_WORDS, 4)
    shape = rng.choice(("words", "words", "two parts", "rows", "codes"))
    if shape == "words":
        values = {f"{w.title()} {n}{x.upper()}" for w in words for n in numbers for x in letters
                  if rng.random() < 0.5}
    elif shape == "two parts":
        values = {f"Building {b} {w.title()} {n}{x.upper()}" for b in numbers[:2]
                  for w in words[:2] for n in numbers for x in letters if rng.random() < 0.4}
    elif shape == "rows":
        values = {f"Row {r.upper()} Seat {n}{x.upper()}" for r in letters for n in numbers
                  for x in letters if rng.random() < 0.4}
        values |= {f"Seat {n}{x.upper()}" for n in numbers for x in letters}
    else:
        values = {f"{n}{x.upper()}" for n in numbers for x in letters}
    return sorted(values) or ["Unit 1A", "Unit 1B"], shape


def generated_query(rng, values):
    """A value's text or a designator of the column, as a user may write it; its last letter."""
    value = rng.choice(values)
    tokens = value.split()
    designator = tokens[-1]
    number, letter = designator[:-1], designator[-1].lower()
    if rng.random() < 0.3:
        head = [rng.choice(PART_WORDS)] if len(tokens) > 1 else []
        tokens = head + [designator]
    if len(tokens) > 1 and rng.random() < 0.3:
        tokens[-2] += "s"
    written = number + rng.choice(("", " ")) + letter
    text = " ".join(tokens[:-1] + [written])
    text = rng.choice((text.lower(), text.upper(), text.title()))
    if rng.random() < 0.3:
        text = rng.choice(("where is ", "find ", "the ")) + text
    return text, letter


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_a_repeated_letter_answers_as_the_query_without_it(seed):
    # Over generated columns and queries, a lone letter that repeats the designator just written,
    # alone, after 'and' or 'or', a comma or '&', in either case, with a word after it or none,
    # leaves the answer as the query without it gives it.
    rng = random.Random(seed)
    failures = []
    for _ in range(20):
        values, shape = generated_column(rng)
        cat = catalog(values)
        for _ in range(15):
            text, letter = generated_query(rng, values)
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
    assert failures == []
