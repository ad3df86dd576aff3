"""Values with qualifier words ('Tower 1 Level 2', 'Boeing 747 Series 400'): a qualifier word
takes the number after it, the number before it is a number of its own, and every value is
found by its own text, whole and inside a sentence."""
import random

import pytest

from conftest import ALL_FRAMES, CASES, WORD_CODES, cased, name_records, seeds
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
INNER = ("apartment", "suite", "room", "office", "flat", "unit", "partition", "gate", "seat",
         "stall")
QUALIFIERS = ("level", "stage", "phase", "tier", "type", "class", "grade", "series", "version")
NUMBERS = ("1", "2", "3", "4", "5", "7", "12", "22", "400", "747")


def random_values(rng):
    """One to six values of one random shape: a value, and for two parts its parts beside it;
    an outer part with several inner parts of other words under it ('Building 2 Apartment 7C'
    beside 'Building 2 Suite 4B'); letters after a part's number joined or apart ('7C', '7 C')."""
    word, q = rng.choice(WORDS).title(), rng.choice(QUALIFIERS).title()
    n, m = rng.choice(NUMBERS), rng.choice(NUMBERS)

    def letters(chance):
        if rng.random() >= chance:
            return ""
        return rng.choice(("", " ")) + rng.choice("ABCD")

    def part(with_letters, words=WORDS):
        return (f"{rng.choice(words).title()} {rng.choice(NUMBERS)}"
                f"{letters(0.3) if with_letters else ''}")
    shape = rng.randrange(12)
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
        return [f"{word} {n} {q} {m}{rng.choice(('', ' '))}{rng.choice('ABCD')}"]
    if shape == 9:
        return [f"{word} {n} {q} {rng.choice(('II', 'III', 'IV', 'Two', 'Three'))}"]
    if shape == 10:
        outer = part(False)
        inner = [part(True, INNER) for _ in range(rng.randint(2, 4))]
        return [f"{outer} {i}" for i in inner] + rng.sample([outer] + inner, rng.randint(0, 2))
    return [part(True)]


def first_answer_failures(catalog, value, rng):
    """The texts of `value` whose first answer is not `value`: its text as it stands,
    lower-cased and in capitals with `resolve`, and inside an ordinary sentence of one of four
    languages, in one of three cases, with `resolve_anywhere`."""
    sentence = cased(rng.choice(ALL_FRAMES).format(value), rng.choice(CASES))
    failures = []
    for text, resolve in ((value, catalog.resolve), (value.lower(), catalog.resolve),
                          (value.upper(), catalog.resolve),
                          (sentence, catalog.resolve_anywhere)):
        found = [c["value"] for c in resolve(text, top_n=6)]
        if found[:1] != [value]:
            failures.append((resolve.__name__, text, value, found))
    return failures


def value_failures(seed):
    # Columns of 40 values: words with numbers and letters (joined or apart), qualifier words
    # before and after a number, values of two parts with their single parts beside them, and
    # of an outer part with several inner parts of other words under it. Each value is the first
    # answer to its text as written, lower-cased and in capitals, and inside an ordinary
    # sentence of English, French, Spanish or German, in lower case, Title Case or capitals.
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
        failures += first_answer_failures(catalog, v, rng)
    return failures


@pytest.mark.parametrize("seed", seeds(*range(8)))
def test_every_value_is_the_first_answer_to_its_own_text(seed):
    assert value_failures(seed) == []


def name_failures(seed):
    # Records of a city of one to four words ('Rio de Janeiro') and its country code in another
    # column, some cities near siblings of others ('York' beside 'New York'), some the word of a
    # numbered place in a third column or one letter from it ('Halle' beside 'Halle 4B', 'Hull'
    # beside 'Hall 2B'). Each city, code and place is the first answer to its own text, whole
    # and in a sentence (a code, lower-cased in a sentence, is a word: it is asked in
    # capitals); and a record's city and code written together ('New York, US'), whole and in
    # a sentence, are its first two answers. A text written all in capitals says nothing by its
    # case: a code that is a word naming nothing alone is that word there ('SAGAN, IN' reads as
    # 'sagan, in'), and the city alone is asked for first.
    rng = random.Random(seed)
    records = name_records(rng)
    catalog = velkorin.index_records(records)
    failures = []
    for r in rng.sample(records, min(25, len(records))):
        if "place" in r:
            failures += first_answer_failures(catalog, r["place"], rng)
            continue
        city, code = r["city"], r["country"]
        failures += first_answer_failures(catalog, city, rng)
        for text, resolve in ((code, catalog.resolve),
                              (rng.choice(ALL_FRAMES).format(code), catalog.resolve_anywhere)):
            found = [c["value"] for c in resolve(text, top_n=6)]
            if found[:1] != [code]:
                failures.append((resolve.__name__, text, code, found))
        both = f"{cased(city, rng.choice(CASES))}, {code}"
        for text, resolve in ((both, catalog.resolve), (both, catalog.resolve_anywhere),
                              (rng.choice(ALL_FRAMES).format(both), catalog.resolve_anywhere)):
            found = [c["value"] for c in resolve(text, top_n=6)]
            wanted = [city, code]
            # A text written all in capitals says nothing by its case: a code that is a word
            # naming nothing alone is that word, and a sentence reads any code of it only after
            # the other values it names (docs/design.md, items 29 and 34).
            if text.isupper() and (code in WORD_CODES or resolve == catalog.resolve_anywhere):
                wanted = [city]
            if sorted(found[:len(wanted)]) != sorted(wanted):
                failures.append((resolve.__name__, text, wanted, found))
    return failures


@pytest.mark.parametrize("seed", seeds(*range(4)))
def test_every_name_and_code_is_the_first_answer_to_its_own_text(seed):
    assert name_failures(seed) == []
