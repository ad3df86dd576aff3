"""The resolve family of DatasetCatalog: the eight methods, the order of their checks, and the
candidate, explanation and response dicts."""
import math
import random
import time

import pytest

from conftest import GEO_SCRIPT, run_limited, sqlite_db
import velkorin

CANDIDATE_KEYS = [
    "value", "name", "table", "field", "path", "semantic_type", "field_reasons",
    "field_readiness_status", "field_readiness_reasons", "field_sample_limit",
    "field_sampled_distinct_values", "field_total_distinct_values", "field_coverage_ratio",
    "field_missing_distinct_values", "field_resolver_value_count",
    "field_resolver_coverage_status", "field_resolver_coverage_ratio",
    "field_resolver_missing_distinct_values", "field_sampled_value_row_count",
    "field_max_value_count", "field_max_value_frequency", "field_singleton_value_ratio",
    "field_row_count", "field_null_count", "field_empty_row_count", "field_non_empty_row_count",
    "field_null_rate", "field_empty_rate", "field_uniqueness_ratio", "field_avg_chars",
    "field_min_chars", "field_max_chars", "field_avg_tokens", "field_boolean_like_ratio",
    "field_numeric_like_ratio", "field_temporal_like_ratio", "field_code_like_ratio",
    "field_identifier_like_ratio", "field_location_like_ratio", "field_entity_like_ratio",
    "field_person_like_ratio", "field_named_thing_like_ratio", "field_truncated",
    "field_high_cardinality", "field_normalized_collision_count",
    "field_normalized_collision_value_count", "field_max_normalized_collision_size",
    "field_token_signature_collision_count", "field_token_signature_collision_value_count",
    "field_max_token_signature_collision_size", "field_alias_collision_count",
    "field_alias_collision_value_count", "field_max_alias_collision_size",
    "field_empty_value_count", "sampled_value_count", "sampled_value_frequency", "matched_text",
    "ranking_score", "ranking_score_gap", "preferred_table_match", "preferred_table_join_match",
    "preferred_table_join_hops", "preferred_table_join_path", "preferred_field_match",
    "preferred_semantic_type_match", "context_preference_boost", "context_value_count",
    "context_value_table_matches", "context_value_table_join_matches",
    "context_value_table_join_paths", "context_value_field_matches",
    "context_value_semantic_type_matches", "context_value_exact_value_matches",
    "context_value_boost", "query_context_table_match", "query_context_field_match",
    "query_context_role_match", "query_context_semantic_type_match", "query_context_boost",
    "query_context_cues", "alias_evidence_boost", "ambiguous", "ambiguity_kind",
    "ambiguity_kinds", "ambiguity_group_size", "ambiguity_rank", "ambiguity_margin",
    "match_kind", "raw_score", "confidence", "matched_alias_evidence",
    "matched_alias_source_field", "matched_alias_count", "matched_alias_valid_from_year",
    "matched_alias_valid_to_year", "matched_alias", "prior_boost", "features", "explanation"]
OPTIONAL_KEYS = CANDIDATE_KEYS[-4:]
RESPONSE_KEYS = ["ambiguity", "query", "candidates", "candidate_count", "ambiguous"]
SUMMARY_KEYS = ["kind", "kinds", "top_value", "top_path", "runner_up_value", "runner_up_path",
                "ranking_score_gap", "candidates_within_margin", "ranking_score_margin"]
METHODS = ["resolve", "resolve_response", "resolve_many", "resolve_many_response",
           "resolve_anywhere", "resolve_anywhere_response", "resolve_anywhere_many",
           "resolve_anywhere_many_response"]


@pytest.fixture(scope="module")
def geo(tmp_path_factory):
    return velkorin.index_sqlite(sqlite_db(tmp_path_factory.mktemp("geo") / "geo.db", GEO_SCRIPT))


def call(catalog, method, text, **kwargs):
    """`method` with one text, whichever its form; the one answer."""
    if "many" in method:
        (answer,) = getattr(catalog, method)([text], **kwargs)
        return answer
    return getattr(catalog, method)(text, **kwargs)


def found(candidates):
    return [(c["path"], c["value"]) for c in candidates]


