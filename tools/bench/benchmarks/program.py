"""The program mode: the Windows build of PelmoRecovery.exe under Wine, on a Wine
prefix and an Xvfb display of its own, timed where a user waits by the measuring
driver program_bench.exe (tools/bench/program): start to the painted main window,
a folder's rows in the results list, a save of the whole FAT32 image beside
pelmo-cli's save of the same image, Find File(s) with "*" over 100,000 and
over a million files (the time to list every row and the memory the rows take,
then with every row listed how long Start takes to answer and to list anew,
how long Stop takes to end a search once answered Yes, and how long the dialog
takes to close), and the preview of texts up to the preview's size limit
(5,242,880 bytes), of ordinary lines, of long ones (one single line, lines of
20,000 characters; with spaces, without, of one letter), of short ones and the
harmless texts among the crafted files (words, numbered lines, words between
signs): the time until the whole text is shown, the longest the program took to answer
meanwhile, and the private memory it took beyond what it held before the click;
and the preview of the crafted files of crafted_preview.py. The preview rows alone
are the mode `preview`, which needs no corpus.

pelmo-cli runs natively, the program under Wine, whose file calls cost more than
Linux's: the Windows build of pelmo-cli saves the same image under Wine too
(tool "pelmo-cli (Wine)"), so the save is also compared like with like.

The corpus images are lent to the prefix as drive letters (read only, never
changed): F: fat32 (5,048 files), N: ntfs-100k (100,048 files, 2,057 of them in
the root), M: ntfs-1m (1,000,000 empty files in 1,000 folders), which only this
mode uses and makes on its first run; T: is a small FAT16 image made here holding
the texts of the preview and the crafted files (192 MiB)."""

import json
import os
import re
import shutil
import subprocess
import time
from pathlib import Path

import corpus
import crafted_preview
from runner import fresh_folder, measure, save_measure

# The drives made by the engine's modes, and the million-file one this mode makes.
DRIVES = {"f": "fat32", "n": "ntfs-100k"}
MILLION_DRIVE = ("m", "ntfs-1m")
PREVIEW_DRIVE = "t"
LONG_LINES_END = '<end at="the last character of the file"/></data>'
# The texts previewed: file name, row, how it is written (script and arguments
# after its path; None: by the crafted files' writer), the text it ends with (None:
# its last line).
PREVIEW_TEXTS = [
    ("big.txt", "preview 5 MiB text", ["write_large_text.py"], "Last line of the large text"),
    ("line1m.xml", "preview 1 MiB, one line", ["write_long_line_text.py", "1048576", "0"], LONG_LINES_END),
    ("line5m.xml", "preview 5 MiB, one line", ["write_long_line_text.py", "5242880", "0"], LONG_LINES_END),
    ("lines20k1m.txt", "preview 1 MiB, 20,000-char lines", ["write_long_line_text.py", "1048576", "20000"],
     LONG_LINES_END),
    ("lines20k5m.txt", "preview 5 MiB, 20,000-char lines", ["write_long_line_text.py", "5242880", "20000"],
     LONG_LINES_END),
    ("blob1m.txt", "preview 1 MiB, one line, no spaces", ["write_long_line_text.py", "1048576", "0", "--no-breaks"],
     LONG_LINES_END),
    ("lines10.txt", "preview 5 MiB, 10-char lines", ["write_long_line_text.py", "5242880", "10"], LONG_LINES_END),
    ("letters20k1m.txt", "preview 1 MiB, 20,000-char lines of one letter",
     ["write_long_line_text.py", "1048576", "20000", "--one-letter"], LONG_LINES_END),
    # Harmless texts of the crafted files' writer, which writes them with the crafted
    # files: how it is written and how it ends are its own.
    ("words.txt", "preview 5 MB, 80,037 lines of words", None, None),
    ("numbered.txt", "preview 567,901 numbered lines", None, None),
    ("commas.txt", "preview 10,600 lines of words and signs", None, None),
]


