"""resolve_anywhere on sentences: a designator among other words names the value with its number,
and the common short words of a sentence (words of ranking, words after numbers, the articles,
prepositions, conjunctions and copulas of other languages, and their words that are English
nouns too) are not read as codes unless written in capitals."""
import random

import pytest

from conftest import ALL_FRAMES, CASES, cased, seeds, sqlite_db
import velkorin


@pytest.fixture(scope="module")
def rooms():
    return velkorin.index_records([{"name": v} for v in (
        "Unit 4 B", "Unit B", "Unit 5 B", "Suite 12 A", "Suite 12 B", "Suite A")])


@pytest.mark.parametrize("text, named", [
    # The words before the designator's own ('where is', 'at', 'show me', 'visit') say nothing
    # of the value: the value with the number comes, numberless and other-numbered ones do not.
    ("where is unit 4 b", "Unit 4 B"),
    ("visit unit 4 b", "Unit 4 B"),
    ("is unit 4 b free", "Unit 4 B"),
    ("at suite 12 b", "Suite 12 B"),
    ("show me suite 12 b", "Suite 12 B"),
    ("unit 4 b", "Unit 4 B"),
    ("go to suite 12 b", "Suite 12 B"),
])
def test_a_designator_among_other_words_names_its_value(rooms, text, named):
    assert [c["value"] for c in rooms.resolve_anywhere(text)] == [named]


SPLIT = ("Unit 4 B", "Unit B", "Unit 7 C", "Unit C", "Suite 12 B", "Suite 14 A", "Suite A")
JOINED = ("Unit 4B", "Unit B", "Unit C", "Unit 7C", "Suite 12B", "Suite A")


@pytest.mark.parametrize("values, text, named", [
    # Several designators of one head, or of two: each value matches one designator about it,
    # and a value without a number matches none ('Unit B', 'Unit C', 'Suite A').
    (SPLIT, "where is unit 4 b and unit 7 c", {"Unit 4 B", "Unit 7 C"}),
    (SPLIT, "suite 12 b and suite 14 a", {"Suite 12 B", "Suite 14 A"}),
    (SPLIT, "compare suite 12 b with suite 14 a", {"Suite 12 B", "Suite 14 A"}),
    (SPLIT, "unit 4 b or suite 14 a", {"Unit 4 B", "Suite 14 A"}),
    (SPLIT, "keys for unit 7 c, unit 4 b and suite 12 b", {"Unit 7 C", "Unit 4 B", "Suite 12 B"}),
    # A joined designator is read as the split one, in the sentence and in the value.
    (SPLIT, "where is unit 4b", {"Unit 4 B"}),
    (SPLIT, "where is unit 7c", {"Unit 7 C"}),
    (SPLIT, "at suite 12b", {"Suite 12 B"}),
    (JOINED, "where is unit 4 b", {"Unit 4B"}),
    (JOINED, "unit 4 b", {"Unit 4B"}),
    (JOINED, "is unit 7 c free", {"Unit 7C"}),
    (JOINED, "at suite 12 b", {"Suite 12B"}),
    (JOINED, "where is unit 4-b", {"Unit 4B"}),
    (JOINED, "where is unit 4b and unit 7 c", {"Unit 4B", "Unit 7C"}),
    # What the single split designator gave stays.
    (SPLIT, "where is unit 4 b", {"Unit 4 B"}),
    (SPLIT, "at suite 12 b", {"Suite 12 B"}),
    (SPLIT, "where is unit 04 b", {"Unit 4 B"}),
    (SPLIT, "is unit 4-b free", {"Unit 4 B"}),
    (SPLIT, "Suite 12 B", {"Suite 12 B"}),
    (SPLIT, "Suite 12 A", set()),
])
def test_every_designator_of_a_sentence_in_either_spelling(values, text, named):
    catalog = velkorin.index_records([{"place": v} for v in values])
    answers = [c["value"] for c in catalog.resolve_anywhere(text)]
    assert sorted(answers) == sorted(named)


@pytest.mark.parametrize("values, text, named", [
    # A value whose number and letters no word leads matches them whatever word leads them in
    # the sentence, in either spelling; another word before them in the value does not.
    (("4B", "7C", "12A", "3D", "B", "C"), "who rents unit 4b", {"4B"}),
    (("4B", "Suite 4B", "B"), "who rents unit 4b", {"4B"}),
    (("3D Printer", "4K TV", "Laser Printer", "OLED TV"), "cheap 3d printer", {"3D Printer"}),
    (("3D Printer", "4K TV", "Laser Printer", "OLED TV"), "Cheap 3D Printer", {"3D Printer"}),
    (("3D Printer", "4K TV", "Laser Printer", "OLED TV"), "best 4k tv", {"4K TV"}),
    (("4th Street", "5th Avenue", "Main Street"), "restaurants near 4th street", {"4th Street"}),
    (("3M", "GE", "IBM"), "compare 3m and ge", {"3M", "GE"}),
    (("16GB", "32GB", "64GB", "128GB"), "cheap 16gb phones", {"16GB"}),
    # The word that leads a number names the value's word also as its plural ...
    (SPLIT, "units 4b and 7c", {"Unit 4 B", "Unit 7 C"}),
    (SPLIT, "units 4 b and 7 c", {"Unit 4 B", "Unit 7 C"}),
    (JOINED, "units 4b and 7c", {"Unit 4B", "Unit 7C"}),
    (SPLIT, "suites 12b and 14a", {"Suite 12 B", "Suite 14 A"}),
    # ... and with two neighbouring letters swapped; another word one letter off is no misspelling.
    (JOINED, "where is uint 4b", {"Unit 4B"}),
    (SPLIT, "where is unti 4 b", {"Unit 4 B"}),
    (JOINED, "where is knit 4b", set()),
    # Numbered parts with different words must all hold; a designator led by no word is an
    # alternative to each word's.
    (("Building 2 Unit 4B", "Building 2 Unit 7C", "Building 3 Unit 4B"),
     "where is building 2 unit 4 b", {"Building 2 Unit 4B"}),
    (("Building 2 Unit 4B", "Building 2 Unit 7C", "Building 3 Unit 4B", "Building 3 Unit 7C"),
     "building 3 unit 7c please", {"Building 3 Unit 7C"}),
    (("Block 5 Flat 12A", "Block 5 Flat 3C", "Block 6 Flat 12A"), "deliver to block 5 flat 12 a",
     {"Block 5 Flat 12A"}),
    (("Terminal 2 Gate 14A", "Terminal 2 Gate B", "Terminal 2 Gate 9C"),
     "from terminal 2 gate 14 a", {"Terminal 2 Gate 14A"}),
    (("Room 101A", "Room 101B", "Room 102A", "Room B"), "room 101a and 101b",
     {"Room 101A", "Room 101B"}),
    (("Room 101A", "Room 101B", "Room 102A", "Room B"), "rooms 101 a and 101 b",
     {"Room 101A", "Room 101B"}),
])
def test_designators_led_by_other_words(values, text, named):
    catalog = velkorin.index_records([{"place": v} for v in values])
    assert {c["value"] for c in catalog.resolve_anywhere(text)} == named


