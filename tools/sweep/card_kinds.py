"""Cards written one file at a time, as a phone or a camera fills a memory card,
then quick-formatted: the kinds of the differential sweep named

    card-ORDER-PATTERN-CLUSTER-NAMES-AFTER

ORDER    entry: each file's directory entry is made before its data is written,
         as a file-system driver does (create, then write): a folder's next
         cluster is taken before the clusters of the file that needed it. Long
         names at 512-byte and 4 KiB clusters go through fusefat, a FUSE
         driver (a folder there holds few files); elsewhere
         mtools makes the empty file, then writes the file into that entry
         (fusefat's time grows faster than the square of a folder's files, 58 s
         for 600, and it gives every name a long one: a camera's bare 8.3
         entries need mtools)
         data: mcopy writes each file's data, then its entry (mtools' order)
PATTERN  folders: folder by folder, each folder made before its files
         turns: every folder made first, files written into them in turns
         edited: written in turns, then files deleted and written again under
         their names (as a gallery app saves an edit), in turns with new
         files of the other folders
         empties: written in turns, among the files empty ones and empty
         subfolders (entries that take no cluster beside them, some at the
         seams between a folder's clusters)
         moved: a folder made in the root first (the lowest cluster after the
         root's, as a phone makes its folders first) with a file or two, then
         written in turns, then that folder moved into the folder of most
         files (its entry in that folder's last cluster, its ".." naming
         that folder); after a format of the same geometry the first folder
         made again (AFTER again: DCIM) takes its cluster, its ".." the root
CLUSTER  512 (no smaller clusters to format again with), 4k, 16k or 32k
         (FAT32, just past the 65,525 clusters FAT32 needs)
NAMES    long: phone photos, IMG_YYYYMMDD_HHMMSSmmm.jpg in DCIM/Camera and
         Pictures/Instagram, IMG-YYYYMMDD-WAnnnn.jpg in WhatsApp/Media/WhatsApp
         Images, Screenshot_YYYYMMDD-HHMMSS.png in Pictures/Screenshots
         short: a camera's 8.3 names, DCIM/100CAMERA/DSC_nnnn.JPG and on
         longest: the phone's folders, names of 200 to 255 characters (16 to
         20 long-name entries: a name fills a cluster's first sector, or all
         of a cluster of 512 bytes)
AFTER    after the quick format (mkfs.fat over the card, once with the same
         geometry and once with smaller clusters, whose larger FATs cover the
         old volume's first clusters):
         none: nothing written
         files: a few new files written to the root
         again: the first folder (DCIM/Camera, DCIM/100CAMERA) made again, over
         the old first folders' clusters when the geometry is the same, and a
         photo written into it

Every folder takes more than a cluster of entries, or (one in four) whole
clusters to their last entry, so that it ends without an end mark. Each card
tells whether its writing order holds at every later folder cluster. --volumes
cards of each kind are written (from the seed alone), each read twice, once
for each format; the Extensive Scan reads every volume it finds, each saved
apart. Counted, over the
files live before the format: those given back exact, at their path, in their
own folder under another name, in ANOTHER folder (a folder not its own, "Lost
Dir" aside), and under "Lost Dir", where a folder below it that holds files of
several old folders counts those of all but the most as MIXED; the files The
Sleuth Kit finds (tsk_recover of every file, orphans too) that come back
nowhere, MISSING; on cards written folder by folder, the old
folders whose surviving files all came back in one saved folder. Any file
counted whole with other bytes, any file in another folder, mixed or missing and, folder by
folder, any folder split fail the sweep. An empty file is told by its name (its
bytes tell none apart), any other by its bytes; a file deleted and written
again was written at its path in both versions.
"""

import fnmatch
import os
import random
import re
import shutil
import subprocess
import time
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

import differential_sweep as sweep

