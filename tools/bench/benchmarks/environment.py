"""What a run measured with: the peers' versions, our build, and the machine
(cores, load, memory, and whether the recovered files are written to memory or
to a disk), for the head of the tables and results.json."""

import os
import subprocess
from pathlib import Path

# The Debian packages the peers come from (run-benchmarks.sh installs them).
PEER_PACKAGES = {"The Sleuth Kit (fls, tsk_recover)": "sleuthkit", "ntfsundelete": "ntfs-3g",
                 "PhotoRec, TestDisk": "testdisk", "foremost": "foremost"}


def _output(command, cwd=None):
    try:
        return subprocess.run(command, capture_output=True, text=True, cwd=cwd, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return ""


def _package_version(package):
    return _output(["dpkg-query", "-W", "-f=${Version}", package]) or "not installed"


def _our_build(source):
    """The commit run-benchmarks.sh built from, or the tree's now."""
    built = os.environ.get("PELMO_BENCH_BUILT_FROM")
    if not built:
        commit = _output(["git", "rev-parse", "--short", "HEAD"], cwd=source) or "unknown"
        changed = _output(["git", "status", "--porcelain", "--untracked-files=no"], cwd=source)
        built = f"commit {commit}{' with uncommitted changes' if changed else ''}"
    return f"{built}, bench preset (Release)"


def _cpu_model():
    for line in Path("/proc/cpuinfo").read_text(errors="replace").splitlines():
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return "unknown CPU"


def _memory_gib():
    for line in Path("/proc/meminfo").read_text().splitlines():
        if line.startswith("MemTotal:"):
            return round(int(line.split()[1]) / (1 << 20), 1)
    return None


def _storage(path: Path):
    """The file system the path lies on: tmpfs holds files in memory, anything else on a disk."""
    existing = path
    while not existing.exists():
        existing = existing.parent
    kind = _output(["findmnt", "-n", "-o", "FSTYPE", "--target", str(existing)]) or "unknown"
    where = "in memory" if kind in ("tmpfs", "ramfs") else "on a disk"
    return f"{path} ({kind}, {where})"


def load_average():
    one, five, fifteen = os.getloadavg()
    return f"{one:.2f} (1 min), {five:.2f} (5 min), {fifteen:.2f} (15 min)"


def describe(ctx):
    cores = os.cpu_count()
    usable = len(os.sched_getaffinity(0))
    return {
        "pelmo-cli": _our_build(ctx.source),
        "peers (Debian package versions)": {name: _package_version(p) for name, p in PEER_PACKAGES.items()},
        "cores": f"{cores} ({_cpu_model()}), {usable} of them usable by this run",
        "load average at the start": load_average(),
        "memory": f"{_memory_gib()} GiB",
        "recovered files written to": _storage(ctx.out),
        "corpus read from": _storage(ctx.corpus),
    }
