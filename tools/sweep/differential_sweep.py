#!/usr/bin/env python3
"""Differential sweep of pelmo-cli against The Sleuth Kit on random volumes.

    differential_sweep.py PELMO_CLI [NTFS_POPULATE] [--kinds KIND,...] [--volumes N]
                          [--seed S] [--reformat] [--jobs J] [--work DIR]

Each volume is made by the real tools (mkfs.fat and mtools, mkntfs and the
ntfs-populate helper of the test fixtures): a random tree of folders and files,
then rounds of deletions, new files that fill the freed clusters (fragmenting
them), rewrites of a path, moves (FAT: mmove of files and folders) and folders
deleted whole. A KIND is a file system, fat16, fat32, ntfs or ntfs4k (NTFS
of 4,096-byte sectors, mkntfs -s 4096, as on a drive of 4 KiB logical sectors),
alone or with what is done to it:

  FS              files written in order, their dates mostly two seconds apart
  FS-olddates     copies that keep their dates (mcopy -m, the NTFS times given):
                  a third of the files carry a random old date, older than files
                  already on the volume too
  FS-samestep     bursts of writes within one 2-second FAT time step, and files
                  deleted and followed within that step by a new file of the
                  same size at another path
  FAT-crosslink   at the end the FAT is edited so that live chains share
                  clusters (what fsck.fat calls "share clusters"): both files
                  must be named, neither counted whole
  FS-reformat     formatted again with the same parameters (also --reformat)
  fat32-resize    FAT32 formatted again with another cluster size (-s 1/4/8/16)
  fat16-resize    FAT16 formatted again with another cluster size (-s 4/8/16)
  fat16-fat32     a FAT16 volume formatted again as FAT32; its files begin
                  after a first file of a megabyte, past the new FATs
  fat16-fats      FAT16 formatted again with the other number of FATs (-f 1/-f 2)
  fat16-reserved  FAT16 formatted again with other reserved sectors (-R)
  fat16-generations  three generations: FAT16, then FAT32 at 512-byte clusters
                  (folders and files of its own), then FAT32 at 4 KiB clusters
                  (the FAT16 volumes of these three kinds hold one folder)
  fat32-spans     FAT32 at 512-byte clusters, files with long names written
                  into folders in turn (each folder spans clusters that lie
                  between other folders' clusters), formatted again at 4 KiB
  ntfs-resize     NTFS quick-formatted again with another cluster size (-c)
  ntfs-sectors    NTFS quick-formatted again with the other sector size (-s):
                  512 then 4,096 bytes (ntfs4k-sectors: 4,096 then 512), of any
                  cluster size the sector allows, the same one too
  ntfs-compressed NTFS of the cluster sizes libntfs-3g compresses at (up to 4
                  KiB), folders marked compressed (the root too, now and then):
                  their files written LZNT1-compressed by libntfs-3g, of bytes
                  that do not shrink, text that does and stretches of zeros
                  (units stored, compressed and left as holes), deleted and
                  their clusters written over by later files, compressed or not

After a format a few files are written to the new volume and the Extensive
Scan reads the old one (--fs the old file system): every volume it finds, each
saved apart (--volume 1, 2, ...); otherwise the Quick Scan. Every file live
before a format that comes back must come back at its path (in its own folder
under its own name; a folder whose name was lost, "DirN", stands for one folder
only) or in a folder below "Lost Dir" (where it lay is not known), never in
another folder or with its name cut.

pelmo-cli saves every file it finds. A file it counts whole (written and named
in no list of its report) must hold the bytes of a file written at its path
(for a deleted one, of a deleted one there; after a format, of a file of its
name). A deleted file whose bytes The Sleuth Kit's icat gives back exactly is
intact; pelmo-cli must write it (never "overwritten" or "could not be saved").
A deleted file written back exact but named "saved with damage" (whatever the
note, "may hold another file's bytes" among them) is a warning wrong:
the sweep counts them against the deleted files written back exact.

Per kind the sweep prints the volumes, the files counted whole and those of
them with other bytes (each named), the intact deleted files and those refused
(named), the deleted files written back exact and the warnings wrong among
them, the cross-linked files counted whole (named), and after a format how
many of the files live before it come back exact, and where: at their path,
in a lost folder, elsewhere (each named). It exits 1 when any count that must
be 0 is not (elsewhere among them), or when, over every volume swept, more than
one in ten of the deleted files written back exact is reported damaged. The volumes are
drawn from --seed alone: the same seed makes the same volumes.

The card kinds (card_kinds.py tells them; --kinds cards names them all, and
shell patterns choose some, card-*-4k-*): memory cards written one file at a
time, entry first (a driver's order) or data first (mtools'), folder by folder
or in turns, quick-formatted, then read by the Extensive Scan; they count where
the files live before the format come back: at their path, in another folder,
under "Lost Dir", and whether each folder's files came back together. Only the
NTFS kinds need NTFS_POPULATE.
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
FAT16_TO_FAT32_SECTORS = 131072  # 64 MiB: FAT16 at 2 KiB clusters, FAT32 at 512 bytes
# FAT32's two FATs at 512-byte clusters fill the first megabyte of those 64 MiB:
# the FAT16 volume's first file fills it, and the rest of the old volume lies after.
FAT16_TO_FAT32_FIRST_FILE = 1 << 20
# Three generations: the FAT32 volume between writes its own folders and files
# after its FATs, in the FAT16 volume's first file of 4 MiB.
GENERATIONS_FIRST_FILE = 4 << 20
# A FAT volume formatted again with other clusters: (its sectors, the sectors
# per cluster of the two formats). mtools reads a FAT32 volume of fewer than
# 65525 clusters as FAT16: FAT32's 544 MiB hold enough at up to 8 KiB clusters,
# FAT16's 64 MiB from 2 KiB to 8 KiB.
FAT_RESIZES = {"fat32": (1114112, [1, 4, 8, 16]), "fat16": (131072, [4, 8, 16])}
# Reserved sectors a FAT16 volume is formatted with and again with (mkfs.fat -R).
FAT16_RESERVED = [1, 2, 4, 8, 16]
# FAT32 at 512-byte clusters formatted again at 4 KiB: 320 MiB hold enough of
# the larger clusters for mtools to write FAT32 on.
SPANS_SECTORS = 655360
# Words of the long names of fat32-spans: their short names differ by their first word.
WORDS = ("holiday", "picture", "invoice", "letter", "summer", "garden", "report", "family", "concert", "recipe",
         "meeting", "project", "travel", "birthday", "budget", "museum", "mountain", "harbour", "kitchen", "winter")
NTFS_CLUSTERS = [1024, 2048, 4096, 8192]
NTFS_4K_CLUSTERS = [4096, 8192, 16384]
# libntfs-3g compresses files only on volumes of clusters up to 4 KiB.
NTFS_COMPRESSED_CLUSTERS = [512, 1024, 2048, 4096]
# Words of the text written to compressed folders: it shrinks, but not to one repetition.
TEXT_WORDS = ("the", "disk", "volume", "cluster", "record", "folder", "file", "deleted", "written", "over", "unit",
              "chunk", "sector", "bitmap", "journal", "index", "stream", "header", "table", "entry")
# A kind's first word: its file system and the size of its sectors.
FILE_SYSTEMS = {"fat16": ("fat16", 512), "fat32": ("fat32", 512), "ntfs": ("ntfs", 512), "ntfs4k": ("ntfs", 4096)}
# The dates copies may keep: from 1981 (FAT counts from 1980) up to the volume's clock.
OLDEST_DATE = 347155200
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TZ="UTC", MTOOLS_SKIP_CHECK="1",
           MTOOLSRC="/dev/null")
PELMO_TIMEOUT = 900


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], check=True, env=ENV, stdin=subprocess.DEVNULL, **kwargs)


def digest(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


class Kind:
    """A kind of volume: a file system and what is done to it."""

    def __init__(self, name: str):
        self.name = name
        self.prefix, _, self.scenario = name.partition("-")
        self.scenario = self.scenario or "plain"
        known = {"plain", "olddates", "samestep", "crosslink", "reformat", "resize", "fat32", "fats", "reserved",
                 "generations", "spans", "sectors", "compressed"}
        fat16_only = {"fat32", "fats", "reserved", "generations"}
        if self.prefix not in FILE_SYSTEMS or self.scenario not in known or \
                (self.scenario == "crosslink" and self.prefix.startswith("ntfs")) or \
                (self.scenario in fat16_only and self.prefix != "fat16") or \
                (self.scenario == "spans" and self.prefix != "fat32") or \
                (self.scenario in ("sectors", "compressed") and not self.prefix.startswith("ntfs")):
            raise ValueError(f"unknown kind {name}")
        self.fs, self.sector = FILE_SYSTEMS[self.prefix]
        self.formats_again = self.scenario in ("reformat", "resize", "fat32", "fats", "reserved", "generations",
                                               "spans", "sectors")


class Geometry:
    """How a volume is formatted: file system, cluster size, sectors, mkfs.fat's
    other options (-f, -R), sector size."""

    def __init__(self, fs: str, cluster: int, sectors: int, options=(), sector: int = 512):
        self.fs, self.cluster, self.sectors, self.options, self.sector = fs, cluster, sectors, list(options), sector


def ntfs_clusters(sector: int):
    return NTFS_4K_CLUSTERS if sector == 4096 else NTFS_CLUSTERS


def geometries(kind: Kind, rng: random.Random):
    """The geometry the volume is made with, and those it is formatted again with, in turn."""
    if kind.scenario == "resize" and kind.fs in FAT_RESIZES:
        sectors, sizes = FAT_RESIZES[kind.fs]
        first, again = rng.sample(sizes, 2)
        return Geometry(kind.fs, first * 512, sectors), [Geometry(kind.fs, again * 512, sectors)]
    if kind.scenario == "resize":
        first, again = rng.sample(ntfs_clusters(kind.sector), 2)
        return Geometry("ntfs", first, 0, sector=kind.sector), [Geometry("ntfs", again, 0, sector=kind.sector)]
    if kind.scenario == "sectors":
        other = 512 if kind.sector == 4096 else 4096
        first, again = rng.choice(ntfs_clusters(kind.sector)), rng.choice(ntfs_clusters(other))
        return Geometry("ntfs", first, 0, sector=kind.sector), [Geometry("ntfs", again, 0, sector=other)]
    if kind.scenario in ("fat32", "generations"):
        later = [Geometry("fat32", 512, FAT16_TO_FAT32_SECTORS)]
        if kind.scenario == "generations":
            later.append(Geometry("fat32", 4096, FAT16_TO_FAT32_SECTORS))
        return Geometry("fat16", 2048, FAT16_TO_FAT32_SECTORS), later
    if kind.scenario == "spans":
        return Geometry("fat32", 512, SPANS_SECTORS), [Geometry("fat32", 4096, SPANS_SECTORS)]
    if kind.scenario == "compressed":
        clusters = [c for c in NTFS_COMPRESSED_CLUSTERS if c >= kind.sector]
        return Geometry("ntfs", rng.choice(clusters), 0, sector=kind.sector), []
    plain = (kind.fs, CLUSTER[kind.fs], FAT_SECTORS.get(kind.fs, 0))
    if kind.scenario == "fats":
        first, again = rng.sample([1, 2], 2)
        return Geometry(*plain, ["-f", str(first)]), [Geometry(*plain, ["-f", str(again)])]
    if kind.scenario == "reserved":
        first, again = rng.sample(FAT16_RESERVED, 2)
        return Geometry(*plain, ["-R", str(first)]), [Geometry(*plain, ["-R", str(again)])]
    first = Geometry(*plain, sector=kind.sector)
    return first, ([first] if kind.scenario == "reformat" else [])


class Volume:
    """A volume being filled, with every version of every file written to it."""

    def __init__(self, kind: Kind, image: Path, work: Path, helper: Path, rng: random.Random):
        self.kind, self.image, self.work, self.helper, self.rng = kind, image, work, helper, rng
        self.geometry, self.formats = geometries(kind, rng)
        self.again = self.formats[0] if self.formats else None
        self.cluster = self.geometry.cluster
        self.folders = ["/"]
        self.live = {}       # path -> bytes of the live file there
        self.versions = []   # (path, digest, state) of every file: "live", "deleted", or "moved" (the entry a move left)
        self.ops = []        # NTFS: the helper's operations, applied at the end
        self.crosslinked = set()  # live paths whose chains share clusters with another live chain
        self.old_live = []   # (path, digest, size) of the files live when the volume was formatted again
        self.clock = 1262304001
        self.count = 0
        self.burst = 0       # writes left that share the current time step
        self.format(self.geometry)

    # -- the tools
    def format(self, geometry: Geometry):
        if geometry.fs == "ntfs":
            if not self.image.exists():
                run(["truncate", "-s", "48M", self.image])
            run(["mkntfs", "-F", "-Q", "-q", "-s", geometry.sector, "-c", geometry.cluster, "-p", "0", "-H", "255",
                 "-S", "63", self.image], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return
        fat = "16" if geometry.fs == "fat16" else "32"
        spc = str(geometry.cluster // 512)
        make = ["mkfs.fat", "-F", fat, "-S", "512", "-s", spc, "-i", "12345678"] + geometry.options
        if self.image.exists():
            run(make + [self.image], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            run(make + ["-C", self.image, geometry.sectors // 2], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def reformat(self, geometry: Geometry):
        self.flush()
        self.format(geometry)
        self.geometry = geometry
        self.old_live += [(p, digest(d), len(d)) for p, d in self.live.items()]
        self.cluster = geometry.cluster
        # Everything of the old volume is gone from its tree now.
        self.versions = [(p, d, "moved" if s == "moved" else "deleted") for p, d, s in self.versions]
        self.live = {}
        self.folders = ["/"]

    def forget_fat32_hint(self):
        # mtools allocates from FSInfo's next-free hint: "unknown" makes it first-fit.
        if self.geometry.fs != "fat32":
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
        if self.geometry.fs == "ntfs" and self.ops:
            ops = self.work / "ops.txt"
            ops.write_text("\n".join(self.ops) + "\n", encoding="utf-8")
            run([self.helper, self.image, ops], stdout=subprocess.DEVNULL)
            self.ops = []

    # -- operations
    def times(self):
        scenario = self.kind.scenario
        if scenario == "samestep":
            # Bursts of writes within one 2-second step, the odd second too.
            if self.burst > 0:
                self.burst -= 1
                return self.clock + self.rng.randrange(0, 2) if self.clock % 2 == 0 else self.clock
            self.burst = self.rng.randrange(2, 7)
            self.clock += 2 * self.rng.randrange(1, 3)
            return self.clock
        # Mostly two seconds apart, now and then the same: FAT keeps two-second steps.
        if self.rng.random() < 0.85:
            self.clock += 2 * self.rng.randrange(1, 4)
        if scenario == "olddates" and self.rng.random() < 0.35:
            # A copy keeps the date of its source: any time before now, years back too.
            return self.rng.randrange(OLDEST_DATE, self.clock)
        return self.clock

    def mkdir(self, path):
        if self.geometry.fs == "ntfs":
            self.ops.append(f"mkdir\t{path}")
        else:
            self.mtool("mmd", "::" + path)
        self.folders.append(path)

    def compress(self, folder):
        self.ops.append(f"compress\t{folder}")

    def file_bytes(self, size):
        """A new file's bytes: random ones, or in a compressed kind now and then
        text that shrinks and stretches of zeros (a unit of them is a hole)."""
        if self.kind.scenario != "compressed":
            return self.rng.randbytes(size)
        roll = self.rng.random()
        if roll < 0.4:
            return self.rng.randbytes(size)
        if roll < 0.8:
            text = " ".join(self.rng.choice(TEXT_WORDS) for _ in range(size // 4 + 1)).encode()
            return text[:size]
        # Random bytes first: no two files are alike, none all zeros. Zeros
        # long enough to fill a unit of 16 clusters now and then.
        data = bytearray(size)
        at = 0
        while at < size:
            random_bytes = at == 0 or self.rng.random() < 0.5
            length = min(size - at, self.rng.randrange(1, 16 if random_bytes else 48) * self.cluster)
            if random_bytes:
                data[at:at + length] = self.rng.randbytes(length)
            at += length
        return bytes(data)

    def write(self, path, size, at=None):
        self.count += 1
        data = self.file_bytes(size)
        host = self.work / "files" / f"{self.count}.bin"
        host.parent.mkdir(parents=True, exist_ok=True)
        host.write_bytes(data)
        t = self.times() if at is None else at
        if self.geometry.fs == "ntfs":
            ft = (t + 11644473600) * 10000000
            self.ops.append(f"file\t{path}\t{host}\t{ft} {ft + 12345} {ft + 99}")
        else:
            os.utime(host, (t, t))
            self.mtool("mcopy", "-m", host, "::" + path)
        self.live[path] = data
        self.versions.append([path, digest(data), "live"])
        return t

    def remove(self, path, ntfs_op, fat_tool):
        if self.geometry.fs == "ntfs":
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
        if target in self.live or self.geometry.fs == "ntfs":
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
        if self.geometry.fs == "ntfs" or target in self.folders or into.startswith(folder + "/") or into == folder:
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

    # -- cross-linked chains
    def chain(self, path):
        shown = subprocess.run(["mshowfat", "-i", str(self.image), "::" + path], capture_output=True, text=True,
                               env=ENV).stdout
        clusters = []
        for first, last in re.findall(r"<(\d+)(?:-(\d+))?>", shown):
            clusters.extend(range(int(first), int(last or first) + 1))
        return clusters

    def set_fat_entry(self, cluster, value):
        with open(self.image, "r+b") as disk:
            boot = disk.read(512)
            sector = int.from_bytes(boot[11:13], "little")
            reserved = int.from_bytes(boot[14:16], "little")
            fats = boot[16]
            fat_sectors = int.from_bytes(boot[22:24], "little") or int.from_bytes(boot[36:40], "little")
            width = 4 if self.geometry.fs == "fat32" else 2
            for n in range(fats):
                disk.seek((reserved + n * fat_sectors) * sector + cluster * width)
                if width == 4:
                    old = int.from_bytes(disk.read(4), "little")
                    disk.seek(-4, 1)
                    disk.write(((old & 0xF0000000) | value).to_bytes(4, "little"))
                else:
                    disk.write(value.to_bytes(2, "little"))

    def crosslink(self):
        """Points the chain of one live file into the middle of another's: both
        now claim the other's tail (fsck.fat: "share clusters")."""
        chains = {p: self.chain(p) for p in sorted(self.live) if p not in self.crosslinked}
        candidates = [p for p, c in chains.items() if len(c) >= 2]
        if len(candidates) < 2:
            return
        first, second = self.rng.sample(candidates, 2)
        a, b = chains[first], chains[second]
        k = self.rng.randrange(0, len(a) - 1)
        j = self.rng.randrange(1, len(b))
        self.set_fat_entry(a[k], b[j])
        # The versions keep the bytes written: the first file, read along its
        # chain now, holds the second's tail, and counted whole it is counted
        # with other bytes.
        self.crosslinked.update({first, second})