def test_candidate_dict(geo):
    response = geo.resolve_response("usa", include_explanations=True)
    assert list(response) == RESPONSE_KEYS
    top = response["candidates"][0]
    assert len(CANDIDATE_KEYS) == 99
    assert list(top) == CANDIDATE_KEYS[:96] + CANDIDATE_KEYS[97:]  # all but prior_boost
    assert (top["path"], top["value"], top["name"]) == ("countries.name", "United States",
                                                          "United States")
    assert top["match_kind"] == "alias" and top["matched_alias"] == "usa"
    assert top["semantic_type"] == "location" and top["matched_text"] == "usa"
    assert top["field_readiness_status"] == "resolver_backed"
    assert top["field_readiness_reasons"] == ["persisted_resolver_available",
                                              "known_distinct_values_fully_covered"]
    assert top["field_resolver_coverage_status"] == "full"
    assert top["field_coverage_ratio"] == 1.0 and top["field_missing_distinct_values"] == 0
    assert top["sampled_value_count"] == 1 and top["sampled_value_frequency"] == 0.2
    assert list(top["features"]) == ["exact", "levenshtein", "jaro_winkler", "token_overlap",
                                     "trigram", "phonetic", "soundex", "initialism",
                                     "damerau_levenshtein", "lcs_ratio", "ngram_cosine",
                                     "prefix_suffix"]
    assert list(top["explanation"]) == ["metrics", "multi_bonus", "raw_score", "final_score"]
    assert list(top["explanation"]["metrics"][0]) == ["metric", "value", "weight",
                                                      "contribution"]
    assert top["matched_alias_evidence"]
    assert list(top["matched_alias_evidence"][0]) == ["alias", "source_field", "count",
                                                      "valid_from_year", "valid_to_year"]
    assert top["matched_alias_source_field"] == top["matched_alias_evidence"][0]["source_field"]

    plain = geo.resolve("Pariss")[0]
    assert list(plain) == CANDIDATE_KEYS[:-len(OPTIONAL_KEYS)]
    assert plain["match_kind"] == "canonical" and plain["matched_alias_evidence"] == []
    assert [plain[k] for k in CANDIDATE_KEYS[91:95]] == [None] * 4

    boosted = geo.resolve("Tokio", priors=[("Tokyo", 1.0)])
    assert all(list(c) == [k for k in CANDIDATE_KEYS if k in c] for c in boosted)


def test_ambiguity_keys(geo):
    response = geo.resolve_response("Japan")
    assert response["ambiguous"] is True and response["candidate_count"] == 2
    summary = response["ambiguity"]
    assert list(summary) == SUMMARY_KEYS
    leader, runner = response["candidates"]
    assert (summary["top_path"], summary["runner_up_path"]) == (leader["path"], runner["path"])
    assert summary["kind"] == summary["kinds"][0] == "field_role"
    assert summary["ranking_score_gap"] == leader["ranking_score"] - runner["ranking_score"]
    assert (summary["candidates_within_margin"], summary["ranking_score_margin"]) == (2, 0.5)
    assert [(c["ambiguous"], c["ambiguity_rank"], c["ambiguity_group_size"]) for c in
            response["candidates"]] == [(True, 1, 2), (True, 2, 2)]
    assert runner["ranking_score_gap"] == leader["ranking_score"] - runner["ranking_score"]

    single = geo.resolve("Pariss")
    assert len(single) == 1
    assert [single[0][k] for k in ["ambiguous", "ambiguity_kind", "ambiguity_kinds",
                                   "ambiguity_group_size", "ambiguity_rank",
                                   "ranking_score_gap"]] == [False, None, [], 1, 0, 0.0]
    assert geo.resolve_response("zzzz qqqq") == {
        "ambiguity": None, "query": "zzzz qqqq", "candidates": [], "candidate_count": 0,
        "ambiguous": False}


@pytest.mark.parametrize("method", METHODS)
def test_every_method_answers_alike(geo, method):
    text = "show country Japan" if "anywhere" in method else "Germny"
    answer = call(geo, method, text, top_n=3)
    candidates = answer["candidates"] if "response" in method else answer
    expected = [("countries.name", "Japan"), ("cities.country_code", "JP")] \
        if "anywhere" in method else [("countries.name", "Germany"), ("cities.country_code", "DE")]
    assert found(candidates) == expected
    if "response" in method:
        assert answer["query"] == text