ORDERS = ("entry", "data")
PATTERNS = ("folders", "turns", "edited", "empties", "moved")
CLUSTERS = {"512": 512, "4k": 4096, "16k": 16384, "32k": 32768}
NAMES = ("long", "short", "longest")
AFTERS = ("none", "files", "again")
# The format over the card with smaller clusters: its FATs grow, and the old
# volume's root and first folders lie under them.
SMALLER = {512: None, 4096: 2048, 16384: 4096, 32768: 16384}
# FAT32 needs 65,525 clusters at least (mtools reads fewer as FAT16).
CARD_CLUSTERS = 66000
ENTRY = 32
# The folder the moved cards make first and move into another, by naming.
MOVED_FOLDER = {"long": "/Download", "longest": "/Download", "short": "/MISC"}
# A phone's folders: (path, how its files are named).
PHONE_FOLDERS = [("/DCIM/Camera", "camera"), ("/Pictures/Instagram", "camera"),
                 ("/WhatsApp/Media/WhatsApp Images", "whatsapp"), ("/Pictures/Screenshots", "screenshot")]
CAMERA_FOLDERS = ["/DCIM/100CAMERA", "/DCIM/101CAMERA", "/DCIM/102CAMERA"]
FIRST_CLOCK = 1685606400  # 2023-06-01
MOUNT_TIMEOUT = 20


def geometries(cluster):
    """The formats over a card of `cluster`: (what it is called, its cluster size)."""
    if SMALLER[cluster] is None:
        return (("same geometry", cluster),)
    return (("same geometry", cluster), ("smaller clusters", SMALLER[cluster]))


def all_card_kinds():
    return [f"card-{o}-{p}-{c}-{n}-{a}" for o in ORDERS for p in PATTERNS for c in CLUSTERS for n in NAMES
            for a in AFTERS]


def expand(patterns):
    """The card kinds named by `patterns` ("cards" for all, shell patterns allowed)."""
    known = all_card_kinds()
    chosen = []
    for pattern in patterns:
        matches = known if pattern == "cards" else fnmatch.filter(known, pattern)
        if not matches:
            raise ValueError(f"unknown kind {pattern}")
        chosen += [m for m in matches if m not in chosen]
    return chosen


def is_card_kind(name):
    return name == "cards" or name.startswith("card-")


class CardKind:
    """A card kind's name taken apart; `base` names the card its AFTERs share."""

    def __init__(self, name):
        _, self.order, self.pattern, cluster, self.names, self.after = name.split("-")
        self.name = name
        self.cluster = CLUSTERS[cluster]
        self.base = name.rsplit("-", 1)[0]


# -- how a card is written

