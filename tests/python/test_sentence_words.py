"""resolve_anywhere on sentences: a designator among other words names the value with its number,
and the common short words of a sentence (words of ranking, words after numbers, the articles,
prepositions and conjunctions of other languages) are not read as codes unless written in
capitals."""
import pytest

from conftest import sqlite_db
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
    # In a sentence it is a word of ranking, which names nothing alone.
    assert fares.resolve_anywhere("first class to paris") == []
    assert "DE" in {c["value"] for c in world.resolve_anywhere("de")}
