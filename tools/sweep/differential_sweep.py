#!/usr/bin/env python3
"""Differential sweep of pelmo-cli against The Sleuth Kit on random volumes.

    differential_sweep.py PELMO_CLI NTFS_POPULATE [--kinds fat16,fat32,ntfs]
                          [--volumes N] [--seed S] [--reformat] [--work DIR]

Each volume is made by the real tools (mkfs.fat and mtools, mkntfs and the
ntfs-populate helper of the test fixtures): a random tree of folders and files,
then rounds of deletions, new files that fill the freed clusters (fragmenting
them), rewrites of a path, moves (FAT: mmove of files and folders) and folders
deleted whole. With --reformat the volume is then formatted again with the same
parameters and a few files are written to the new one, and the Extensive Scan
reads it; otherwise the Quick Scan does.

pelmo-cli saves every file it finds. A file it counts whole (written and named
in no list of its report) must hold the bytes of a file written at its path
(for a deleted one, of a deleted one there; after a format, of a file of its
name and size). A deleted file whose bytes The Sleuth Kit's icat gives back
exactly is intact; pelmo-cli must write it (never "overwritten" or "could not
be saved"). The sweep prints, per kind, the volumes, the files counted whole,
those of them whose bytes differ, the intact files and those refused; it exits
1 when any count that must be 0 is not.
"""

import argparse
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
from pathlib import Path

CLUSTER = {"fat16": 2048, "fat32": 1024, "ntfs": 4096}
FAT_SECTORS = {"fat16": 32768, "fat32": 262144}  # 16 MiB, 128 MiB of 512-byte sectors
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TZ="UTC", MTOOLS_SKIP_CHECK="1",
           MTOOLSRC="/dev/null")


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], check=True, env=ENV, stdin=subprocess.DEVNULL, **kwargs)


