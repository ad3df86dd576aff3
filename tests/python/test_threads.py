"""The threads the module starts: never more at once than the CPUs the process may use, with one
processor count for the whole module, also where a team of threads works inside another team's
tasks (docs/design.md, item 26)."""
import os
import subprocess
import sys
import textwrap

import pytest


def run_watched(code):
    """Runs `code` (dedented) in a fresh interpreter and returns the finished process with the
    most threads it was seen to have at once. The module holds the interpreter lock for the whole
    of each call, so no thread of the child could look: this process reads the child's
    /proc/PID/task while it runs."""
    child = subprocess.Popen([sys.executable, "-c", textwrap.dedent(code)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    tasks = f"/proc/{child.pid}/task"
    most = 0
    try:
        while child.poll() is None:
            try:
                most = max(most, len(os.listdir(tasks)))
            except FileNotFoundError:  # ended between the poll and the look
                break
        out, err = child.communicate(timeout=300)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    return child.returncode, out, err, most


@pytest.mark.skipif(not hasattr(os, "sched_setaffinity") or not os.path.isdir("/proc/self/task"),
                    reason="needs Linux CPU affinity and /proc")
@pytest.mark.parametrize("cpus", [1, 2])
def test_a_resolver_built_queried_and_reloaded_runs_no_more_threads_than_its_cpus(cpus):
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) <= cpus:
        pytest.skip(f"this process may use only {len(allowed)} CPUs")
    # 150,000 values: the lookup tables are built on a team at the first query, and a load
    # decodes on a team whose tasks lay out BK-trees large enough for teams of their own.
    returncode, out, err, most = run_watched(f"""
        import os, random
        os.sched_setaffinity(0, {allowed[:cpus]!r})
        from velkorin import EntityResolver
        rng = random.Random(26)
        words = ["north", "river", "stone", "delta", "harbor", "summit", "zenith", "atlas",
                 "cedar", "maple", "orion", "quartz", "sierra", "tundra", "willow", "ōsaka"]
        values = [f"{{rng.choice(words)}} {{rng.choice(words)}} {{i:06d}}" for i in range(150000)]
        resolver = EntityResolver(values)
        first = resolver.resolve("nroth rivr 001234")
        loaded = EntityResolver.from_bytes(resolver.to_bytes())
        assert loaded.resolve("nroth rivr 001234") == first
        print(first[0]["name"] if first else None)
    """)
    assert returncode == 0, err
    assert out.strip() != "None"
    assert 1 <= most <= cpus, f"{most} threads at once on {cpus} CPUs"
