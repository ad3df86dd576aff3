"""Values of several numbered parts in sentences: each part is named under its own word, in either
order, a list goes on under its part's word, and the value a sentence writes whole comes before
the values of its single parts (docs/design.md, item 32)."""
import random

import pytest

from conftest import ALL_FRAMES, CASES, cased, seeds, shortening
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
SPELLINGS = ("{}{}", "{} {}", "{}-{}")  # a number and its letters: joined, apart, hyphenated
PART_FRAMES = ("{}", "where is {}", "book {}", "{} please") + ALL_FRAMES
REVERSED = (" in ", " of ", ", ", " at ", " ", ", which is in ")


def two_part_failures(seed):
    # Columns of addresses of an outer part and an inner one, one to three inner words under one
    # outer word (so a sibling of another inner word stands beside each value: 'Building 2 Suite
    # 4B' beside 'Building 2 Apartment 7C'), with their single parts and siblings beside them
    # (other numbers of either part, other letters, inner parts without letters), letters
    # written joined or apart ('7C', '7 C'). Each address written in order or reversed after
    # 'in', 'of', 'at', a comma, ', which is in' or nothing, its letters joined, apart or
    # hyphenated, in a frame of English, French, Spanish or German, in lower case, Title Case or
    # capitals: the address is the first answer.
    rng = random.Random(seed)
    failures = []
    for _ in range(30):
        outer, inners = rng.choice(OUTER), rng.sample(INNER, rng.randint(1, 3))
        numbers = rng.sample(range(1, 13), 3)
        inner_numbers = rng.sample(range(1, 40), 3)
        letters = rng.sample(["a", "b", "c", ""], 2)
        apart = " " if rng.random() < 0.3 else ""
        inner_parts = [f"{inner.title()} {m}{apart if x else ''}{x.upper()}"
                       for inner in inners for m in inner_numbers for x in letters]
        values = {f"{outer.title()} {n} {part}" for n in numbers for part in inner_parts
                  if rng.random() < 0.5 / len(inners) ** 0.5}
        values |= {f"{outer.title()} {n}" for n in numbers if rng.random() < 0.7}
        values |= {part for part in inner_parts if rng.random() < 0.7}
        addresses = sorted(v for v in values if len(v.split()) >= 4)
        if not addresses or len(values) < 2:
            continue
        catalog = velkorin.index_records([{"place": v} for v in sorted(values)])
        for value in rng.sample(addresses, min(3, len(addresses))):
            w1, n1, w2, *written = value.lower().split()
            number = written[0].rstrip("abc")
            letter = "".join(written)[len(number):]
            inner = rng.choice(SPELLINGS).format(number, letter) if letter else number
            case = rng.choice(CASES)
            for part in (f"{w1} {n1} {w2} {inner}", f"{w2} {inner}{rng.choice(REVERSED)}{w1} {n1}"):
                text = cased(rng.choice(PART_FRAMES).format(part), case)
                got = [c["value"] for c in catalog.resolve_anywhere(text, top_n=6)]
                if got[:1] != [value]:
                    failures.append((text, value, got))
    return failures


@pytest.mark.parametrize("seed", seeds(1, 7, 20261221))
def test_a_value_of_two_parts_in_either_order_comes_first(seed):
    assert two_part_failures(seed) == []


SHORT_OUTER = ("building", "tower", "block", "terminal", "wing", "floor", "zone", "court",
               "house", "dock", "sector", "module")
SHORT_INNER = ("apartment", "suite", "room", "office", "flat", "unit", "partition", "gate",
               "stall", "cabin", "garage", "hangar", "platform", "lot", "department", "site",
               "level")
JOINERS = (" and ", " or ", ", ", "; ", " then ")