@pytest.mark.parametrize("text", ["unit 4 b", "unit 4-b", "unit 4b", "UNIT 4 B"])
def test_a_whole_query_reads_both_spellings(text):
    joined = velkorin.index_records([{"place": v} for v in JOINED])
    assert [c["value"] for c in joined.resolve(text)][:1] == ["Unit 4B"]
    split = velkorin.index_records([{"place": v} for v in SPLIT])
    assert [c["value"] for c in split.resolve(text)][:1] == ["Unit 4 B"]


def test_a_whole_query_covers_a_letter_only_after_its_number():
    # 'c' of 'row c' is a word of its own, which '12C' does not explain: only 'Row C Seat 12C'
    # holds it.
    seats = velkorin.index_records(
        [{"place": v} for v in ["Seat 12C", "Row C Seat 12C", "Row D Seat 12C", "Seat 12D"]])
    values = [c["value"] for c in seats.resolve("seat 12c row c")]
    assert values[:1] == ["Row C Seat 12C"] and "Row D Seat 12C" not in values
    # Written apart from its number, the letter is the value's designator's own.
    units = velkorin.index_records([{"place": v} for v in ["Unit 4B", "Unit 4C"]])
    assert [c["value"] for c in units.resolve("unit 4 b")][:1] == ["Unit 4B"]


@pytest.fixture(scope="module")
def world(tmp_path_factory):
    return velkorin.index_sqlite(sqlite_db(tmp_path_factory.mktemp("world") / "world.db", """
        CREATE TABLE countries (iso TEXT, iso3 TEXT, name TEXT, currency_code TEXT);
        INSERT INTO countries VALUES ('DE', 'DEU', 'Germany', 'EUR'), ('ES', 'ESP', 'Spain', 'EUR'),
          ('MX', 'MEX', 'Mexico', 'MXN'), ('ET', 'ETH', 'Ethiopia', 'ETB'),
          ('LA', 'LAO', 'Laos', 'LAK'), ('IT', 'ITA', 'Italy', 'EUR'),
          ('FR', 'FRA', 'France', 'EUR'), ('BR', 'BRA', 'Brazil', 'BRL'),
          ('TO', 'TON', 'Tonga', 'TOP'), ('PE', 'PER', 'Peru', 'PEN'),
          ('MA', 'MAR', 'Morocco', 'MAD'), ('US', 'USA', 'United States', 'USD');
        CREATE TABLE cities (name TEXT, country_code TEXT);
        INSERT INTO cities VALUES ('Boston', 'US'), ('Rio de Janeiro', 'BR'), ('Paris', 'FR'),
          ('Madrid', 'ES');
        CREATE TABLE languages (lang TEXT, label TEXT);
        INSERT INTO languages VALUES ('de', 'German'), ('et', 'Estonian'), ('la', 'Latin'),
          ('es', 'Spanish'), ('fr', 'French');
    """))


def countries_named(catalog, text):
    return [c["value"] for c in catalog.resolve_anywhere(text) if c["path"] == "countries.name"]


@pytest.mark.parametrize("text, word_country, written_in_capitals", [
    ("top 10 cities in Brazil", "Tonga", "TOP 10 cities in Brazil"),  # currency TOP
    ("sales per region", "Peru", "sales PER region"),
    ("Exportaciones de España a México", "Germany", "Exportaciones DE España a México"),
    ("Allemagne et Italie", "Ethiopia", "Allemagne ET Italie"),
    ("exportations de la France", "Laos", "exportations de LA France"),
    # The loss: Italian 'ma' is Morocco's code too.
    ("boston ma", "Morocco", "Boston MA"),
])
def test_common_words_are_codes_only_in_capitals(world, text, word_country, written_in_capitals):
    assert word_country not in countries_named(world, text)
    assert word_country in countries_named(world, written_in_capitals)


def test_the_sentence_keeps_its_own_values(world):
    assert countries_named(world, "top 10 cities in Brazil")[:1] == ["Brazil"]
    assert countries_named(world, "Exportaciones de España a México")[:1] == ["Mexico"]
    assert "France" in countries_named(world, "exportations de la France")
    assert world.resolve_anywhere("boston ma")[0]["value"] == "Boston"


@pytest.mark.parametrize("text", [
    "Exportaciones de España a México",
    "les pays: Allemagne et Italie",
    "Allemagne et Italie",
    "la France et la Belgique",
    "exportations de la France",
    "top 10 cities in Brazil",
    "boston ma",
])
def test_no_value_is_found_through_a_common_word(world, text):
    # Neither the word as a code or value (also the lower-case language codes, in a column not
    # typed as codes), nor a value that shares only such words with a span ('Rio de Janeiro'
    # through 'de espana'), nor the countries those codes name.
    assert world.field("languages", "lang")["semantic_type"] != "code"
    found = {c["value"] for c in world.resolve_anywhere(text)}
    assert not found & {"DE", "de", "ET", "et", "LA", "la", "TOP", "Rio de Janeiro", "Germany",
                        "Ethiopia", "Laos", "Tonga", "German", "Estonian", "Latin", "MA",
                        "Morocco"}


@pytest.fixture(scope="module")
def vehicles():
    return velkorin.index_records([{"vehicle_type": v} for v in
                                   ("car", "van", "truck", "bus", "bike")])


@pytest.mark.parametrize("text, named", [
    # English nouns are no foreign function words.
    ("how many car rentals last week", "car"),
    ("top 10 van rentals in york", "van"),
    # A text of one word is looked up whatever word it is.
    ("car", "car"),
    ("van", "van"),
])
def test_english_nouns_name_their_values(vehicles, text, named):
    assert [c["value"] for c in vehicles.resolve_anywhere(text)][:1] == [named]


def test_a_text_of_one_word_is_looked_up_whatever_it_is(world):
    fares = velkorin.index_records([{"fare_class": v} for v in ("first", "business", "economy")])
    assert [c["value"] for c in fares.resolve_anywhere("first")] == ["first"]
    assert "DE" in {c["value"] for c in world.resolve_anywhere("de")}