class WineSession:
    """Its own Wine prefix (BENCH/program-wine/wineprefix) and Xvfb display."""

    def __init__(self, source, windows_build, bench):
        self.source = source
        self.windows_build = windows_build
        self.root = bench / "program-wine"
        self.xvfb = None
        self.env = dict(os.environ, PELMO_WINE_ROOT=str(self.root))
        self.exit_code = 0  # the driver's last

    def __enter__(self):
        self.root.mkdir(parents=True, exist_ok=True)
        first, last = (int(n) for n in os.environ.get("PELMO_DISPLAYS", "300-339").split("-"))
        for n in range(first, last + 1):
            if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
                self.xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                             start_new_session=True)
                self.env["DISPLAY"] = f":{n}"
                break
        for _ in range(50):
            if Path(f"/tmp/.X11-unix/X{self.env['DISPLAY'][1:]}").exists():
                break
            time.sleep(0.1)
        self._wine_run(["--prepare"])
        return self

    def map_drives(self, corpus=None):
        """The corpus drives (none without a corpus) and the preview's drive."""
        for letter, name in (list(DRIVES.items()) + [MILLION_DRIVE] if corpus else []):
            self._wine_run(["--map", letter, str(corpus / f"{name}.img"), str(self.root / f"mounted-{letter}")])
        self._wine_run(["--map", PREVIEW_DRIVE, str(self._preview_image()), str(self.root / "mounted-preview")])
        self._wine_run(["--start-session"])
        # No window manager runs on this display. Wine's X11 driver otherwise waits
        # up to 2 s for one at each window it hides (the folder browser closing as a
        # save starts): time no user waits, where a window manager or Windows runs.
        self._wine_run(["reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _preview_image(self):
        """A FAT16 image holding the texts the preview is timed on, and the crafted files."""
        image = self.root / "preview-fat16.img"
        texts = []
        for name, _, how, _ in PREVIEW_TEXTS:
            if how is None:
                continue
            script, *args = how
            texts.append(self.root / name)
            subprocess.run(["python3", str(self.source / "preview/tests/scripts" / script), str(texts[-1])] + args,
                           check=True)
        texts += crafted_preview.write_files(self.source, self.root / "crafted")
        image.unlink(missing_ok=True)
        with open(image, "wb") as out:
            out.truncate(192 * 1024 * 1024)
        subprocess.run(["mkfs.fat", "-F", "16", "-n", "PREVIEW", str(image)], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["mcopy", "-i", str(image)] + [str(t) for t in texts] + ["::/"], check=True,
                       env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
        return image

    def _wine_run(self, args, **kwargs):
        return subprocess.run([str(self.source / "cmake/wine-run.sh")] + args, env=self.env, check=True,
                              stdin=subprocess.DEVNULL, **kwargs)

    def windows_path(self, path):
        return "Z:" + str(path).replace("/", "\\")

    def drive(self, *args, extra_env=None):
        """Runs the driver; its JSON lines."""
        env = dict(self.env, **(extra_env or {}))
        driver = self.windows_build / "app/bench/program_bench.exe"
        result = subprocess.run(["taskset", "-c", "2-7", str(self.source / "cmake/wine-run.sh"), str(driver)]
                                + [str(a) for a in args], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace",
                                cwd=self.root)
        lines = [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]
        self.exit_code = result.returncode
        if result.returncode != 0:
            print(f"program_bench {' '.join(map(str, args))} ended with {result.returncode}: "
                  f"{result.stderr.strip()[-400:]}", flush=True)
        return lines

    def __exit__(self, *exc):
        subprocess.run(["wineserver", "-k"], env=dict(self.env, WINEPREFIX=str(self.root / "wineprefix")),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()


def _row(image, tool, job, seconds, scores, exit_codes=(0,)):
    return {"mode": "program", "image": image, "tool": tool, "job": job, "seconds": round(seconds, 3),
            "peak_mib": 0.0, "exit_code": exit_codes[-1], "exit_codes": list(exit_codes), "scores": scores}


def _median(values):
    values = sorted(values)
    return values[len(values) // 2]


def _cli_under_wine(ctx, wine, image):
    """pelmo-cli.exe under the same Wine: its save is its scan+save less its scan+list
    (medians of three), which also takes Wine's start out."""
    exe = ctx.windows_build / "tools/pelmo-cli/pelmo-cli.exe"
    if not exe.exists():
        print(f"no {exe}: the row of pelmo-cli under Wine is left out", flush=True)
        return []
    target = ctx.bench / "program-wine" / "cli-wine-saved"
    command = ["taskset", "-c", "2-7", ctx.source / "cmake/wine-run.sh", exe, "quick", wine.windows_path(image)]
    listing = measure(command + ["--list"], repeat=3, env=wine.env, pick="median")
    m = save_measure(command + ["--save", wine.windows_path(target)], before=lambda: fresh_folder(target),
                     env=wine.env)
    files = sum(1 for p in target.rglob("*") if p.is_file())
    shutil.rmtree(target, ignore_errors=True)
    return [_row("fat32", "pelmo-cli (Wine)", "save", m.seconds - listing.seconds,
                 {"files": files, "scan+save": f"{m.seconds:.2f} s"}, m.exit_codes)]


def _find_rows(wine, letter, image):
    rows = []
    for line in wine.drive("find", letter.upper()):
        rows.append(_row(image, "pelmo", "find *", line["seconds"],
                         {"rows": line["rows"], "rows/s": line["rows_per_s"], "memory": f"{line['memory_mib']:.0f} MiB"},
                         (wine.exit_code,)))
        for job, key in (("find: Start answers", "restart_answer_s"), ("find: Start lists anew", "relist_s"),
                         ("find: Stop asks", "stop_ask_s"), ("find: Stop ends", "stop_s"), ("find: close", "close_s")):
            if line[key] >= 0:
                rows.append(_row(image, "pelmo", job, line[key], {"rows": line["rows"]}, (wine.exit_code,)))
    return rows


def _preview_rows(wine):
    """Each text previewed in a program of its own."""
    rows = []
    for name, job, _, end in PREVIEW_TEXTS:
        if end is None:
            end = (wine.root / "crafted" / name).read_bytes().rstrip(b"\r\n").rsplit(b"\n", 1)[-1].decode().strip()
        for line in wine.drive("preview", PREVIEW_DRIVE.upper(), name, end):
            shown = line["shown"]
            if shown and line.get("lines_total", 0) > 0:
                shown = f"lines 1 to {line['lines_shown']} of {line['lines_total']}"
            row = _row("preview", "pelmo", job, line["seconds"],
                       {"shown": shown, "first lines": f"{line['first_s']:.2f} s",
                        "longest unanswered": f"{line['longest_wait_s']:.2f} s",
                        "memory": f"+{line['private_after_mib'] - line['private_before_mib']:.0f} MiB",
                        "peak": f"+{line['private_peak_mib'] - line['private_before_mib']:.0f} MiB"},
                       (wine.exit_code,))
            row["peak_mib"] = float(line["private_peak_mib"] - line["private_before_mib"])
            rows.append(row)
    return rows


def run_preview(ctx):
    """The preview rows alone."""
    with WineSession(ctx.source, ctx.windows_build, ctx.bench) as wine:
        wine.map_drives()
        return _preview_rows(wine) + crafted_preview.rows(wine, PREVIEW_DRIVE, _row)


def run(ctx):
    rows = []
    corpus.build_million(ctx.corpus, ctx.helper, lambda text: print(f"corpus: {text}", flush=True))
    with WineSession(ctx.source, ctx.windows_build, ctx.bench) as wine:
        wine.map_drives(ctx.corpus)
        trace = ctx.bench / "program-wine" / "startup-trace.txt"
        trace.unlink(missing_ok=True)
        for line in wine.drive("start", 5, extra_env={"PELMO_STARTUP_TRACE": wine.windows_path(trace)}):
            rows.append(_row("-", "pelmo", "start: shown", line["shown_s"], {"runs": line["runs"]},
                             (wine.exit_code,)))
            rows.append(_row("-", "pelmo", "start: painted", line["painted_s"],
                             {"runs": line["runs"], "slowest": f"{line['painted_max_s']:.2f} s"}, (wine.exit_code,)))
        if trace.exists():
            print("start-up milestones (ms since the process began, every run):")
            print(trace.read_text(errors="replace"))

        fills = {}
        listed = wine.drive("list", "N", 3, "Root", "Folder 268")
        list_exit = wine.exit_code
        for line in listed:
            if line["measure"] == "snapshot_load":
                rows.append(_row("ntfs-100k", "pelmo", "snapshot load", line["load_s"], {}, (list_exit,)))
            else:
                fills.setdefault(line["folder"], []).append(line)
        for folder, lines in fills.items():
            rows.append(_row("ntfs-100k", "pelmo", f"list {folder}", _median([l["seconds"] for l in lines]),
                             {"rows": lines[0]["rows"]}, (list_exit,)))

        # Saves: the median of three, each into an emptied folder.
        target = ctx.bench / "program-wine" / "saved"
        saves, codes = [], []
        for _ in range(3):
            fresh_folder(target)
            for line in wine.drive("save", "F", wine.windows_path(target)):
                saves.append((line["seconds"], sum(1 for p in target.rglob("*") if p.is_file())))
                print(f"program's save ended: {line['message']}")
            codes.append(wine.exit_code)
        if saves:
            seconds, files = _median(saves)
            rows.append(_row("fat32", "pelmo", "save", seconds, {"files": files, "runs": len(saves)}, codes))
        shutil.rmtree(target, ignore_errors=True)
        cli_target = ctx.bench / "program-wine" / "cli-saved"
        image = ctx.corpus / "fat32.img"
        listing = measure([ctx.cli, "quick", image, "--list"], repeat=3, pick="median")
        m = save_measure([ctx.cli, "quick", image, "--save", cli_target], before=lambda: fresh_folder(cli_target))
        files = sum(1 for p in cli_target.rglob("*") if p.is_file())
        rows.append(_row("fat32", "pelmo-cli", "save", m.seconds - listing.seconds,
                         {"files": files, "scan+save": f"{m.seconds:.2f} s"}, m.exit_codes))
        shutil.rmtree(cli_target, ignore_errors=True)
        rows += _cli_under_wine(ctx, wine, image)

        rows += _find_rows(wine, "n", "ntfs-100k")
        rows += _find_rows(wine, *MILLION_DRIVE)

        rows += _preview_rows(wine)
        rows += crafted_preview.rows(wine, PREVIEW_DRIVE, _row)
    return rows
