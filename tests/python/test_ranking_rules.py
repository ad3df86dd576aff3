"""Which of several readings of a text comes first: a whole hit before a hit on part of an alias
(in one resolver and across a catalog's fields), a value's own name before another field's
alias of it, and a swapped pair of letters as one typing error."""
import pytest

from conftest import names, sqlite_db
import velkorin

# Real countries with their two-letter codes, and one real subdivision of each whose code's
# initials spell the country's code ('CN-NM' -> 'cn').
COUNTRIES = [
    ("BD", "Bangladesh", "BD-D", "Khulna"), ("BR", "Brazil", "BR-RJ", "Rio de Janeiro"),
    ("BS", "Bahamas", "BS-SA", "South Andros"), ("BT", "Bhutan", "BT-TY", "Trashi Yangtse"),
    ("CA", "Canada", "CA-AB", "Alberta"), ("CN", "China", "CN-NM", "Nei Mongol Zizhiqu"),
    ("EC", "Ecuador", "EC-C", "Carchi"), ("ES", "Spain", "ES-S", "Cantabria"),
    ("ET", "Ethiopia", "ET-TI", "Tigrai"),
    ("GB", "United Kingdom", "GB-BDG", "Barking and Dagenham"),
    ("GM", "Gambia", "GM-M", "Central River"), ("IT", "Italy", "IT-TA", "Taranto"),
    ("KG", "Kyrgyzstan", "KG-GB", "Bishkek Shaary"), ("LR", "Liberia", "LR-RG", "River Gee"),
    ("LV", "Latvia", "LV-VEN", "Ventspils"), ("MC", "Monaco", "MC-CL", "La Colle"),
    ("NG", "Nigeria", "NG-GO", "Gombe"), ("NL", "Netherlands", "NL-LI", "Limburg"),
    ("PK", "Pakistan", "PK-KP", "Khyber Pakhtunkhwa"), ("RO", "Romania", "RO-OT", "Olt"),
    ("TM", "Turkmenistan", "TM-M", "Mary"), ("TT", "Trinidad and Tobago", "TT-TOB", "Tobago"),
    ("TV", "Tuvalu", "TV-VAI", "Vaitupu"), ("US", "United States", "US-SC", "South Carolina"),
]


@pytest.fixture(scope="module")
def regions(tmp_path_factory):
    """Countries and subdivisions, each name beside its code: the subdivision codes become
    aliases of the subdivision names."""
    script = ["CREATE TABLE countries (country_name TEXT, country_code TEXT);",
              "CREATE TABLE subdivisions (subdivision_name TEXT, subdivision_code TEXT);"]
    for code, name, sub_code, sub_name in COUNTRIES:
        script.append(f"INSERT INTO countries VALUES ('{name}', '{code}');")
        script.append(f"INSERT INTO subdivisions VALUES ('{sub_name}', '{sub_code}');")
    path = tmp_path_factory.mktemp("regions") / "regions.db"
    return velkorin.index_sqlite(sqlite_db(path, "\n".join(script)))


def test_a_country_code_gives_the_country_not_a_subdivision_whose_code_starts_with_it(regions):
    for code, name, sub_code, sub_name in COUNTRIES:
        answer = regions.resolve(code, top_n=5)
        assert answer[0]["table"] == "countries", code
        assert answer[0]["value"] in (code, name), code
        # The subdivision is still found through its code, as a weaker reading.
        part = [c for c in answer if c["value"] == sub_name]
        assert all(c["raw_score"] < answer[0]["raw_score"] for c in part), code
    # Its whole code still finds the subdivision first.
    assert regions.resolve("CN-NM")[0]["value"] in ("Nei Mongol Zizhiqu", "CN-NM")


def test_a_partial_hit_never_outranks_a_whole_alias_of_the_same_resolver():
    resolver = velkorin.EntityResolver(
        ["China", "Nei Mongol Zizhiqu", "United Kingdom", "Barking and Dagenham"],
        {"China": ["CN"], "Nei Mongol Zizhiqu": ["CN-NM"], "United Kingdom": ["GB"],
         "Barking and Dagenham": ["GB-BDG"]})
    for query, expected, part in [("CN", "China", "Nei Mongol Zizhiqu"),
                                  ("GB", "United Kingdom", "Barking and Dagenham")]:
        answer = resolver.resolve(query)
        assert names(answer)[:2] == [expected, part]
        assert answer[0]["matched_alias"] == query.lower()
        assert answer[1]["raw_score"] < answer[0]["raw_score"] - 5

    # Initials still read as such (17.7, above the 16.7 of an exact alias) when no hit is the
    # query itself; beside an alias that is the query, they come second.
    magic = ["Magic Circle"], {"Magic Circle": ["Intl Brotherhood Magicians"]}
    alone = velkorin.EntityResolver(*magic).resolve("IBM")
    assert names(alone) == ["Magic Circle"] and alone[0]["raw_score"] == pytest.approx(17.7)
    both = velkorin.EntityResolver(["IBM Corp", *magic[0]], {"IBM Corp": ["IBM"], **magic[1]})
    answer = both.resolve("IBM")
    assert names(answer) == ["IBM Corp", "Magic Circle"]
    assert answer[0]["raw_score"] == pytest.approx(16.7)
    assert answer[1]["raw_score"] < answer[0]["raw_score"]


