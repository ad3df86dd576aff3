"""What a sentence or a whole query names where values are read by their own parts: a name with
its code in another column, addresses of two parts written one after the other, in either order
or apart, lists under a value's word or under a word that names no value, abbreviations with a
full stop, and a part's number led by another word (docs/design.md, item 32)."""
import pytest

import velkorin


def place_catalog(values):
    return velkorin.index_records([{"place": v} for v in values])


def answers(catalog, text, whole=False):
    resolve = catalog.resolve if whole else catalog.resolve_anywhere
    return [c["value"] for c in resolve(text, top_n=6)]


CITIES = [{"city": c, "country": k} for c, k in
          (("New York", "US"), ("York", "GB"), ("Paris", "FR"), ("Lyon", "FR"))]
RIO = [{"city": c, "country": k} for c, k in
       (("Rio de Janeiro", "BR"), ("Paris", "FR"), ("Lyon", "FR"))]


# A city written with its code: both are the first answers, whole and in a sentence.
@pytest.mark.parametrize("rows, text, whole", [
    (CITIES, "New York, US", True),
    (RIO, "Rio de Janeiro, BR", False),
    (RIO, "Rio de Janeiro, BR", True),
])
def test_a_name_with_its_code(rows, text, whole):
    city, code = text.split(", ")
    got = answers(velkorin.index_records(rows), text, whole)
    assert set(got[:2]) == {city, code}


B2U4 = ("Building 2 Unit 4", "Building 3 Unit 7C", "Building 2", "Unit 4")
ZONES = ("Zone 7 Cabin 10C", "Zone 7 Seat 6", "Zone 7", "Cabin 10C")
SECTORS = ("Sector 8 Cabin 15C", "Sector 8 Seat 6", "Sector 8", "Cabin 15C")
TOWERS = ("Tower 13 Level 2", "Tower 12 Level 2", "Gate 13", "Gate 14", "Level 2")
ROOMS_AND_TOWERS = ("Tower 5 Level 2", "Tower 12 Level 2", "Room 5", "Room 6", "Level 2")
SPLIT = ("Suite 12 B", "Suite 14 A", "Unit 4 B", "Unit 7 C", "Gate 4 B")
JOINED = ("Suite 12B", "Suite 14A", "Unit 4B", "Unit 7C")
APARTMENTS = ("Apartment 4B", "Apartment 4C", "Gate 4C", "Unit 4C")
SHELVES = ("Shelf 4B", "Shelf 7C", "Bus 7C", "House 4B")
OFFICES = ("Office 4B", "Terminal 2", "Room 4B", "Flat 4B", "Library 4B")
APT_7C = ("Building 2 Apartment 7C", "Building 3 Apartment 7C", "Building 2 Suite 4B",
          "Building 2", "Apartment 7C")
APT_7C_4B = ("Building 2 Apartment 7C", "Building 3 Apartment 7C", "Building 2 Apartment 4B",
             "Building 3 Apartment 4B", "Building 2", "Apartment 4B")
ROOM_9_12 = ("Building 2 Room 9", "Building 3 Room 9", "Building 2 Room 12", "Building 3 Room 12")
COURTS = ("Court 4 House 9", "Court 4 House 12", "Court 5 House 9", "Court 5 House 12")
UNITS = ("Building 2 Unit 4B", "Building 2 Unit 7C", "Building 3 Unit 4B", "Building 3 Unit 7C",
         "Building 2", "Unit 4B")
GATES = ("Gate 22", "Gate 22A", "Gate 22B", "Gate 23")
APT_7 = ("Building 2 Apartment 7", "Building 3 Apartment 7", "Building 2", "Apartment 7")
LEVELS = ("Tower 1 Level 2", "Tower 2 Level 3", "Tower 1 Level 3", "Tower 2 Level 2")