@pytest.mark.parametrize("query, expected", [
    ("Germny", ("countries.name", "Germany")),     # misspelt
    ("Tokio", ("cities.name", "Tokyo")),           # misspelt
    ("usa", ("countries.name", "United States")),  # alias
    ("jp", ("cities.country_code", "JP")),         # code
    ("europe", ("countries.continent", "Europe")),
])
def test_resolve_across_the_catalog(geo, query, expected):
    assert found(geo.resolve(query))[0] == expected


def test_filters_and_preferences(geo):
    assert found(geo.resolve("Japan", table="CITIES")) == [("cities.country_code", "JP")]
    assert found(geo.resolve("Japan", field="Name")) == [("countries.name", "Japan")]
    assert geo.resolve("Japan", semantic_type="category") == []
    assert found(geo.resolve("Japan", semantic_type="geo")) == [("countries.name", "Japan")]
    preferred = geo.resolve("Japan", preferred_table="cities", preferred_field="country_code")
    assert found(preferred)[0] == ("cities.country_code", "JP")
    assert preferred[0]["context_preference_boost"] == 20.0
    joined = geo.resolve("Japan", context_values=[{"path": "cities.name", "value": "Tokyo"}])
    assert joined[0]["context_value_count"] == 1
    assert joined[0]["context_value_table_join_matches"] == 1
    # Candidate dicts serve as context values unchanged.
    again = geo.resolve("Japan", context_values=geo.resolve("Japan"))
    assert again[0]["context_value_exact_value_matches"] == 1
    assert again[0]["context_value_table_matches"] == 1


def test_spans_inside_a_sentence(geo):
    hits = geo.resolve_anywhere("show orders of customer Rio de Janeiro")
    assert found(hits)[0] == ("cities.name", "Rio de Janeiro")
    assert hits[0]["matched_text"] == "rio de janeiro"  # the normalised span
    # A value is held to the words of its span, not to the rest of the sentence.
    assert found(geo.resolve_anywhere("shipments to Tokyo in 2019"))[0] == ("cities.name", "Tokyo")
    both = found(geo.resolve_anywhere("customers in Tokyo and Berlin"))[:2]
    assert sorted(both) == [("cities.name", "Berlin"), ("cities.name", "Tokyo")]
    assert geo.resolve_anywhere("Tokyo", max_span_tokens=1)[0]["matched_text"] == "tokyo"
    # top_n is the second parameter of the resolve_anywhere methods.
    assert len(geo.resolve_anywhere("show country Japan", 1)) == 1
    assert geo.resolve_anywhere("?!") == []


def test_lone_function_words_are_looked_up_only_in_capitals(tmp_path):
    catalog = velkorin.index_sqlite(sqlite_db(tmp_path / "world.db", """
        CREATE TABLE countries (code TEXT PRIMARY KEY, iso3 TEXT, name TEXT);
        INSERT INTO countries VALUES ('IN', 'IND', 'India'), ('TO', 'TON', 'Tonga'),
          ('AE', 'ARE', 'United Arab Emirates'), ('CH', 'CHE', 'Switzerland'),
          ('VN', 'VNM', 'Vietnam');
        CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT,
                             country_code TEXT REFERENCES countries(code));
        INSERT INTO cities (name, country_code) VALUES ('Zurich', 'CH'), ('Mumbai', 'IN'),
          ('Indore', 'IN'), ('Dubai', 'AE'), ('Can Tho', 'VN');
    """))

    def spans(text):
        return {c["matched_text"] for c in catalog.resolve_anywhere(text)}

    # 'in', 'In', 'to' and 'are' alone name nothing...
    hits = catalog.resolve_anywhere("shipments to Zurich in 2019")
    assert found(hits)[0] == ("cities.name", "Zurich")
    assert spans("shipments to Zurich in 2019") == spans("In Zurich") == {"zurich"}
    assert catalog.resolve_anywhere("prices are high") == []
    # ...but written in capitals they are codes.
    assert ("countries.iso3", "ARE") in found(catalog.resolve_anywhere("prices ARE high"))
    assert spans("orders from IN") == {"in"}
    # Longer windows holding such a word are resolved as before.
    assert found(catalog.resolve_anywhere("ship to Can Tho"))[0] == ("cities.name", "Can Tho")


