"""Snapshots, files and counters: which byte form is written, what survives a round trip,
the file messages, and saves that never destroy the previous file."""
import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import textwrap

import pytest

from conftest import run_python, save_over_size_limit
from velkorin import EntityResolver

VERSION_2 = (2).to_bytes(4, "little")
VALUES = ["Paris", "Lyon", "Marseille", "Saint-Étienne"]


@pytest.fixture(scope="module")
def plain():
    return EntityResolver(VALUES, {"Paris": ["Lutetia"]}, max_edit_distance=1, min_raw_score=0.5,
                          reject_numeric_mismatch=False)


@pytest.fixture(scope="module")
def with_priors():
    return EntityResolver.from_records(
        [{"value": "Paris", "p": 0.8}, {"value": "paris!"}, {"value": "Lyon", "p": 0.3}], prior_key="p")


def answers(r):
    return [r.resolve_response(q, include_explanations=True)
            for q in ("paris", "lutetia", "marseile", "saint etienne", "nowhere")]


def test_bare_form_round_trip(plain):
    data = plain.to_bytes()
    assert type(data) is bytes
    assert data[:4] != VERSION_2
    copy = EntityResolver.from_bytes(data)
    assert copy.config() == plain.config()
    assert copy.len() == plain.len() == 4
    assert answers(copy) == answers(plain)
    assert EntityResolver.from_bytes(copy.to_bytes()).to_bytes()[:4] != VERSION_2


@pytest.mark.parametrize("values", [["Paris"], ["Paris", "Lyon"]])
def test_bare_form_that_starts_like_a_snapshot_version(values):
    # The bare form starts with the value count, so 1 or 2 values look like versions 1 and 2.
    r = EntityResolver(values, {"Paris": ["Lutetia"]})
    data = r.to_bytes()
    assert data[:4] == len(values).to_bytes(4, "little")
    copy = EntityResolver.from_bytes(data)
    assert copy.len() == len(values)
    assert copy.resolve("lutetia") == r.resolve("lutetia")


def test_priors_round_trip_as_version_2(with_priors):
    data = with_priors.to_bytes()
    assert data[:4] == VERSION_2
    assert with_priors.to_bytes() == data  # the same resolver writes the same bytes
    copy = EntityResolver.from_bytes(data)
    assert copy.to_bytes()[:4] == VERSION_2
    assert copy.resolve("paris") == with_priors.resolve("paris")
    assert {c["name"]: c["prior_boost"] for c in copy.resolve("paris")} == {
        "Paris": pytest.approx(0.6), "paris!": pytest.approx(0.6)}


def test_bytes_subclass_is_accepted(plain):
    class Blob(bytes):
        pass
    assert EntityResolver.from_bytes(Blob(plain.to_bytes())).len() == 4


@pytest.mark.parametrize("data", [b"", b"\x01\x02", None])
def test_bad_bytes(plain, data):
    if data is None:
        data = plain.to_bytes()[:-3]
    with pytest.raises(ValueError, match=r"^serialization error: "):
        EntityResolver.from_bytes(data)


@pytest.mark.parametrize("source", ["plain", "with_priors"])
def test_cut_or_damaged_bytes_never_give_a_broken_resolver(request, source):
    # Every cut and a sample of flipped bytes: either the decoder's error, or a resolver that
    # answers like any other.
    data = request.getfixturevalue(source).to_bytes()
    damaged = [data[:cut] for cut in range(len(data))]
    for offset in range(0, len(data), 7):
        flipped = bytearray(data)
        flipped[offset] ^= 0xA5
        damaged.append(bytes(flipped))
    for blob in damaged:
        try:
            r = EntityResolver.from_bytes(blob)
        except ValueError as e:
            assert str(e).startswith("serialization error: ")
            continue
        for query in ("paris", "lutetia", "marseile"):
            r.resolve_response(query, include_explanations=True)
        EntityResolver.from_bytes(r.to_bytes())


@pytest.mark.parametrize("data", [bytearray(b"x"), memoryview(b"x"), "text"])
def test_from_bytes_wants_bytes(data):
    with pytest.raises(TypeError, match=r"^argument 'data': "):
        EntityResolver.from_bytes(data)


@pytest.mark.parametrize("save, load", [("save", "load"), ("to_file", "from_file")])
def test_file_round_trip(tmp_path, with_priors, save, load):
    path = tmp_path / "resolver.bin"
    assert getattr(with_priors, save)(path) is None
    assert path.read_bytes()[:4] == VERSION_2
    for given in (path, str(path), os.fsencode(path)):
        copy = getattr(EntityResolver, load)(given)
        assert copy.resolve("paris") == with_priors.resolve("paris")


