"""Priors as every resolve method with a `priors` parameter reads them: the three accepted
shapes, what is refused and with which exception, and how call priors apply."""
import math
from collections import namedtuple

import pytest

from velkorin import EntityResolver

SHAPE = "each prior must be a dict, (value, score), or (value, score, valid_from_year, valid_to_year)"
NOT_ITERABLE = "priors must be an iterable of dicts or tuples: {'value': str, 'score': float}"


@pytest.fixture(scope="module")
def twins():
    # Both values normalise to "paris", so a query for it has two candidates a prior can lift.
    return EntityResolver(["Paris", "paris!"])


def boost(response):
    return {c["name"]: c.get("prior_boost") for c in response["candidates"]}


Pair = namedtuple("Pair", "value score")


@pytest.mark.parametrize("priors, expected", [
    ([("Paris", 1)], 0.75),                                  # int score
    ([("Paris", True)], 0.75),                               # bool score
    ([Pair("Paris", 0.5)], 0.375),                           # tuple subclass
    ([("Paris", 0.5, None, 2001)], None),                    # limited to years: no context year
    ([{"value": "Paris", "score": 0.5, "valid_from_year": None, "extra": 1}], 0.375),
    ([{"value": "Paris", "score": 7.5}], 0.75),              # clamped when applied
    ([{"value": "Paris", "score": -2}], None),
    ([{"value": "Paris", "score": math.nan}], None),
    ([("Paris", 0.2), ("Paris", 0.6)], 0.45),                # a later prior replaces an earlier one
    ([], None),
    ((p for p in [("Paris", 1.0)]), 0.75),                   # any iterable
])
def test_accepted_shapes(twins, priors, expected):
    got = boost(twins.resolve_with_priors("paris", priors))
    if expected is None:
        assert set(got.values()) == {None}
    else:
        assert got == {"Paris": pytest.approx(expected), "paris!": pytest.approx(expected)}


def test_years_select_priors(twins):
    priors = [("Paris", 0.5, 1990, 2000), {"value": "Paris", "score": 1.0, "valid_from_year": 2010}]
    assert boost(twins.resolve_with_priors("paris", priors, context_year=1995))["Paris"] == pytest.approx(0.375)
    assert boost(twins.resolve_with_priors("paris", priors, context_year=2020))["Paris"] == pytest.approx(0.75)
    assert boost(twins.resolve_with_priors("paris", priors, context_year=2005))["Paris"] is None


@pytest.mark.parametrize("priors, error, message", [
    (None, ValueError, NOT_ITERABLE),
    (5, ValueError, NOT_ITERABLE),
    ([["Paris", 1.0]], ValueError, SHAPE),                    # a list is not a tuple
    ([("Paris", 1.0, 1990.5, None)], ValueError, SHAPE),      # a float year
    ([("Paris", 1.0, 2**31, None)], ValueError, SHAPE),       # tuple failures are silent
    ([("Paris",)], ValueError, SHAPE),
    ([(3, 1.0)], ValueError, SHAPE),
    (["Paris"], ValueError, SHAPE),
    ({"value": "Paris", "score": 1.0}, ValueError, SHAPE),    # a dict iterates over its keys
    ([{"score": 1.0}], ValueError, "prior dict is missing 'value'"),
    ([{}], ValueError, "prior dict is missing 'value'"),
    ([{"value": "Paris"}], ValueError, "prior dict is missing 'score'"),
    ([{"value": 3, "score": 1.0}], TypeError, None),
    ([{"value": "Paris", "score": "high"}], TypeError, None),
    ([{"value": "Paris", "score": 1.0, "valid_to_year": 2**31}], OverflowError, None),
    ([{"value": "Paris", "score": 1.0, "valid_to_year": "2000"}], TypeError, None),
])
def test_refused(twins, priors, error, message):
    with pytest.raises(error) as info:
        twins.resolve_with_priors("paris", priors)
    if message is not None:
        assert str(info.value) == message


def test_dict_subclass_hooks_are_not_used(twins):
    class Defaulting(dict):
        def __missing__(self, key):
            return 1.0

    with pytest.raises(ValueError, match="^prior dict is missing 'score'$"):
        twins.resolve_with_priors("paris", [Defaulting(value="Paris")])


def test_iterator_errors_pass_through(twins):
    def failing():
        yield ("Paris", 1.0)
        raise RuntimeError("iterator broke")

    with pytest.raises(RuntimeError, match="iterator broke"):
        twins.resolve_with_priors("paris", failing())


def test_none_means_no_call_priors_where_optional(twins):
    assert twins.resolve_many_response(["paris"], priors=None)[0]["candidates"]
    assert twins.resolve_anchor_token_response("paris", priors=None)["query"] == "paris"