@pytest.fixture(scope="module")
def money(tmp_path_factory):
    """Countries, subdivisions and currencies, each code beside its name: names that are the
    codes' long forms ('Isle of Wight', 'Special Drawing Right') have initials that spell
    country codes."""
    script = [
        "CREATE TABLE countries (iso TEXT, name TEXT);",
        "INSERT INTO countries VALUES ('CA', 'Canada'), ('SD', 'Sudan'),"
        " ('IO', 'British Indian Ocean Territory'), ('CO', 'Colombia'), ('GB', 'United Kingdom'),"
        " ('FR', 'France'), ('DE', 'Germany');",
        "CREATE TABLE subdivisions (code TEXT, name TEXT, country_code TEXT);",
        "INSERT INTO subdivisions VALUES ('CO-AMA', 'Amazonas', 'CO'),"
        " ('CO-ANT', 'Antioquia', 'CO'), ('GB-IOW', 'Isle of Wight', 'GB'),"
        " ('GB-IOS', 'Isles of Scilly', 'GB'), ('FR-IDF', 'Ile-de-France', 'FR'),"
        " ('DE-BY', 'Bayern', 'DE');",
        "CREATE TABLE currencies (code TEXT, name TEXT);",
        "INSERT INTO currencies VALUES ('XDR', 'SDR (Special Drawing Right)'),"
        " ('CAD', 'Canadian Dollar'), ('GBP', 'Pound Sterling'), ('EUR', 'Euro'),"
        " ('XBA', 'Bond Markets Unit European Composite Unit (EURCO)');",
    ]
    path = tmp_path_factory.mktemp("money") / "money.db"
    return velkorin.index_sqlite(sqlite_db(path, "\n".join(script)))


@pytest.mark.parametrize("code, country, initials_of", [
    ("CA", "Canada", "co ama"), ("SD", "Sudan", "special drawing right"),
    ("IO", "British Indian Ocean Territory", "isle of wight"),
])
def test_a_code_gives_the_country_not_a_name_whose_initials_spell_it(money, code, country,
                                                                     initials_of):
    response = money.resolve_response(code, top_n=10)
    candidates = response["candidates"]
    assert (candidates[0]["path"], candidates[0]["value"]) == ("countries.name", country)
    whole = [c for c in candidates if code.lower() in (c["value"].lower(), c.get("matched_alias"))]
    initials = [c for c in candidates if c.get("matched_alias") == initials_of]
    # Read as initials the code scores above an exact alias (17.7 against 16.7), but ranks
    # below every whole hit across the catalog, out of the leader's ambiguity group.
    assert initials and all(c["raw_score"] > candidates[0]["raw_score"] for c in initials)
    lowest_whole = min(c["ranking_score"] for c in whole)
    assert all(c["ranking_score"] <= lowest_whole - 1.0 for c in initials)
    assert not response["ambiguous"]


def test_initials_with_no_whole_hit_keep_their_rank(money):
    # Nothing is 'BM' itself: the long form whose initials start with it comes first.
    top = money.resolve("BM")[0]
    assert top["value"] == "Bond Markets Unit European Composite Unit (EURCO)"
    assert top["ranking_score"] > top["raw_score"] == pytest.approx(17.7)
    # Without the countries, nothing in the answer is 'SD' itself either.
    answer = money.resolve("SD", table="currencies")
    assert answer[0]["value"] == "SDR (Special Drawing Right)"
    assert answer[0]["ranking_score"] > 17.7