@pytest.mark.parametrize("field, values, text, named", [
    # A value that is a word of ranking or a word that follows numbers is that word, not
    # something found through it; a code among such words still needs capitals.
    ("fare_class", ("first", "business", "economy"), "first class to paris", "first"),
    ("period", ("Day", "Week", "Month"), "sales by week", "Week"),
    ("side", ("Left", "Right", "Center"), "items on the left side", "Left"),
    ("rank", ("Top", "Bottom"), "show the top shelf", "Top"),
])
def test_english_words_that_are_whole_values(field, values, text, named):
    catalog = velkorin.index_records([{field: v} for v in values])
    assert [c["value"] for c in catalog.resolve_anywhere(text)] == [named]


@pytest.fixture(scope="module")
def travel(tmp_path_factory):
    return velkorin.index_sqlite(sqlite_db(tmp_path_factory.mktemp("travel") / "travel.db", """
        CREATE TABLE airports (iata TEXT, name TEXT, city TEXT);
        INSERT INTO airports VALUES ('DIE', 'Arrachart Airport', 'Antsiranana'),
          ('CON', 'Concord Municipal Airport', 'Concord'), ('SIN', 'Singapore Changi Airport',
          'Singapore'), ('DEN', 'Denver International Airport', 'Denver'),
          ('VIE', 'Vienna International Airport', 'Wien'), ('FCO', 'Leonardo da Vinci', 'Roma'),
          ('MEX', 'Mexico City International Airport', 'Mexico City'),
          ('LIS', 'Lisbon Airport', 'Lisboa'), ('CAR', 'Carswell Field', 'Fort Worth'),
          ('BER', 'Berlin Brandenburg Airport', 'Berlin'), ('MXP', 'Milano Malpensa', 'Milano');
        CREATE TABLE languages (code TEXT, name TEXT);
        INSERT INTO languages VALUES ('sin', 'Sinhala'), ('car', 'Galibi Carib'),
          ('col', 'Columbia-Wenatchi'), ('deu', 'German'), ('spa', 'Spanish');
        CREATE TABLE vehicles (vehicle_type TEXT);
        INSERT INTO vehicles VALUES ('car'), ('van'), ('truck');
    """))


@pytest.mark.parametrize("text, named, not_named", [
    # A word of two languages in lower case, alone, names only a value that is that word, in a
    # field not typed as codes: never a code, an alias or a value that holds it.
    ("die Flüge nach Wien", "Wien", {"DIE", "Arrachart Airport"}),
    ("voli con scalo a Roma", "Roma", {"CON", "Concord Municipal Airport"}),
    ("Exportaciones sin aranceles a Mexico", "Mexico City",
     {"SIN", "sin", "Sinhala", "Singapore Changi Airport"}),
    ("car rentals in Berlin", "Berlin", {"CAR", "Carswell Field", "Galibi Carib"}),
    ("café col latte a Milano", "Milano", {"col", "Columbia-Wenatchi"}),
    ("how many car rentals last week", "car", {"CAR", "Carswell Field", "Galibi Carib"}),
    # In capitals it is a code; a text of one word is looked up whatever it is.
    ("flights to DIE", "DIE", set()),
    ("CAR rentals", "CAR", set()),
    ("die", "DIE", set()),
])
def test_words_of_two_languages(travel, text, named, not_named):
    found = [c["value"] for c in travel.resolve_anywhere(text)]
    assert named in found
    assert not not_named & set(found)
    if text.islower() and " " in text:
        assert "languages.code" not in {c["path"] for c in travel.resolve_anywhere(text)}


def test_copulas_of_other_languages_name_nothing_alone():
    countries = velkorin.index_records([
        dict(zip(("iso", "name_en", "name_es", "name_fr", "name_de", "name_it"), row)) for row in (
            ("ES", "Spain", "España", "Espagne", "Spanien", "Spagna"),
            ("PE", "Peru", "Perú", "Pérou", "Peru", "Perù"),
            ("FR", "France", "Francia", "France", "Frankreich", "Francia"),
            ("EE", "Estonia", "Estonia", "Estonie", "Estland", "Estonia"),
            ("IL", "Israel", "Israel", "Israël", "Israel", "Israele"))])
    spain = {"ES", "Spain", "España", "Espagne", "Spanien", "Spagna"}
    found = [c["value"] for c in countries.resolve_anywhere("¿Cuál es la capital de Perú?")]
    assert found[0] in {"Peru", "Perú"} and not spain & set(found)
    for text, not_named in (("Paris est la capitale de la France", {"Estonia", "Estonie"}),
                            ("Berlin ist die Hauptstadt", {"Israel", "Israël"})):
        assert not not_named & {c["value"] for c in countries.resolve_anywhere(text)}
    # In capitals, and as a text of one word, it is a code.
    assert "ES" in {c["value"] for c in countries.resolve_anywhere("¿Dónde ES?")}
    assert "ES" in {c["value"] for c in countries.resolve_anywhere("es")}


@pytest.fixture(scope="module")
def cities():
    return velkorin.index_records([{"city": v} for v in (
        "La Paz", "El Paso", "Da Nang", "Al Ain", "Rio de Janeiro", "Las Vegas", "Madrid", "El Alto",
        "La Mesa", "Pisco")])


@pytest.mark.parametrize("text, named", [
    # Real short words one letter from a name's word name nothing through it.
    ("a la par de Madrid", ["Madrid"]),
    ("al fin llegamos a Madrid", ["Madrid"]),
    ("compré el auto en Madrid", ["Madrid"]),
    ("ce n'est pas la même chose", []),
    ("la masa", []),
    ("vivo en el piso 4", ["Pisco"]),
    # So neither does a misspelt short name inside a sentence: resolve of the text finds it.
    ("flights to la pas", []),
    ("flights to el pazo", []),
    ("trip to da nag", []),
    ("al ian weather", []),
    # A name's own words hold it; a word of the sentence that is no word of it keeps it out.
    ("rio de", ["Rio de Janeiro"]),
    ("de espana", []),
])
def test_a_span_holds_a_name_by_its_own_words(cities, text, named):
    assert [c["value"] for c in cities.resolve_anywhere(text)] == named


@pytest.mark.parametrize("text, named", [
    ("flights to la pas", "La Paz"),
    ("el pazo", "El Paso"),
    ("trip to da nag", "Da Nang"),
    ("al ian weather", "Al Ain"),
])
def test_resolve_finds_a_misspelt_short_name(cities, text, named):
    assert [c["value"] for c in cities.resolve(text)][:1] == [named]


