"""Values with qualifier words ('Tower 1 Level 2', 'Boeing 747 Series 400'): a qualifier word
takes the number after it, the number before it is a number of its own, and every value is
found by its own text, whole and inside a sentence."""
import random

import pytest

import velkorin

TOWERS = ("Tower 1 Level 2", "Tower 1 Level 3", "Tower 2 Level 2")
BOEINGS = ("Boeing 747 Series 400", "Boeing 747 Series 300")


def answers(values, text, sentence):
    catalog = velkorin.index_records([{"place": v} for v in values])
    resolve = catalog.resolve_anywhere if sentence else catalog.resolve
    return [c["value"] for c in resolve(text, top_n=6)]


# `named` is the whole answer; `never` holds values that must not be in it.
@pytest.mark.parametrize("values, text, sentence, named, never", [
    (TOWERS, "Tower 1 Level 2", False, ["Tower 1 Level 2"], ()),
    (TOWERS, "tower 1 level 2", False, ["Tower 1 Level 2"], ()),
    (TOWERS + ("Tower 1 Tier 2",), "meet at tower 1 level 2 today", True, ["Tower 1 Level 2"], ()),
    (BOEINGS, "we flew a boeing 747 series 400 once", True, ["Boeing 747 Series 400"], ()),
    (BOEINGS, "boeing 747 series 400", False, ["Boeing 747 Series 400"], ()),
    (TOWERS[:2], "tower 1 level 4", False, None, TOWERS[:2]),
    (("Level 2 Tower 1", "Parking Level 2"), "Level 2 Tower 1", False, ["Level 2 Tower 1"], ()),
    (("Level 2 Tower 1", "Parking Level 2"), "parking level 2", False, ["Parking Level 2"], ()),
    (TOWERS, "level 2 tower 1", False, ["Tower 1 Level 2"], ()),
    # The number before the qualifier word judges as a number of its own.
    (TOWERS, "tower 2 level 3", False, None, ("Tower 1 Level 3",)),
    (TOWERS, "meet at tower 2 level 3 today", True, None, ("Tower 1 Level 3",)),
    (TOWERS, "tower one level 2", False, None, ("Tower 2 Level 2",)),
    (TOWERS, "meet at tower one level 2 today", True, ["Tower 1 Level 2"], ()),
    (TOWERS, "level 3 tower 2", False, None, ("Tower 1 Level 3",)),
    (("Stage 3 Level 2", "Parking Level 2", "Gate 12 Level 2", "Gate 12"),
     "meet at gate 13 level 2 today", True, None,
     ("Stage 3 Level 2", "Parking Level 2", "Gate 12 Level 2")),
    # A qualifier word with its number is part of the mention, not a word around it.
    (("Plaza 1 Class III", "Plaza 1", "Hall 7"), "meet at plaza 1 class iii today", True,
     ["Plaza 1 Class III"], ()),
])
def test_a_qualifier_word_takes_the_number_after_it(values, text, sentence, named, never):
    found = answers(values, text, sentence)
    if named is not None:
        assert found == named
    assert not set(found) & set(never)


WORDS = ("tower", "gate", "block", "building", "unit", "hall", "wing", "dock", "pier", "zone",
         "sector", "berth", "bay", "hangar", "court", "plaza", "boeing", "parking", "terminal",
         "platform", "annex", "suite", "room", "floor")
QUALIFIERS = ("level", "stage", "phase", "tier", "type", "class", "grade", "series", "version")
NUMBERS = ("1", "2", "3", "4", "5", "7", "12", "22", "400", "747")
FRAMES = ("meet at {} today", "where is {}", "{} is shut")


def random_values(rng):
    """One to three values of one random shape: a value, and for two parts its parts beside it."""
    word, q = rng.choice(WORDS).title(), rng.choice(QUALIFIERS).title()
    n, m = rng.choice(NUMBERS), rng.choice(NUMBERS)

    def part(letters):
        return (f"{rng.choice(WORDS).title()} {rng.choice(NUMBERS)}"
                f"{rng.choice('ABCD') if letters and rng.random() < 0.3 else ''}")
    shape = rng.randrange(11)
    if shape == 0:
        return [f"{word} {n} {q} {m}"]
    if shape == 1:
        return [f"{q} {n} {word} {m}"]
    if shape == 2:
        return [f"{word} {q} {n}"]
    if shape == 3:
        return [f"{n} {q} {word}"]
    if shape == 4:
        return [f"{q} {n}"]
    if shape == 5:
        first, second = part(False), part(True)
        return [f"{first} {second}", first, second]
    if shape == 6:
        first = part(False)
        return [f"{first} {q} {n}", first, f"{q} {n}"]
    if shape == 7:
        other = rng.choice([x for x in QUALIFIERS if x != q.lower()]).title()
        return [f"{q} {n} {other} {m}"]
    if shape == 8:
        return [f"{word} {n} {q} {m}{rng.choice('ABCD')}"]
    if shape == 9:
        return [f"{word} {n} {q} {rng.choice(('II', 'III', 'IV', 'Two', 'Three'))}"]
    return [part(True)]


@pytest.mark.parametrize("seed", range(8))
def test_every_value_is_the_first_answer_to_its_own_text(seed):
    # Columns of 40 values: words with numbers and letters, qualifier words before and after a
    # number, values of two parts with their single parts beside them. Each value is the first
    # answer to its text as written and lower-cased, and inside an ordinary sentence.
    rng = random.Random(seed)
    values, seen = [], set()
    while len(values) < 40:
        for v in random_values(rng):
            if v.lower() not in seen:
                seen.add(v.lower())
                values.append(v)
    catalog = velkorin.index_records([{"place": v} for v in values])
    failures = []
    for v in values:
        texts = [(v, catalog.resolve), (v.lower(), catalog.resolve),
                 (rng.choice(FRAMES).format(v.lower()), catalog.resolve_anywhere)]
        for text, resolve in texts:
            found = [c["value"] for c in resolve(text, top_n=6)]
            if found[:1] != [v]:
                failures.append((text, v, found))
    assert failures == []
