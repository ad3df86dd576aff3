"""The module function normalize: all four normalisation steps, and its argument check."""
import pytest

import velkorin


class Text(str):
    pass


@pytest.mark.parametrize("text, expected", [
    ("  Crème-Brûlée  ", "creme brulee"),
    ("", ""),
    ("!!! ...", ""),
    ("Straße", "strasse"),
    ("Ærøskøbing", "aeroskobing"),
    ("O'Brien & Sons, Ltd.", "o brien sons ltd"),
    ("a\tb\n\u00a0c\u3000d", "a b c d"),
    ("ＡＢＣ ①", "abc 1"),
    ("ΟΔΟΣ", "οδος"),
    ("Москва", "москва"),
    ("東京都", "東京都"),
    (Text("Paris"), "paris"),
])
def test_normalize(text, expected):
    result = velkorin.normalize(text)
    assert result == expected
    assert type(result) is str


@pytest.mark.parametrize("bad", [5, None, b"abc", bytearray(b"abc"), ["a"]])
def test_normalize_takes_only_str(bad):
    with pytest.raises(TypeError, match=r"^argument 'text': "):
        velkorin.normalize(bad)


def test_normalize_refuses_unencodable_text():
    with pytest.raises(UnicodeEncodeError):
        velkorin.normalize("a\ud800b")
