"""Runs one tool under /usr/bin/time: wall time, CPU time (user + system), peak
memory, exit code."""

import dataclasses
import os
import shutil
import subprocess
import tempfile
from pathlib import Path


@dataclasses.dataclass
class Measurement:
    seconds: float
    peak_kib: int
    exit_code: int
    stdout: str
    exit_codes: list = dataclasses.field(default_factory=list)  # of every run, in order
    cpu_seconds: float = 0.0  # user + system of the process and its children


def fresh_folder(path: Path) -> Path:
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    return path


def measure(command, cwd: Path = None, repeat: int = 1, before=None, env=None, pick: str = "best") -> Measurement:
    """`repeat` runs: the one with the best wall time (throughput figures want the
    warm-cache best) or, with pick="median", the median one (saves, which write to
    the disk and vary from run to run). `before` runs ahead of each, e.g. to empty
    an output folder; what the last run wrote stays. `env` adds to the environment.
    The exit codes of all runs are kept."""
    runs = []
    for _ in range(repeat):
        if before:
            before()
        runs.append(_measure_once(command, cwd, env or {}))
    ordered = sorted(runs, key=lambda m: m.seconds)
    chosen = ordered[0] if pick == "best" else ordered[len(ordered) // 2]
    return dataclasses.replace(chosen, exit_codes=[m.exit_code for m in runs])


def save_measure(command, cwd: Path = None, before=None, env=None) -> Measurement:
    """A save: the median of three runs, each into an emptied folder."""
    return measure(command, cwd=cwd, repeat=3, before=before, env=env, pick="median")


def _measure_once(command, cwd: Path, env) -> Measurement:
    with tempfile.NamedTemporaryFile("r", suffix=".time") as timing:
        result = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", timing.name] + [str(c) for c in command],
                                cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True, errors="replace", env=dict(os.environ, LC_ALL="C.UTF-8", **env))
        fields = timing.read().split()
    # /usr/bin/time writes "Command exited with non-zero status N" before the figures.
    seconds, user, system, peak = float(fields[-4]), float(fields[-3]), float(fields[-2]), int(fields[-1])
    return Measurement(seconds, peak, result.returncode, result.stdout, cpu_seconds=round(user + system, 2))


def sequential_read(image: Path) -> Measurement:
    """Plain sequential reading of the image: the physical limit, on a warm cache."""
    read = ["sh", "-c", f"cat '{image}' > /dev/null"]
    measure(read)  # warm the page cache
    return measure(read, repeat=3)
