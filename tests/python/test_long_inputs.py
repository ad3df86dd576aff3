"""Long and hostile inputs: memory stays linear in the size of the texts (those cases run in a
child process whose address space is limited (RLIMIT_AS), so an allocation that grows with the
square of a text fails there instead of exhausting the machine), and a huge value costs a query
about what a short one does (by the ratio of two CPU times measured in one run).

Each bound on a ratio lies far from both sides: from the ratio the fault it guards against gave
(measured on the commit before its mend), and from the worst ratio measured with the machine
busy (a build of the project on twice as many jobs as cores beside it, load average 16 to 21)."""
import random
import sys
import time

import pytest

import velkorin
from conftest import company_names, document_words, invented_words, run_limited
from velkorin import EntityResolver

resource = pytest.importorskip("resource")


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="needs /proc/self/status")
def test_long_texts_of_many_distinct_characters_fit_in_linear_memory():
    # About 1 MiB of random CJK characters, as a query and as two values of one resolver. Bit
    # masks with a row per distinct character and 64-character block would take gigabytes.
    result = run_limited("""
        import random
        from velkorin import EntityResolver
        rng = random.Random(5)
        def cjk(n):
            return "".join(chr(0x4E00 + rng.randrange(20000)) for _ in range(n))
        long_values = EntityResolver(["Paris", cjk(120_000), cjk(120_000)])
        long_query = EntityResolver(["Paris", "Lyon", "Marseille"]).resolve(cjk(350_000))
        print(len(long_query), long_values.resolve("paris")[0]["name"])
    """, extra_mib=256)
    assert result.stdout.split()[-1] == "Paris"


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="needs /proc/self/status")
def test_value_of_many_code_tokens_fits_in_linear_memory():
    # 30,000 code-like tokens in one value: its lookup tables file it under every token, which
    # must not copy the whole normal form once per token (gigabytes at the first fuzzy query).
    result = run_limited("""
        from velkorin import EntityResolver
        value = " ".join(f"ab{i:05d}" for i in range(30_000))
        r = EntityResolver([value, "other thing"])
        print(r.resolve("zz ab12345 qq")[0]["name"] == value)
    """, extra_mib=512)
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout.split()[-1] == "True"


def test_memory_estimate_grows_linearly_with_code_tokens():
    def estimate(tokens):
        value = " ".join(f"cd{i:05d}" for i in range(tokens))
        r = EntityResolver([value, "plain value"])
        assert r.resolve(f"cd{tokens // 2:05d} xx")[0]["name"] == value  # builds the lookup tables
        return r.estimated_memory_bytes()

    small, large = estimate(2_000), estimate(8_000)
    assert large < 5 * small  # four times the tokens; filed copies would give sixteen


def test_long_query_answers_like_its_parts():
    # A long query of random words still gets a bounded answer of the resolver's values.
    rng = random.Random(11)
    words = ["acme", "river", "stone", "delta", "harbor", "zenith", "12", "tier", "unit"]
    r = EntityResolver(["Acme River", "Stone Delta 12", "Harbor Zenith"])
    query = " ".join(rng.choice(words) for _ in range(20_000))
    names = [c["name"] for c in r.resolve(query, top_n=3)]
    assert len(names) <= 3
    assert set(names) <= {"Acme River", "Stone Delta 12", "Harbor Zenith"}


def _batch_size(call, batch_seconds):
    """How many calls of call() take about `batch_seconds` (1 to 1,000), so that a call of a few
    microseconds is not measured against the clock's own noise."""
    start = time.process_time()
    call()
    return max(1, min(1000, int(batch_seconds / max(time.process_time() - start, 1e-7))))


def _batch(call, calls):
    start = time.process_time()
    for _ in range(calls):
        call()
    return time.process_time() - start


def _time_ratio(slow, fast, rounds=7, batch_seconds=0.005):
    """The fastest of `rounds` batches of slow() over the fastest batch of fast(), run in turn,
    in CPU time of the process (time a busy machine gives to others is not counted). A batch
    repeats a call as often as fast() takes about `batch_seconds`."""
    calls = _batch_size(fast, batch_seconds)
    best_slow = best_fast = float("inf")
    for _ in range(rounds):
        best_slow = min(best_slow, _batch(slow, calls))
        best_fast = min(best_fast, _batch(fast, calls))
    return best_slow / best_fast


def _call_time(call, rounds=5, batch_seconds=0.005):
    """The CPU time of one call of call(): the fastest of `rounds` batches, over their calls."""
    calls = _batch_size(call, batch_seconds)
    return min(_batch(call, calls) for _ in range(rounds)) / calls


def _named(answer):
    """What an answer names: (field, value) of catalog candidates, names of a resolver's."""
    return [(c.get("field"), c.get("value", c.get("name"))) for c in answer]


