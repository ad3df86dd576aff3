"""Values of several numbered parts in sentences: each part is named under its own word, in either
order, a list goes on under its part's word, and the value a sentence writes whole comes before
the values of its single parts (docs/design.md, item 32)."""
import random

import pytest

import velkorin

SECTORS = ("Building 2 Unit 4B", "Building 3 Unit 4B", "Sector 4 Partition 4B",
           "Sector 5 Partition 4B", "Unit 4B", "Partition 4B")
BLOCKS = ("Block 5 Flat 12A", "Block 6 Flat 12A", "Flat 12A", "Block 6")
TOWERS = ("Block 7 Seat 3C", "Block 7 Tower 12C", "Block 7 Tower 3C", "Tower 12C", "Unit 12C")
BOOTHS = ("Booth 8C", "Booth 11B", "Booth 5A")
CODES = ("4B", "4C", "5B", "6A")


def answers(values, text):
    catalog = velkorin.index_records([{"place": v} for v in values])
    return [c["value"] for c in catalog.resolve_anywhere(text, top_n=6)]


# `first`: the first answers, in any order; `found`: answers among the rest; `never`: no answer.
@pytest.mark.parametrize("values, text, first, found, never", [
    # A part's word that leads another part of the value names none of its parts: 'sect' leads
    # 4, not 4B, in 'Sector 4 Partition 4B'.
    (SECTORS, "sect 4b and unit 4b", {"Unit 4B"}, set(),
     {"Sector 4 Partition 4B", "Sector 5 Partition 4B"}),
    # Each address written whole comes before the values of its single parts.
    (SECTORS, "bldg 2 unit 4b and sect 5 partition 4b",
     {"Building 2 Unit 4B", "Sector 5 Partition 4B"}, set(),
     {"Sector 4 Partition 4B", "Building 3 Unit 4B"}),
    # In either order; a part without letters alone holds the values of its word to its number.
    (BLOCKS, "flat 12a in block 6", {"Block 6 Flat 12A"}, {"Block 6", "Flat 12A"},
     {"Block 5 Flat 12A"}),
    (BLOCKS, "block 6 flat 12a", {"Block 6 Flat 12A"}, set(), {"Block 5 Flat 12A"}),
    # 'block' holds the groups of 'block 7' and 'blk 7' as one, and each address goes on to the
    # part that follows its own.
    (TOWERS, "where is block 7 tower 12c and blk 7 seat 3c",
     {"Block 7 Tower 12C", "Block 7 Seat 3C"}, set(), {"Block 7 Tower 3C", "Unit 12C"}),
    # A number led by no word that continues a list is its part's word's, however the part
    # before wrote its letter.
    (BOOTHS, "booth 8 c, 11b", {"Booth 8C"}, {"Booth 11B"}, {"Booth 5A"}),
    # The building's number is the apartment's too, and '4B' is the apartment's part.
    (CODES, "building 4 apartment 4b", {"4B"}, set(), {"4C"}),
    (CODES, "bldg 4 apartment 4b", {"4B"}, set(), {"4C"}),
])
def test_parts_under_their_own_words(values, text, first, found, never):
    got = answers(values, text)
    assert set(got[:len(first)]) == first
    assert found <= set(got[len(first):])
    assert not never & set(got)


@pytest.mark.parametrize("values, text, spelt", [
    (TOWERS, "where is block 7 tower 12c and blk 7 seat 3c",
     "where is block 7 tower 12c and block 7 seat 3c"),
    (BOOTHS, "booth 8 c, 11b", "booth 8c, 11b"),
    (CODES, "bldg 4 apartment 4b", "building 5 apartment 4b"),
])
def test_answers_as_another_spelling(values, text, spelt):
    assert set(answers(values, text)) == set(answers(values, spelt))


OUTER = ("building", "tower", "block", "sector", "terminal", "wing", "floor", "zone")
INNER = ("apartment", "suite", "room", "office", "flat", "unit", "partition", "gate", "seat",
         "stall")