def test_a_word_one_letter_from_a_name_finds_its_own_value(tmp_path):
    catalog = velkorin.index_sqlite(sqlite_db(tmp_path / "money.db", """
        CREATE TABLE currencies (code TEXT, name TEXT);
        INSERT INTO currencies VALUES ('MXN', 'Mexican Peso'), ('ARS', 'Argentine Peso'),
          ('USD', 'US Dollar'), ('EUR', 'Euro'), ('JPY', 'Yen');
        CREATE TABLE cities (name TEXT);
        INSERT INTO cities VALUES ('El Paso'), ('La Paz'), ('Madrid'), ('Boston'), ('Paris');
    """))
    found = [c["value"] for c in catalog.resolve_anywhere("el peso mexicano")]
    assert found[0] == "Mexican Peso" and "El Paso" not in found


@pytest.fixture(scope="module")
def airports():
    return velkorin.index_records([
        {"iata": iata, "name": name, "country": country} for iata, name, country in (
            ("JFK", "John F Kennedy International Airport", "US"), ("LHR", "Heathrow Airport", "GB"),
            ("MGQ", "Aden Adde International Airport", "SO"), ("ZAG", "Zagreb Airport", "HR"),
            ("FSP", "Saint Pierre Airport", "PM"), ("CDG", "Charles de Gaulle Airport", "FR"),
            ("MAD", "Madrid Barajas", "ES"), ("BER", "Berlin Brandenburg", "DE"),
            ("LIM", "Jorge Chavez", "PE"), ("MEX", "Benito Juarez", "MX"))])


@pytest.mark.parametrize("catalog, text", [
    # A word of ranking or after numbers names a whole value only in a category field, and
    # never one written in capitals: not country codes typed as places, nor towns.
    ("airports", "so many flights"),
    ("airports", "wait 1 hr"),
    ("airports", "meet at 4 pm"),
    ("towns", "time of day"),
    ("towns", "more than 10 airports in Peru"),
    ("towns", "sales by day"),
    # The cost: a brand column typed as names.
    ("brands", "shop at next"),
])
def test_common_words_name_whole_values_only_in_categories(airports, catalog, text):
    catalogs = {
        "airports": airports,
        "towns": velkorin.index_records([{"town": v} for v in (
            "Time", "Thān", "Lima", "Cusco", "Boston", "Day")]),
        "brands": velkorin.index_records([{"brand": v} for v in ("Next", "Zara", "Gap", "Uniqlo")]),
    }
    assert catalogs[catalog].resolve_anywhere(text) == []


@pytest.mark.parametrize("values, text, named", [
    # A value that holds a group's word before a number or letters is held to those groups
    # alone: another group's number says nothing of it.
    (("Gate 2 B", "Unit 2 C", "Bay B", "Room B"), "show gate 2 b or unit 2 c",
     {"Gate 2 B", "Unit 2 C"}),
    (("Shelf 3 A", "Bin 3 B", "Shelf 4 A", "Bin 5 B"), "move stock from shelf 3 a to bin 3 b",
     {"Shelf 3 A", "Bin 3 B"}),
    (("Building 2 Unit 4B", "Building 2 Unit 7C", "Building 3 Unit 4B"),
     "where is building 2 unit 4 b", {"Building 2 Unit 4B"}),
    # Letters followed by a joiner name no numberless value of another word.
    (("Gate 12 B", "Bay 12 B", "Flat B", "Room B", "Suite B", "Unit B"), "gate 12-b and bay 12-b",
     {"Gate 12 B", "Bay 12 B"}),
    # A part beside a part of another spelling is read too.
    (("Gate 4 B", "Unit 7 B", "Unit 4 A", "Bay 12 B"), "gate 4b, unit 7-b", {"Gate 4 B", "Unit 7 B"}),
    (("Gate 4 B", "Unit 7 B", "Unit 4 A", "Bay 12 B"), "unit 4a, bay 12-b", {"Unit 4 A", "Bay 12 B"}),
    # Past a convincing leader that names one part, the search reads only the spans of the
    # parts it leaves ('gate 4b'), as it would have stopped there: not 'perth'.
    (("Gate 4 B", "Unit 7 B", "Unit 4 A", "Bay 12 B", "Perth", "Paris"),
     "gate 4b, unit 7-b in perth", {"Gate 4 B", "Unit 7 B"}),
    # Where a letter stands decides, not what it is.
    (("Room 4C", "C Wing", "Room C"), "room 4c, c wing", {"Room 4C", "C Wing"}),
    # A value without the number found through the part's word, one with the number under
    # another word: neither is kept.
    (("Gate", "Gate 14A", "Gate 2B"), "gate 14 a", {"Gate 14A"}),
    (("Unit 4B", "Suite 4B", "4B"), "who rents unit 4b", {"Unit 4B", "4B"}),
])
def test_numbered_parts_of_other_words(values, text, named):
    catalog = velkorin.index_records([{"place": v} for v in values])
    assert {c["value"] for c in catalog.resolve_anywhere(text)} == named


@pytest.mark.parametrize("values, text", [
    # An abbreviation of the value's word: the value with the number comes first.
    (("Building 2 Unit 4B", "Building 3 Unit 4B"), "bldg 2 unit 4b"),
    (("Block 5 Flat 12A", "Block 6 Flat 12A"), "blk 5 flat 12a"),
])
def test_a_shortened_word_before_a_number(values, text):
    catalog = velkorin.index_records([{"place": v} for v in values])
    assert [c["value"] for c in catalog.resolve_anywhere(text)][:1] == [values[0]]


@pytest.fixture(scope="module")
def numbered_places():
    return velkorin.index_records([{"place": v} for v in (
        "Street 4B", "Suite 4B", "Port 7A", "Flat 2B", "Building 3B", "Seat 12C", "Platform 9B",
        "Section 8A", "Apartment 4B", "Room 101A", "Floor 3B", "Level 3B", "Dock 4B", "Gate 14A",
        "Block 5", "House 4B", "House 7C", "Niche 4B", "Case 4B", "Course 101A", "Box 4B",
        "Class 4B", "Unit 4B")])