@pytest.fixture(scope="module")
def shop(tmp_path_factory):
    return velkorin.index_sqlite(sqlite_db(tmp_path_factory.mktemp("shop") / "shop.db", """
        CREATE TABLE countries (code TEXT PRIMARY KEY, name TEXT);
        INSERT INTO countries VALUES ('DE', 'Germany'), ('FR', 'France'), ('IT', 'Italy'),
          ('JP', 'Japan'), ('AT', 'Austria'), ('US', 'United States');
        CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT,
                             country_code TEXT REFERENCES countries(code));
        INSERT INTO cities (name, country_code) VALUES ('Vienna', 'AT'), ('Paris', 'FR'),
          ('Berlin', 'DE'), ('Chicago', 'US'), ('Rome', 'IT'), ('Tokyo', 'JP');
        CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, vendor TEXT);
        INSERT INTO products (name, vendor) VALUES ('iPhone 15', 'Apple'), ('Pixel 8', 'Google'),
          ('Windows 11', 'Microsoft'), ('Terminal 5', 'Heathrow'), ('Route 66', 'Diner'),
          ('Suite 12 A', 'Hotel'), ('Suite 12 B', 'Hotel'), ('Acme 12', 'Acme'),
          ('Acme 13', 'Acme'), ('Galaxy S23', 'Samsung'), ('Surface Pro', 'Microsoft');
    """))


@pytest.mark.parametrize("text, value", [
    # A number and the word after it are about something else than the sentence's values.
    ("we sold 20 cars in Germany", "Germany"),
    ("customers aged 30 to 40 in Vienna", "Vienna"),
    ("show sales of week 12 in France", "France"),
    ("shipped 500 kg to Paris", "Paris"),
    ("revenue > $1M in France", "France"),
    ("1st quarter sales in Japan", "Japan"),
    ("show 100 rows for Germany", "Germany"),
    ("between 2 and 5 items shipped to Italy", "Italy"),
    ("orders #1234 and #5678 from Italy", "Italy"),
    ("Route 66 to Chicago", "Chicago"),
    # A number followed by a common word names the value before it.
    ("is the iPhone 15 in stock", "iPhone 15"),
    ("upgrade to Windows 11 on all laptops", "Windows 11"),
    ("Pixel 8 and iPhone 15", "Pixel 8"),
    ("Pixel 8 and iPhone 15", "iPhone 15"),
    ("meet at Terminal 5 at noon", "Terminal 5"),
    ("invoices for Acme 12 last year", "Acme 12"),
    ("Route 66 to Chicago", "Route 66"),
])
def test_numbers_in_a_sentence_hide_none_of_its_values(shop, text, value):
    assert value in [c["value"] for c in shop.resolve_anywhere(text)]


@pytest.mark.parametrize("methods, text, kept, dropped", [
    (["resolve_anywhere"], "deliver to Suite 12 B please", "Suite 12 B", "Suite 12 A"),
    (["resolve_anywhere"], "invoices for Acme 13 please", "Acme 13", "Acme 12"),
    (["resolve", "resolve_anywhere"], "Suite 12 A", "Suite 12 A", "Suite 12 B"),
    (["resolve", "resolve_anywhere"], "Acme 12", "Acme 12", "Acme 13"),
])
def test_numbered_values_stay_apart(shop, methods, text, kept, dropped):
    for method in methods:
        values = [c["value"] for c in getattr(shop, method)(text)]
        assert kept in values and dropped not in values


