"""DatasetCatalog snapshots: bytes and files, what a loaded catalog holds, and every failure."""
import os
import pathlib
import struct

import pytest

from conftest import GEO_SCRIPT, save_over_size_limit, sqlite_db
import velkorin
from velkorin import DatasetCatalog


@pytest.fixture(scope="module")
def geo(tmp_path_factory):
    path = sqlite_db(tmp_path_factory.mktemp("geo") / "geo.db", GEO_SCRIPT)
    return velkorin.index_sqlite(path)


def listing(catalog):
    """Everything a catalog lists, without its database path."""
    d = catalog.to_dict(include_values=True)
    del d["database_path"], d["estimated_memory_bytes"]
    return d


def test_bytes_round_trip(geo):
    data = geo.to_bytes()
    assert struct.unpack_from("<I", data)[0] == 1
    loaded = DatasetCatalog.from_bytes(data)
    assert loaded.database_path is None
    assert listing(loaded) == listing(geo)
    for name in ("table_count", "field_count", "resolver_field_count", "indexed_value_count",
                 "persisted_value_count"):
        assert getattr(loaded, name)() == getattr(geo, name)(), name
    assert DatasetCatalog.from_bytes(data + b"trailing bytes").to_bytes() == loaded.to_bytes()

    class Blob(bytes):
        pass

    assert listing(DatasetCatalog.from_bytes(Blob(data))) == listing(geo)


@pytest.mark.parametrize("save, load", [("save", "load"), ("to_file", "from_file"),
                                        ("save", "from_file")])
def test_file_round_trip(tmp_path, geo, save, load):
    path = tmp_path / "geo.catalog"
    getattr(geo, save)(path)  # pathlib.Path
    assert path.read_bytes() == geo.to_bytes()  # the file holds exactly the snapshot
    loaded = getattr(DatasetCatalog, load)(str(path))
    assert loaded.database_path is None
    assert loaded.summary()["database_path"] is None
    assert listing(loaded) == listing(geo)


def test_empty_catalog_round_trip(tmp_path):
    empty = DatasetCatalog.from_sqlite(tmp_path / "none.db")
    loaded = DatasetCatalog.from_bytes(empty.to_bytes())
    assert (loaded.table_count(), loaded.estimated_memory_bytes()) == (0, 200)


def replace_version(data, version):
    return struct.pack("<I", version) + data[4:]


@pytest.mark.parametrize("data, message", [
    (b"", r"^serialization error: io error: unexpected end of file$"),
    (b"\x01\x00\x00", r"^serialization error: "),
    (b"\x01\x00\x00\x00" + struct.pack("<Q", 1000) + b"{}", r"^serialization error: "),
    (b"\x01\x00\x00\x00" + struct.pack("<Q", 2) + b"{}" + struct.pack("<Q", 0),
     r"^json error: missing field `tables`"),
])
def test_bad_bytes(data, message):
    with pytest.raises(ValueError, match=message):
        DatasetCatalog.from_bytes(data)


def test_unsupported_version(geo):
    with pytest.raises(ValueError,
                       match=r"^schema error: unsupported dataset catalog snapshot version 2$"):
        DatasetCatalog.from_bytes(replace_version(geo.to_bytes(), 2))


def test_stored_resolver_naming_no_field_is_refused(geo):
    # The same snapshot with the stored resolvers of another catalog, whose table is unknown here.
    other = velkorin.index_records([{"city": c} for c in ("Oslo", "Bergen", "Oslo")])
    own, theirs = geo.to_bytes(), other.to_bytes()
    (own_json,) = struct.unpack_from("<Q", own, 4)
    (their_json,) = struct.unpack_from("<Q", theirs, 4)
    crafted = own[:12 + own_json] + theirs[12 + their_json:]
    with pytest.raises(ValueError, match=r"^schema error: pipeline error: mapping pipeline "
                                         r"snapshot field records\.city is not present in schema$"):
        DatasetCatalog.from_bytes(crafted)


@pytest.mark.parametrize("cut", [5, 12, 40, -9, -1])
def test_cut_bytes_never_give_a_catalog(geo, cut):
    with pytest.raises(ValueError, match=r"^(serialization|json|schema) error: "):
        DatasetCatalog.from_bytes(geo.to_bytes()[:cut])


@pytest.mark.parametrize("call, message", [
    (lambda: DatasetCatalog.from_bytes(bytearray(b"x")), r"^argument 'data': expected bytes"),
    (lambda: DatasetCatalog.from_bytes(memoryview(b"x")), r"^argument 'data': expected bytes"),
    (lambda: DatasetCatalog.load(b"geo.catalog"), r"^argument 'path': "),
    (lambda: DatasetCatalog.from_file(3), r"^argument 'path': "),
])
def test_argument_types(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def test_save_with_a_bad_path_type_touches_nothing(tmp_path, geo):
    before = sorted(os.listdir(tmp_path))
    for path in (b"x.catalog", 5, None):
        with pytest.raises(TypeError, match=r"^argument 'path': "):
            geo.save(path)
    assert sorted(os.listdir(tmp_path)) == before


def test_file_errors(tmp_path, geo):
    missing = tmp_path / "missing.catalog"
    with pytest.raises(ValueError, match=r"^failed to read resolver snapshot '.*missing\.catalog': "
                                         r"No such file or directory \(os error 2\)$"):
        DatasetCatalog.load(missing)
    with pytest.raises(ValueError, match=r"^failed to read resolver snapshot '(.*)': '\1' is a "
                                         r"directory, not a regular file$"):
        DatasetCatalog.from_file(tmp_path)
    target = tmp_path / "no" / "such" / "folder.catalog"
    with pytest.raises(ValueError, match=r"^failed to write resolver snapshot '.*folder\.catalog': "
                                         r"No such file or directory \(os error 2\)$"):
        geo.save(target)
    assert not target.parent.exists()
    junk = tmp_path / "junk.catalog"
    junk.write_bytes(b"\x07\x00")
    with pytest.raises(ValueError, match=r"^serialization error: "):
        DatasetCatalog.load(junk)


def test_save_replaces_an_earlier_file_and_leaves_nothing_else(tmp_path, geo):
    path = tmp_path / "c.catalog"
    small = velkorin.index_records([{"a": "x"}])
    small.save(path)
    geo.to_file(path)
    assert path.read_bytes() == geo.to_bytes()
    assert os.listdir(tmp_path) == ["c.catalog"]


def test_failed_save_leaves_the_old_file_intact(tmp_path):
    path = tmp_path / "c.catalog"
    result = save_over_size_limit(
        path, "import velkorin", 'velkorin.index_records([{"a": "x"}])',
        'velkorin.index_records([{"city": f"City number {i}"} for i in range(300)])')
    assert result.returncode == 0, result.stderr
    assert "error: failed to write resolver snapshot" in result.stdout
    assert "(os error 27)" in result.stdout
    assert [p.name for p in tmp_path.iterdir()] == ["c.catalog"]


def test_save_writes_a_device_in_place(geo):
    if not pathlib.Path("/dev/full").exists():
        pytest.skip("no /dev/full")
    with pytest.raises(ValueError, match=r"^failed to write resolver snapshot '/dev/full': "
                                         r"No space left on device \(os error 28\)$"):
        geo.save("/dev/full")