@pytest.mark.parametrize("text, first", [
    # A real short word is no abbreviation of a longer one's value.
    ("set 4b", None), ("the set 4b was cut", None), ("sit 4b", None), ("sue 4b", None),
    ("site 4b", None), ("pot 7a", None), ("where is fat 2b", None), ("bin 3b", None),
    ("set 12c", None), ("pat 9b", None), ("set 8a", None),
    # An abbreviation drops vowels, but for a last 'e'.
    ("bldg 3b", "Building 3B"), ("flr 3b", "Floor 3B"), ("lvl 3b", "Level 3B"), ("dk 4b", "Dock 4B"),
    ("rm 101a", "Room 101A"), ("gt 14a", "Gate 14A"), ("apt 4b", "Apartment 4B"),
    ("blk 5", "Block 5"), ("ste 4b", "Suite 4B"),
    # What that costs: a word that begins with a vowel and has none after it still passes, and
    # a short misspelt word with a letter missing that reads as no abbreviation names nothing
    # (as a real word must not).
    ("art 4b", "Apartment 4B"), ("rom 101a", None), ("sute 4b", None), ("hose 4b", None),
    # A plural in -es names the word less its 's' as well as its singular.
    ("houses 4b", "House 4B"), ("niches 4b", "Niche 4B"), ("the houses 4b and 7c", "House 4B"),
    ("cases 4b", "Case 4B"), ("courses 101a", "Course 101A"), ("boxes 4b", "Box 4B"),
    ("classes 4b", "Class 4B"), ("suites 4b", "Suite 4B"), ("units 4b", "Unit 4B"),
])
def test_the_word_before_a_number_names_its_values(numbered_places, text, first):
    found = [c["value"] for c in numbered_places.resolve_anywhere(text)]
    assert found[:1] == ([first] if first else [])


@pytest.mark.parametrize("text, first", [
    # A word of five letters or more with one letter left out after its first names the word:
    # the value is held to its part and matches it, and a sibling no longer stands alone.
    ("building 2 apartmnt 4b", "Building 2 Apartment 4B"),
    ("building 2 apartmen 4b", "Building 2 Apartment 4B"),
    ("tower 2 ofice 4b", "Tower 2 Office 4B"),
    ("twr 2 offic 4b", "Tower 2 Office 4B"),
    ("platfom 9b", "Platform 9B"), ("secton 8a", "Section 8A"), ("proprty 4b", "Property 4B"),
    # An abbreviation that keeps the word's first three letters or more, then consonants.
    ("dept 4b", "Department 4B"), ("dept. 4b", "Department 4B"),
    ("the dept 4b office", "Department 4B"), ("govt 2a", "Government 2A"),
    ("flor 3b", "Floor 3B"), ("levl 3b", "Level 3B"), ("shef 7c", "Shelf 7C"),
    # What those cost: a real word of five letters one letter short of a longer value's word, or
    # the first letters of one and then its consonants, names it.
    ("curse 4b", "Course 4B"), ("bride 3c", "Bridge 3C"), ("mint 4b", "Ministry 4B"),
])
def test_a_part_word_a_letter_short_or_cut_after_its_head(text, first):
    catalog = velkorin.index_records([{"place": v} for v in (
        "Building 2 Unit 4B", "Building 3 Unit 4B", "Building 2 Suite 12B",
        "Building 2 Apartment 4B", "Building 3 Apartment 4B", "Tower 2 Office 4B",
        "Tower 3 Office 4B", "Terminal 1 Gate 14A", "Terminal 2 Gate 14A", "Platform 9B",
        "Section 8A", "Property 4B", "Department 4B", "Government 2A", "Floor 3B", "Level 3B",
        "Shelf 7C", "Course 4B", "Bridge 3C", "Ministry 4B")])
    assert [c["value"] for c in catalog.resolve_anywhere(text)][:1] == [first]


def test_a_part_word_a_letter_short_holds_the_value_to_its_number():
    catalog = velkorin.index_records([{"place": v} for v in (
        "Terminal 1 Gate 14A", "Terminal 2 Gate 14A", "Terminal 2 Gate 9C")])
    assert [c["value"] for c in catalog.resolve_anywhere("termnal 2 gate 14a")] == [
        "Terminal 2 Gate 14A"]


@pytest.mark.parametrize("values, text, found", [
    # A part that writes one letter after its number holds a value whose word it abbreviates (or
    # whose word it is the head of) to that letter, and matches it through that word.
    (("United 4", "Unit 7C"), "unit 4b", []),
    (("University 4", "Unit 4B", "Paris"), "where is unit 4 b", ["Unit 4B"]),
    (("Hallway 2", "Hall 2B"), "hall 2c", []),
    (("Portugal 4", "Port 4B"), "port 4c", []),
    (("House 4A", "House 4B", "House 7C"), "hous 4a", ["House 4A"]),
    (("Department 4B", "Department 4D"), "depart 4d", ["Department 4D"]),
    (("Floor 3B", "Floor 3C", "Level 3B"), "flor 3c", ["Floor 3C"]),
    (("Floor 3B", "Floor 3C", "Level 3B"), "flor 3a", []),
    (("Floor 3B", "Floor 3C", "Level 3B"), "flor 3b or flor 3c", ["Floor 3B", "Floor 3C"]),
    (("Station 4B", "Unit 4C"), "stat 4c", []),
    # The cost: a shortened word with a letter after its number keeps no value without it, as
    # the whole word does not, where a value writes that letter after that number under its
    # word; where none does (or only under another word), the letter is also none, for both.
    (("Terminal 2", "International Terminal 2", "Terminal 2B"), "term 2 b", ["Terminal 2B"]),
    (("Terminal 2", "International Terminal 2", "Terminal 2B"), "terminal 2 b", ["Terminal 2B"]),
    (("Terminal 2", "International Terminal 2", "Gate 2B"), "terminal 2 b", ["Terminal 2"]),
    (("Terminal 2", "International Terminal 2"), "term 2 b", ["Terminal 2"]),
    (("Terminal 2", "International Terminal 2"), "terminal 2 b", ["Terminal 2"]),
])
def test_an_abbreviated_part_holds_its_value_to_its_letter(values, text, found):
    catalog = velkorin.index_records([{"place": v} for v in values])
    assert [c["value"] for c in catalog.resolve_anywhere(text)] == found


@pytest.mark.parametrize("text, first", [
    # Where the letters after a part's number are more than one, they are the next word, and
    # the part holds no value to them.
    ("bldg 2 apt 4b", "Building 2 Apartment 4B"), ("fl 2 rm 101a", "Floor 2 Room 101A"),
    ("twr 2 ofc 4b", "Tower 2 Office 4B"), ("bldg 2 unit 4b", "Building 2 Unit 4B"),
    # Abbreviations with one letter after the number keep their values.
    ("dept 4b", "Department 4B"), ("govt 2a", "Government 2A"), ("shef 7c", "Shelf 7C"),
    ("st 4b", "Street 4B"), ("levl 3b", "Level 3B"),
])
def test_an_abbreviated_part_keeps_the_value_it_names(text, first):
    catalog = velkorin.index_records([{"place": v} for v in (
        "Building 2 Unit 4B", "Building 3 Unit 4B", "Building 2 Suite 12B",
        "Building 2 Apartment 4B", "Building 3 Apartment 4B", "Tower 2 Office 4B",
        "Tower 3 Office 4B", "Floor 2 Room 101A", "Floor 3 Room 101A", "Department 4B",
        "Government 2A", "Shelf 7C", "Street 4B", "Level 3B")])
    assert [c["value"] for c in catalog.resolve_anywhere(text)][:1] == [first]