# Real time zones named after a city; more of them than a category holds, so the time zone
# column is a name field whose delimiter aliases ('Sao Paulo' for 'America/Sao_Paulo') compete
# with the cities' own names.
ZONES = """Africa/Bamako Africa/Bangui Africa/Casablanca Africa/Ceuta Africa/Dar_es_Salaam
Africa/Libreville Africa/Lome Africa/Windhoek America/Belem America/Boa_Vista America/Catamarca
America/Chihuahua America/El_Salvador America/Guadeloupe America/Guyana America/Jamaica
America/Jujuy America/Martinique America/Menominee America/Merida America/Montevideo
America/Resolute America/Santiago America/St_Johns America/Thunder_Bay America/Toronto Asia/Aden
Asia/Almaty Asia/Amman Asia/Aqtobe Asia/Ashgabat Asia/Baku Asia/Chita Asia/Dili Asia/Gaza
Asia/Karachi Asia/Kathmandu Asia/Makassar Asia/Omsk Asia/Shanghai Asia/Taipei Asia/Tashkent
Asia/Tbilisi Asia/Thimphu Asia/Vladivostok Asia/Yakutsk Asia/Yangon Asia/Yerevan
Australia/Adelaide Australia/Broken_Hill Australia/Darwin Australia/Eucla Australia/Hobart
Europe/Andorra Europe/Belgrade Europe/Berlin Europe/Brussels Europe/Guernsey Europe/Kyiv
Europe/Lisbon Europe/Malta Europe/Podgorica Europe/Simferopol Europe/Sofia Europe/Stockholm
Europe/Warsaw""".split()
CITIES = [(zone.split("/")[1].replace("_", " "), "XX", zone) for zone in ZONES] + [
    ("São Paulo", "BR", "America/Sao_Paulo"), ("Singapore", "SG", "Asia/Singapore"),
    ("Luxembourg", "LU", "Europe/Luxembourg"), ("Holland", "US", "America/Detroit"),
    ("Detroit", "US", "America/Detroit"), ("Amsterdam", "NL", "Europe/Amsterdam"),
    ("Rotterdam", "NL", "Europe/Amsterdam"),
]


@pytest.fixture(scope="module")
def places(tmp_path_factory):
    """Cities with their country's code and time zone, and the countries: the time zones and
    the country codes take the place names they contain or stand for as aliases."""
    script = ["CREATE TABLE countries (code TEXT, name TEXT);",
              "INSERT INTO countries VALUES ('BR', 'Brazil'), ('SG', 'Singapore'),"
              " ('LU', 'Luxembourg'), ('US', 'United States'), ('NL', 'Netherlands');",
              "CREATE TABLE cities (name TEXT, country_code TEXT, timezone TEXT);"]
    script += [f"INSERT INTO cities VALUES ('{n}', '{c}', '{t}');" for n, c, t in CITIES]
    path = tmp_path_factory.mktemp("places") / "places.db"
    return velkorin.index_sqlite(sqlite_db(path, "\n".join(script)))


@pytest.mark.parametrize("query, value", [
    ("Sao Paulo", "São Paulo"), ("Singapore", "Singapore"), ("Luxembourg", "Luxembourg"),
    ("Detroit", "Detroit"), ("Holland", "Holland"),
])
def test_a_value_s_own_name_beats_another_field_s_alias_of_it(places, query, value):
    response = places.resolve_response(query)
    top = response["candidates"][0]
    assert (top["path"], top["value"], top["match_kind"]) == ("cities.name", value, "canonical")
    # The time zone or country code that has the name as an alias comes later, as a rival.
    rivals = [c for c in response["candidates"] if c.get("matched_alias")]
    assert rivals and all(c["ranking_score"] < top["ranking_score"] for c in rivals)
    assert response["ambiguous"] and rivals[0]["ambiguity_rank"] > 1


def test_the_penalty_alone_never_makes_an_answer_certain(places):
    # 'Holland' is also the Netherlands' name: the code NL was within the margin of the town
    # before the penalty, 1.09 below it after, and stays in the group.
    response = places.resolve_response("Holland")
    top, second = response["candidates"][:2]
    assert (second["path"], second["value"], second["matched_alias"]) == (
        "cities.country_code", "NL", "holland")
    assert top["ranking_score"] - second["ranking_score"] > 1.0
    assert second["ambiguity_rank"] == 2 and "field_role" in response["ambiguity"]["kinds"]


def test_a_swapped_pair_of_letters_is_one_typing_error():
    rows = [{"company": n} for n in ["Acme Holdings", "Globex Holdings", "Initech Partners",
                                     "Stark Industries", "Wayne Enterprises"]]
    catalog = velkorin.index_records(rows, table_name="companies")
    for query, value in [("Acme Hodlings", "Acme Holdings"), ("Globex Hodlings", "Globex Holdings"),
                         ("Initech Patrners", "Initech Partners")]:
        assert [c["value"] for c in catalog.resolve(query)][:1] == [value], query
    # Two edits in one word, or a word the value does not have, still drop the value.
    assert catalog.resolve("Acme Hdolings") == []
    assert catalog.resolve("Acme Shipping") == []