@pytest.mark.parametrize("method, args, kwargs, error, message", [
    ("resolve", (3,), {}, TypeError, "argument 'text'"),
    ("resolve", ("x", 3), {}, TypeError, "argument 'table'"),
    ("resolve", ("x",), {"top_n": -1}, OverflowError, "top_n"),
    ("resolve", ("x",), {"top_n": None}, TypeError, "argument 'top_n'"),
    ("resolve", ("x",), {"include_explanations": 1}, TypeError, "include_explanations"),
    ("resolve", ("x",), {"context_year": 2**31}, OverflowError, "context_year"),
    ("resolve", ("x",), {"raw_score_margin": None}, TypeError, "raw_score_margin"),
    ("resolve", ("x",), {"top_n": 0}, ValueError, "top_n must be greater than 0"),
    ("resolve", ("x",), {"top_n": 0, "table": "nope"}, ValueError,
     "table 'nope' is not present in the catalog"),
    ("resolve", ("x",), {"table": "cities", "field": "id"}, ValueError,
     "field 'cities.id' is not resolver-worthy: "),
    ("resolve", ("x",), {"field": "nope"}, ValueError, "field 'nope' is not present in the catalog"),
    ("resolve", ("x",), {"min_raw_score": -1}, ValueError,
     "min_raw_score must be a finite non-negative number"),
    ("resolve", ("x",), {"min_raw_score": math.inf}, ValueError, "min_raw_score must be"),
    ("resolve", ("x",), {"min_raw_score": math.nan}, ValueError, "min_raw_score must be"),
    ("resolve", ("x",), {"priors": 5}, ValueError, "priors must be an iterable"),
    ("resolve", ("x",), {"priors": [("Japan", 1.0)], "max_raw_score_boost": -1}, ValueError,
     "max_raw_score_boost must be a finite non-negative number"),
    ("resolve", ("x",), {"semantic_type": "LongText"}, ValueError,
     "unknown semantic_type 'LongText'"),
    ("resolve", ("x",), {"preferred_semantic_type": "nope"}, ValueError,
     "unknown preferred_semantic_type 'nope'"),
    ("resolve", ("x",), {"preferred_table": "nope"}, ValueError, "table 'nope' is not present"),
    ("resolve_many", ("abc",), {}, TypeError, "argument 'texts'"),
    ("resolve_many", ((t for t in ["a"]),), {}, TypeError, "argument 'texts'"),
    ("resolve_anywhere", ("x",), {"top_n": 0, "min_raw_score": -1}, ValueError,
     "top_n must be greater than 0"),
    ("resolve_anywhere", ("x",), {"max_span_tokens": 0, "table": "nope"}, ValueError,
     "max_span_tokens must be greater than 0"),
    ("resolve_anywhere_many", ([],), {"top_n": 0}, ValueError, "top_n must be greater than 0"),
])
def test_argument_errors(geo, method, args, kwargs, error, message):
    with pytest.raises(error) as e:
        getattr(geo, method)(*args, **kwargs)
    assert message in str(e.value)


def test_accepted_arguments(geo):
    assert geo.resolve_many([], top_n=0) == []  # no text, so top_n is never checked
    assert geo.resolve_many(("Japan",)) == [geo.resolve("Japan")]
    for score in (0, -0.0, 5e-324):
        geo.resolve("Japan", min_raw_score=score)
    # Margins are checked only for fields with priors: countries.name has none, while the other
    # fields hold count priors (values repeated in their samples).
    assert geo.resolve("Japan", table="countries", field="name", raw_score_margin=-1.0)
    with pytest.raises(ValueError, match="raw_score_margin must be a finite non-negative"):
        geo.resolve("Japan", raw_score_margin=-1.0)
    assert found(geo.resolve("Japan", semantic_type="LOC"))


class Boom:
    def __str__(self):
        raise RuntimeError("boom")


@pytest.mark.parametrize("values, message", [
    (42, "context_values must be an iterable of candidate dicts, context dicts, or tuples"),
    ("ab", "context_values[0] must be a dict, (table, field, value), or "
           "(table, field, value, semantic_type)"),
    ([["countries", "name", "Japan"]], "context_values[0] must be a dict"),
    ([("countries",)], "context_values[0] must be a dict"),
    ([("countries", "name", 3)], "context_values[0] must be a dict"),
    ([{"table": None, "table_name": "countries"}],
     "context_values[0] must include at least one of table, field, or semantic_type"),
    ([{"table": "  ", "value": "Japan"}], "context_values[0] must include at least one"),
    ([{"path": "nodot"}], "context_values[0] must include at least one"),
    ([{"table": Boom()}], "context_values[0] table value is invalid: RuntimeError: boom"),
    ([("countries", None, None), {"table": "nope"}],
     "context_values[1] is invalid: ValueError: table 'nope' is not present in the catalog"),
    ([{"table": "cities", "field": "id"}],
     "context_values[0] is invalid: ValueError: field 'cities.id' is not resolver-worthy"),
    ([{"field": "name", "semantic_type": "bogus"}], "unknown semantic_type 'bogus'"),
])
def test_context_value_errors(geo, values, message):
    with pytest.raises(ValueError) as e:
        geo.resolve("Japan", context_values=values)
    assert str(e.value).startswith(message)