@pytest.mark.parametrize("values, text, named", [
    # Two spellings of one word in one sentence name the values of both parts: a value's word
    # holds both parts' groups, and the value matches one of them.
    (("Apartment 4B", "Apartment 7C", "Apartment 9D"), "apartmnt 4b and apartment 7c",
     {"Apartment 4B", "Apartment 7C"}),
    (("Unit 4B", "Unit 7C", "Unit 9D"), "uint 4b and unit 7c", {"Unit 4B", "Unit 7C"}),
    (("Office 4B", "Office 7C", "Office 9D"), "ofice 4b or office 7c", {"Office 4B", "Office 7C"}),
    (("Building 2 Unit 4B", "Building 3 Unit 4B", "Building 2 Unit 7C"),
     "building 2 unit 4b and buildng 3 unit 4b", {"Building 2 Unit 4B", "Building 3 Unit 4B"}),
])
def test_two_spellings_of_one_word_name_both_parts(values, text, named):
    catalog = velkorin.index_records([{"place": v} for v in values])
    assert {c["value"] for c in catalog.resolve_anywhere(text)} == named


def test_a_plural_in_es_names_each_of_its_parts(numbered_places):
    for text in ("the houses 4b and 7c", "house 4b and houses 7c"):
        assert {c["value"] for c in numbered_places.resolve_anywhere(text)} == {"House 4B", "House 7C"}


@pytest.mark.parametrize("text, city", [
    # A place whose name is one letter from the word before a number names itself.
    ("ship docked at berth 4 b in perth", "Perth"),
    ("concert at hall 2 b in hull", "Hull"),
    ("line 4b in linz", "Linz"),
    ("cargo at port 7 a in porto", "Porto"),
    ("hotel suite 12 b in suita", "Suita"),
])
def test_a_place_named_beside_a_numbered_part(text, city):
    cities = velkorin.index_records([{"city": v} for v in ("Perth", "Hull", "Linz", "Porto", "Suita")])
    assert [c["value"] for c in cities.resolve_anywhere(text)] == [city]


PART_WORDS = ("gate", "bay", "dock", "pier", "stall", "booth", "lot", "halle")
PART_NUMBERS = (3, 5, 8, 11, 21)
PART_LETTERS = "abcd"
ROOM_NUMBERS = (101, 102, 103, 104, 105)
CODE_NUMBERS = (14, 22, 31)
ADDRESSES = ("Tower 1 Level 2", "Tower 2 Level 3", "Tower 1 Level 3", "Tower 2 Level 2",
             "Building 2 Apartment 7C", "Building 3 Apartment 7C", "Building 2 Suite 4B",
             "Building 2 Apartment 4B")
# Words that lead a list and name no part: ordinary words, and plurals of part words with a letter
# wrong, which no reading takes for the word.
LIST_LEADERS = ("between", "either", "near", "gatrs", "stalks", "boofhs", "piets", "rooks")
# The words of the draw after which a number without letters goes on no list: words that follow
# numbers ('unit 4b and 2 more' reads no 'unit 2': docs/design.md, item 32, 'Lists'), and 'plus',
# which completes a product's name and is the number's letters ('iphone 15 plus', item 24).
NOT_AFTER_A_LISTED_NUMBER = ("then", "now", "plus")


def spelt(number, letter, joined):
    return f"{number}{letter}" if joined else f"{number} {letter}"


def numbered_parts_catalog(joined):
    """Numbered parts of a few words with letters (joined or apart), numberless values of those
    words, rooms without letters, addresses of two parts that share a word, bare codes, and
    cities, one of which ('Halle') is a part word of the place column too."""
    values = [f"{w.title()} {spelt(n, x.upper(), joined)}"
              for w in PART_WORDS for n in PART_NUMBERS for x in PART_LETTERS]
    values += [f"{w.title()} {x.upper()}" for w in PART_WORDS for x in PART_LETTERS]
    values += [f"Room {n}" for n in ROOM_NUMBERS]
    values += [v if v[-1].isdigit() else f"{v[:-1]}{'' if joined else ' '}{v[-1]}"
               for v in ADDRESSES]
    values += [spelt(n, x.upper(), joined) for n in CODE_NUMBERS for x in PART_LETTERS]
    return velkorin.index_records([{"place": v} for v in values] +
                                  [{"city": c} for c in ("Halle", "Rome", "Perth", "Hull")])


def random_sentence_parts(rng, joined):
    """One to three items of a sentence and the values each names: a numbered part (its letter
    joined, apart or hyphenated; after 'and', 'or' or a comma it may leave out the word of the
    part before it, in the column's spelling); an address of two parts; a list under one word,
    singular or plural ('room 101, 102 or 103'); or a list led by a word that names no part
    ('between 14a and 22b'), which names only the codes no word leads, written as the column
    writes them (a number and letters without a word of their own find a value only in the
    spelling the column writes: docs/design.md, item 32, 'Lists'). Returns the items, the values
    named, the words written, and for each list whose last item has no letters the item's index
    and that value."""
    items, named, words, last, unlettered = [], set(), set(), None, []
    for k in range(rng.randint(1, 3)):
        joiner = rng.choice((" and ", " or ", ", ", "; ", " then ", " plus ")) if k else ""
        kind = rng.random()
        if kind < 0.55:
            word, number, letter = (rng.choice(PART_WORDS), rng.choice(PART_NUMBERS),
                                    rng.choice(PART_LETTERS))
            bare = word == last and joiner in (" and ", " or ", ", ") and rng.random() < 0.5
            spellings = (f"{number}{letter}", f"{number} {letter}", f"{number}-{letter}")
            items.append(joiner + (spelt(number, letter, joined) if bare else
                                   f"{word} {rng.choice(spellings)}"))
            words.add(word)
            last = word
            named.add(f"{word.title()} {spelt(number, letter.upper(), joined)}")
            continue
        last = None
        if kind < 0.75:
            address = rng.choice(ADDRESSES)
            items.append(joiner + address.lower())
            named.add(address if address[-1].isdigit() or joined else
                      f"{address[:-1]} {address[-1]}")
            words |= {w for w in address.lower().split() if w.isalpha()}
        elif kind < 0.9:
            word = rng.choice(("room", "booth", "gate"))
            written = word + ("s" if rng.random() < 0.5 else "")
            if word == "room":
                listed = [(n, "") for n in rng.sample(ROOM_NUMBERS, rng.randint(2, 3))]
            else:
                listed = [(n, rng.choice(PART_LETTERS))
                          for n in rng.sample(PART_NUMBERS, rng.randint(2, 3))]
            listed_text = [f"{listed[0][0]}{listed[0][1]}"] + [
                spelt(n, x, joined) if x else str(n) for n, x in listed[1:]]
            last_joiner = rng.choice((" or ", " and ", ", "))
            items.append(f"{joiner}{written} {', '.join(listed_text[:-1])}{last_joiner}"
                         f"{listed_text[-1]}")
            named |= {f"{word.title()} {spelt(n, x.upper(), joined)}" if x else
                      f"{word.title()} {n}" for n, x in listed}
            words.add(word)
            if not listed[-1][1]:
                unlettered.append((len(items) - 1, f"{word.title()} {listed[-1][0]}"))
        else:
            leader = rng.choice(LIST_LEADERS)
            listed = [(n, rng.choice(PART_LETTERS)) for n in rng.sample(CODE_NUMBERS, 2)]
            items.append(f"{joiner}{leader} {spelt(*listed[0], joined)}"
                         f"{rng.choice((' and ', ' or ', ', '))}{spelt(*listed[1], joined)}")
            named |= {spelt(n, x.upper(), joined) for n, x in listed}
    return items, named, words, unlettered


