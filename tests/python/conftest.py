"""Helpers and fixtures shared by the Python tests (imported as `from conftest import ...`)."""
import subprocess
import sys
import textwrap


def names(candidates):
    """The names of a candidate list, in order."""
    return [c["name"] for c in candidates]


def boosts(resolver, query):
    """Each candidate's prior boost for `query` (None where it has none)."""
    return {c["name"]: c.get("prior_boost") for c in resolver.resolve(query)}


def write(tmp_path, text, name="data.csv"):
    """A file in `tmp_path` holding `text` (str as UTF-8, or bytes as they are)."""
    path = tmp_path / name
    path.write_bytes(text.encode("utf-8") if isinstance(text, str) else text)
    return path


def run_python(code, *options, timeout=60):
    """Runs `code` (dedented) in a fresh interpreter and returns the finished process."""
    return subprocess.run([sys.executable, *options, "-c", textwrap.dedent(code)],
                          capture_output=True, text=True, timeout=timeout)