class MtoolsWriter:
    """mtools, data first (mcopy), or entry first: an empty file made, then the
    file written into its entry (mcopy -o keeps the entry where it is)."""

    def __init__(self, image, work, entry_first):
        self.image, self.work, self.entry_first = image, work, entry_first
        self.host = work / "host.bin"
        self.empty = work / "empty.bin"

    def __enter__(self):
        return self

    def __exit__(self, *_):
        return False

    def tool(self, *args):
        sweep.run([args[0], "-i", self.image] + list(args[1:]), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def mkdir(self, path):
        self.tool("mmd", "::" + path)

    def delete(self, path):
        self.tool("mdel", "::" + path)

    def move(self, path, to):
        self.tool("mmove", "::" + path, "::" + to)

    def write(self, path, data, mtime):
        self.host.write_bytes(data)
        os.utime(self.host, (mtime, mtime))
        if self.entry_first:
            self.empty.write_bytes(b"")
            os.utime(self.empty, (mtime, mtime))
            self.tool("mcopy", "-m", self.empty, "::" + path)
            self.tool("mcopy", "-o", "-m", self.host, "::" + path)
        else:
            self.tool("mcopy", "-m", self.host, "::" + path)


class FuseWriter:
    """fusefat, a FUSE driver, run in the foreground so that its process is
    ours to wait for: the image is whole once it has ended."""

    def __init__(self, image, work):
        self.image, self.mount = image, work / "mnt"

    def __enter__(self):
        self.mount.mkdir(exist_ok=True)
        self.process = subprocess.Popen(["fusefat", "-f", "-o", "rw+", str(self.image), str(self.mount)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + MOUNT_TIMEOUT
        while not os.path.ismount(self.mount):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"fusefat did not mount {self.image}")
            time.sleep(0.05)
        return self

    def __exit__(self, *_):
        # A mount is busy for a moment after a file written through it is closed:
        # the unmount is tried again, boundedly.
        deadline = time.monotonic() + MOUNT_TIMEOUT
        while subprocess.run(["fusermount", "-u", str(self.mount)], stderr=subprocess.DEVNULL).returncode != 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        try:
            self.process.wait(timeout=MOUNT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise
        return False

    def mkdir(self, path):
        os.mkdir(str(self.mount) + path)

    def delete(self, path):
        os.remove(str(self.mount) + path)

    def move(self, path, to):
        os.rename(str(self.mount) + path, str(self.mount) + to)

    def write(self, path, data, mtime):
        host = str(self.mount) + path
        with open(host, "wb") as file:
            file.write(data)
        os.utime(host, (mtime, mtime))


def writer(kind, image, work):
    if kind.order == "entry" and kind.names in ("long", "longest") and kind.cluster in (512, 4096):
        return FuseWriter(image, work)
    return MtoolsWriter(image, work, kind.order == "entry")


def format_card(image, cluster, create=False):
    sectors = CARD_CLUSTERS * (cluster // 512) + 4096
    command = ["mkfs.fat", "-F", "32", "-S", "512", "-s", str(cluster // 512), "-i", "12345678"]
    if create:
        command += ["-C", image, sectors // 2]
    else:
        command += [image]
    sweep.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# -- what is written

class Card:
    """A card being written, with every file written to it."""

    def __init__(self, kind, rng):
        self.kind, self.rng = kind, rng
        self.clock = FIRST_CLOCK + rng.randrange(0, 86400)
        self.numbers = {}    # naming -> next number (WhatsApp's, a camera's)
        self.files = []      # (path, digest, size) of the files live at the format
        self.versions = []   # the same, of every file written before the format (those deleted since too)
        self.new_files = []  # the same, of those written after it
        self.folders = []    # the old folders that hold files

    def tick(self):
        self.clock += self.rng.randrange(2, 400)
        return self.clock

    def name(self, naming):
        t = time.gmtime(self.clock)
        day, second = time.strftime("%Y%m%d", t), time.strftime("%H%M%S", t)
        number = self.numbers.get(naming, 1)
        self.numbers[naming] = number + 1
        if naming == "camera":
            return f"IMG_{day}_{second}{self.rng.randrange(1000):03d}.jpg"
        if naming == "whatsapp":
            return f"IMG-{day}-WA{number:04d}.jpg"
        if naming == "screenshot":
            return f"Screenshot_{day}-{second}.png"
        if naming == "longest":
            # 200 to 255 characters: 16 to 20 long-name entries.
            length = self.rng.randrange(200, 256)
            stem = f"IMG_{day}_{second}_{number:05d}_"
            words = "_".join(self.rng.choice(LONG_WORDS) for _ in range(60))
            return (stem + words)[:length - 4] + ".jpg"
        return f"DSC_{number:04d}.JPG"

    def size(self):
        # Mostly a cluster or two, a few longer: small volumes, chains of several clusters too.
        cluster = self.kind.cluster
        if self.rng.random() < 0.15:
            return self.rng.randrange(cluster * 2, cluster * 6)
        return self.rng.randrange(min(1024, cluster), cluster * 2)


def entries_per_file(name):
    if re.fullmatch(r"[A-Z0-9_]{1,8}\.[A-Z0-9]{1,3}", name):
        return 1
    return (len(name) + 12) // 13 + 1


# How many clusters of entries a folder's files take, (least, most), by cluster
# size: a few more at 4 KiB, where they cost little (6 clusters of long names
# are some 250 files, which fusefat writes in seconds).
FOLDER_CLUSTERS = {512: (2.0, 14.0), 4096: (1.1, 6.0), 16384: (1.05, 3.0), 32768: (1.02, 2.0)}
NAME_SAMPLES = {"camera": "IMG_20230601_120000123.jpg", "whatsapp": "IMG-20230601-WA0001.jpg",
                "screenshot": "Screenshot_20230601-120000.png", "dsc": "DSC_0001.JPG", "longest": "x" * 228}
# The words of the longest names.
LONG_WORDS = ("holiday", "at", "the", "sea", "with", "family", "and", "friends", "sunset", "over", "harbour",
              "mountain", "walk", "birthday", "party", "garden", "summer", "winter", "concert", "museum")


def plan_folders(card):
    """The folders of the card and how many files each gets: more than a
    cluster of entries; one in four fills whole clusters, to the last entry
    where the names fit (a folder that ends with its cluster has no end mark)."""
    rng, kind = card.rng, card.kind
    if kind.names == "long":
        chosen = [PHONE_FOLDERS[0]] + rng.sample(PHONE_FOLDERS[1:], rng.randrange(1, 3))
    elif kind.names == "longest":
        chosen = [(folder, "longest") for folder, _ in
                  [PHONE_FOLDERS[0]] + rng.sample(PHONE_FOLDERS[1:], rng.randrange(1, 3))]
    else:
        chosen = [(f, "dsc") for f in CAMERA_FOLDERS[:rng.randrange(2, 4)]]
    per_cluster = kind.cluster // ENTRY
    least, most = FOLDER_CLUSTERS[kind.cluster]
    plan = []
    for folder, naming in chosen:
        width = entries_per_file(NAME_SAMPLES[naming])
        clusters = rng.uniform(least, most)
        if rng.random() < 0.25:
            # Whole clusters: "." and ".." and files to the last entry.
            entries = per_cluster * max(1, round(clusters))
            files = (entries - 2) // width
        else:
            files = int(clusters * per_cluster / width)
        plan.append((folder, naming, max(files, 3)))
    return plan


def write_card(card, image, work):
    kind, rng = card.kind, card.rng
    format_card(image, kind.cluster, create=True)
    plan = plan_folders(card)
    made = set()

    def make_folders(out, folder):
        parts = folder.split("/")[1:]
        for n in range(1, len(parts) + 1):
            path = "/" + "/".join(parts[:n])
            if path not in made:
                out.mkdir(path)
                made.add(path)

    def write_one(out, folder, naming, path=None, size=None):
        card.tick()
        path = path or f"{folder}/{card.name(naming)}"
        data = rng.randbytes(card.size() if size is None else size)
        out.write(path, data, card.clock)
        card.files.append((path, sweep.digest(data), len(data)))
        card.versions.append(card.files[-1])

    def write_turn(out, folder, naming):
        # Among the files of a card with empties, empty files and empty folders.
        if kind.pattern == "empties" and rng.random() < 0.12:
            number = card.numbers.get("empty", 1)
            card.numbers["empty"] = number + 1
            if rng.random() < 0.5:
                write_one(out, folder, naming, f"{folder}/empty_{folder.rsplit('/', 1)[1]}_{number}.txt", 0)
            else:
                out.mkdir(f"{folder}/Album{number:04d}")
            return
        write_one(out, folder, naming)

    def edit(out, path):
        # A gallery app saves an edited photo under its name: deleted, written again.
        out.delete(path)
        card.files = [f for f in card.files if f[0] != path]
        write_one(out, path.rsplit("/", 1)[0], None, path)

    with writer(kind, image, work) as out:
        moved = MOVED_FOLDER[kind.names]
        if kind.pattern == "moved":
            out.mkdir(moved)
            naming = "dsc" if kind.names == "short" else "camera"
            for _ in range(rng.randrange(1, 3)):
                write_one(out, moved, naming)
        if kind.pattern == "folders":
            for folder, naming, files in plan:
                make_folders(out, folder)
                for _ in range(files):
                    write_one(out, folder, naming)
        else:
            for folder, _, _ in plan:
                make_folders(out, folder)
            left = {folder: files for folder, _, files in plan}
            namings = {folder: naming for folder, naming, _ in plan}
            while any(left.values()):
                folder = rng.choice([f for f, n in left.items() if n])
                for _ in range(min(left[folder], rng.randrange(1, 9))):
                    write_turn(out, folder, namings[folder])
                    left[folder] -= 1
            if kind.pattern == "moved":
                # Into the folder of most files: the last of its clusters holds the entry.
                target = max(plan, key=lambda p: p[2])[0]
                out.move(moved, f"{target}{moved}")
                for files in (card.files, card.versions):
                    files[:] = [(f"{target}{p}" if p.startswith(moved + "/") else p, d, n) for p, d, n in files]
            if kind.pattern == "edited":
                # About one file in six edited, in turns with new files of the other folders.
                first = plan[0][0]
                for _ in range(max(2, len(card.files) // 6)):
                    edited = rng.choice([f for f, _, _ in card.files if f.startswith(first + "/")])
                    edit(out, edited)
                    if rng.random() < 0.5:
                        folder, naming, _ = rng.choice(plan[1:])
                        write_one(out, folder, naming)
    card.folders = [folder for folder, _, _ in plan]


def after_format(card, image, work, after, cluster):
    """The quick format over the card, then what is written to the new volume."""
    format_card(image, cluster)
    if after == "none":
        return
    kind, rng = card.kind, card.rng
    with writer(kind, image, work) as out:
        if after == "files":
            for n in range(rng.randrange(2, 5)):
                card.tick()
                data = rng.randbytes(rng.randrange(100, cluster * 2))
                path = f"/note{n}.txt"
                out.write(path, data, card.clock)
                card.new_files.append((path, sweep.digest(data), len(data)))
            return
        first = card.folders[0]
        parts = first.split("/")[1:]
        for n in range(1, len(parts) + 1):
            out.mkdir("/" + "/".join(parts[:n]))
        for _ in range(rng.randrange(1, 3)):
            card.tick()
            naming = "camera" if kind.names == "long" else "dsc"
            data = rng.randbytes(card.size())
            path = f"{first}/{card.name(naming)}"
            out.write(path, data, card.clock)
            card.new_files.append((path, sweep.digest(data), len(data)))


# -- the order a card was written in

def later_cluster_seams(image):
    """For each later cluster X of every folder of a FAT32 image: (the first
    file whose short entry lies in X, as (first cluster, last cluster), and X).
    Written entry first, that file begins at X + 1; data first, it ends at X - 1."""
    data = Path(image).read_bytes()
    sector = int.from_bytes(data[11:13], "little")
    per_cluster = data[13]
    reserved = int.from_bytes(data[14:16], "little")
    fats = data[16]
    fat_sectors = int.from_bytes(data[36:40], "little")
    root = int.from_bytes(data[44:48], "little")
    fat = data[reserved * sector:(reserved + fat_sectors) * sector]
    base = (reserved + fats * fat_sectors) * sector
    size = sector * per_cluster
    limit = len(fat) // 4

    def chain(cluster):
        out = []
        while 2 <= cluster < limit and len(out) < limit:
            out.append(cluster)
            cluster = int.from_bytes(fat[4 * cluster:4 * cluster + 4], "little") & 0x0FFFFFFF
        return out

    def short_entries(cluster):
        start = base + (cluster - 2) * size
        for at in range(start, start + size, ENTRY):
            entry = data[at:at + ENTRY]
            if entry[0] == 0:
                return
            if entry[0] == 0xE5 or entry[11] & 0x0F == 0x0F or entry[0] == 0x2E:
                continue
            first = int.from_bytes(entry[20:22], "little") << 16 | int.from_bytes(entry[26:28], "little")
            yield entry[11] & 0x10 != 0, first

    seams, folders = [], [root]
    while folders:
        clusters = chain(folders.pop())
        for n, cluster in enumerate(clusters):
            entries = list(short_entries(cluster))
            folders += [first for is_folder, first in entries if is_folder and first]
            files = [first for is_folder, first in entries if not is_folder and first]
            if n and files:
                file_chain = chain(files[0])
                seams.append(((file_chain[0], file_chain[-1]), cluster))
    return seams


def order_held(kind, image):
    """How many of the card's later folder clusters sit where its writing order
    puts them, of how many."""
    seams = later_cluster_seams(image)
    if kind.order == "entry":
        held = sum(1 for (first, _), x in seams if first == x + 1)
    else:
        held = sum(1 for (_, last), x in seams if last == x - 1)
    return held, len(seams)


# -- what comes back

class CardCounts(sweep.Counts):
    """What the sweep counts for one card kind and format."""

    FIELDS = ("cards", "whole", "wrong", "old", "back", "at_path", "renamed", "other_folder", "lost_dir",
              "mixed", "missing", "folders", "together", "timeouts", "crashes")


def folder_of(path):
    return path.rsplit("/", 1)[0]


# Files named in one finding, the rest counted.
NAMED = 5


def identity(name, dig, size):
    """What tells a file apart: its bytes, or an empty file's name."""
    return f"empty:{name.lower()}" if size == 0 else dig


def found_by_sleuth_kit(image, out):
    """The digests of the files The Sleuth Kit finds on the image, orphans too."""
    recovered = out / "tsk"
    shutil.rmtree(recovered, ignore_errors=True)
    sweep.run(["tsk_recover", "-e", image, recovered], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    digests = {sweep.digest(p.read_bytes()) for p in recovered.rglob("*") if p.is_file()}
    shutil.rmtree(recovered, ignore_errors=True)
    return digests


def check_card(pelmo, image, out, card, geometry, say):
    counts = CardCounts()
    counts.cards = 1
    # A file deleted and written again was written at its path in both versions.
    written = card.versions + card.new_files
    by_name = {}
    for path, dig, _ in written:
        by_name.setdefault(path.rsplit("/", 1)[1].lower(), set()).add(dig)
    every_digest = {dig for _, dig, _ in written}
    copies = {}  # identity -> [(saved folder with its volume, folder parts, name)]
    wrong = []
    found, number = 1, 1
    while number <= found:
        saved = out / f"volume{number}"
        report = sweep.run_pelmo(pelmo, image, saved, "fat32", True, number)
        if report is None:
            counts.timeouts += 1
            say(f"{geometry}: pelmo-cli took longer than {sweep.PELMO_TIMEOUT} s on volume {number}")
            return counts
        named, _, found, crash = report
        if crash:
            counts.crashes += 1
            say(f"{geometry}: pelmo-cli crashed on volume {number}: {crash}")
        for file in sorted(p for p in saved.rglob("*") if p.is_file()):
            relative = str(file.relative_to(saved))
            vpath = sweep.volume_path(relative)
            data = file.read_bytes()
            dig = sweep.digest(data)
            *parts, name = vpath.split("/")[1:]
            copies.setdefault(identity(name, dig, len(data)), []).append(
                (f"volume{number}/" + "/".join(parts), parts, name))
            if named.get(relative, set()) - {"renamed"}:
                continue
            counts.whole += 1
            same_name = by_name.get(name.lower())
            if (same_name is not None and dig not in same_name) or (same_name is None and dig not in every_digest):
                wrong.append(f"volume{number}{vpath}")
        number += 1
    counts.wrong = len(wrong)
    if wrong:
        more = f" and {len(wrong) - NAMED} more" if len(wrong) > NAMED else ""
        say(f"{geometry}: {len(wrong)} files counted whole with other bytes: {', '.join(wrong[:NAMED])}{more}")
    # A folder whose name was lost ("DirN") stands for one old folder only.
    origins = {}
    for path, dig, size in card.files:
        for where, _, _ in copies.get(identity(path.rsplit("/", 1)[1], dig, size), []):
            origins.setdefault(where, {}).setdefault(folder_of(path), 0)
            origins[where][folder_of(path)] += 1
    holders = {}  # old folder -> {saved folder: digests of its files there}
    strays = {}   # (old folder, saved folder) -> names of its files there, in another folder
    sleuth_kit = found_by_sleuth_kit(image, out)
    missing = []
    for path, dig, size in card.files:
        counts.old += 1
        folder, name = folder_of(path), path.rsplit("/", 1)[1]
        dig = identity(name, dig, size)
        here = copies.get(dig, [])
        if not here:
            if dig in sleuth_kit:
                missing.append(path)
            continue
        counts.back += 1
        places = set()
        for where, parts, saved_name in here:
            holders.setdefault(folder, {}).setdefault(where, set()).add(dig)
            if parts[:1] == ["Lost Dir"]:
                places.add("lost")
                # A piece below "Lost Dir" stands for one old folder too.
                if origins[where][folder] < max(origins[where].values()):
                    places.add("mixed")
                    strays.setdefault((folder, where), []).append(name)
                continue
            # Of the old folders whose names it can have, the one most of its files came from.
            counted = {f: n for f, n in origins[where].items() if sweep.folder_can_be(parts, f.split("/")[1:])}
            unnamed = any(sweep.UNNAMED_FOLDER.match(part) for part in parts)
            own = folder in counted and (not unnamed or counted[folder] == max(counted.values()))
            if not own:
                places.add("other")
                strays.setdefault((folder, where), []).append(name)
            elif saved_name.lower() == name.lower():
                places.add("at")
            else:
                places.add("renamed")
        if "at" in places:
            counts.at_path += 1
        elif "renamed" in places:
            counts.renamed += 1
        elif "lost" in places:
            counts.lost_dir += 1
        if "other" in places:
            counts.other_folder += 1
        if "mixed" in places:
            counts.mixed += 1
    counts.missing = len(missing)
    if missing:
        more = f" and {len(missing) - NAMED} more" if len(missing) > NAMED else ""
        say(f"{geometry}: {len(missing)} files The Sleuth Kit finds missing: {', '.join(missing[:NAMED])}{more}")
    for (folder, where), names in sorted(strays.items()):
        more = f" and {len(names) - NAMED} more" if len(names) > NAMED else ""
        say(f"{geometry}: {len(names)} files of {folder} in another folder, {where}: "
            f"{', '.join(names[:NAMED])}{more}")
    if card.kind.pattern == "folders":
        survivors = {}
        for path, dig, size in card.files:
            dig = identity(path.rsplit("/", 1)[1], dig, size)
            if dig in copies:
                survivors.setdefault(folder_of(path), set()).add(dig)
        for folder, alive in sorted(survivors.items()):
            counts.folders += 1
            if any(len(there) == len(alive) for there in holders[folder].values()):
                counts.together += 1
                continue
            spread = ", ".join(f"{w} ({len(d)})" for w, d in
                               sorted(holders[folder].items(), key=lambda x: -len(x[1]))[:NAMED])
            say(f"{geometry}: {folder}'s {len(alive)} surviving files in {len(holders[folder])} saved folders: "
                f"{spread}")
    return counts


def sweep_card(base, afters, seed, pelmo, work, keep):
    """Writes one card, then for each format and each AFTER reads a copy of it:
    ({(kind name, format): (counts, lines said)}, lines on how it was written)."""
    kind = CardKind(f"{base}-none")
    folder = work / f"{base}-{seed}"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True, exist_ok=True)
    card = Card(kind, random.Random(f"{base}-{seed}"))
    written = folder / "written.img"
    write_card(card, written, folder)
    held, seams = order_held(kind, written)
    order = ("entry first: the first file of a folder's later cluster X begins at X + 1" if kind.order == "entry"
             else "data first: the first file of a folder's later cluster X ends at X - 1")
    results = {}
    any_finding = held != seams
    notes = [f"  {base} seed {seed}: written {order}: {held} of {seams} later folder clusters"]
    for geometry, cluster in geometries(kind.cluster):
        for after in afters:
            name = (f"{base}-{after}", geometry)
            lines = []

            def say(text, name=name):
                lines.append(f"  {name[0]} seed {seed}: {text}")

            image = folder / f"{after}-{cluster}.img"
            sweep.run(["cp", "--sparse=always", written, image])
            # Every after starts from the card as written: the same files, the same clock.
            card.new_files = []
            saved_clock, saved_numbers, saved_state = card.clock, dict(card.numbers), card.rng.getstate()
            after_format(card, image, folder, after, cluster)
            counts = check_card(pelmo, image, folder / "saved", card, geometry, say)
            card.clock, card.numbers = saved_clock, saved_numbers
            card.rng.setstate(saved_state)
            if lines:
                any_finding = True
            elif not keep:
                image.unlink()
            shutil.rmtree(folder / "saved", ignore_errors=True)
            total, said = results.get(name, (CardCounts(), []))
            total.add(counts)
            results[name] = (total, said + lines)
    if not any_finding and not keep:
        shutil.rmtree(folder, ignore_errors=True)
    return results, notes


def summary(name, c):
    text = (f"{name}: {c.cards} cards read; {c.whole} files counted whole, {c.wrong} of them with other bytes; "
            f"{c.back} of {c.old} files live before the format given back exact: {c.at_path} at their path, "
            f"{c.renamed} in their folder under another name, {c.other_folder} in another folder, "
            f"{c.lost_dir} under \"Lost Dir\" ({c.mixed} mixed with another folder's), {c.missing} missing that "
            f"The Sleuth Kit finds")
    if c.folders:
        text += f"; {c.together} of {c.folders} old folders' surviving files in one saved folder"
    return text + sweep.troubles(c)


def failed(c):
    return c.wrong != 0 or c.other_folder != 0 or c.mixed != 0 or c.missing != 0 or c.together != c.folders \
        or c.timeouts != 0 or c.crashes != 0


def run_cards(names, volumes, seed, pelmo, work, keep, jobs):
    """Sweeps the card kinds `names`; prints a line for each and a total.
    Returns whether every count that must hold did."""
    kinds = [CardKind(n) for n in names]
    bases = {}
    for kind in kinds:
        bases.setdefault(kind.base, []).append(kind.after)
    tasks = [(base, afters, seed * 1000 + n) for base, afters in bases.items() for n in range(volumes)]
    totals = {(kind.name, geometry): CardCounts() for kind in kinds for geometry, _ in geometries(kind.cluster)}
    ok = True
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(sweep_card, base, afters, s, pelmo, work, keep) for base, afters, s in tasks]
        for (base, _, s), future in zip(tasks, futures):
            try:
                results, notes = future.result()
            except (OSError, RuntimeError, subprocess.SubprocessError) as error:
                # A card the tools could not write is no finding on the engine, but the sweep did not hold.
                print(f"  {base} seed {s}: the card could not be written or read: {error}", flush=True)
                ok = False
                continue
            for line in notes:
                print(line, flush=True)
            for name, (counts, lines) in results.items():
                for line in lines:
                    print(line, flush=True)
                totals[name].add(counts)
    everything = CardCounts()
    groups = {}  # the sums by AFTER, and by ORDER and PATTERN, each by format
    for (name, geometry), counts in totals.items():
        print(summary(f"{name} ({geometry})", counts), flush=True)
        everything.add(counts)
        ok = ok and not failed(counts)
        kind = CardKind(name)
        for group in (f"card-*-{kind.after}", f"card-{kind.order}-{kind.pattern}-*"):
            groups.setdefault((group, geometry), CardCounts()).add(counts)
    if len(kinds) > 1:
        for (group, geometry), counts in sorted(groups.items()):
            print(summary(f"{group} ({geometry})", counts), flush=True)
        print(summary("all card kinds", everything), flush=True)
    return ok
