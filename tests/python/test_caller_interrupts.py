"""A KeyboardInterrupt, SystemExit or other BaseException that is not an Exception, raised by the
caller's own code while a call reads its arguments (str(), float(), __index__, iteration, item
lookup, __fspath__), reaches the caller unchanged in every method of both classes: it is never
turned into the ValueError that an Exception raised there becomes."""
import pytest

import velkorin
from velkorin import DatasetCatalog, EntityResolver


class Stop(BaseException):
    pass


class Raising:
    """Raises the exception it holds from every conversion the system may ask of it."""

    def __init__(self, exc):
        self.exc = exc

    def _raise(self, *args):
        raise self.exc

    __str__ = __float__ = __index__ = __iter__ = __getitem__ = __fspath__ = _raise


def raising_after_one(exc):
    yield {"value": "a", "a": "x"}
    raise exc


@pytest.fixture(scope="module")
def resolver():
    return EntityResolver(["Paris", "Lyon"])


@pytest.fixture(scope="module")
def catalog():
    return velkorin.index_records([{"city": c} for c in ("Paris", "Lyon", "Nice")])


def alias_entry(aliases):
    return [{"table": "records", "column": "city", "canonical": "Paris", "aliases": aliases}]


# Each case calls one method with `bad` (a Raising) placed where the caller's code runs.
CASES = {
    "resolver records iterable": lambda r, c, bad: EntityResolver.from_records(bad),
    "resolver records iterator": lambda r, c, bad: EntityResolver.from_records(
        raising_after_one(bad.exc)),
    "resolver record lookup": lambda r, c, bad: EntityResolver.from_records([bad]),
    "resolver record value": lambda r, c, bad: EntityResolver.from_records([{"value": bad}]),
    "resolver record alias list": lambda r, c, bad: EntityResolver.from_records(
        [{"value": "a", "aliases": bad}]),
    "resolver record alias item": lambda r, c, bad: EntityResolver.from_records(
        [{"value": "a", "aliases": [bad]}]),
    "resolver record prior": lambda r, c, bad: EntityResolver.from_records(
        [{"value": "a", "p": bad}], prior_key="p"),
    "resolver record frequency": lambda r, c, bad: EntityResolver.from_records(
        [{"value": "a", "f": bad}], frequency_key="f"),
    "resolver values": lambda r, c, bad: EntityResolver(bad),
    "resolver load path": lambda r, c, bad: EntityResolver.load(bad),
    "top_n": lambda r, c, bad: r.resolve("Paris", top_n=bad),
    "priors iterable": lambda r, c, bad: r.resolve_with_priors("Paris", bad),
    "prior score": lambda r, c, bad: r.resolve_with_priors("Paris", [("Paris", bad)]),
    "prior year": lambda r, c, bad: r.resolve_with_priors("Paris", [("Paris", 0.5, bad, None)]),
    "prior dict score": lambda r, c, bad: r.resolve_with_priors(
        "Paris", [{"value": "Paris", "score": bad}]),
    "many priors": lambda r, c, bad: r.resolve_many_response(["Paris"], priors=[("Paris", bad)]),
    "anchor priors": lambda r, c, bad: r.resolve_anchor_token_response(
        "Paris", priors=[("Paris", bad)]),
    "catalog records iterable": lambda r, c, bad: velkorin.index_records(bad),
    "catalog records iterator": lambda r, c, bad: DatasetCatalog.from_records(
        raising_after_one(bad.exc)),
    "catalog record key": lambda r, c, bad: velkorin.index_records([{bad: "x"}]),
    "catalog record value": lambda r, c, bad: velkorin.index_records([{"a": bad}]),
    "catalog aliases iterable": lambda r, c, bad: velkorin.index_records([{"a": "x"}],
                                                                         aliases=bad),
    "catalog alias list": lambda r, c, bad: velkorin.index_records(
        [{"city": "Paris"}], aliases=alias_entry(bad)),
    "catalog alias item": lambda r, c, bad: velkorin.index_records(
        [{"city": "Paris"}], aliases=alias_entry([bad])),
    "catalog csv path": lambda r, c, bad: velkorin.index_csv(bad),
    "catalog priors iterable": lambda r, c, bad: c.resolve("Paris", priors=bad),
    "catalog prior score": lambda r, c, bad: c.resolve("Paris", priors=[("Paris", bad)]),
    "catalog prior year": lambda r, c, bad: c.resolve_anywhere(
        "in Paris", priors=[("Paris", 0.5, None, bad)]),
    "catalog context values": lambda r, c, bad: c.resolve("Paris", context_values=bad),
    "catalog context value": lambda r, c, bad: c.resolve("Paris", context_values=[{"table": bad}]),
    "catalog texts": lambda r, c, bad: c.resolve_many(bad),
}


@pytest.mark.parametrize("exc_type", [KeyboardInterrupt, SystemExit, Stop])
@pytest.mark.parametrize("case", CASES)
def test_interrupts_pass_unchanged(resolver, catalog, case, exc_type):
    exc = exc_type("from the caller")
    with pytest.raises(exc_type) as info:
        CASES[case](resolver, catalog, Raising(exc))
    assert info.value is exc
