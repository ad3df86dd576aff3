"""resolve_anywhere: a mention names what it names alone, whatever ordinary words stand around it
(the frame: 'meet at ...', '... is shut', 'the ... today'); the letters a value is judged by are
those the mention writes; a one-letter word after a number is that number's letter only where a
value writes it there."""
import random

import pytest

from conftest import CASES, FRAMES, cased, name_records, seeds
import velkorin


def places(*values):
    return velkorin.index_records([{"place": v} for v in values])


GATES = ("Gate 22", "Gate 22A", "Gate 22B", "Gate 23")
ROWS = ("Department 2 Row 7", "Apartment 2 Row 7", "Niche 2 Row 7", "Department 3 Row 7")


@pytest.mark.parametrize("values, text, named", [
    (GATES, "gate 22", ["Gate 22"]),
    (GATES, "gate 22 shut", ["Gate 22"]),
    (GATES, "meet at gate 22", ["Gate 22"]),
    (GATES, "gate 22 is shut", ["Gate 22"]),
    (GATES, "the gate 22", ["Gate 22"]),
    (GATES, "gate 22 at noon", ["Gate 22"]),
    (("Building 3", "Building 3A", "Building 3B"), "building 3 i think", ["Building 3"]),
    # Where a value writes the letter after the number, it is the number's letter.
    (("Building 3", "Building 3A", "Building 3I"), "building 3 i think", ["Building 3I"]),
    (("Unit 4", "Unit 4B"), "unit 4 b", ["Unit 4B"]),
    (ROWS, "department 2 row 7", ["Department 2 Row 7"]),
    (ROWS, "send it to department 2 row 7", ["Department 2 Row 7"]),
])
def test_the_words_around_a_numbered_part(values, text, named):
    assert [c["value"] for c in places(*values).resolve_anywhere(text, top_n=6)] == named


@pytest.fixture(scope="module")
def cities():
    return velkorin.index_records([{"city": city, "code": code} for city, code in (
        ("Chitato", "AO"), ("Chita", "RU"), ("Podgorica", "ME"), ("Sanya", "CN"),
        ("Sanaa", "YE"))])


@pytest.mark.parametrize("text, named", [
    ("meet me in Chitato today", ["Chitato"]),
    ("Sanya is lovely", ["Sanya"]),
    # 'me' in lower case in running text is no code; in capitals it is one.
    ("meet me in Podgorica", ["Podgorica"]),
    ("Podgorica, ME", ["Podgorica", "ME"]),
])
def test_the_words_around_a_name(cities, text, named):
    assert [c["value"] for c in cities.resolve_anywhere(text, top_n=6)] == named


@pytest.fixture(scope="module")
def names_and_codes():
    return velkorin.index_records(
        [{"city": city, "country": code} for city, code in (
            ("Port Ritubai", "IN"), ("Yabti Dgonamum", "IT"), ("Yabai Dgonamum", "PE"),
            ("Rome", "IT"), ("Bogota", "CO"), ("Basa", "BE"), ("Basa Beach", "AO"))] +
        [{"place": place} for place in ("Rome 5", "Rome 9A")])


# A name and the code written after it are the first two answers, whole and in a sentence: the
# code is read alone after the stop at the name, a generic word in capitals ('IN', 'CO') is looked
# up as a code, and a sibling found by its spelling goes after what the text writes word for word.
# A text all in capitals says nothing by its case ('IN' is 'in', read as a code only after the
# name); a capital letter alone in Title Case begins a word ('A' is 'a'); a word of three or four
# letters after a number takes nothing away ('is rome 5 far' as 'rome 5').
@pytest.mark.parametrize("method, text, named", [
    ("resolve_anywhere", "Port Ritubai, IN", ["Port Ritubai", "IN"]),
    ("resolve", "Port Ritubai, IN", ["Port Ritubai", "IN"]),
    ("resolve", "Bogota, CO", ["Bogota", "CO"]),
    ("resolve_anywhere", "yabti dgonamum, IT", ["Yabti Dgonamum", "IT", "Yabai Dgonamum"]),
    ("resolve", "yabti dgonamum, IT", ["Yabti Dgonamum", "IT", "Yabai Dgonamum"]),
    ("resolve", "rome, IT", ["Rome", "IT", "Rome 5", "Rome 9A"]),
    ("resolve", "basa, BE", ["Basa", "BE", "Basa Beach"]),
    ("resolve_anywhere", "PORT RITUBAI, IN", ["Port Ritubai", "IN"]),
    ("resolve_anywhere", "Voy A Yabti Dgonamum Hoy", ["Yabti Dgonamum"]),
    ("resolve_anywhere", "is rome 5 far", ["Rome 5", "Rome"]),
])
def test_a_name_and_its_code(names_and_codes, method, text, named):
    found = getattr(names_and_codes, method)(text, top_n=6)
    assert [c["value"] for c in found] == named
    if text.isupper() and method == "resolve_anywhere":
        assert found[-1]["confidence"] < 0.5