def test_a_huge_value_costs_a_query_what_a_short_one_does():
    # A name column of 1,201 companies on two rows each, and a value of 3 MB on one row, which the
    # profiling sample (the 1,000 most frequent values) leaves out, so that only the field's
    # resolver holds it. Every query below reaches it (a phonetic hit) and turns it away; it
    # used to be scored on every metric first: ratios of 2,823 (resolve), 123 (resolve_anywhere)
    # and 17,523 (EntityResolver.resolve). Now 1.0 to 2.0, and at most 2.2 on a busy machine (the
    # EntityResolver's: the value still costs it a microsecond or two).
    # A subtler fault, one read of the value a call, must cross the bound too: each call is short
    # beside a read (one normalisation of the value, timed here: about 7 ms against 0.02 ms for
    # resolve, 0.03 ms for resolve_anywhere of two words and 0.006 ms for the EntityResolver, so
    # such a fault gives ratios of about 400, 250 and 1,200). The sentence 'invoices of Wayne inc
    # 5 in Lyon' costs resolve_anywhere 1 ms, and a read of a value of 1 MB gave it only 2.9.
    huge = invented_words(3_000_000)
    cities = ["Lyon", "Paris", "Marseille", "Nice", "Lille", "Nantes"]
    rows = [{"name": name, "city": cities[i % 6]}
            for i, name in enumerate(company_names()) for _ in range(2)]
    plain = velkorin.index_records(rows)
    taxed = velkorin.index_records(rows + [{"name": huge, "city": "Lyon"}])
    assert taxed.field("records", "name")["resolver_value_count"] == 1202
    plain_resolver = EntityResolver(company_names())
    taxed_resolver = EntityResolver(company_names() + [huge])
    cases = {  # the call with the huge value, the same call without
        "resolve": (lambda: taxed.resolve("Lyon"), lambda: plain.resolve("Lyon")),
        "resolve_anywhere": (lambda: taxed.resolve_anywhere("in Lyon"),
                             lambda: plain.resolve_anywhere("in Lyon")),
        "EntityResolver.resolve": (lambda: taxed_resolver.resolve("Wayne Lyon"),
                                   lambda: plain_resolver.resolve("Wayne Lyon")),
    }
    bound = 20
    for name, (with_huge, without) in cases.items():
        assert _named(with_huge()) == _named(without()), name  # the huge value is no answer
        ratio = _time_ratio(with_huge, without)
        assert ratio <= bound, f"{name}: {ratio:.1f} times as long with the huge value"
        one_read = 1 + _call_time(lambda: velkorin.normalize(huge)) / _call_time(without)
        assert one_read >= 3 * bound, f"{name}: one read of the value a call gives only {one_read:.1f}"


def test_a_huge_document_value_costs_a_span_search_what_its_absence_does():
    # A value of 2 MB in the name column (left out of the profiling sample, so only the field's
    # resolver holds it) made of the companies' own words, numbers and invented words, as a
    # pasted document. The spans of each sentence that name 'Acme' reach it and the tests turn
    # it away; each span used to read it whole (its metrics, the conflict tests, copies of it):
    # ratios of 55 and 39. Now about 1.0, and at most 1.3 on a busy machine. The first call reads
    # it once for the field.
    cities = ["Lyon", "Paris", "Marseille", "Nice", "Lille", "Nantes"]
    rows = [{"name": name, "city": cities[i % 6]}
            for i, name in enumerate(company_names()) for _ in range(2)]
    plain = velkorin.index_records(rows)
    taxed = velkorin.index_records(rows + [{"name": document_words(2_000_000), "city": "Lyon"}])
    assert taxed.field("records", "name")["resolver_value_count"] == 1202
    for text in ["show me Acme rhlhvh 7 please", "orders of Acme mvg 5 from Paris"]:
        assert _named(taxed.resolve_anywhere(text)) == _named(plain.resolve_anywhere(text)), text
        ratio = _time_ratio(lambda: taxed.resolve_anywhere(text),
                            lambda: plain.resolve_anywhere(text))
        assert ratio <= 8, f"{text!r}: {ratio:.1f} times as long with the huge value"


def test_a_long_value_that_sentences_meet_costs_a_few_normalisations_of_it():
    # A value of 3 MB in the name column (left out of the profiling sample) made of the companies'
    # own words and numbers: the spans of these sentences make it a candidate that passes the
    # conflict tests, so its evidence, ranking score, rerank and ambiguity group read it too. After
    # one call has read it for the field, a call costs about three normalisations of it at most
    # (velkorin.normalize, timed in the same run; 3.8 on a busy machine); each of those steps used
    # to read it whole for each span: 38, 27 and 49 normalisations a call.
    cities = ["Lyon", "Paris", "Marseille", "Nice", "Lille", "Nantes"]
    rows = [{"name": name, "city": cities[i % 6]}
            for i, name in enumerate(company_names()) for _ in range(2)]
    huge = document_words(3_000_000)
    catalog = velkorin.index_records(rows + [{"name": huge, "city": "Lyon"}])
    # No word of a frame ('of') before 'Wayne': the value, which holds none, is found through
    # 'orders wayne' and 'wayne', not dropped as found through 'of wayne'.
    orders, invoices = "orders Wayne inc 5 from Paris", "Wayne invoices inc 5 in Lyon"
    calls = {
        orders: lambda: catalog.resolve_anywhere(orders),
        invoices: lambda: catalog.resolve_anywhere(invoices),
        f"{orders} (response)": lambda: catalog.resolve_anywhere_response(orders)["candidates"],
    }
    for name, call in calls.items():
        # The first call reads the value for the field; the value is kept, so every step after
        # the conflict tests reads it.
        assert huge in [c["value"] for c in call()], name
        ratio = _time_ratio(call, lambda: velkorin.normalize(huge), rounds=5)
        assert ratio <= 10, f"{name!r}: {ratio:.1f} normalisations of the value"
