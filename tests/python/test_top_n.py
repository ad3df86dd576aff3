"""How many answers a catalog resolve is asked for changes how many it returns, never which come
first: up to 25, the list of top_n k is the first k candidates of the list of any larger top_n."""
import itertools
import pathlib
import sys

import pytest

from conftest import sqlite_db
import velkorin

# Real languages named after the country they are spoken in: each carries the country's name as
# an alias cut from its own value. India has more of them than a list of ten holds.
LANGUAGES = [
    "Atong (India)", "Bodo (India)", "Jarawa (India)", "Koro (India)", "Kota (India)",
    "Kom (India)", "Manda (India)", "Maria (India)", "Tangkhul Naga (India)", "Riang (India)",
    "Marwari (India)", "Kui (India)", "Manda (Australia)", "Mbara (Australia)",
    "Nugunu (Australia)", "Waray (Australia)", "Ainu (Japan)", "Karo (Brazil)", "Hindi",
    "English", "Japanese", "Portuguese", "Tamil", "Bengali", "Alabat Island Agta", "Arosi"]
# Two values of one field share an alias: their field's resolver ties them and orders them by
# name, the catalog's ranking score the other way round.
SHARED_ALIAS = [{"table": "languages", "column": "name", "canonical": name, "aliases": ["AIA"]}
                for name in ("Alabat Island Agta", "Arosi")]
COUNTRIES = [("IN", "India"), ("AU", "Australia"), ("JP", "Japan"), ("BR", "Brazil"),
             ("NZ", "New Zealand"), ("GB", "United Kingdom")]
CITIES = [("Melbourne", "AU"), ("Sydney", "AU"), ("Perth", "AU"), ("Mumbai", "IN"),
          ("New Delhi", "IN"), ("Kolkata", "IN"), ("Tokyo", "JP"), ("Osaka", "JP"),
          ("Sao Paulo", "BR"), ("Auckland", "NZ"), ("London", "GB"), ("Perth", "GB")]


@pytest.fixture(scope="module")
def world(tmp_path_factory):
    script = ["CREATE TABLE countries (code TEXT PRIMARY KEY, name TEXT);",
              "CREATE TABLE cities (name TEXT, country_code TEXT REFERENCES countries(code));",
              "CREATE TABLE languages (code TEXT, name TEXT);"]
    script += [f"INSERT INTO countries VALUES ('{c}', '{n}');" for c, n in COUNTRIES]
    script += [f"INSERT INTO cities VALUES ('{n}', '{c}');" for n, c in CITIES]
    script += [f"INSERT INTO languages VALUES ('l{i:02}', '{n}');" for i, n in enumerate(LANGUAGES)]
    path = sqlite_db(tmp_path_factory.mktemp("world") / "world.db", "\n".join(script))
    return velkorin.index_sqlite(path, aliases=SHARED_ALIAS)


@pytest.mark.parametrize("method, text, first", [
    # Before the rerank each '(India)' language outranks the country (the text names
    # languages); the rerank puts the country's own name first, if the country is still there.
    ("resolve_anywhere", "which languages are spoken in India", ("countries.name", "India")),
    ("resolve_anywhere", "weather in Melbourne, Australia", ("cities.name", "Melbourne")),
    ("resolve", "AIA", ("languages.name", "Arosi")),
])
def test_the_first_answer_does_not_depend_on_top_n(world, method, text, first):
    for top_n in (1, 6, 10, 2**64 - 1):
        answer = getattr(world, method)(text, top_n=top_n)
        assert (answer[0]["path"], answer[0]["value"]) == first, top_n


def shown(candidates):
    return [(c["path"], c["value"], c["matched_text"], c["ranking_score"], c["raw_score"],
             c["confidence"]) for c in candidates]


def assert_prefixes(catalog, method, many_response_method, texts):
    """Each text's list by `method` at each top_n is the start of its list at the next, and the
    many-text response method answers each text with the same list."""
    previous = None
    for top_n in (1, 2, 3, 5, 6, 10, 17, 25):
        lists = [shown(getattr(catalog, method)(text, top_n=top_n)) for text in texts]
        for text, shorter, longer in zip(texts, previous or [], lists):
            assert shorter == longer[:len(shorter)], (method, text, top_n)
        responses = getattr(catalog, many_response_method)(texts, top_n=top_n)
        for text, listed, response in zip(texts, lists, responses):
            assert shown(response["candidates"]) == listed, (many_response_method, text, top_n)
            assert response["candidate_count"] == len(listed)
        previous = lists


def examples_world(folder):
    sys.path.insert(0, str(pathlib.Path(__file__).parents[2] / "examples"))
    from catalog_quickstart import make_database
    make_database(folder / "examples.db")
    return velkorin.index_sqlite(folder / "examples.db")


def texts_of(catalog):
    """Values and aliases of every resolvable field as queries, and sentences that name one or
    two values among other words."""
    values, aliases = set(), set()
    for f in catalog.fields(resolvable=True):
        for v in catalog.field_values(f["table"], f["name"], limit=30, include_aliases=True):
            values.add(v["value"])
            aliases.update(a["alias"] for a in v["aliases"])
    values = sorted(values)
    pairs = zip(values, values[7:] + values[:7])
    sentences = [template.format(a, b) for (a, b), template in zip(pairs, itertools.cycle([
        "which languages are spoken in {0}", "weather in {0}, {1}", "flights from {0} to {1}",
        "show customers of {0} in {1} last year", "{0} and {1}"]))]
    return values + sorted(aliases - set(values)), sentences


@pytest.mark.parametrize("make", ["world", "examples"])
def test_every_list_is_the_start_of_every_longer_one(world, tmp_path, make):
    catalog = world if make == "world" else examples_world(tmp_path)
    queries, sentences = texts_of(catalog)
    assert_prefixes(catalog, "resolve", "resolve_many_response", queries)
    assert_prefixes(catalog, "resolve_anywhere", "resolve_anywhere_many_response", sentences)