def test_missing_file(tmp_path):
    path = tmp_path / "missing.bin"
    message = rf"^failed to read resolver snapshot '{re.escape(str(path))}': No such file or directory \(os error 2\)$"
    with pytest.raises(ValueError, match=message):
        EntityResolver.load(path)


def test_save_into_a_missing_folder(tmp_path, plain):
    path = tmp_path / "nowhere" / "r.bin"
    with pytest.raises(ValueError, match=rf"^failed to write resolver snapshot '{re.escape(str(path))}': "):
        plain.save(path)


def test_save_where_the_parent_is_a_file(tmp_path, plain):
    parent = tmp_path / "file.txt"
    parent.write_text("keep me")
    with pytest.raises(ValueError, match=r"Not a directory \(os error 20\)$"):
        plain.save(parent / "r.bin")
    assert parent.read_text() == "keep me"


@pytest.mark.parametrize("call, message", [
    (lambda: EntityResolver.load("a\0b"),
     "failed to read resolver snapshot 'a\0b': file name contained an unexpected NUL byte"),
    (lambda: EntityResolver(["x"]).save("a\0b"),
     "failed to write resolver snapshot 'a\0b': file name contained an unexpected NUL byte"),
    (lambda: EntityResolver.load(b"/nonexistent/\xff.bin"),  # shown with U+FFFD
     "failed to read resolver snapshot '/nonexistent/\ufffd.bin': No such file or directory (os error 2)"),
])
def test_path_messages(call, message):
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == message


def test_save_onto_a_folder_keeps_it(tmp_path, plain):
    (tmp_path / "inside").write_text("x")
    with pytest.raises(ValueError, match=r"^failed to write resolver snapshot '.*': Is a directory \(os error 21\)$"):
        plain.save(tmp_path)
    assert [p.name for p in tmp_path.iterdir()] == ["inside"]


@pytest.mark.parametrize("path", [5, None, ["r.bin"]])
def test_save_wants_a_path(plain, path):
    with pytest.raises(TypeError, match=r"^argument 'path': "):
        plain.save(path)


def test_save_replaces_and_keeps_no_temporary_files(tmp_path, plain, with_priors):
    path = tmp_path / "r.bin"
    plain.save(path)
    with_priors.save(path)
    assert path.read_bytes()[:4] == VERSION_2
    assert EntityResolver.load(path).resolve("paris") == with_priors.resolve("paris")
    assert [p.name for p in tmp_path.iterdir()] == ["r.bin"]


def test_save_writes_through_symbolic_links(tmp_path, plain):
    # Saving to a link writes the file it names, as opening the link would, even when that file
    # does not exist yet; the link itself stays a link.
    (tmp_path / "old.bin").write_bytes(b"old")
    for link, target in (("to_old", "old.bin"), ("to_new", "new.bin"), ("chain", "to_new")):
        (tmp_path / link).symlink_to(target)
    for link, written in (("to_old", "old.bin"), ("chain", "new.bin")):
        plain.save(tmp_path / link)
        assert (tmp_path / link).is_symlink()
        assert EntityResolver.load(tmp_path / written).len() == plain.len()
    (tmp_path / "dangling").symlink_to(tmp_path / "nowhere" / "r.bin")
    with pytest.raises(ValueError, match=r"No such file or directory \(os error 2\)$"):
        plain.save(tmp_path / "dangling")
    assert (tmp_path / "dangling").is_symlink()
    assert sorted(p.name for p in tmp_path.iterdir()) == [
        "chain", "dangling", "new.bin", "old.bin", "to_new", "to_old"]


def test_save_never_replaces_a_file_the_caller_may_not_write():
    # A read-only snapshot stays as it is, also though its folder is writable. Root may write
    # anything, so the check runs as an ordinary user after the module is loaded.
    folder = tempfile.mkdtemp()
    try:
        os.chmod(folder, 0o777)
        path = os.path.join(folder, "r.bin")
        code = textwrap.dedent(f"""
            import os
            from velkorin import EntityResolver
            path = {path!r}
            with open(path, "wb") as f:
                f.write(b"keep")
            os.chmod(path, 0o444)
            if os.getuid() == 0:
                os.chown(path, 65534, 65534)
                os.setuid(65534)
            try:
                EntityResolver(["a"]).save(path)
            except ValueError as e:
                print(e)
        """)
        result = run_python(code)
        assert result.returncode == 0, result.stderr
        assert result.stdout == (f"failed to write resolver snapshot '{path}': "
                                 "Permission denied (os error 13)\n")
        assert pathlib.Path(path).read_bytes() == b"keep"
        assert os.listdir(folder) == ["r.bin"]
    finally:
        shutil.rmtree(folder)


