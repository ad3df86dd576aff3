"""EntityResolver.from_csv: reader settings, column search, headerless files, aliases, priors,
frequencies and every message a caller can meet."""
import pathlib
import re

import pytest

from conftest import boosts, write
from velkorin import EntityResolver


def test_values_aliases_and_quoting(tmp_path):
    path = write(tmp_path, 'name,alias\n"Paris, France",Lutetia|Paname| |Lutetia\nLyon,\n')
    r = EntityResolver.from_csv(path, "name", "alias")
    assert r.len() == 2
    hit = r.resolve("Paname")[0]
    assert (hit["name"], hit["matched_alias"]) == ("Paris, France", "paname")


def test_str_and_pathlike_paths_are_accepted(tmp_path):
    path = write(tmp_path, "v\na\nb\n")
    assert EntityResolver.from_csv(str(path), "v").len() == 2
    assert EntityResolver.from_csv(pathlib.Path(path), "v").len() == 2
    with pytest.raises(TypeError, match=r"^argument 'path': "):
        EntityResolver.from_csv(bytes(path), "v")


def test_header_cells_and_column_names_are_trimmed(tmp_path):
    path = write(tmp_path, " Name ,x\nParis,1\n")
    assert EntityResolver.from_csv(path, "  Name\t").len() == 1


def test_repeated_values_are_separate_entries(tmp_path):
    path = write(tmp_path, "v,a\nParis,P1\nParis,P2\n")
    r = EntityResolver.from_csv(path, "v", "a")
    assert r.len() == 2
    assert r.resolve("P2")[0]["matched_alias"] == "p2"


def test_empty_alias_separator_keeps_the_cell_whole(tmp_path):
    path = write(tmp_path, "v,a\nZzyzx, a|b \n")
    whole = EntityResolver.from_csv(path, "v", "a", alias_separator="")
    assert whole.resolve("a|b")[0].get("matched_alias") == "a b"  # one alias, as indexed
    split = EntityResolver.from_csv(path, "v", "a")
    assert all(c.get("matched_alias") != "a b" for c in split.resolve("a b"))


def test_headerless_columns_are_numbered(tmp_path):
    path = write(tmp_path, "x,Paris\ny,Lyon\n")
    r = EntityResolver.from_csv(path, "column_2", has_headers=False)
    assert r.len() == 2
    assert r.resolve("Paris")[0]["name"] == "Paris"


@pytest.mark.parametrize("delimiter, text", [
    ("auto", "v;w\na;1\nb;2\n"),
    ("  AUTO ", "v\tw\na\t1\nb\t2\n"),
    (" ", "v w\na 1\nb 2\n"),
    (";", "v;w\na;1\nb;2\n"),
])
def test_delimiters(tmp_path, delimiter, text):
    assert EntityResolver.from_csv(write(tmp_path, text), "v", delimiter=delimiter).len() == 2


def test_prior_column(tmp_path):
    path = write(tmp_path, "v,p\nParis,0.7\nparis!,\nx,\n,abc\n")  # blank value rows are skipped
    r = EntityResolver.from_csv(path, "v", prior_column="p")
    assert r.len() == 3
    assert boosts(r, "paris") == {"Paris": pytest.approx(0.7 * 0.75), "paris!": pytest.approx(0.7 * 0.75)}


def test_frequency_column(tmp_path):
    path = write(tmp_path, "v,f\nLyon,100\nLYON!,0\nNice,10\nnice.,\n")
    r = EntityResolver.from_csv(path, "v", frequency_column="f")
    assert boosts(r, "lyon") == {"Lyon": pytest.approx(0.75), "LYON!": pytest.approx(0.75)}
    assert boosts(r, "nice") == {"Nice": pytest.approx(0.375), "nice.": pytest.approx(0.375)}


