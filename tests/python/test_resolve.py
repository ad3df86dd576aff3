"""The resolve family and its result dicts: which priors apply, explanations, per-call
min_raw_score, argument conversion, and the exact keys of every dict."""
import re

import pytest

from velkorin import EntityResolver

METRICS = ["exact", "levenshtein", "jaro_winkler", "token_overlap", "trigram", "phonetic",
           "soundex", "initialism", "damerau_levenshtein", "lcs_ratio", "ngram_cosine",
           "prefix_suffix"]
CITIES = ["Paris", "Lyon", "Marseille", "Toulouse", "Nice", "Nantes", "Strasbourg", "Bordeaux"]


@pytest.fixture(scope="module")
def cities():
    return EntityResolver(CITIES, {"Paris": ["Lutetia"]})


@pytest.fixture(scope="module")
def twins():
    # "Paris" and "paris!" share a normal form, so both match "paris" exactly and a prior for
    # Paris has two candidates to act on.
    return EntityResolver.from_records([{"value": "Paris", "p": 0.8}, {"value": "paris!"},
                                        {"value": "Lyon"}], prior_key="p")


def test_exact_hit_candidate_keys(cities):
    [top, *_] = cities.resolve("paris")
    assert list(top) == ["name", "raw_score", "confidence"]
    assert top["name"] == "Paris"
    assert type(top["raw_score"]) is float and type(top["confidence"]) is float


def test_alias_hit_reports_the_alias(cities):
    top = cities.resolve("lutetia")[0]
    assert list(top) == ["name", "raw_score", "confidence", "matched_alias"]
    assert (top["name"], top["matched_alias"]) == ("Paris", "lutetia")  # the alias as indexed


def test_empty_response_shape(cities):
    assert cities.resolve_response("qqqqqqqqqqqq") == {
        "query": "qqqqqqqqqqqq", "candidates": [], "all_candidates": [],
        "ambiguous": False, "ambiguity": None}


def test_response_keeps_the_query_text_and_all_candidates(twins):
    response = twins.resolve_response("  PARIS ", top_n=1)
    assert list(response) == ["query", "candidates", "all_candidates", "ambiguous", "ambiguity"]
    assert response["query"] == "  PARIS "
    assert len(response["candidates"]) == 1
    assert set(response["all_candidates"]) == {"Paris", "paris!"}  # not cut to top_n
    assert response["ambiguous"] is True
    ambiguity = response["ambiguity"]
    assert list(ambiguity) == ["top_candidate", "runner_up_candidate", "raw_score_gap",
                               "confidence_gap", "candidates_within_margin", "raw_score_margin"]
    assert ambiguity["candidates_within_margin"] == 2
    assert ambiguity["raw_score_margin"] == 0.5
    assert ambiguity["raw_score_gap"] >= 0.0


def test_explanations_come_with_features(cities):
    response = cities.resolve_response("paris", include_explanations=True)
    top = response["candidates"][0]
    assert list(top)[-2:] == ["features", "explanation"]
    assert list(top["features"]) == METRICS
    explanation = top["explanation"]
    assert list(explanation) == ["metrics", "multi_bonus", "raw_score", "final_score"]
    assert [row["metric"] for row in explanation["metrics"]] == METRICS
    assert all(list(row) == ["metric", "value", "weight", "contribution"] for row in explanation["metrics"])
    plain = cities.resolve_response("paris")["candidates"][0]
    assert "features" not in plain and "explanation" not in plain


def test_numpy_bool_is_a_bool(cities):
    numpy = pytest.importorskip("numpy")
    top = cities.resolve_response("paris", include_explanations=numpy.bool_(True))["candidates"][0]
    assert "features" in top


def test_stored_priors_apply_to_resolve_but_not_resolve_many(twins):
    boosted = twins.resolve("paris")
    assert {c["name"]: c.get("prior_boost") for c in boosted} == {
        "Paris": pytest.approx(0.6), "paris!": pytest.approx(0.6)}
    [plain] = twins.resolve_many(["paris"])
    assert all("prior_boost" not in c for c in plain)
    assert max(c["raw_score"] for c in plain) < max(c["raw_score"] for c in boosted)


def test_stored_priors_apply_where_call_priors_are_optional_or_empty(twins):
    expected = {"Paris": pytest.approx(0.6), "paris!": pytest.approx(0.6)}
    for response in (twins.resolve_with_priors("paris", []),
                     twins.resolve_many_response(["paris"])[0],
                     twins.resolve_response("paris")):
        assert {c["name"]: c.get("prior_boost") for c in response["candidates"]} == expected
    halved = twins.resolve_with_priors("paris", [], max_raw_score_boost=0.375)
    assert [c["prior_boost"] for c in halved["candidates"]] == [pytest.approx(0.3)] * 2


def test_call_priors_follow_stored_priors(twins):
    response = twins.resolve_with_priors("paris", [("Paris", 0.4)])
    assert {c["name"]: c["prior_boost"] for c in response["candidates"]} == {
        "Paris": pytest.approx(0.3), "paris!": pytest.approx(0.3)}