@pytest.mark.parametrize("seed", [1, 7, 20261221])
def test_a_value_of_two_parts_in_either_order_comes_first(seed):
    # Columns of addresses of two parts with their single parts and siblings beside them (other
    # numbers of either part, other letters, parts without letters); each address written in
    # order or reversed after 'in', 'of', 'at', a comma or nothing, in a few frames.
    rng = random.Random(seed)
    failures = []
    for _ in range(30):
        outer, inner = rng.choice(OUTER), rng.choice(INNER)
        numbers = rng.sample(range(1, 13), 3)
        inner_numbers = rng.sample(range(1, 40), 3)
        letters = rng.sample(["a", "b", "c", ""], 2)
        values = {f"{outer.title()} {n} {inner.title()} {m}{x.upper()}"
                  for n in numbers for m in inner_numbers for x in letters if rng.random() < 0.5}
        values |= {f"{outer.title()} {n}" for n in numbers if rng.random() < 0.7}
        values |= {f"{inner.title()} {m}{x.upper()}"
                   for m in inner_numbers for x in letters if rng.random() < 0.7}
        addresses = sorted(v for v in values if len(v.split()) == 4)
        if not addresses or len(values) < 2:
            continue
        catalog = velkorin.index_records([{"place": v} for v in sorted(values)])
        for value in rng.sample(addresses, min(3, len(addresses))):
            w1, n1, w2, m2 = value.lower().split()
            joiner = rng.choice((" in ", " of ", ", ", " at ", " "))
            for part in (f"{w1} {n1} {w2} {m2}", f"{w2} {m2}{joiner}{w1} {n1}"):
                text = rng.choice(("{}", "where is {}", "book {}", "{} please")).format(part)
                got = [c["value"] for c in catalog.resolve_anywhere(text, top_n=6)]
                if got[:1] != [value]:
                    failures.append((text, value, got))
    assert failures == []


# Words of a column of addresses, each with shortenings that abbreviate it.
SHORTENED = {
    "building": ("bldg", "bld", "bdg"), "apartment": ("apt", "aprt", "apmt"), "suite": ("ste",),
    "floor": ("fl", "flr"), "room": ("rm",), "tower": ("twr",), "office": ("ofc",),
    "block": ("blk",), "flat": ("flt",), "department": ("dept", "dpt"), "terminal": ("trml",),
    "platform": ("pltf", "plat"), "gate": ("gt",), "wing": ("wg",), "hangar": ("hgr",),
    "court": ("ct", "crt"), "house": ("hse",), "garage": ("grg",), "partition": ("ptn",),
    "stall": ("stl",), "cabin": ("cbn",), "dock": ("dk",), "unit": ("unt",), "lot": ("lt",),
    "zone": ("zn",), "sector": ("sect", "sctr"), "module": ("mdl",), "site": ("st",),
}
SHORT_OUTER = ("building", "tower", "block", "terminal", "wing", "floor", "zone", "court",
               "house", "dock", "sector", "module")
SHORT_INNER = ("apartment", "suite", "room", "office", "flat", "unit", "partition", "gate",
               "stall", "cabin", "garage", "hangar", "platform", "lot", "department", "site")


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


@pytest.mark.parametrize("seed", [3, 11, 20261222])
def test_abbreviated_addresses_answer_as_spelt_out(seed):
    # Columns of addresses of two words' parts, with the parts' own values beside them or not;
    # sentences of one or two addresses in a frame, each word shortened at random where its
    # shortening abbreviates it and no other word of the column. The shortened sentence answers
    # what the one spelt out answers.
    rng = random.Random(seed)
    failures = []
    for _ in range(30):
        values = set()
        for outer in rng.sample(SHORT_OUTER, rng.randint(1, 2)):
            for n in rng.sample(range(1, 9), 2):
                for inner in rng.sample(SHORT_INNER, rng.randint(1, 2)):
                    for m in rng.sample(range(1, 30), 2):
                        values.add(f"{outer.title()} {n} {inner.title()} {m}{rng.choice('ABC')}")
        addresses = sorted(values)
        if rng.random() < 0.5:
            for v in addresses:
                words = v.split()
                if rng.random() < 0.5:
                    values.add(" ".join(words[:2]))
                if rng.random() < 0.5:
                    values.add(" ".join(words[2:]))
        words = {w.lower() for v in values for w in v.split() if w.isalpha()}
        catalog = velkorin.index_records([{"place": v} for v in sorted(values)])
        for _ in range(4):
            spelt, shortened = [], []
            for address in rng.sample(addresses, rng.randint(1, 2)):
                parts = address.lower().split()
                spelt.append(" ".join(parts))
                for k in (0, 2):
                    fits = [s for s in SHORTENED[parts[k]] if abbreviates(s, parts[k])
                            and not any(abbreviates(s, w) for w in words if w != parts[k])]
                    if fits and rng.random() < 0.7:
                        parts[k] = rng.choice(fits)
                shortened.append(" ".join(parts))
            frame = rng.choice(("{}", "where is {}", "deliver to {} please", "is {} free"))
            joiner = rng.choice((" and ", " or ", ", ", " then "))
            texts = [frame.format(joiner.join(p)) for p in (shortened, spelt)]
            got = [{c["value"] for c in catalog.resolve_anywhere(t, top_n=10)} for t in texts]
            if got[0] != got[1]:
                failures.append((texts, sorted(got[0] ^ got[1])))
    assert failures == []
