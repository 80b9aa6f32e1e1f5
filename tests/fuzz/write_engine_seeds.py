#!/usr/bin/env python3
"""Writes the seeds of the engine's fuzz targets into the corpus (tests/fuzz/corpus
keeps them): small volumes made by mkfs.fat, mtools, mkntfs and the fixtures'
ntfs-populate helper, cut down to what the targets read, and the MFT records,
index block, runlists and compressed units cut from them.

    write_engine_seeds.py BUILD [CORPUS]

BUILD is a native build tree (build/native): its ntfs-populate and
snapshot_seed_writer are built first. CORPUS defaults to tests/fuzz/corpus.

- fat_volume_fuzzer: FAT16 (two FATs, and one) and FAT32 volumes holding a folder,
  files of long names, a deleted file and a deleted folder. mkfs.fat lays out the
  FATs for every cluster its smallest volume has (FAT32: 65,525); the seeds keep
  the boot sector, the first sector of each FAT, the root and the clusters in use,
  and their boot sectors say so. The target reads a size divisible by 3 as FAT16.
- ntfs_quick_scan_fuzzer: the target's own volume (byte 0 odd), that volume with
  its MFT record 0 unreadable (byte 1 names the sector), and a volume made by
  mkntfs and ntfs-populate up to its last MFT record in use.
- ntfs_record_fuzzer: records of that volume (byte 0: 0), its root's index block
  (1), and the runlists of its MFT and of a file of many fragments (2).
- lznt1_fuzzer: the compression units of a text written compressed (byte 0: 15,
  units of 16 clusters of 512 bytes).
- snapshot_reader_fuzzer: the snapshots the program saves after Quick Scans of the
  volumes and an Extensive Scan of the FAT16 one.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SECTOR = 512
ENV = dict(os.environ, LC_ALL="C.UTF-8", TZ="UTC", MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null")
TEXT = (b"Minutes of the meeting of the board: the volume was formatted, the files were "
        b"written, one was deleted and the rest kept. ")


def run(*args):
    subprocess.run(args, check=True, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def host_file(work, name, data):
    path = os.path.join(work, name)
    with open(path, "wb") as out:
        out.write(data)
    os.utime(path, (1262304001, 1262304001))
    return path


def text(size):
    return (TEXT * (size // len(TEXT) + 1))[:size]


def write_seed(corpus, target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
    print(f"{target}/{name}: {len(data)} bytes")


# --- FAT -------------------------------------------------------------------------

def make_fat_volume(work, name, fat, fats):
    image = os.path.join(work, name + ".img")
    kib = 33 * 1024 if fat == 32 else 2200  # just over the fewest clusters each allows
    run("mkfs.fat", "-F", str(fat), "-s", "1", "-r", "64", "-f", str(fats), "-i", "5EED5EED", "-n", "SEEDS",
        "-C", image, str(kib))
    files = [("::/REPORT.TXT", text(1500)), ("::/Long name of a file.txt", text(700)),
             ("::/DOCS/Notes of the meeting.txt", text(2100)), ("::/DOCS/BUDGET.CSV", b"a,b\n1,2\n"),
             ("::/DELETED.BIN", bytes(range(256)) * 4), ("::/OLD/draft.txt", text(900))]
    run("mmd", "-i", image, "::/DOCS", "::/OLD")
    for target, data in files:
        run("mcopy", "-m", "-i", image, host_file(work, "f", data), target)
    run("mdel", "-i", image, "::/DELETED.BIN")
    run("mdeltree", "-i", image, "::/OLD")
    return image


def compact_fat_volume(image, fat):
    """The volume with FATs of one sector and only the clusters that sector maps."""
    with open(image, "rb") as source:
        volume = source.read()
    boot = bytearray(volume[:SECTOR])
    spc, reserved, fats, root_entries = boot[13], struct.unpack_from("<H", boot, 14)[0], boot[16], \
        struct.unpack_from("<H", boot, 17)[0]
    per_fat = struct.unpack_from("<I", boot, 36)[0] if fat == 32 else struct.unpack_from("<H", boot, 22)[0]
    root_sectors = root_entries * 32 // SECTOR
    fat1 = reserved * SECTOR
    data = (reserved + fats * per_fat + root_sectors) * SECTOR
    entry = 4 if fat == 32 else 2
    fat_sector = bytearray(volume[fat1:fat1 + SECTOR])
    # Clusters are kept up to the last one in use, and a few free ones after it,
    # where the deleted file and folder lay.
    in_use = [i for i in range(2, SECTOR // entry) if any(fat_sector[i * entry:(i + 1) * entry])]
    clusters = min(max(in_use) + 4, SECTOR // entry - 1) - 1
    kept_reserved = 8 if fat == 32 else reserved  # FAT32: its FSInfo and backup boot sector
    head = bytearray(volume[:kept_reserved * SECTOR])
    root = volume[data - root_sectors * SECTOR:data]
    body = volume[data:data + clusters * spc * SECTOR]
    compact = head + fat_sector * fats + root + body
    for at in ([0, 6 * SECTOR] if fat == 32 else [0]):
        struct.pack_into("<H", compact, at + 14, kept_reserved)
        struct.pack_into("<H", compact, at + 19, 0)
        struct.pack_into("<I", compact, at + 32, len(compact) // SECTOR)
        if fat == 32:
            struct.pack_into("<I", compact, at + 36, 1)
        else:
            struct.pack_into("<H", compact, at + 22, 1)
    # The target reads an input whose size is divisible by 3 as FAT16.
    while (len(compact) % 3 == 0) != (fat == 16):
        compact += b"\0"
    return bytes(compact)


# --- NTFS ------------------------------------------------------------------------

def make_ntfs_volume(work, populate):
    image = os.path.join(work, "ntfs.img")
    with open(image, "wb") as out:
        out.truncate(2 * 1024 * 1024)
    run("mkntfs", "-F", "-Q", "-q", "-s", "512", "-c", "512", "-L", "SEEDS", image)
    ops = ["mkdir\t/Docs", "mkdir\t/Packed", "compress\t/Packed",
           f"file\t/Docs/small.txt\t{host_file(work, 'small', text(300))}",
           f"file\t/Docs/Notes of the meeting.txt\t{host_file(work, 'notes', text(3000))}",
           f"file\t/Packed/minutes.txt\t{host_file(work, 'minutes', text(12000))}",
           f"file\t/deleted.bin\t{host_file(work, 'deleted', bytes(range(256)) * 8)}"]
    # A file of many fragments: it fills the gaps the deleted pieces leave.
    for i in range(12):
        ops.append(f"file\t/Docs/piece{i}.bin\t{host_file(work, f'piece{i}', bytes([i]) * 1024)}")
    ops += [f"rm\t/Docs/piece{i}.bin" for i in range(0, 12, 2)]
    ops.append(f"file\t/Docs/fragments.bin\t{host_file(work, 'fragments', bytes(range(200)) * 30)}")
    ops.append("rm\t/deleted.bin")
    with open(os.path.join(work, "ops"), "w") as out:
        out.write("\n".join(ops) + "\n")
    subprocess.run([populate, image, os.path.join(work, "ops")], check=True, env=ENV)
    with open(image, "rb") as source:
        return image, source.read()


def inode_of(image, path):
    """The MFT record of a path, by fls."""
    listing = subprocess.run(["fls", "-r", "-p", image], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        kind, _, name = line.partition("\t")
        if name == path:
            return int(kind.split()[-1].split("-")[0])
    raise SystemExit(f"write_engine_seeds: {path} not in {image}")


def fixed_up(record):
    """The record with its sector ends put back from the update sequence array."""
    record = bytearray(record)
    offset, count = struct.unpack_from("<HH", record, 4)
    for i in range(1, count):
        record[i * SECTOR - 2:i * SECTOR] = record[offset + 2 * i:offset + 2 * i + 2]
    return bytes(record)


def data_runlist(record):
    """The runlist of the record's non-resident $DATA attribute."""
    record = fixed_up(record)
    at = struct.unpack_from("<H", record, 20)[0]
    while at + 16 <= len(record):
        kind, length = struct.unpack_from("<II", record, at)
        if kind == 0xFFFFFFFF or length == 0:
            break
        if kind == 0x80 and record[at + 8]:
            runs = struct.unpack_from("<H", record, at + 32)[0]
            return record[at + runs:at + length]
        at += length
    raise SystemExit("write_engine_seeds: no non-resident $DATA")


