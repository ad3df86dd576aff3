"""The examples of README.md, run as a reader would run them: its python blocks in order, in one
namespace, in a folder holding the quick start's database (made by examples/catalog_quickstart.py).

Every expression whose value is not None must show that value in the comment after it: the
comment on its last line or, when it has none, the comment lines right below it. The shown
result goes on in the comment lines below whose "#" stands in the same column, and "..." in it
stands for any text (doctest's ELLIPSIS). Other comments are notes. A failure lists every example
that no longer shows what it gives, with its line in README.md and what it gives now."""
import ast
import doctest
import importlib.util
import io
import pathlib
import re
import tokenize

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECKER = doctest.OutputChecker()
OPTIONS = doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE


def python_blocks(text):
    """Each python block of `text` with the line in `text` where its code starts."""
    for match in re.finditer(r"^```python\n(.*?)^```", text, re.M | re.S):
        yield match.group(1), text.count("\n", 0, match.start(1)) + 1


def shown_result(statement, lines, comments):
    """The result the comments after `statement` show, or None."""
    def comment_only(number):
        return number in comments and lines[number - 1].lstrip().startswith("#")

    first = statement.end_lineno
    if first not in comments:
        first += 1
        if not comment_only(first):
            return None
    column, text = comments[first]
    parts = [text]
    number = first + 1
    while comment_only(number) and comments[number][0] == column:
        parts.append(comments[number][1])
        number += 1
    return " ".join(parts)


def run_block(code, first_line, namespace):
    """Runs one block; yields (README line, shown, given) for each expression it shows wrongly."""
    lines = code.splitlines()
    comments = {token.start[0]: (token.start[1], token.string[1:].strip())
                for token in tokenize.generate_tokens(io.StringIO(code).readline)
                if token.type == tokenize.COMMENT}
    for statement in ast.parse(code).body:
        line = first_line + statement.lineno - 1
        if not isinstance(statement, ast.Expr):
            exec(compile(ast.Module([statement], []), f"README.md:{line}", "exec"), namespace)
            continue
        value = eval(compile(ast.Expression(statement.value), f"README.md:{line}", "eval"),
                     namespace)
        if value is None:
            continue
        shown = shown_result(statement, lines, comments)
        given = repr(value)
        if shown is None or not CHECKER.check_output(shown + "\n", given + "\n", OPTIONS):
            yield line, shown, given


def make_quickstart_database(path):
    spec = importlib.util.spec_from_file_location(
        "catalog_quickstart", ROOT / "examples" / "catalog_quickstart.py")
    quickstart = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(quickstart)
    quickstart.make_database(path)


def test_every_example_shows_what_it_gives(tmp_path, monkeypatch):
    make_quickstart_database(tmp_path / "world.db")
    monkeypatch.chdir(tmp_path)
    namespace = {}
    wrong = []
    blocks = list(python_blocks((ROOT / "README.md").read_text(encoding="utf-8")))
    assert len(blocks) >= 2
    for code, first_line in blocks:
        wrong += run_block(code, first_line, namespace)
    assert not wrong, "\n".join(f"README.md line {line}: shows {shown}\n    gives {given}"
                                for line, shown, given in wrong)