def missed_parts(seed, joined):
    # Sentences of one to three items (random_sentence_parts) in a frame of English, French,
    # Spanish or German, in lower case, Title Case or capitals. Every value an item names is
    # found (but the last item of a list without letters where a word that follows numbers or
    # 'plus' comes after it), and no numberless value of a word the sentence does not hold.
    catalog = numbered_parts_catalog(joined)
    rng = random.Random(seed + joined)
    failures = []
    for _ in range(300):
        items, named, words, unlettered = random_sentence_parts(rng, joined)
        frame = rng.choice(("{}", "where is {}", "book {}", "show me {}") + ALL_FRAMES)
        for k, value in unlettered:
            after = (items[k + 1] if k + 1 < len(items) else frame.split("{}")[1]).split()
            if after and after[0] in NOT_AFTER_A_LISTED_NUMBER:
                named.discard(value)
        text = cased(frame.format("".join(items)), rng.choice(CASES))
        found = {c["value"] for c in catalog.resolve_anywhere(text, top_n=10)}
        strays = {v for v in found if not any(ch.isdigit() for ch in v) and
                  v.split()[0].lower() not in words and v not in ("Halle", "Rome", "Perth", "Hull")}
        if named - found or strays:
            failures.append((text, sorted(named - found), sorted(strays)))
    return failures


# The first seed found the joined parts' faults; the others those of a list going on after a
# split letter ('booth 8 c, 11b') and of parts read under every word ('gate 11b and 8b or 3a').
@pytest.mark.parametrize("seed", seeds(4242, 4246, 4261))
@pytest.mark.parametrize("joined", [True, False])
def test_every_numbered_part_of_a_random_sentence_is_found(joined, seed):
    assert missed_parts(seed, joined) == []


# Everyday addresses and parts: each row's values are one column with a sibling or two beside
# them; `named` is the whole answer, or, where `first` is set, its first value.
@pytest.mark.parametrize("values, text, named, first", [
    # A word that leads a number of its own is the next part's word, not the letters of the
    # number before it, and a value that writes a part and another must match the next one too.
    (("Building 2 Apartment 7C", "Building 3 Apartment 7C"), "building 2 apt 7c",
     ["Building 2 Apartment 7C"], None),
    (("Building 2 Apartment 7C", "Building 3 Apartment 7C"), "Building 2, Apt. 7C",
     ["Building 2 Apartment 7C"], None),
    (("Building 2 Apartment 7C", "Building 2 Suite 4B"), "building 2 apt 7c",
     ["Building 2 Apartment 7C"], None),
    (("Building 2 Apartment 4B", "Apartment 4B"), "building 2 apt 4b", None,
     "Building 2 Apartment 4B"),
    (("Tower 3 Office 4B", "Tower 2 Office 4B"), "tower 3 ofc 4b", ["Tower 3 Office 4B"], None),
    (("Floor 3 Room 101A", "Floor 2 Room 101A"), "floor 3 rm 101a", ["Floor 3 Room 101A"], None),
    (("Block 5 Flat 12A", "Block 5A", "Blocks 5"), "block 5 flat 12a", ["Block 5 Flat 12A"], None),
    # An ordinary word after a number leaves the value without letters named, and a value that
    # writes those letters comes first.
    (("Unit 4", "Unit 5"), "is unit 4 free", ["Unit 4"], None),
    (("Hangar 4", "Hangar 5"), "hangar 4 open", ["Hangar 4"], None),
    (("Hangar 4", "Hangar 5"), "the hangar 4 door", ["Hangar 4"], None),
    (("Suite 12", "Suite 14", "Gate 22", "Gate 21"), "suite 12 went dark", ["Suite 12"], None),
    (("Suite 12", "Suite 14", "Gate 22", "Gate 21"), "gate 22 shut", ["Gate 22"], None),
    (("Highway 1", "Route 66", "Highway 2"), "we drive hwy 1 a lot", ["Highway 1"], None),
    (("Highway 1", "Route 66", "Highway 2"), "take route 66 a day", ["Route 66"], None),
    (("Unit 4ABC", "Unit 4"), "where is unit 4 abc", None, "Unit 4ABC"),
    (("Unit 4", "Unit 4B", "Unit 5"), "is unit 4 free", ["Unit 4"], None),
    # An abbreviated part holds its own values.
    (("Apartment 4B", "Suite 4B", "Apartment 4C"), "apt 4b and ste 4b",
     ["Apartment 4B", "Suite 4B"], None),
    (("Department 4B", "Unit 4B"), "dept 4b and unit 4b", ["Unit 4B", "Department 4B"], None),
    (("Department 4B", "Department 4C"), "dept 4b and department 4c",
     ["Department 4C", "Department 4B"], None),
    (("University 4", "University 4B"), "univ 4b and university 4",
     ["University 4", "University 4B"], None),
    # A part without letters names its word's value without letters beside a part with them.
    (("Apartment 4", "Apartment 4B", "Apartment 4C"), "apartment 4b and apartment 4",
     ["Apartment 4", "Apartment 4B"], None),
    (("Floor 3", "Floor 3B", "Floor 3C"), "floor 3 and floor 3b", ["Floor 3", "Floor 3B"], None),
    (("Unit 4", "Unit 4B", "Unit 4C", "Unit 4ABC"), "uint 4b and unit 4", ["Unit 4", "Unit 4B"],
     None),
    (("Apartment 4", "Apartment 4B", "Apartment 4C"), "apartmnet 4b and apartment 4",
     ["Apartment 4", "Apartment 4B"], None),
    # A value that writes the number alone matches a part without letters, as '4B' 'unit 4b'.
    (("66", "1", "4B", "22"), "hwy 1 rte 66", ["1", "66"], None),
    # A span that spells values with its parts' words shortened keeps only those, as the exact
    # pass keeps the value that the span spelt out is; but not through a word that a value found
    # writes as it stands.
    (("Building 2", "Apartment 7C", "Building 2 Apartment 7C", "Building 3 Apartment 7C"),
     "bldg 2 apt 7c", ["Building 2 Apartment 7C"], None),
    (("Floor 3 Room 101A", "Room 101A", "Floor 3"), "fl 3 rm 101a", ["Floor 3 Room 101A"], None),
    # ... where the span stands on every part of the text: 'bldg 2' of 'bldg 2 apt 7' keeps the
    # address, which 'apt 7' may name, and which comes first, the sentence naming both its parts
    # (as 'building 2 apartment 7' gives it).
    (("Building 2", "Apartment 7C", "Building 2 Apartment 7C"), "bldg 2 apt 7",
     ["Building 2 Apartment 7C", "Building 2", "Apartment 7C"], None),
    (("University 4", "Unit 4", "United 4", "Unit 4B"), "univ 4", ["University 4"], None),
    (("United 4", "University 4", "Unit 4B", "Unit 4C"), "unit 4",
     ["United 4", "Unit 4B", "Unit 4C", "University 4"], None),
    (("Apartments 4B", "Building 2 Apartment 4B", "4B"), "apartment 4b",
     ["Apartments 4B", "Building 2 Apartment 4B", "4B"], None),
    # The number that a part's word follows is the value's: 'terminal 1 gate 9c' names no
    # 'Terminal 2 Gate 9C' first.
    (("Terminal 2 Gate 14A", "Terminal 2 Gate 9C", "Terminal 1 Gate 14A"),
     "termnal 2 gate 14a and terminal 1 gate 9c", None, "Terminal 2 Gate 14A"),
    # A value is judged by every word of a group that holds it: 'United 4' has no 4ab.
    (("United 4", "Unit 4C", "Units 4C", "University 4"), "unit 4ab and units 4c",
     ["Units 4C", "Unit 4C"], None),
])
def test_everyday_parts_name_their_values(values, text, named, first):
    catalog = velkorin.index_records([{"place": v} for v in values])
    found = [c["value"] for c in catalog.resolve_anywhere(text, top_n=6)]
    if named is not None:
        assert found == named
    else:
        assert found[:1] == [first]


