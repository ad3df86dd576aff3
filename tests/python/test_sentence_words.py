"""resolve_anywhere on sentences: a designator among other words names the value with its
number."""
import pytest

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