def test_year_limited_priors_need_a_year_context():
    twins = EntityResolver(["Paris", "paris!"])
    prior = {"value": "Paris", "score": 1.0, "valid_from_year": 2000, "valid_to_year": 2010}
    no_year = twins.resolve_with_priors("paris", [prior])
    in_range = twins.resolve_with_priors("paris", [prior], context_year=2005)
    reversed_range = twins.resolve_many_response(["paris"], priors=[prior], context_start_year=2012,
                                                 context_end_year=2008)[0]
    start_only = twins.resolve_many_response(["paris"], priors=[prior], context_start_year=2005)[0]
    assert all("prior_boost" not in c for c in no_year["candidates"] + start_only["candidates"])
    assert all(c["prior_boost"] == pytest.approx(0.75) for c in in_range["candidates"])
    assert all(c["prior_boost"] == pytest.approx(0.75) for c in reversed_range["candidates"])


def test_margins_are_checked_only_when_a_prior_exists(cities, twins):
    assert cities.resolve_with_priors("paris", [], raw_score_margin=-1.0)["candidates"]
    assert cities.resolve_many_response(["paris"], raw_score_margin=float("nan"))
    for call in (lambda: twins.resolve_with_priors("paris", [], raw_score_margin=-1.0),
                 lambda: twins.resolve_many_response(["paris"], raw_score_margin=float("inf")),
                 lambda: twins.resolve_anchor_token_response("x", raw_score_margin=-0.1,
                                                             max_raw_score_boost=-1)):
        with pytest.raises(ValueError, match="^raw_score_margin must be a finite non-negative number$"):
            call()
    with pytest.raises(ValueError, match="^max_raw_score_boost must be a finite non-negative number$"):
        twins.resolve_with_priors("paris", [], max_raw_score_boost=float("nan"))
    assert twins.resolve_with_priors("paris", [], raw_score_margin=-0.0)["candidates"]


def test_per_call_min_raw_score(cities):
    assert cities.resolve_response("paris", min_raw_score=1e9)["candidates"] == []
    assert cities.resolve_response("paris", min_raw_score=-5)["candidates"]
    floor = EntityResolver(CITIES, min_raw_score=1e9)
    assert floor.resolve("paris") == []
    assert floor.resolve_response("paris", min_raw_score=0.0)["candidates"]


def test_two_letter_aliases_do_not_flood_the_fuzzy_pass():
    # The codes MA and ME share only padded trigrams with "marseile" (2 of 12, above a name
    # field's floor of 0.15). They are no trigram hits, so Marseille, one edit away, is found;
    # the code is still found as itself.
    towns = [f"Town {i}" for i in range(150)]
    codes = {town: ["MA" if i % 2 else "ME"] for i, town in enumerate(towns)}
    r = EntityResolver(towns + ["Marseille"], codes, max_edit_distance=3,
                       min_trigram_similarity=0.15)
    assert [c["name"] for c in r.resolve("Marseile")] == ["Marseille"]
    assert {c["matched_alias"] for c in r.resolve("MA")} == {"ma"}
    assert len(r.resolve_response("MA")["all_candidates"]) == 75


def test_alias_hits_do_not_crowd_out_the_value_one_edit_away():
    # 120 aliases near the query rank before every value hit; the cut keeps up to max_candidates
    # alias hits and up to max_candidates others apart, so the value one edit away is scored.
    firms = [f"Firm {i}" for i in range(120)]
    aliases = {firm: [f"davis analytic {i}"] for i, firm in enumerate(firms)}
    r = EntityResolver(firms + ["Davis Analytics Ltd"], aliases)
    response = r.resolve_response("Deavis Analytics Ltd", top_n=3)
    assert response["candidates"][0]["name"] == "Davis Analytics Ltd"
    assert len(response["all_candidates"]) == 101  # 100 alias hits and the value


@pytest.mark.parametrize("values, query, expected", [
    # A number followed by a common word designates nothing, so the words after it hide no value.
    (["iPhone 15"], "iPhone 15 in stock", ["iPhone 15"]),
    (["Route 66", "Route 12"], "Route 66 to Chicago", ["Route 66"]),
    (["Acme 12", "Acme 13"], "Acme 12 last year", ["Acme 12"]),
    # A letter after the number still designates: suites and numbers stay apart.
    (["Suite 12 A", "Suite 12 B"], "suite 12 b", ["Suite 12 B"]),
    (["Suite 12 A"], "Suite 12 B", []),
    (["Acme 12", "Acme 13"], "Acme 13", ["Acme 13"]),
])
def test_numbers_followed_by_words(values, query, expected):
    assert [c["name"] for c in EntityResolver(values).resolve(query)] == expected


