"""Reads of a caller's path (snapshot loads, CSV files, SQLite databases) take only a regular
file: a FIFO, a pipe, a device or a directory is refused at once with a message naming it,
never waited on with the interpreter lock held, and never read as if it were a file."""
import json
import os

import pytest

from conftest import run_python
import velkorin
from velkorin import DatasetCatalog, EntityResolver


def refusal(path, kind="a FIFO"):
    return f"'{path}' is {kind}, not a regular file"


def expected_messages(path, kind="a FIFO"):
    """Every read of `path` with the message it must fail with."""
    refused = refusal(path, kind)
    snapshot = f"failed to read resolver snapshot '{path}': {refused}"
    return {
        "DatasetCatalog.load": snapshot,
        "DatasetCatalog.from_file": snapshot,
        "EntityResolver.load": snapshot,
        "EntityResolver.from_file": snapshot,
        "index_csv": f"csv error: {refused}",
        "DatasetCatalog.from_csv": f"csv error: {refused}",
        "index_csv auto": f"io error: {refused}",
        "EntityResolver.from_csv": f"failed to open CSV '{path}': {refused}",
        "EntityResolver.from_csv auto": f"io error: {refused}",
        "index_sqlite": f"io error: {refused}",
        "DatasetCatalog.from_sqlite": f"io error: {refused}",
    }


def messages_of_reads(path):
    """The message each read of `path` fails with ("no error" for one that succeeds). A FIFO
    without a writer blocked each of these reads for ever, with the interpreter lock held, so a
    child process runs them all under a timeout."""
    child = run_python(f"""
        import json
        import velkorin
        from velkorin import DatasetCatalog, EntityResolver
        path = {path!r}
        calls = {{
            "DatasetCatalog.load": lambda: DatasetCatalog.load(path),
            "DatasetCatalog.from_file": lambda: DatasetCatalog.from_file(path),
            "EntityResolver.load": lambda: EntityResolver.load(path),
            "EntityResolver.from_file": lambda: EntityResolver.from_file(path),
            "index_csv": lambda: velkorin.index_csv(path),
            "DatasetCatalog.from_csv": lambda: DatasetCatalog.from_csv(path),
            "index_csv auto": lambda: velkorin.index_csv(path, delimiter="auto"),
            "EntityResolver.from_csv": lambda: EntityResolver.from_csv(path, "v"),
            "EntityResolver.from_csv auto": lambda: EntityResolver.from_csv(
                path, "v", delimiter="auto"),
            "index_sqlite": lambda: velkorin.index_sqlite(path),
            "DatasetCatalog.from_sqlite": lambda: DatasetCatalog.from_sqlite(path),
        }}
        messages = {{}}
        for name, call in calls.items():
            try:
                call()
                messages[name] = "no error"
            except ValueError as e:
                messages[name] = str(e)
        print(json.dumps(messages))
    """, timeout=30)
    assert child.returncode == 0, child.stderr
    return json.loads(child.stdout)


def test_a_fifo_without_a_writer_is_refused_at_once(tmp_path):
    fifo = str(tmp_path / "pipe")
    os.mkfifo(fifo)
    assert messages_of_reads(fifo) == expected_messages(fifo)
    assert os.path.exists(fifo) and not os.path.isfile(fifo)


# A pipe's bytes were read once for the headers and found gone by the reads that followed: the
# catalog had headers and no rows. It is refused instead.
def test_a_pipe_is_refused_not_half_read():
    read_end, write_end = os.pipe()
    try:
        os.write(write_end, b"city\nParis\nLyon\nNice\n")
        os.close(write_end)
        path = f"/dev/fd/{read_end}"
        for call in (lambda: velkorin.index_csv(path),
                     lambda: velkorin.index_csv(path, delimiter="auto"),
                     lambda: EntityResolver.from_csv(path, "city")):
            with pytest.raises(ValueError, match=f"{refusal(path)}$"):
                call()
    finally:
        os.close(read_end)


def test_devices_and_folders_are_refused(tmp_path):
    null = refusal("/dev/null", "a character device")
    with pytest.raises(ValueError, match=f"^failed to read resolver snapshot '/dev/null': {null}$"):
        DatasetCatalog.load("/dev/null")
    with pytest.raises(ValueError, match=f"^csv error: {null}$"):
        velkorin.index_csv("/dev/null")
    with pytest.raises(ValueError, match=f"^io error: {null}$"):
        velkorin.index_sqlite("/dev/null")
    # A folder is named as a FIFO is, by every read.
    folder = str(tmp_path)
    assert messages_of_reads(folder) == expected_messages(folder, "a directory")


def test_a_regular_file_behind_a_link_is_read(tmp_path):
    data = tmp_path / "cities.csv"
    data.write_text("city\nParis\nLyon\nNice\n")
    link = tmp_path / "link.csv"
    link.symlink_to(data)
    catalog = velkorin.index_csv(link)
    assert catalog.field("link", "city")["stats"]["row_count"] == 3