def test_only_punctuation_values_give_an_empty_resolver(tmp_path):
    r = EntityResolver.from_csv(write(tmp_path, "v\n!!!\n"), "v")
    assert r.is_empty()
    assert r.resolve("anything") == []


@pytest.mark.parametrize("text, args, kwargs, message", [
    ("v\n  \n\t\n", ("v",), {}, "CSV '{p}' did not contain any non-empty values in column 'v'"),
    ("v\na\n", ("  ",), {}, "value_column must not be empty"),
    ("v,p,f\na,1,1\n", ("v",), {"prior_column": "p", "frequency_column": "f"},
     "provide either a prior score key/column or a frequency key/column, not both"),
    ("v\na\n", ("v",), {"delimiter": ";;"}, "delimiter must be exactly one UTF-8 byte"),
    ("v\na\n", ("v",), {"delimiter": ""}, "delimiter must be exactly one UTF-8 byte"),
    ("v\na\n", ("v",), {"delimiter": "§"}, "delimiter must be exactly one UTF-8 byte"),
    ("a,b\n1,2\n", ("v",), {}, "value_column 'v' was not found in CSV '{p}'; available columns: a, b"),
    ("v,b\n1,2\n", ("v", "al"), {}, "aliases_column 'al' was not found in CSV '{p}'; available columns: v, b"),
    ("", ("v",), {}, "value_column 'v' was not found in CSV '{p}'; available columns: "),
    ("", ("column_1",), {"has_headers": False},
     "headerless CSV '{p}' requires at least one data row to infer columns"),
    ("v,p\na,1.5\n", ("v",), {"prior_column": "p"}, "prior score must be between 0.0 and 1.0"),
    ("v,p\na,abc\n", ("v",), {"prior_column": "p"}, "numeric prior/frequency value must parse as a number"),
    ("v,p\na,-1\n", ("v",), {"prior_column": "p"},
     "numeric prior/frequency value must be a finite non-negative number"),
    ("v,f\na,inf\n", ("v",), {"frequency_column": "f"},
     "numeric prior/frequency value must be a finite non-negative number"),
    ("v\na\n", ("v",), {"max_candidates": 0}, "max_candidates must be greater than 0"),
])
def test_messages(tmp_path, text, args, kwargs, message):
    path = write(tmp_path, text)
    with pytest.raises(ValueError) as info:
        EntityResolver.from_csv(path, *args, **kwargs)
    assert str(info.value) == message.format(p=path)


@pytest.mark.parametrize("text, verb", [
    ("v,w\na,1\nb\n", "read row from"),          # one field short
    (b"v\n\xff\xfe\n", "read row from"),          # not UTF-8
    (b"\xff\n", "read headers from"),
])
def test_unreadable_records(tmp_path, text, verb):
    path = write(tmp_path, text)
    with pytest.raises(ValueError, match=f"^failed to {verb} CSV '{re.escape(str(path))}': .+"):
        EntityResolver.from_csv(path, "v")


def test_headerless_unreadable_first_record(tmp_path):
    path = write(tmp_path, b"\xff\n")
    with pytest.raises(ValueError, match=f"^failed to read first row from CSV '{re.escape(str(path))}': .+"):
        EntityResolver.from_csv(path, "column_1", has_headers=False)


def test_missing_file(tmp_path):
    path = tmp_path / "missing.csv"
    with pytest.raises(ValueError, match=rf"^failed to open CSV '{re.escape(str(path))}': No such file or directory \(os error 2\)$"):
        EntityResolver.from_csv(path, "v")
    with pytest.raises(ValueError, match=r"^io error: No such file or directory \(os error 2\)$"):
        EntityResolver.from_csv(path, "v", delimiter="auto")


def test_setting_errors_come_after_reading_the_whole_file(tmp_path):
    path = write(tmp_path, "v,w\na,1\nb\n")
    with pytest.raises(ValueError, match="^failed to read row from CSV"):
        EntityResolver.from_csv(path, "v", max_candidates=0)