def digest(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


class Volume:
    """A volume being filled, with every version of every file written to it."""

    def __init__(self, kind: str, image: Path, work: Path, helper: Path, rng: random.Random):
        self.kind, self.image, self.work, self.helper, self.rng = kind, image, work, helper, rng
        self.cluster = CLUSTER[kind]
        self.folders = ["/"]
        self.live = {}       # path -> bytes of the live file there
        self.versions = []   # (path, digest, state) of every file: "live", "deleted", or "moved" (the entry a move left)
        self.ops = []        # NTFS: the helper's operations, applied at the end
        self.clock = 1262304001
        self.count = 0
        self.make()

    # -- the tools
    def make(self):
        self.image.unlink(missing_ok=True)
        if self.kind == "ntfs":
            run(["truncate", "-s", "48M", self.image])
            run(["mkntfs", "-F", "-Q", "-q", "-s", "512", "-c", self.cluster, "-p", "0", "-H", "255", "-S", "63",
                 self.image], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            self.format_fat()

    def format_fat(self):
        fat = "16" if self.kind == "fat16" else "32"
        spc = str(self.cluster // 512)
        if self.image.exists():
            run(["mkfs.fat", "-F", fat, "-S", "512", "-s", spc, "-i", "12345678", self.image], stdout=subprocess.DEVNULL)
        else:
            run(["mkfs.fat", "-F", fat, "-S", "512", "-s", spc, "-i", "12345678", "-C", self.image,
                 FAT_SECTORS[self.kind] // 2], stdout=subprocess.DEVNULL)

    def reformat(self):
        self.flush()
        if self.kind == "ntfs":
            run(["mkntfs", "-F", "-Q", "-q", "-s", "512", "-c", self.cluster, "-p", "0", "-H", "255", "-S", "63",
                 self.image], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            self.format_fat()
        # Everything of the old volume is gone from its tree now.
        self.versions = [(p, d, "moved" if s == "moved" else "deleted") for p, d, s in self.versions]
        self.live = {}
        self.folders = ["/"]

    def forget_fat32_hint(self):
        # mtools allocates from FSInfo's next-free hint: "unknown" makes it first-fit.
        if self.kind != "fat32":
            return
        with open(self.image, "r+b") as disk:
            disk.seek(48)
            fsinfo = int.from_bytes(disk.read(2), "little")
            disk.seek(fsinfo * 512 + 492)
            disk.write(b"\xff\xff\xff\xff")

    def mtool(self, *args):
        run(list(args[:1]) + ["-i", self.image] + list(args[1:]), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)

    def flush(self):
        if self.kind == "ntfs" and self.ops:
            ops = self.work / "ops.txt"
            ops.write_text("\n".join(self.ops) + "\n", encoding="utf-8")
            run([self.helper, self.image, ops], stdout=subprocess.DEVNULL)
            self.ops = []

    # -- operations
    def times(self):
        # Mostly two seconds apart, now and then the same: FAT keeps two-second steps.
        if self.rng.random() < 0.85:
            self.clock += 2 * self.rng.randrange(1, 4)
        return self.clock

    def mkdir(self, path):
        if self.kind == "ntfs":
            self.ops.append(f"mkdir\t{path}")
        else:
            self.mtool("mmd", "::" + path)
        self.folders.append(path)

    def write(self, path, size):
        self.count += 1
        data = self.rng.randbytes(size)
        host = self.work / "files" / f"{self.count}.bin"
        host.parent.mkdir(parents=True, exist_ok=True)
        host.write_bytes(data)
        t = self.times()
        if self.kind == "ntfs":
            ft = (t + 11644473600) * 10000000
            self.ops.append(f"file\t{path}\t{host}\t{ft} {ft + 12345} {ft + 99}")
        else:
            os.utime(host, (t, t))
            self.mtool("mcopy", "-m", host, "::" + path)
        self.live[path] = data
        self.versions.append([path, digest(data), "live"])

    def remove(self, path, ntfs_op, fat_tool):
        if self.kind == "ntfs":
            self.ops.append(f"{ntfs_op}\t{path}")
        else:
            self.mtool(fat_tool, "::" + path)
            self.forget_fat32_hint()

    def delete(self, path):
        self.remove(path, "rm", "mdel")
        self.mark_deleted(path)

    def mark_deleted(self, path):
        data = self.live.pop(path)
        for version in reversed(self.versions):
            if version[0] == path and version[2] == "live" and version[1] == digest(data):
                version[2] = "deleted"
                break

    def move(self, path, folder):
        # mmove leaves the old entry behind, deleted, naming the clusters the file keeps.
        target = folder.rstrip("/") + "/" + path.rsplit("/", 1)[1]
        if target in self.live or self.kind == "ntfs":
            return
        self.mtool("mmove", "::" + path, "::" + target)
        data = self.live.pop(path)
        self.live[target] = data
        for version in reversed(self.versions):
            if version[0] == path and version[2] == "live":
                version[0] = target
                break
        # The entry left behind names the moved file's bytes: its old place, no loss.
        self.versions.append([path, digest(data), "moved"])

    def move_folder(self, folder, into):
        name = folder.rsplit("/", 1)[1]
        target = into.rstrip("/") + "/" + name
        if self.kind == "ntfs" or target in self.folders or into.startswith(folder + "/") or into == folder:
            return
        self.mtool("mmove", "::" + folder, "::" + target)
        self.folders = [target + f[len(folder):] if f == folder or f.startswith(folder + "/") else f
                        for f in self.folders]
        moved = {p: d for p, d in self.live.items() if p.startswith(folder + "/")}
        for p in moved:
            self.live[target + p[len(folder):]] = self.live.pop(p)
        # Its deleted entries go with it, those a move of a file left there too.
        for version in self.versions:
            if version[0].startswith(folder + "/"):
                version[0] = target + version[0][len(folder):]

    def delete_folder(self, folder):
        self.remove(folder, "rmtree", "mdeltree")
        for p in [p for p in self.live if p.startswith(folder + "/")]:
            self.mark_deleted(p)
        self.folders = [f for f in self.folders if f != folder and not f.startswith(folder + "/")]


def random_size(rng, cluster):
    roll = rng.random()
    if roll < 0.1:
        return rng.randrange(1, 600)
    if roll < 0.75:
        return rng.randrange(cluster // 2, cluster * 6)
    return rng.randrange(cluster * 6, cluster * 40)


def populate(volume: Volume, rng: random.Random, reformat: bool):
    names = iter(f"file{n:04d}.bin" for n in range(100000))
    # Files first, then the folders: the files written after a format take the
    # first clusters, and the old folders (what the Extensive Scan finds the old
    # volume by) lie after them.
    for _ in range(rng.randrange(8, 16)):
        volume.write("/" + next(names), random_size(rng, volume.cluster))
    for n in range(rng.randrange(4, 9)):
        parent = rng.choice(volume.folders)
        volume.mkdir(parent.rstrip("/") + f"/dir{n:02d}")
    for _ in range(rng.randrange(40, 90)):
        volume.write(rng.choice(volume.folders).rstrip("/") + "/" + next(names), random_size(rng, volume.cluster))
    for _ in range(rng.randrange(2, 5)):
        for path in rng.sample(sorted(volume.live), len(volume.live) // 4):
            volume.delete(path)
        for _ in range(rng.randrange(10, 30)):
            volume.write(rng.choice(volume.folders).rstrip("/") + "/" + next(names), random_size(rng, volume.cluster))
        for path in rng.sample(sorted(volume.live), min(3, len(volume.live))):  # rewrites
            volume.delete(path)
            volume.write(path, random_size(rng, volume.cluster))
        for path in rng.sample(sorted(volume.live), min(3, len(volume.live))):
            volume.move(path, rng.choice(volume.folders))
        subfolders = [f for f in volume.folders if f != "/"]
        if subfolders and rng.random() < 0.5:
            volume.move_folder(rng.choice(subfolders), rng.choice(volume.folders))
    subfolders = [f for f in volume.folders if f != "/"]
    if subfolders and rng.random() < 0.5:
        volume.delete_folder(rng.choice(subfolders))
    # A last round of deletions that nothing overwrites.
    for path in rng.sample(sorted(volume.live), len(volume.live) // 5):
        volume.delete(path)
    volume.flush()
    if reformat:
        volume.reformat()
        for _ in range(rng.randrange(2, 6)):
            volume.write("/" + next(names), rng.randrange(1, volume.cluster * 2))
        volume.flush()


# -- pelmo-cli's report

def parse_report(text: str, out: Path):
    """The paths (relative to `out`) the report names, by the outcome it gives them."""
    named = {}
    heading = None
    prefix = str(out) + os.sep
    for line in text.splitlines():
        if line.startswith("    ") and heading:
            entry = line[4:]
            if entry.startswith("and ") and entry.endswith(" more"):
                continue
            path = re.sub(r" \([^()]*\)$", "", entry)
            if path.startswith(prefix):
                named.setdefault(path[len(prefix):], set()).add(heading)
            continue
        heading = None
        for key, outcome in (("guessed layout", "guessed"), ("with damage", "damaged"),
                             ("overwritten on the disk", "overwritten"), ("cut short", "partial"),
                             ("could not be saved", "failed"), (" skipped", "skipped"),
                             ("under a new name", "renamed")):
            if key in line and line.rstrip().endswith(":"):
                heading = outcome
    return named


COPY = re.compile(r"^Copy \( ?\d+ \) of (.*)$")


def loose(path: str) -> str:
    """A path as a deleted FAT entry can still give it: the first character of
    each name is gone (0xE5), and the short name's case may be another."""
    return "/".join(part[1:].lower() for part in path.split("/"))


def volume_path(relative: str) -> str:
    parts = relative.split(os.sep)
    match = COPY.match(parts[-1])
    if match:
        parts[-1] = match.group(1)
    return "/" + "/".join(parts)


def run_pelmo(pelmo: Path, image: Path, out: Path, kind: str, reformat: bool):
    shutil.rmtree(out, ignore_errors=True)
    args = [pelmo, "extensive", image, "--fs", kind] if reformat else [pelmo, "quick", image]
    result = subprocess.run([str(a) for a in args] + ["--save", str(out)], capture_output=True, text=True, env=ENV)
    return parse_report(result.stdout + result.stderr, out)


# -- The Sleuth Kit

def intact_deleted(image: Path, versions):
    """The deleted versions whose bytes icat gives back exactly, as (path, digest)."""
    wanted = {}
    for path, dig, state in versions:
        if state == "deleted":
            wanted.setdefault(loose(path), set()).add(dig)
    listing = subprocess.run(["fls", "-r", "-p", "-d", str(image)], capture_output=True, text=True).stdout
    intact = set()
    for line in listing.splitlines():
        head, _, path = line.partition(":\t")
        if not head.split()[0].endswith("/r") or "(realloc)" in head:
            continue
        path = loose("/" + path)
        inode = head.split()[-1].rstrip(":").split("-")[0]
        if path not in wanted:
            continue
        data = subprocess.run(["icat", str(image), inode], capture_output=True).stdout
        dig = digest(data)
        if dig in wanted[path]:
            intact.add((path, dig))
    return intact


def check_volume(pelmo, image, out, volume, reformat):
    named = run_pelmo(pelmo, image, out, volume.kind, reformat)
    by_path = {}
    by_loose_path = {}
    for path, dig, state in volume.versions:
        by_path.setdefault(path, []).append((dig, state))
        by_loose_path.setdefault(loose(path), []).append((dig, state))
    whole = wrong = 0
    written = {}  # volume path -> digests written (whole or not)
    wrong_files = []
    for file in sorted(p for p in out.rglob("*") if p.is_file()):
        relative = str(file.relative_to(out))
        vpath = volume_path(relative)
        if "/$" in vpath:
            continue  # NTFS's own files
        data = file.read_bytes()
        dig = digest(data)
        outcomes = named.get(relative, set())
        if "partial" not in outcomes:
            written.setdefault(loose(vpath), set()).add(dig)
        if outcomes - {"renamed"}:
            continue
        whole += 1
        if reformat:
            # The found volume names its folders anew: files are matched by their names.
            name = loose("/" + vpath.rsplit("/", 1)[1])
            good = any(loose("/" + p.rsplit("/", 1)[1]) == name and d == dig for p, vs in by_path.items() for d, _ in vs)
        else:
            versions = by_path.get(vpath, [])
            good = any(d == dig for d, _ in versions + by_loose_path.get(loose(vpath), []))
            live_here = [d for d, s in versions if s == "live"]
            renamed = COPY.match(relative.split(os.sep)[-1]) is not None
            if live_here and not renamed:
                good = dig in live_here
        if not good:
            wrong += 1
            wrong_files.append(vpath)
    intact = set() if reformat else intact_deleted(image, volume.versions)
    given_back = {loose(volume_path(str(f.relative_to(out)))) for f in out.rglob("*") if f.is_file()}
    # Refused: not written at all (overwritten, could not be saved); otherwise
    # written, but not byte for byte (damaged, or along a layout that missed).
    refused = [(p, d) for p, d in intact if d not in written.get(p, set()) and p not in given_back]
    altered = [(p, d) for p, d in intact if d not in written.get(p, set()) and p in given_back]
    return whole, wrong, len(intact), refused, altered, wrong_files


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pelmo")
    parser.add_argument("helper")
    parser.add_argument("--kinds", default="fat16,fat32,ntfs")
    parser.add_argument("--volumes", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--reformat", action="store_true")
    parser.add_argument("--work", default="build/sweep")
    args = parser.parse_args()
    work = Path(args.work).resolve()
    failed = False
    for kind in args.kinds.split(","):
        totals = [0, 0, 0, 0, 0]
        for n in range(args.volumes):
            seed = args.seed * 1000 + n
            rng = random.Random(f"{kind}-{seed}")
            folder = work / f"{kind}-{seed}"
            shutil.rmtree(folder, ignore_errors=True)
            folder.mkdir(parents=True)
            volume = Volume(kind, folder / "volume.img", folder, Path(args.helper), rng)
            populate(volume, rng, args.reformat)
            whole, wrong, intact, refused, altered, wrong_files = check_volume(
                Path(args.pelmo), volume.image, folder / "saved", volume, args.reformat)
            totals = [totals[0] + whole, totals[1] + wrong, totals[2] + intact, totals[3] + len(refused),
                      totals[4] + len(altered)]
            for path in wrong_files:
                print(f"  {kind} seed {seed}: counted whole with other bytes: {path}")
            for path, _ in refused:
                print(f"  {kind} seed {seed}: intact but refused: {path}")
            for path, _ in altered:
                print(f"  {kind} seed {seed}: intact but written otherwise (named, not whole): {path}")
            if not wrong_files and not refused and not altered:
                shutil.rmtree(folder, ignore_errors=True)
        print(f"{kind}{' reformatted' if args.reformat else ''}: {args.volumes} volumes, {totals[0]} files counted "
              f"whole, {totals[1]} of them with other bytes; {totals[2]} intact deleted files, {totals[3]} refused, "
              f"{totals[4]} written otherwise")
        failed = failed or totals[1] != 0 or totals[3] != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