def runs_of(runlist):
    """(first cluster, length) of each run; None for a sparse one."""
    runs, at, cluster = [], 0, 0
    while at < len(runlist) and runlist[at]:
        header = runlist[at]
        size, shift = header & 0xF, header >> 4
        length = int.from_bytes(runlist[at + 1:at + 1 + size], "little")
        if shift:
            cluster += int.from_bytes(runlist[at + 1 + size:at + 1 + size + shift], "little", signed=True)
            runs.append((cluster, length))
        else:
            runs.append((None, length))
        at += 1 + size + shift
    return runs


def ntfs_seeds(corpus, work, populate):
    image, volume = make_ntfs_volume(work, populate)
    mft = struct.unpack_from("<Q", volume, 0x30)[0] * volume[13] * SECTOR

    def record(number):
        return volume[mft + number * 1024:mft + (number + 1) * 1024]

    records = {"mft": 0, "root": 5, "small-resident": inode_of(image, "Docs/small.txt"),
               "folder": inode_of(image, "Docs"), "fragmented": inode_of(image, "Docs/fragments.bin"),
               "compressed": inode_of(image, "Packed/minutes.txt"), "deleted": inode_of(image, "deleted.bin")}
    for name, number in records.items():
        write_seed(corpus, "ntfs_record_fuzzer", f"record-{name}", b"\0" + record(number))
    indx = next(at for at in range(mft, len(volume), SECTOR) if volume[at:at + 4] == b"INDX")
    write_seed(corpus, "ntfs_record_fuzzer", "indx-block", b"\1" + volume[indx:indx + 4096])
    for name in ("mft", "fragmented"):
        write_seed(corpus, "ntfs_record_fuzzer", f"runlist-{name}", b"\2" + data_runlist(record(records[name])))

    # The compressed file's units: 16 clusters each, stored in the clusters before its hole.
    runs = runs_of(data_runlist(record(records["compressed"])))
    unit, stored = 0, b""
    for first, length in runs:
        if first is None:
            write_seed(corpus, "lznt1_fuzzer", f"unit{unit}", bytes([15]) + stored)
            unit, stored = unit + 1, b""
        else:
            stored += volume[first * SECTOR:(first + length) * SECTOR]

    # The volume up to its last MFT record in use; byte 0 even: no prepared volume.
    last = max(records.values())
    sectors = (mft + (last + 1) * 1024) // SECTOR
    write_seed(corpus, "ntfs_quick_scan_fuzzer", "mkntfs-volume", b"\0\xff" + volume[:sectors * SECTOR])
    write_seed(corpus, "ntfs_quick_scan_fuzzer", "prepared-volume", b"\1\xff")
    write_seed(corpus, "ntfs_quick_scan_fuzzer", "prepared-mft-record-0-unreadable", b"\1\x10")
    return image


