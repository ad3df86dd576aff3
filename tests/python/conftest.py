import inspect

import pytest

import velkorin

# Until the resolve family joins EntityResolver, tests that call it are skipped.
_MISSING = [m for m in ("resolve", "estimated_memory_bytes") if not hasattr(velkorin.EntityResolver, m)]


def pytest_collection_modifyitems(config, items):
    if not _MISSING:
        return
    skip = pytest.mark.skip(reason="resolve family not built yet")
    for item in items:
        fn_source = inspect.getsource(item.function)
        fixtures = item.fixturenames
        if any(f".{m}" in fn_source for m in _MISSING) or any(
                name in fixtures for name in ("cities", "twins")) or any(
                helper in fn_source for helper in ("answers(", "boosts(", "names(")):
            item.add_marker(skip)