def random_size(rng, cluster):
    roll = rng.random()
    if roll < 0.1:
        return rng.randrange(1, 600)
    if roll < 0.75:
        return rng.randrange(cluster // 2, cluster * 6)
    return rng.randrange(cluster * 6, cluster * 40)


def file_names(kind: Kind, rng: random.Random):
    """The names files are written under: 8.3 names, or long ones that take
    several directory entries each (fat32-spans)."""
    for n in range(100000):
        if kind.scenario == "spans":
            yield f"{rng.choice(WORDS)} {rng.choice(WORDS)} {n:04d}.bin"
        else:
            yield f"file{n:04d}.bin"


def populate_spanning_folders(volume: Volume, names, rng: random.Random):
    """Folders made first, then files written to them in turn: each folder
    grows a cluster at a time, between the other folders' clusters."""
    for n in range(rng.randrange(4, 8)):
        volume.mkdir(f"/dir{n:02d}")
    folders = volume.folders[1:]
    for _ in range(rng.randrange(150, 260)):
        volume.write(rng.choice(folders) + "/" + next(names), rng.randrange(100, 3000))
    for path in rng.sample(sorted(volume.live), len(volume.live) // 8):
        volume.delete(path)
    for _ in range(rng.randrange(20, 40)):
        volume.write(rng.choice(folders) + "/" + next(names), rng.randrange(100, 3000))


def populate(volume: Volume, rng: random.Random):
    names = file_names(volume.kind, rng)
    if volume.kind.scenario == "spans":
        populate_spanning_folders(volume, names, rng)
        format_again(volume, names, rng)
        return
    if volume.kind.scenario in ("fat32", "generations"):
        first = GENERATIONS_FIRST_FILE if volume.kind.scenario == "generations" else FAT16_TO_FAT32_FIRST_FILE
        volume.write("/" + next(names), first)
    if volume.kind.scenario == "sectors" and volume.kind.sector == 512:
        # The MFT of 4,096-byte records begins where the old one of 1,024 did and
        # takes four old records' place for each of its own: some 300 small files,
        # deleted, fill the records it takes, and the old tree lies beyond them.
        volume.mkdir("/fill")
        for n in range(300):
            volume.write(f"/fill/fill{n:03d}.bin", rng.randrange(1, 400))
        volume.delete_folder("/fill")
    # Files first, then the folders: the files written after a format take the
    # first clusters, and the old folders (what the Extensive Scan finds the old
    # volume by) lie after them.
    for _ in range(rng.randrange(8, 16)):
        volume.write("/" + next(names), random_size(rng, volume.cluster))
    # A FAT16 volume whose layout before its data area moved keeps one folder:
    # no second folder pairs with it to tell the old geometry.
    lone_folder = volume.kind.scenario in ("fats", "reserved", "generations")
    compressed = volume.kind.scenario == "compressed"
    if compressed and rng.random() < 0.3:
        volume.compress("/")
    for n in range(1 if lone_folder else rng.randrange(4, 9)):
        parent = rng.choice(volume.folders)
        volume.mkdir(parent.rstrip("/") + f"/dir{n:02d}")
        if compressed and rng.random() < 0.6:
            volume.compress(volume.folders[-1])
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
        if volume.kind.scenario == "samestep":
            # A file deleted and, within the same step, a new one of its size at
            # another path takes its clusters: not a move, its bytes are gone.
            for path in rng.sample(sorted(volume.live), min(3, len(volume.live))):
                size = len(volume.live[path])
                volume.delete(path)
                volume.write(rng.choice(volume.folders).rstrip("/") + "/" + next(names), size, at=volume.clock)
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
    if volume.kind.scenario == "crosslink":
        for _ in range(rng.randrange(1, 3)):
            volume.crosslink()
    volume.flush()
    format_again(volume, names, rng)


def format_again(volume: Volume, names, rng: random.Random):
    """Every format of the kind in turn; a generation formatted over again gets
    folders and files of its own, the last a few files."""
    for n, geometry in enumerate(volume.formats):
        volume.reformat(geometry)
        if n + 1 < len(volume.formats):
            for k in range(rng.randrange(2, 4)):
                volume.mkdir(f"/gen{n}dir{k}")
            for _ in range(rng.randrange(10, 25)):
                volume.write(rng.choice(volume.folders).rstrip("/") + "/" + next(names),
                             random_size(rng, volume.cluster))
        elif volume.kind.scenario != "generations":
            # (The last generation's FAT32 of 64 MiB at 4 KiB clusters has too few
            # of them for mtools to write on.)
            for _ in range(rng.randrange(2, 6)):
                volume.write("/" + next(names), rng.randrange(1, volume.cluster * 2))
        volume.flush()


# -- pelmo-cli's report

def parse_report(text: str, out: Path):
    """The paths (relative to `out`) the report names, by the outcome it gives
    them, and the notes beside the damaged ones: the report lists damaged files
    under a heading for each kind of damage, "N files saved with damage (NOTE):",
    and notes other files on their own line, "PATH (NOTE)"."""
    named, notes = {}, {}
    heading, heading_note = None, None
    prefix = str(out) + os.sep
    for line in text.splitlines():
        if line.startswith("    ") and heading:
            entry = line[4:]
            if entry.startswith("and ") and entry.endswith(" more"):
                continue
            note = re.search(r" \(([^()]*)\)$", entry)
            path = entry[:note.start()] if note else entry
            if path.startswith(prefix):
                named.setdefault(path[len(prefix):], set()).add(heading)
                if heading == "damaged" and (heading_note or note):
                    notes[path[len(prefix):]] = heading_note or note.group(1)
            continue
        heading, heading_note = None, None
        for key, outcome in (("guessed layout", "guessed"), ("with damage", "damaged"),
                             ("overwritten on the disk", "overwritten"), ("cut short", "partial"),
                             ("could not be saved", "failed"), (" skipped", "skipped"),
                             ("under a new name", "renamed")):
            if key in line and line.rstrip().endswith(":"):
                heading = outcome
                break
        if heading == "damaged":
            noted = re.search(r"saved with damage \((.*)\):$", line.rstrip())
            heading_note = noted.group(1) if noted else None
    return named, notes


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


FOUND_VOLUME = re.compile(r"^volume (\d+): ", re.M)


def run_pelmo(pelmo: Path, image: Path, out: Path, fs: str, formatted_again: bool, volume: int = 1):
    """pelmo-cli's report of a save into `out`: (named, notes, volumes found,
    how it crashed or None), or None when it ran too long. After a format the
    Extensive Scan reads the found volume `volume`."""
    shutil.rmtree(out, ignore_errors=True)
    args = [pelmo, "extensive", image, "--fs", fs, "--volume", volume] if formatted_again else [pelmo, "quick", image]
    try:
        result = subprocess.run([str(a) for a in args] + ["--save", str(out)], capture_output=True, text=True,
                                env=ENV, timeout=PELMO_TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    named, notes = parse_report(result.stdout + result.stderr, out)
    found = [int(n) for n in FOUND_VOLUME.findall(result.stderr)]
    return named, notes, max(found, default=1), crash_of(result)


SANITIZER = re.compile(r"^(?:==\d+==ERROR: \w+Sanitizer|.*runtime error: ).*$", re.M)


def crash_of(result):
    """How pelmo-cli crashed (a signal, a sanitizer's report), or None: a crash
    is a finding whatever it saved before."""
    if result.returncode < 0:
        return f"ended by signal {-result.returncode}"
    report = SANITIZER.search(result.stderr)
    return report.group(0)[:200] if report else None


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


class Counts:
    """What the sweep counts for one kind, with the files behind each count that must be 0."""

    FIELDS = ("volumes", "whole", "wrong", "intact", "refused", "altered", "exact_deleted", "warned", "may_hold",
              "guessed_exact", "crosslinked", "crosslinked_whole", "old_live", "old_back", "old_at_path",
              "old_lost", "old_elsewhere", "timeouts", "crashes")

    def __init__(self):
        for field in self.FIELDS:
            setattr(self, field, 0)

    def add(self, other):
        for field in self.FIELDS:
            setattr(self, field, getattr(self, field) + getattr(other, field))


def check_volume(pelmo, image, out, volume, say):
    formatted_again = volume.again is not None
    counts = Counts()
    counts.volumes = 1
    by_path = {}
    by_loose_path = {}
    by_name = {}
    for path, dig, state in volume.versions:
        by_path.setdefault(path, []).append((dig, state))
        by_loose_path.setdefault(loose(path), []).append((dig, state))
        by_name.setdefault(loose("/" + path.rsplit("/", 1)[1]), []).append((dig, state))
    written = {}  # loose volume path -> digests written (whole or not)
    placed = {}  # digest -> volume paths it was written at (whole or not), after a format
    given_back = set()
    exact_deleted = set()  # (loose path, digest) of the deleted files written back exact

    def check_saved(saved: Path, named, notes):
        for file in sorted(p for p in saved.rglob("*") if p.is_file()):
            relative = str(file.relative_to(saved))
            vpath = volume_path(relative)
            if "/$" in vpath:
                continue  # NTFS's own files
            given_back.add(loose(vpath))
            dig = digest(file.read_bytes())
            outcomes = named.get(relative, set())
            if "partial" not in outcomes:
                written.setdefault(loose(vpath), set()).add(dig)
                placed.setdefault(dig, []).append(f"/volume{number}" + vpath)
            if formatted_again:
                # The found volume names its folders anew: files are matched by their names.
                candidates = by_name.get(loose("/" + vpath.rsplit("/", 1)[1]), [])
            else:
                candidates = by_path.get(vpath, []) + by_loose_path.get(loose(vpath), [])
            exact_of_deleted = any(d == dig and s == "deleted" for d, s in candidates)
            if exact_of_deleted and "partial" not in outcomes:
                key = (loose(vpath), dig)
                if key not in exact_deleted:
                    exact_deleted.add(key)
                    counts.exact_deleted += 1
                    if "damaged" in outcomes:
                        counts.warned += 1
                        note = notes.get(relative, "")
                        if "may hold" in note:
                            counts.may_hold += 1
                        say(f"exact but reported damaged ({note or 'no note'}): {vpath}", verbose=True)
                    elif "guessed" in outcomes:
                        counts.guessed_exact += 1
            if outcomes - {"renamed"}:
                continue
            counts.whole += 1
            good = any(d == dig for d, _ in candidates)
            if not formatted_again:
                live_here = [d for d, s in by_path.get(vpath, []) if s == "live"]
                renamed = COPY.match(relative.split(os.sep)[-1]) is not None
                if live_here and not renamed:
                    good = dig in live_here
            if not good:
                counts.wrong += 1
                say(f"counted whole with other bytes: {vpath}")
            if vpath in volume.crosslinked:
                counts.crosslinked_whole += 1
                say(f"cross-linked, counted whole: {vpath}")

    # After a format every volume the Extensive Scan found is read, each saved apart.
    found, number = 1, 1
    while number <= found:
        saved = out / f"volume{number}" if formatted_again else out
        report = run_pelmo(pelmo, image, saved, volume.kind.fs, formatted_again, number)
        if report is None:
            counts.timeouts += 1
            say(f"pelmo-cli took longer than {PELMO_TIMEOUT} s" + (f" on volume {number}" if formatted_again else ""))
            return counts
        named, notes, volumes, crash = report
        if crash:
            counts.crashes += 1
            say("pelmo-cli crashed" + (f" on volume {number}" if formatted_again else "") + f": {crash}")
        if formatted_again:
            found = volumes
        check_saved(saved, named, notes)
        number += 1
    counts.crosslinked = len(volume.crosslinked)
    if formatted_again:
        # The files live when the volume was formatted again, and those that came back exact.
        old = {(loose("/" + p.rsplit("/", 1)[1]), d) for p, d, _ in volume.old_live}
        back = {("/" + p.rsplit("/", 1)[1], d) for p, ds in written.items() for d in ds}
        counts.old_live = len(old)
        counts.old_back = len(old & back)
        versions = {}
        for path, dig, _ in volume.versions:
            versions.setdefault(dig, set()).add(path)
        counts.old_at_path, counts.old_lost, counts.old_elsewhere = check_paths(volume.old_live, placed, versions, say)
        return counts
    intact = intact_deleted(image, volume.versions)
    counts.intact = len(intact)
    # Refused: not written at all (overwritten, could not be saved); otherwise
    # written, but not byte for byte (damaged, or along a layout that missed).
    for path, dig in sorted(intact):
        if dig in written.get(path, set()):
            continue
        if path in given_back:
            counts.altered += 1
            say(f"intact but written otherwise (named, not whole): {path}", verbose=True)
        else:
            counts.refused += 1
            say(f"intact but refused: {path}")
    return counts


UNNAMED_FOLDER = re.compile(r"^Dir\d+$")
# Random bytes this long are no other file's: shorter ones may be by chance.
TELLING_SIZE = 8


def folder_can_be(saved, original, deleted=False) -> bool:
    """Whether a found volume's folder (its names from the top) can be the
    original folder: the same names, a folder whose name was lost ("DirN")
    standing for any. Names compare as FAT compares them, without case; with
    `deleted`, without their first character too (0xE5)."""
    def same(a, b):
        return a[1:].lower() == b[1:].lower() if deleted else a.lower() == b.lower()
    return len(saved) == len(original) and all(
        same(s, o) or UNNAMED_FOLDER.match(s) for s, o in zip(saved, original))


def once_there(found, found_name, paths) -> bool:
    """Whether a found place can be one of `paths`, where bytes once lay (a
    deleted entry's, a move's old place), compared as deleted entries allow."""
    for path in paths:
        *folder, name = path.split("/")[1:]
        if found_name[1:].lower() == name[1:].lower() and (
                found[:1] == ["Lost Dir"] or folder_can_be(found, folder, deleted=True)):
            return True
    return False


def check_paths(old_live, placed, versions, say):
    """Where the files live before a format came back: (at their path, in a lost
    folder, elsewhere). At its path: its name in its folder, a folder whose name
    was lost ("DirN") standing for one folder. In a lost folder: below "Lost
    Dir" (where it lay is not known), under its name or its 8.3 alias; in its
    folder under its 8.3 alias; or at a place a copy of its bytes once had (a
    move's old place). Elsewhere: in
    another folder, or with its name cut; a folder whose name was lost that
    holds files of two folders holds the others' elsewhere."""
    placements = []  # (old file, found folder, class)
    for path, dig, size in old_live:
        *folder, name = path.split("/")[1:]
        once = versions.get(dig, set())
        for where in placed.get(dig, []):
            _, _, *found, found_name = where.split("/")
            if found_name.lower() == name.lower() and folder_can_be(found, folder):
                kind = "at"
            elif found[:1] == ["Lost Dir"] and (found_name.lower() == name.lower() or "~" in found_name):
                kind = "lost"
            elif "~" in found_name and folder_can_be(found, folder):
                kind = "lost"  # in its folder under its 8.3 alias: its long name was not found whole
            elif once_there(found, found_name, once):
                kind = "kept"
            else:
                kind = "elsewhere"
            placements.append(((path, dig, size), "/".join(found), "/".join(folder), kind))
    # An unnamed folder stands for the one folder most of its files came from.
    origins = {}
    for _, found, folder, kind in placements:
        if kind in ("at", "lost") and any(UNNAMED_FOLDER.match(part) for part in found.split("/")):
            origins.setdefault(found, {}).setdefault(folder, 0)
            origins[found][folder] += 1
    best = {}
    for old, found, folder, kind in placements:
        counts = origins.get(found)
        if kind in ("at", "lost") and counts and counts[folder] != max(counts.values()):
            kind = "elsewhere"
        rank = {"at": 0, "lost": 1, "kept": 1, "elsewhere": 2}[kind]
        best[old] = min(best.get(old, 2), rank)
    at_path = lost = elsewhere = 0
    for (path, dig, size), rank in sorted(best.items()):
        if rank == 0:
            at_path += 1
        elif rank == 1:
            lost += 1
        elif size >= TELLING_SIZE:
            elsewhere += 1
            say(f"live before the format, back elsewhere: {path} at {', '.join(placed[dig])}")
    return at_path, lost, elsewhere


ALL_KINDS = ("fat16,fat32,ntfs,fat16-olddates,fat32-olddates,ntfs-olddates,fat16-samestep,fat32-samestep,"
             "fat16-crosslink,fat32-crosslink,fat32-resize,fat16-resize,fat16-fat32,ntfs-resize,ntfs4k,ntfs4k-olddates,"
             "ntfs4k-resize,ntfs-sectors,ntfs4k-sectors,ntfs-compressed")


def summary(kind: str, c: Counts, formats_again) -> str:
    """One line of counts; after a format (formats_again true) the old files', else
    the intact deleted files'; both when None (kinds of either)."""
    ratio = f"{c.warned / c.exact_deleted:.2f}" if c.exact_deleted else "-"
    text = (f"{kind}: {c.volumes} volumes; {c.whole} files counted whole, {c.wrong} of them with other bytes; "
            f"{c.exact_deleted} deleted files written back exact, {c.warned} of them reported damaged "
            f"({c.may_hold} of them \"may hold\" another file's bytes), warnings wrong {ratio}; "
            f"{c.guessed_exact} of them along a guessed layout")
    if formats_again or formats_again is None:
        text += (f"; {c.old_back} of {c.old_live} files live before the format given back exact, "
                 f"{c.old_at_path} at their path, {c.old_lost} in a lost folder, {c.old_elsewhere} elsewhere")
    if not formats_again:
        text += f"; {c.intact} intact deleted files, {c.refused} refused, {c.altered} written otherwise"
    if c.crosslinked:
        text += f"; {c.crosslinked} cross-linked files, {c.crosslinked_whole} counted whole"
    return text + troubles(c)


def troubles(c) -> str:
    """The runs that timed out or crashed, as the end of a summary line."""
    text = ""
    if c.timeouts:
        text += f"; {c.timeouts} runs past {PELMO_TIMEOUT} s"
    if c.crashes:
        text += f"; {c.crashes} runs crashed"
    return text


def failed(c: Counts) -> bool:
    return c.wrong != 0 or c.refused != 0 or c.crosslinked_whole != 0 or c.old_elsewhere != 0 or c.timeouts != 0 \
        or c.crashes != 0


def too_many_warnings(c: Counts) -> bool:
    return c.warned * 10 > c.exact_deleted


def main():
    # The card kinds build on this module's helpers: imported once it is whole.
    import card_kinds
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pelmo")
    parser.add_argument("helper", nargs="?", help="ntfs-populate (the NTFS kinds need it)")
    parser.add_argument("--kinds", default=ALL_KINDS, help="kinds, comma-separated; \"cards\" names every card "
                        "kind (card_kinds.py), and card kinds may be shell patterns, card-*-4k-*")
    parser.add_argument("--volumes", type=int, help="volumes of each kind (10; of a card kind, 1)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--reformat", action="store_true", help="every kind formatted again with its parameters")
    parser.add_argument("--verbose", action="store_true", help="also name the warnings wrong and the files "
                        "written otherwise")
    parser.add_argument("--keep", action="store_true", help="keep every volume, not only those with a finding")
    parser.add_argument("--jobs", type=int, default=3, help="cards written and read at once")
    parser.add_argument("--work", default="build/sweep")
    args = parser.parse_args()
    work = Path(args.work).resolve()
    names = args.kinds.split(",")
    card_patterns = [n for n in names if card_kinds.is_card_kind(n)]
    kinds = []
    for name in names:
        if name in card_patterns:
            continue
        if args.reformat and "-" not in name:
            name += "-reformat"
        try:
            kinds.append(Kind(name))
        except ValueError as error:
            parser.error(str(error))
    if any(kind.fs == "ntfs" for kind in kinds) and not args.helper:
        parser.error("the NTFS kinds need the ntfs-populate helper")
    try:
        cards = card_kinds.expand(card_patterns)
    except ValueError as error:
        parser.error(str(error))
    any_failed = False
    if kinds:
        any_failed = sweep_kinds(kinds, args, work)
    if cards:
        any_failed = not card_kinds.run_cards(cards, args.volumes or 1, args.seed, Path(args.pelmo).resolve(), work,
                                              args.keep, args.jobs) or any_failed
    return 1 if any_failed else 0


def sweep_kinds(kinds, args, work):
    """Sweeps the kinds of random volumes; returns whether any count that must be 0 is not."""
    everything = Counts()
    any_failed = False
    for kind in kinds:
        totals = Counts()
        for n in range(args.volumes or 10):
            seed = args.seed * 1000 + n
            # The plain kinds keep the volumes they always drew from a seed.
            rng = random.Random(f"{kind.name}-{seed}" if kind.scenario != "reformat" else f"{kind.prefix}-{seed}")
            folder = work / f"{kind.name}-{seed}"
            shutil.rmtree(folder, ignore_errors=True)
            folder.mkdir(parents=True)
            findings = []

            def say(text, verbose=False, kind=kind, seed=seed, findings=findings):
                if verbose and not args.verbose:
                    return
                if not verbose:
                    findings.append(text)
                print(f"  {kind.name} seed {seed}: {text}", flush=True)

            volume = Volume(kind, folder / "volume.img", folder, Path(args.helper or ""), rng)
            populate(volume, rng)
            counts = check_volume(Path(args.pelmo), volume.image, folder / "saved", volume, say)
            totals.add(counts)
            if not findings and not args.keep:
                shutil.rmtree(folder, ignore_errors=True)
        print(summary(kind.name, totals, kind.formats_again), flush=True)
        everything.add(totals)
        any_failed = any_failed or failed(totals)
    if len(kinds) > 1:
        print(summary("all kinds", everything, None if any(k.formats_again for k in kinds) else False))
    return any_failed or too_many_warnings(everything)


if __name__ == "__main__":
    sys.exit(main())