# `first`: the first answers, in any order; `found`: among the answers; `never`: no answer.
@pytest.mark.parametrize("values, text, first, found, never", [
    # A part's word written again starts a new address, whatever stands between.
    (B2U4, "building 2 unit 4, building 3 unit 7c", {"Building 2 Unit 4", "Building 3 Unit 7C"},
     set(), set()),
    (B2U4, "building 2 unit 4; building 3 unit 7c", {"Building 2 Unit 4", "Building 3 Unit 7C"},
     set(), set()),
    (B2U4, "building 2 unit 4 / building 3 unit 7c", {"Building 2 Unit 4", "Building 3 Unit 7C"},
     set(), set()),
    (B2U4, "building 2 unit 4 building 3 unit 7c", {"Building 2 Unit 4", "Building 3 Unit 7C"},
     set(), set()),
    (ROOM_9_12, "building 2 room 9, building 3 room 12",
     {"Building 2 Room 9", "Building 3 Room 12"}, set(), set()),
    (COURTS, "house 9 on court 5, court 4 house 12", {"Court 5 House 9", "Court 4 House 12"},
     set(), set()),
    # A value the sentence writes whole comes before a sibling of another inner word.
    (ZONES, "cabin 10c in zones 7", {"Zone 7 Cabin 10C"}, set(), set()),
    (SECTORS, "cabin 15c of sect 8", {"Sector 8 Cabin 15C"}, set(), set()),
    (APT_7C, "apt 7c, bldg 2", {"Building 2 Apartment 7C"}, set(), {"Building 3 Apartment 7C"}),
    (APT_7C[:3], "apartment 7c, which is in building 2", {"Building 2 Apartment 7C"}, set(),
     set()),
    (APT_7C[:3], "apartment 7c of building 2", {"Building 2 Apartment 7C"}, set(), set()),
    (APT_7C_4B, "bldg 2 apt 7c and apt 4b in bldg 2",
     {"Building 2 Apartment 7C", "Building 2 Apartment 4B"}, set(), set()),
    (UNITS, "unit 4b and unit 7c in building 2", set(),
     {"Building 2 Unit 4B", "Building 2 Unit 7C"}, {"Building 3 Unit 4B", "Building 3 Unit 7C"}),
    # A number that another word leads in the sentence is that word's.
    (TOWERS, "meet at gate 13 level 2", {"Gate 13"}, set(), {"Tower 13 Level 2"}),
    (ROOMS_AND_TOWERS, "room 5 level 2", {"Room 5"}, set(), {"Tower 5 Level 2"}),
    # A number led by no word goes on with a list only under a value's word.
    (SPLIT, "between 4 b and 7 c", set(), {"Unit 7 C"}, set()),
    (SPLIT, "either 4 b or 7 c", set(), {"Unit 7 C"}, set()),
    (SPLIT, "near 4 b and 7 c", set(), {"Unit 7 C"}, set()),
    (JOINED, "suits 12b and 14a", set(), {"Suite 14A"}, set()),
    (APARTMENTS, "apts 4b and 4c", {"Apartment 4B", "Apartment 4C"}, set(),
     {"Gate 4C", "Unit 4C"}),
    (SHELVES, "shelves 4b and 7c", {"Shelf 4B", "Shelf 7C"}, set(), {"Bus 7C"}),
    (("Room 101", "Room 102", "Room 103", "Room 104"), "room 101, 102 or 103",
     {"Room 101", "Room 102", "Room 103"}, set(), {"Room 104"}),
    # 'Of.' with its full stop, or 'of' before what a value writes under 'office'.
    (OFFICES, "Torre 2, Of. 4B", {"Office 4B"}, set(), set()),
    (OFFICES, "planta 2, of. 4B", {"Office 4B"}, set(), set()),
    (OFFICES, "of. 4b", {"Office 4B"}, set(), set()),
    # A text in capitals reads as the same text in lower case.
    (GATES, "MEET AT GATE 22 TODAY", {"Gate 22"}, set(), {"Gate 22A", "Gate 22B"}),
    # Abbreviated as spelt out.
    (APT_7, "bldg 2 apt 7", {"Building 2 Apartment 7"}, set(), set()),
    (("Tower 1 Level 2", "Tower 2 Level 2", "Tower 1", "Level 2"), "twr 1 lvl 2",
     {"Tower 1 Level 2"}, set(), set()),
    (("Court 4 House 9", "Court 5 House 9", "Court 4", "House 9"), "ct 4 hse 9",
     {"Court 4 House 9"}, set(), set()),
    # A qualifier word may carry a number in each address.
    (LEVELS, "tower 1 level 2 and tower 2 level 3", {"Tower 1 Level 2", "Tower 2 Level 3"},
     set(), set()),
])
def test_parts_in_sentences(values, text, first, found, never):
    got = answers(place_catalog(values), text)
    assert set(got[:len(first)]) == first, got
    assert found <= set(got), got
    assert not never & set(got), got


def test_a_name_and_a_venue_of_its_word():
    # A name written at several places stands on no part where one of them stands on none.
    for venue, city, text in (("Halle 4A", "Halle", "halle 4a in halle"),
                              ("Rome 4A", "Rome", "rome in rome 4a")):
        catalog = velkorin.index_records([{"venue": venue, "city": city},
                                          {"venue": "Messe 2", "city": "Leipzig"}])
        assert set(answers(catalog, text)[:2]) == {venue, city}


# Whole queries.
@pytest.mark.parametrize("values, text, first, kept", [
    (("Flat 7A", "Tower 7A", "Stall 7A", "Tower 12", "Flat 12"), "flt 7a and tower 12",
     "Flat 7A", set()),
    (("Seat 12C", "Seat 12B", "Row C Seat 12C", "Row D Seat 12C", "Row D Seat 12B"),
     "seat 12c row e", "Seat 12C", set()),
    (("Unit 4B", "Building 2 Unit 4B", "Building 3 Unit 4B", "Suite 4B"), "where is unit 4b",
     "Unit 4B", set()),
    (("Apartment 4B", "Apartment 4C", "Gate 4B"), "apt 4 b", "Apartment 4B", set()),
])
def test_whole_queries(values, text, first, kept):
    got = answers(place_catalog(values), text, whole=True)
    assert got[:1] == [first], got
    assert kept <= set(got), got


@pytest.mark.parametrize("method", ["resolve_response", "resolve_anywhere_response"])
def test_an_abbreviation_that_fits_two_words_is_a_tie(method):
    catalog = place_catalog(("Department 4B", "Depot 4B", "Gate 4B"))
    response = getattr(catalog, method)("dept 4b", top_n=6)
    assert response["ambiguous"]
    assert {c["value"] for c in response["candidates"][:2]} == {"Department 4B", "Depot 4B"}