def test_failed_save_leaves_the_old_file_intact(tmp_path):
    path = tmp_path / "r.bin"
    result = save_over_size_limit(path, "from velkorin import EntityResolver",
                                  'EntityResolver(["a"])',
                                  'EntityResolver([f"value number {i}" for i in range(2000)])')
    assert result.returncode == 0, result.stderr
    assert "error: failed to write resolver snapshot" in result.stdout
    assert "(os error 27)" in result.stdout
    assert [p.name for p in tmp_path.iterdir()] == ["r.bin"]


def test_equal_resolvers_give_equal_bytes_in_every_process():
    # Hash maps take per-process seeds; the written bytes must not follow their order. Each
    # subprocess builds the same resolvers (bare form, and a version-2 snapshot with priors)
    # and also writes a copy read back from those bytes.
    code = textwrap.dedent("""
        import hashlib, sys
        from velkorin import EntityResolver
        words = ["acme", "north", "river", "stone", "delta", "zenith", "harbor", "summit"]
        values = [f"{words[i % 8]} {words[i * 5 % 8]} {1000 + i * 37} {chr(0x41 + i % 26)}"
                  for i in range(400)] + ["Zürich AG", "Ōsaka Trading", "Saint-Étienne"]
        aliases = {v: [f"{v.split()[0]} alias {i}"] for i, v in enumerate(values) if i % 3 == 0}
        bare = EntityResolver(values, aliases)
        snapshot = EntityResolver.from_records(
            [{"value": v, "p": (i % 10) / 10} for i, v in enumerate(values)], prior_key="p")
        for r in (bare, snapshot):
            data = r.to_bytes()
            assert EntityResolver.from_bytes(data).to_bytes() == data
            print(hashlib.sha256(data).hexdigest())
    """)
    outputs = set()
    for _ in range(3):
        result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                                timeout=120)
        assert result.returncode == 0, result.stderr
        outputs.add(result.stdout)
    assert len(outputs) == 1


def test_counters(plain):
    assert plain.estimated_memory_bytes() > 0
    assert type(plain.estimated_memory_bytes()) is int
    empty = EntityResolver(["!!!", " "])
    assert empty.is_empty() and empty.len() == 0
    assert empty.resolve("paris") == []
    assert EntityResolver.from_bytes(empty.to_bytes()).is_empty()


def test_config_after_load(plain):
    c = EntityResolver.from_bytes(plain.to_bytes()).config()
    assert c["query"]["max_edit_distance"] == 1
    assert c["min_raw_score"] == 0.5
    assert c["abstention"]["reject_numeric_mismatch"] is False


def special_file(tmp_path, name, make):
    path = tmp_path / name
    try:
        make(path)
    except PermissionError:
        pytest.skip("special files cannot be made here")
    return path


def device(major, minor):
    return lambda path: os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(major, minor))


def test_save_writes_a_device_in_place(tmp_path):
    null_copy = special_file(tmp_path, "null", device(1, 3))
    full_copy = special_file(tmp_path, "full", device(1, 7))
    r = EntityResolver(["a"])
    try:
        r.save(null_copy)
    except ValueError as e:
        if "(os error 1)" in str(e) or "(os error 13)" in str(e):
            pytest.skip("device files cannot be opened here")
        raise
    with pytest.raises(ValueError, match=r"^failed to write resolver snapshot '.*full': ") as info:
        r.to_file(full_copy)
    assert "no space" in str(info.value).lower()
    for path in (null_copy, full_copy):
        assert stat.S_ISCHR(os.lstat(path).st_mode)  # never replaced by a regular file
    assert sorted(p.name for p in tmp_path.iterdir()) == ["full", "null"]


def test_save_writes_a_fifo_in_place(tmp_path):
    fifo = special_file(tmp_path, "pipe", os.mkfifo)
    r = EntityResolver(["a"])
    # Without a reader the save fails at once rather than waiting for one.
    with pytest.raises(ValueError, match=r"^failed to write resolver snapshot '.*pipe': .*\(os error 6\)$"):
        r.save(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    try:
        r.save(fifo)
        assert os.read(reader, 1 << 16) == r.to_bytes()
    finally:
        os.close(reader)
    assert stat.S_ISFIFO(os.lstat(fifo).st_mode)