# Where each abbreviation of a column fits one of its words only, a sentence answers as with its
# abbreviations spelt out, also where the column holds the parts of its addresses alone.
SPELT_OUT = (
    "Building 2 Apartment 7C", "Building 3 Apartment 7C", "Building 2 Suite 4B", "Suite 9A",
    "Tower 3 Office 4B", "Tower 2 Office 4B", "Floor 3 Room 101A", "Floor 2 Room 101A",
    "Department 4B", "Department 4C", "Highway 1", "Highway 2", "Route 66", "Apartment 4B",
    "Suite 4B")
WITH_PARTS = SPELT_OUT + ("Building 2", "Building 3", "Apartment 7C", "Tower 3", "Office 4B",
                          "Floor 3", "Room 101A")


@pytest.mark.parametrize("shortened, spelt", [
    ("bldg 2 apt 7c", "building 2 apartment 7c"),
    ("Bldg. 3, Apt. 7C", "building 3 apartment 7c"),
    ("deliver to bldg 2 apt 7c please", "deliver to building 2 apartment 7c please"),
    ("apt 4b and ste 4b", "apartment 4b and suite 4b"),
    ("ste 4b and apt 4b", "suite 4b and apartment 4b"),
    ("twr 3 ofc 4b", "tower 3 office 4b"),
    ("twr 2 ofc 4b and twr 3 ofc 4b", "tower 2 office 4b and tower 3 office 4b"),
    ("fl 3 rm 101a", "floor 3 room 101a"),
    ("fl 2 rm 101a", "floor 2 room 101a"),
    ("dept 4b and dept 4c", "department 4b and department 4c"),
    ("we drive hwy 1 a lot", "we drive highway 1 a lot"),
    ("rte 66 and hwy 2", "route 66 and highway 2"),
    ("apt 7c in bldg 3", "apartment 7c in building 3"),
    ("is apt 4b free", "is apartment 4b free"),
])
@pytest.mark.parametrize("values", [SPELT_OUT, WITH_PARTS], ids=["addresses", "with-parts"])
def test_an_abbreviation_reads_as_its_word(values, shortened, spelt):
    catalog = velkorin.index_records([{"place": v} for v in values])
    answers = [{c["value"] for c in catalog.resolve_anywhere(text, top_n=10)}
               for text in (shortened, spelt)]
    assert answers[0] == answers[1] and answers[0]


# A letter written as a word of its own after the number reads under an abbreviated word as under
# the word spelt out, also where the value writes it as a part of its own ('Gate B').
LETTER_PARTS = ("Terminal 2 Gate B", "Terminal 2 Gate 9C", "Terminal 2 Gate 14A", "Room B",
                "Unit B", "Unit 4 B", "Unit 4B", "4B")


@pytest.mark.parametrize("shortened, spelt", [
    ("term 2 b", "terminal 2 b"),
    ("trm 2 b", "terminal 2 b"),
    ("meet at term 2 b today", "meet at terminal 2 b today"),
    ("term 2 b or unit 4 b", "terminal 2 b or unit 4 b"),
])
def test_an_abbreviated_word_reads_a_letter_word_as_spelt_out(shortened, spelt):
    catalog = velkorin.index_records([{"place": v} for v in LETTER_PARTS])
    answers = [[c["value"] for c in catalog.resolve_anywhere(text, top_n=10)]
               for text in (shortened, spelt)]
    assert set(answers[0]) == set(answers[1]) and "Terminal 2 Gate B" in answers[0]
    assert answers[0][0] == answers[1][0]
