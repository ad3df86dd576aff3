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