def spelt_and_shortened(rng, address, words, case):
    """An address of the column as a sentence writes it, spelt out and with its words shortened
    where a shortening fits the word alone among the column's `words` ('Bldg. 2, Apt. 7C'), in
    order or reversed ('apt 7c in bldg 2'), its letters joined or apart; both in `case`, a
    shortening with its own capitals and full stop."""
    w1, n1, w2, *written = address.lower().split()
    number = written[0].rstrip("abc")
    letter = "".join(written)[len(number):]
    inner = rng.choice(SPELLINGS[:2]).format(number, letter) if letter else number
    short = []
    for word in (w1, w2):
        s = shortening(rng, word, words, case) if rng.random() < 0.8 else None
        short.append(s or cased(word, case))
    parts = [(cased(w1, case), short[0], n1), (cased(w2, case), short[1], inner)]
    if rng.random() < 0.3:
        parts.reverse()
        joiner = cased(rng.choice((" in ", ", ", " of ")), case)
    else:
        joiner = rng.choice((" ", ", "))
    spelt = joiner.join(f"{word} {cased(n, case)}" for word, _, n in parts)
    shortened = joiner.join(f"{s} {cased(n, case)}" for _, s, n in parts)
    return spelt, shortened


def shortened_moves(seed):
    # Columns of addresses of an outer part and an inner one, one or two inner words under each
    # outer word, inner parts with letters (joined or apart, '7C', '7 C') or none, with the
    # parts' own values beside them or not; sentences of one or two addresses (joined by 'and',
    # 'or', a comma, a semicolon or 'then', sharing their outer part or not), each in order or
    # reversed, in a frame of English, French, Spanish or German, in lower case, Title Case or
    # capitals, each word shortened at random where a shortening abbreviates it and no other
    # word of the column, with a full stop and capitals or not ('Bldg. 2, Apt. 7C', 'Of. 4B').
    # The shortened sentence answers what the one spelt out answers, in the same order.
    rng = random.Random(seed)
    failures = []
    for _ in range(30):
        values = set()
        apart = " " if rng.random() < 0.3 else ""
        for outer in rng.sample(SHORT_OUTER, rng.randint(1, 2)):
            for n in rng.sample(range(1, 9), 2):
                for inner in rng.sample(SHORT_INNER, rng.randint(1, 2)):
                    for m in rng.sample(range(1, 30), 2):
                        x = rng.choice("ABC") if rng.random() < 0.8 else ""
                        values.add(f"{outer.title()} {n} {inner.title()} {m}{apart if x else ''}{x}")
        addresses = sorted(values)
        if rng.random() < 0.5:
            for v in addresses:
                words = v.split()
                if rng.random() < 0.5:
                    values.add(" ".join(words[:2]))
                if rng.random() < 0.5:
                    values.add(" ".join(words[2:]))
        words = {w.lower() for v in values for w in v.split() if w.isalpha() and len(w) > 1}
        catalog = velkorin.index_records([{"place": v} for v in sorted(values)])
        for _ in range(4):
            case = rng.choice(CASES)
            first = rng.choice(addresses)
            chosen = [first]
            if rng.random() < 0.5:
                sharing = [a for a in addresses if a != first and a.split()[:2] == first.split()[:2]]
                chosen.append(rng.choice(sharing if sharing and rng.random() < 0.5 else addresses))
            spelt, shortened = zip(*(spelt_and_shortened(rng, a, words, case) for a in chosen))
            frame = rng.choice(("{}", "where is {}", "deliver to {} please", "is {} free") +
                               ALL_FRAMES)
            joiner = cased(rng.choice(JOINERS), case)
            texts = [cased(frame, case).replace("{}", joiner.join(p)) for p in (shortened, spelt)]
            got = [catalog.resolve_anywhere(t, top_n=10) for t in texts]
            if not leads_alike(got[0], got[1], chosen):
                failures.append((texts, [c["value"] for c in got[0]],
                                 [c["value"] for c in got[1]]))
    return failures


def leads_alike(shortened, spelt, addresses):
    """Whether both answers lead with what the sentence names first: the addresses it writes, as
    the first answers of both (their order among themselves is that of scores that differ with
    the spelling of the words that found them, not of the sentence); or, where the spelt-out
    answer leads with something else, the same first answers in the same order."""
    k = len(set(addresses))
    first = [{c["value"] for c in answer[:k]} for answer in (shortened, spelt)]
    if first[1] == set(addresses):
        return first[0] == first[1]
    return [c["value"] for c in shortened[:k]] == [c["value"] for c in spelt[:k]]


@pytest.mark.parametrize("seed", seeds(3, 11, 20261222))
def test_abbreviated_addresses_answer_as_spelt_out(seed):
    assert shortened_moves(seed) == []