# The frames hold ordinary words only, in English, French, Spanish and German; but '... i think'
# after a number writes that number's letter where a value has it ('Gate 22I' beside 'Gate 22'),
# and is no frame of such a mention.
FOREIGN_FRAMES = FRAMES["fr"] + FRAMES["es"] + FRAMES["de"]
NUMBERED_FRAMES = ("meet at {}", "{} is shut", "the {} today", "go to {} now", "is {} free",
                   "{} i think", "send it to {}", "where is {}", "{} at noon") + FOREIGN_FRAMES
PART_WORDS = ("gate", "building", "unit", "hall", "dock", "bay", "pier", "suite", "floor",
              "tower", "block", "berth", "stand", "zone", "lot", "wing", "room", "booth", "stall",
              "niche", "department", "apartment", "terminal", "platform", "shed", "hangar")
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def numbered_column(rng):
    """Values of a few words with numbers and none, one or two letters, siblings side by side;
    written joined or apart, under one word or two, or as codes without a word."""
    split, codes = rng.random() < 0.3, rng.random() < 0.15
    head = rng.choice(("", "", "North ", "Main "))
    values = set()
    for word in rng.sample(PART_WORDS, rng.randint(2, 8)):
        for number in rng.sample(range(1, 60), rng.randint(1, 4)):
            for letters in rng.sample(("", "x", "x", "xx"), rng.randint(1, 3)):
                letters = "".join(rng.choice(LETTERS) for _ in letters).upper()
                apart = " " if letters and split else ""
                values.add(f"{number}{letters}" if codes else
                           f"{head}{word.title()} {number}{apart}{letters}")
    return sorted(values)


NAME_FRAMES = ("meet me in {} today", "I flew to {}", "{} is lovely", "in {}", "is {} far",
               "we stay in {} now", "go to {} at noon") + FOREIGN_FRAMES


def frame_moves(catalog, mentions, frames, rng, values=(), codes=()):
    """Every framed mention whose answers differ from the mention's alone, the whole text in
    lower case, Title Case or capitals: a frame whose first word is one letter after a mention
    that ends in a number is left out where a value writes the mention with that letter, and in
    capitals a word of the frame that is a code of the column (`codes`: 'AT', 'IN') may name it,
    as any word written in capitals may, beside the mention's answers, unless the mention writes
    that code itself."""
    written = {v.lower().replace(" ", "") for v in values}
    moves = []
    for mention in mentions:
        case = rng.choice(CASES)
        alone = [c["value"] for c in catalog.resolve_anywhere(cased(mention, case), top_n=6)]
        for frame in frames:
            after = frame.split("{}")[1].split()
            if (after and len(after[0]) == 1 and mention[-1:].isdigit() and
                    (mention + after[0]).lower().replace(" ", "") in written):
                continue
            text = cased(frame.format(mention), case)
            named = {w.strip("?¿,") for w in frame.format("").upper().split()} & set(codes)
            # ... but a code the mention writes is the mention's ('ME' of 'DETARALU, ME' in 'MEET
            # ME IN {} TODAY').
            named -= {w.strip("?¿,") for w in mention.upper().split()}
            framed = [c["value"] for c in catalog.resolve_anywhere(text, top_n=10)
                      if not (case == "upper" and c["value"] in named)][:6]
            if framed != alone:
                moves.append((text, alone, framed))
    return moves


def numbered_moves(seed):
    rng = random.Random(seed)
    values = numbered_column(rng)
    catalog = places(*values)
    mentions = [rng.choice((v, v.lower())) for v in rng.sample(values, min(12, len(values)))]
    return frame_moves(catalog, mentions, NUMBERED_FRAMES, rng, values)


@pytest.mark.parametrize("seed", seeds(1, 2, 3))
def test_a_numbered_part_answers_alike_in_any_frame(seed):
    assert numbered_moves(seed) == []


def name_moves(seed):
    # Cities of one to four words with their country codes in another column ('New York, US'),
    # near siblings of one another, and numbered places whose word is a city's name ('Halle'
    # beside 'Halle 4B'); the mentions are cities, a city with its code, and places.
    rng = random.Random(seed)
    records = name_records(rng)
    catalog = velkorin.index_records(records)
    codes = {r["country"] for r in records if "country" in r}
    mentions = []
    for r in rng.sample(records, min(12, len(records))):
        if "place" in r:
            mentions.append(r["place"])
        else:
            mentions.append(rng.choice((r["city"], f"{r['city']}, {r['country']}")))
    return frame_moves(catalog, mentions, NAME_FRAMES, rng, codes=codes)


@pytest.mark.parametrize("seed", seeds(1, 2, 3))
def test_a_name_answers_alike_in_any_frame(seed):
    assert name_moves(seed) == []
