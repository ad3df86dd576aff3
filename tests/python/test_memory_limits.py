"""Memory running out: builds, a load and resolves under a limit on the address space either
succeed or raise MemoryError, and the interpreter goes on. Each limit is tried in a child
process (RLIMIT_AS), since a failure of this kind used to kill the process."""
import json
import sqlite3
import struct
import subprocess
import sys
import textwrap

import pytest

from conftest import sanitizer_loaded
import velkorin

resource = pytest.importorskip("resource")


# AddressSanitizer maps terabytes of shadow memory and stops the process when an allocation
# fails, so address-space limits mean nothing under it.
pytestmark = [
    pytest.mark.skipif(not sys.platform.startswith("linux"), reason="needs /proc/self/status"),
    pytest.mark.skipif(sanitizer_loaded(), reason="limits on the address space under ASan"),
]

# MiB of address space the child may add to what it holds once its records are made. The
# lowest rungs fail in the first allocations (SQLite's among them), the middle ones part way
# through (a build's worker threads and their heaps once ended the process there), the top ones
# succeed.
LADDER_MIB = [1, 2, 3, 4, 6, 8, 12, 16, 32, 64, 128, 256, 512]

CHILD = """
    import json, resource, sys, velkorin
    with open(sys.argv[3], encoding="utf-8") as f:
        records = json.load(f)
    def vm_bytes():
        for line in open("/proc/self/status"):
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    limit = vm_bytes() + int(sys.argv[1]) * 1024 * 1024
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    def resolved(catalog):
        catalog.resolve("Compny 7 Holdings")
        catalog.resolve_anywhere("orders of company 12 holdings in koln")
        return catalog

    outcomes = []
    for make in (lambda: velkorin.index_sqlite(sys.argv[4]),
                 lambda: velkorin.index_records(records),
                 lambda: velkorin.DatasetCatalog.load(sys.argv[2])):
        try:
            resolved(make())
            outcomes.append("ok")
        except MemoryError:
            outcomes.append("MemoryError")
    # The interpreter is still whole: it allocates, raises and catches as before.
    words = sorted(str(i) for i in range(10_000))
    try:
        {}["missing"]
    except KeyError:
        pass
    print(*outcomes, len(words))
"""


def test_builds_and_load_under_address_space_limits(tmp_path):
    records = [{"name": f"Company {i} Holdings Ltd", "code": f"C{10000 + i}",
                "city": ["Paris", "Lyon", "Zürich", "Köln", "Oslo"][i % 5]} for i in range(2000)]
    (tmp_path / "records.json").write_text(json.dumps(records), encoding="utf-8")
    velkorin.index_records(records).save(tmp_path / "companies.catalog")
    db = sqlite3.connect(tmp_path / "companies.db")
    db.execute("CREATE TABLE companies (name TEXT, code TEXT, city TEXT)")
    db.executemany("INSERT INTO companies VALUES (:name, :code, :city)", records)
    db.commit()
    db.close()
    code = textwrap.dedent(CHILD)
    children = {mib: subprocess.Popen([sys.executable, "-c", code, str(mib),
                                       str(tmp_path / "companies.catalog"),
                                       str(tmp_path / "records.json"),
                                       str(tmp_path / "companies.db")],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                for mib in LADDER_MIB}
    outcomes = {}
    for mib, child in children.items():
        out, err = child.communicate(timeout=120)
        assert child.returncode == 0, f"+{mib} MiB: exit {child.returncode}: {err[-2000:]}"
        *results, words = out.split()
        assert words == "10000", f"+{mib} MiB: {out!r}"
        assert set(results) <= {"ok", "MemoryError"}, f"+{mib} MiB: {out!r}"
        outcomes[mib] = results
    assert outcomes[LADDER_MIB[0]][0] == "MemoryError"  # the ladder starts below the need
    assert outcomes[LADDER_MIB[-1]] == ["ok"] * 3


def test_module_keeps_no_thread_local_data():
    # A thread's first use of a loaded library's thread-local data allocates it, and when that
    # fails the C library ends the process instead of failing the allocation.
    with open(velkorin.__file__, "rb") as f:
        elf = f.read()
    assert elf[:4] == b"\x7fELF" and elf[4] == 2 and elf[5] == 1  # 64-bit, little-endian
    (phoff,) = struct.unpack_from("<Q", elf, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", elf, 0x36)
    pt_tls = 7
    types = [struct.unpack_from("<I", elf, phoff + i * phentsize)[0] for i in range(phnum)]
    assert pt_tls not in types