def test_context_value_shapes(geo):
    for values in ([], [("countries", None, "Japan")], [(None, "name", None, "location")],
                   [{"column": "Name", "name": " Japan "}], [{"table": 42, "field": "x"}][:0],
                   [{"table": "countries", "path": "x.name"}]):
        assert geo.resolve("Japan", context_values=values)

    def failing():
        yield {"table": "countries"}
        raise KeyError("from the caller's iterator")
    with pytest.raises(KeyError):
        geo.resolve("Japan", context_values=failing())


def test_snapshot_round_trip_answers_alike():
    # Random catalogs of made-up names and codes; every method answers the same before and after
    # a snapshot round trip, for misspelt, exact, coded and sentence queries.
    rng = random.Random(20261216)
    syllables = ["ka", "lo", "mi", "ren", "tos", "va", "dor", "el", "qui", "sa"]

    def word():
        return "".join(rng.choice(syllables) for _ in range(rng.randint(2, 3))).capitalize()

    for _ in range(4):
        names = sorted({f"{word()} {word()}" for _ in range(40)})
        records = [{"company": n, "city": word(), "code": f"C-{i:04d}",
                    "segment": rng.choice(["Retail", "Energy", "Media"])}
                   for i, n in enumerate(names)]
        catalog = velkorin.index_records(records, table_name="firms")
        loaded = velkorin.DatasetCatalog.from_bytes(catalog.to_bytes())
        queries = []
        for n in rng.sample(names, 10):
            typo = list(n)
            typo[rng.randrange(len(typo))] = rng.choice("aeiou")
            queries += [n, "".join(typo), f"show customer {n.lower()}", f"C-{rng.randrange(40):04d}"]
        for method in METHODS:
            texts = queries if "many" in method else queries[:6]
            for text in ([texts] if "many" in method else texts):
                assert getattr(catalog, method)(text, include_explanations=True) == \
                    getattr(loaded, method)(text, include_explanations=True), (method, text)


def test_span_search_time_grows_linearly_with_the_text():
    # 'Rio de Janeiro' shares the short word 'de' with a long text of random words, so it is
    # found through every span holding 'de', and each such candidate's score looks at the whole
    # text: that must not cost more for a longer text. CPU times of n and 32n words in one run,
    # the best of a few each: linear gives about 32 (26 to 40 measured, on a busy machine too),
    # and the fault this guards against gave 539.
    catalog = velkorin.index_records(
        [{"city": c} for c in ("Rio de Janeiro", "Zurich", "Lyon", "Sao Paulo", "New York")])
    rng = random.Random(7)

    def text(words):
        return " ".join("de" if rng.random() < 0.1 else
                        "".join(rng.choice("abcdefghijklmnopqrstuvwxyz")
                                for _ in range(rng.randint(2, 5)))
                        for _ in range(words))

    def cpu_time(text, runs):
        best = math.inf
        for _ in range(runs):
            start = time.process_time()
            catalog.resolve_anywhere(text)
            best = min(best, time.process_time() - start)
        return best

    short, long = cpu_time(text(200), 5), cpu_time(text(6400), 3)
    assert long / short < 140, (short, long)


def test_long_text_in_bounded_memory(tmp_path):
    # 100 KB of text: the span search holds one batch and rank tables over the words, so memory
    # stays linear in the text; with unlimited spans but no eligible field it only splits words.
    # The catalog is built out here: a build's threads each reserve address space of their own,
    # which the limit is not about.
    saved = tmp_path / "geo.catalog"
    velkorin.index_sqlite(sqlite_db(tmp_path / "geo.db", GEO_SCRIPT)).save(saved)
    result = run_limited(f"""
        import random, velkorin
        catalog = velkorin.DatasetCatalog.load({str(saved)!r})
        rng = random.Random(3)
        vocab = ["show", "orders", "of", "customer", "paris", "japan", "tokyo", "lyon", "the",
                 "new", "york", "rio", "de", "janeiro", "x12", "2019"]
        text = " ".join(rng.choice(vocab) for _ in range(20_000))[:100_000]
        print(len(catalog.resolve_anywhere(text)) <= 10)
        print(catalog.resolve_anywhere(text, max_span_tokens=2**64 - 1,
                                       semantic_type="boolean") == [])
    """, extra_mib=256)
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout.split() == ["True", "True"]
