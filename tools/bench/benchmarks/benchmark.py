"""Engine benchmark: builds the corpus, runs our driver and the peers on the same
images, scores them with one scorer, prints a table per mode and writes
results.json.

usage: benchmark.py BENCH_DIR PELMO_CLI NTFS_POPULATE [--keep-output] [MODE...]
MODE: quick extensive trace partitions (default: all), and program: the Windows
build (build/windows) under Wine, timed where a user waits; its rows join those
of the other modes in results.json. preview: the program's preview rows alone. Recovered files are deleted once scored
unless --keep-output is given."""

import json
import os
import subprocess
import sys
import time
from pathlib import Path
from types import SimpleNamespace

import corpus
import environment
import modes
import program
import report
import targets

ALL_MODES = ["quick", "extensive", "trace", "partitions"]
# Asked for by name only: they need the Windows build.
EXTRA_MODES = ["program", "preview"]
TITLES = {"quick": "Quick Scan (FAT16, FAT32, NTFS, NTFS with 100,000+ files; a save naming 65,534 overwritten files)",
          "extensive": "Extensive Scan (quick-formatted volumes, one with folders of ~160 files; "
                       "raw-scan throughput on the 4 GiB image)",
          "trace": "File Trace (carving image)",
          "partitions": "Lost partitions",
          "program": "The program under Wine (start, a folder's list, a save beside pelmo-cli's, Find File(s) *)",
          "preview": "The program's preview of texts under Wine"}


def run_mode(ctx, mode):
    if mode == "quick":
        return ([row for name in ("fat16", "fat32", "ntfs", "ntfs-100k") for row in modes.quick_scan(ctx, name)]
                + modes.long_report(ctx, "fat32-overwritten"))
    if mode == "extensive":
        return (modes.extensive_scan(ctx, "fat32-formatted", "fat32")
                + modes.extensive_scan(ctx, "fat32-folders-formatted", "fat32")
                + modes.extensive_scan(ctx, "ntfs-formatted", "ntfs")
                + modes.raw_scan(ctx, "carving", ["fat32", "ntfs"]))
    if mode == "program":
        return program.run(ctx)
    if mode == "preview":
        return program.run_preview(ctx)
    if mode == "trace":
        return modes.file_trace(ctx, "carving")
    return modes.partitions(ctx, "lost-partitions")


def record_run(results, this_run, measured_at):
    """This run's modes replace theirs in the results; the targets stand on this
    run's figures alone, never on ones an earlier run left."""
    results.setdefault("modes", {}).update(this_run)
    results["targets"] = targets.check(this_run)
    results["targets measured"] = measured_at
    return results


def _has_file_trace(cli):
    usage = subprocess.run([str(cli)], capture_output=True, text=True).stderr
    return "pelmo-cli trace" in usage


def main(argv):
    bench, cli, helper = (Path(a).resolve() for a in argv[1:4])
    options = argv[4:]
    keep_output = "--keep-output" in options
    wanted = [o for o in options if o != "--keep-output"] or ALL_MODES
    unknown = [w for w in wanted if w not in ALL_MODES + EXTRA_MODES]
    if unknown:
        sys.exit(f"unknown mode {' '.join(unknown)}; choose from {' '.join(ALL_MODES + EXTRA_MODES)}")
    if "trace" in wanted and not _has_file_trace(cli):
        print("pelmo-cli was built without File Trace: leaving the trace mode out", flush=True)
        wanted.remove("trace")
    ctx = SimpleNamespace(corpus=bench / "corpus", out=bench / "out", cli=cli, helper=helper, keep_output=keep_output,
                          bench=bench, source=Path.cwd(), windows_build=Path(os.environ.get("PELMO_PROGRAM_BUILD", Path.cwd() / "build/windows")).resolve())
    if wanted == ["preview"]:
        pass  # its texts are made in its own drive
    elif wanted == ["program"]:
        # The program's mode reads images the engine's modes made; it never makes them.
        missing = [n for n in program.DRIVES.values() if not (ctx.corpus / f"{n}.img").exists()]
        if missing:
            sys.exit(f"the corpus lacks {' '.join(missing)}: run the engine's modes once first")
    else:
        started = time.monotonic()
        corpus.build_corpus(ctx.corpus, helper, lambda text: print(f"corpus: {text}", flush=True))
        print(f"corpus ready in {time.monotonic() - started:.0f} s", flush=True)
    # The modes run now replace theirs in an earlier results.json; the others stay,
    # marked with the time and the machine of the run that measured them.
    previous = bench / "results.json"
    results = json.loads(previous.read_text()) if previous.exists() else {}
    measured_at = time.strftime("%Y-%m-%d %H:%M:%S")
    measured_on = environment.describe(ctx)
    report.print_environment(measured_on, sys.stdout)
    this_run = {}
    for mode in wanted:
        print(f"running {mode} ...", flush=True)
        rows = run_mode(ctx, mode)
        lines = report.print_mode(TITLES[mode], rows, sys.stdout)
        this_run[mode] = {"rows": rows, "ratios": lines, "measured": measured_at, "measured on": measured_on}
    measured_on["load average at the end"] = environment.load_average()
    print(f"\nload average at the end: {measured_on['load average at the end']}")
    record_run(results, this_run, measured_at)
    targets.print_checks(results["targets"], sys.stdout, sorted(this_run))
    (bench / "results.json").write_text(json.dumps(results, indent=2))
    print(f"\nresults written to {bench / 'results.json'}")


if __name__ == "__main__":
    main(sys.argv)