def test_top_n(cities):
    assert cities.resolve("paris", top_n=0) == []
    assert cities.resolve("paris", 1) == cities.resolve("paris")[:1]
    assert cities.resolve("paris", top_n=2**64 - 1) == cities.resolve("paris", top_n=100)
    for bad in (-1, 2**64):
        with pytest.raises(OverflowError, match=r"^argument 'top_n': "):
            cities.resolve("paris", top_n=bad)
    with pytest.raises(TypeError, match=r"^argument 'top_n': "):
        cities.resolve("paris", top_n=None)


def test_resolve_many(cities):
    assert cities.resolve_many([]) == []
    assert cities.resolve_many(("paris", "lyon")) == [cities.resolve("paris"), cities.resolve("lyon")]
    responses = cities.resolve_many_response(["paris", "lyon"], top_n=1)
    assert [r["query"] for r in responses] == ["paris", "lyon"]
    for bad in ("paris", iter(["paris"]), ["paris", 3]):
        with pytest.raises(TypeError, match=r"^argument 'queries': "):
            cities.resolve_many(bad)


def test_anchor_token():
    codes = EntityResolver(["AB12 Widget", "CD34 Gadget", "00123 Thing"])
    assert codes.resolve_anchor_token("two tokens") == []
    response = codes.resolve_anchor_token_response("zz99")
    assert response["query"] == "zz99" and response["candidates"] == []


def test_anchor_methods_apply_priors_and_the_stored_explanation_default():
    values = ["AB12 Widget", "AB12 Gadget", "CD34 Thing"]
    stored = EntityResolver.from_records([{"value": values[0], "p": 0.8}, *values[1:]], prior_key="p")
    assert {c["name"]: c.get("prior_boost") for c in stored.resolve_anchor_token("ab12")} == {
        "AB12 Widget": pytest.approx(0.6), "AB12 Gadget": None}
    response = stored.resolve_anchor_token_response("ab12", priors=[("AB12 Gadget", 1.0)])
    assert [(c["name"], c["prior_boost"]) for c in response["candidates"]] == [
        ("AB12 Gadget", pytest.approx(0.75)), ("AB12 Widget", pytest.approx(0.6))]
    # A loaded resolver may store the explanation default on. The anchor methods follow it (an
    # explanation without features); every other method says yes or no itself.
    data = bytearray(EntityResolver(values).to_bytes())
    assert data[-13] == 0  # the default; then no min_raw_score, three flags and one float
    data[-13] = 1
    explaining = EntityResolver.from_bytes(bytes(data))
    for candidate in (explaining.resolve_anchor_token("ab12")[0],
                      explaining.resolve_anchor_token_response("ab12")["candidates"][0]):
        assert list(candidate) == ["name", "raw_score", "confidence", "explanation"]
    for candidate in (explaining.resolve("ab12 widget")[0], explaining.resolve_many(["ab12"])[0][0],
                      explaining.resolve_response("ab12")["candidates"][0],
                      explaining.resolve_with_priors("ab12", [])["candidates"][0],
                      explaining.resolve_many_response(["ab12"])[0]["candidates"][0]):
        assert "explanation" not in candidate and "features" not in candidate


@pytest.mark.parametrize("call, error, start", [
    (lambda r: r.resolve(5), TypeError, "argument 'query'"),
    (lambda r: r.resolve(b"paris"), TypeError, "argument 'query'"),
    (lambda r: r.resolve_response("p", include_explanations=1), TypeError,
     "argument 'include_explanations'"),
    (lambda r: r.resolve_response("p", include_explanations=None), TypeError,
     "argument 'include_explanations'"),
    (lambda r: r.resolve_response("p", min_raw_score="x"), TypeError, "argument 'min_raw_score'"),
    (lambda r: r.resolve_with_priors("p", [("a", 1)], raw_score_margin=None), TypeError,
     "argument 'raw_score_margin'"),
    (lambda r: r.resolve_with_priors("p", [], context_year=2**31), OverflowError,
     "argument 'context_year'"),
    (lambda r: r.resolve_with_priors("p", [], context_year=1.5), TypeError,
     "argument 'context_year'"),
    # Binding (not conversion) errors also name the method.
    (lambda r: r.resolve_anchor_token_response("p", include_explanations=True), TypeError,
     "EntityResolver.resolve_anchor_token_response() argument 'include_explanations'"),
    (lambda r: r.resolve_with_priors("p"), TypeError,
     "EntityResolver.resolve_with_priors() argument 'priors'"),
])
def test_argument_errors(cities, call, error, start):
    with pytest.raises(error, match="^" + re.escape(start + ": ")):
        call(cities)


def test_conversion_order_reports_the_first_bad_parameter(cities):
    # top_n comes before include_explanations in the signature.
    with pytest.raises(OverflowError, match="top_n"):
        cities.resolve_response("p", top_n=-1, include_explanations=1)
    # Simple conversions come before priors are parsed.
    with pytest.raises(TypeError, match="top_n"):
        cities.resolve_with_priors("p", None, top_n="x")


def test_methods_reject_a_foreign_self():
    with pytest.raises(TypeError):
        EntityResolver.resolve("not a resolver", "q")