def main(args):
    if not args or len(args) > 2:
        raise SystemExit(__doc__)
    build = os.path.abspath(args[0])
    corpus = os.path.abspath(args[1]) if len(args) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    subprocess.run(["cmake", "--build", build, "--target", "ntfs-populate", "snapshot_seed_writer"], check=True)
    populate = os.path.join(build, "tests", "fixtures", "ntfs-populate")
    writer = os.path.join(build, "tests", "snapshot_seed_writer")
    work = tempfile.mkdtemp(prefix="engine-seeds-")
    try:
        images = {}
        for name, fat, fats in (("fat16", 16, 2), ("fat16-one-fat", 16, 1), ("fat32", 32, 2)):
            images[name] = make_fat_volume(work, name, fat, fats)
            write_seed(corpus, "fat_volume_fuzzer", name, compact_fat_volume(images[name], fat))
        ntfs = ntfs_seeds(corpus, work, populate)
        snapshots = os.path.join(corpus, "snapshot_reader_fuzzer")
        os.makedirs(snapshots, exist_ok=True)
        subprocess.run([writer, snapshots, f"quick:fat16:{images['fat16']}", f"quick:fat32:{images['fat32']}",
                        f"quick:ntfs:{ntfs}", f"extensive:fat16:{images['fat16']}"], check=True)
        for name in sorted(os.listdir(snapshots)):
            print(f"snapshot_reader_fuzzer/{name}: {os.path.getsize(os.path.join(snapshots, name))} bytes")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main(sys.argv[1:])
