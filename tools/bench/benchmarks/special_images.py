"""The images that are not a plain populated volume: quick-formatted copies, a
disk whose partition table was wiped, the large carving image, and a volume of
a million empty files."""

import hashlib
import os
import random
import shutil
import struct
import subprocess
from pathlib import Path

import content
import images

MIB = 1 << 20
NOISE_BYTES = 2 * MIB


def quick_format(source: Path, target: Path, kind: str) -> None:
    """A copy of `source` formatted again the quick way: new empty metadata, old data left."""
    shutil.copyfile(source, target)
    subprocess.run(["fallocate", "--dig-holes", str(target)], check=False)
    if kind == "ntfs":
        subprocess.run(["mkntfs", "-F", "-Q", "-q", "-s", "512", "-c", "4096", "-p", "0", "-H", "255", "-S", "63",
                        "-L", "FORMATTED", str(target)], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    else:
        # The same geometry as before, so the old directories line up with the new volume.
        images.run(["mkfs.fat", "-F", kind[3:], "-S", "512", "-s", "2" if kind == "fat32" else "8",
                    "-i", "0BADF00D", "-n", "FORMATTED", str(target)])


def lost_partition_disk(target: Path, work: Path) -> list:
    """A 1 GiB disk with a FAT32 and an NTFS partition whose table entries are zeroed.
    Returns the partitions as (file system, start sector, sector count)."""
    parts = [("FAT32", 2048, 512 * MIB // 512), ("NTFS", 2048 + 512 * MIB // 512 + 2048, 400 * MIB // 512)]
    target.unlink(missing_ok=True)
    images.run(["truncate", "-s", "1G", str(target)])
    work.mkdir(parents=True, exist_ok=True)
    for fs, start, count in parts:
        volume = work / f"{fs}.img"
        if fs == "FAT32":
            images.make_fat("fat32", volume, count * 512 // MIB, 8)
            images.run(["mcopy", "-i", str(volume), "/etc/hostname", "::/hostname.txt"])
        else:
            images.make_ntfs(volume, count * 512 // MIB)
        with open(volume, "r+b") as vol:
            boot = bytearray(vol.read(512))
            struct.pack_into("<I", boot, 28, start)  # hidden sectors: where the volume begins on the disk
            vol.seek(0)
            vol.write(boot)
        images.run(["dd", f"if={volume}", f"of={target}", "bs=1M", f"seek={start * 512}", "oflag=seek_bytes",
                    "conv=sparse,notrunc", "status=none"])
        volume.unlink()
    # A boot record with its signature but no partition entries: the table was lost.
    with open(target, "r+b") as disk:
        disk.seek(510)
        disk.write(b"\x55\xaa")
    shutil.rmtree(work, ignore_errors=True)
    return parts


def carving_image(target: Path, manifest: Path, size_gib: int, file_count: int, seed: int) -> None:
    """A FAT32 volume of `size_gib` GiB with `file_count` known files of the common
    carving types written into its free space at 4 KiB boundaries, each after a run
    of random bytes (so about a third of the image is real data, the rest holes)."""
    target.unlink(missing_ok=True)
    images.run(["truncate", "-s", f"{size_gib}G", str(target)])
    images.run(["mkfs.fat", "-F", "32", "-S", "512", "-s", "8", "-i", "CA4F1E55", "-n", "CARVING", str(target)])
    images.run(["mcopy", "-i", str(target), "/etc/hostname", "::/live.txt"])
    rng = random.Random(seed)
    first = 64 * MIB
    slot = (size_gib * 1024 * MIB - first - MIB) // file_count
    slot -= slot % 4096
    lines = []
    types = sorted(content.CARVING_TYPES)
    with open(target, "r+b") as disk:
        for i in range(file_count):
            kind = types[i % len(types)]
            size = rng.randrange(20_000, min(900_000, slot - NOISE_BYTES - 4096))
            data = content.CARVING_TYPES[kind](random.Random(rng.getrandbits(63)), size)
            disk.seek(first + i * slot)
            disk.write(rng.randbytes(NOISE_BYTES))
            room = slot - NOISE_BYTES - len(data)
            offset = first + i * slot + NOISE_BYTES + rng.randrange(0, room // 4096) * 4096
            disk.seek(offset)
            disk.write(data)
            lines.append(f"{kind}\t{offset}\t{len(data)}\t{hashlib.sha1(data).hexdigest()}")
    manifest.write_text("\n".join(lines) + "\n")


def million_files_ntfs(target: Path, work: Path, helper: Path, folders: int = 1000, per_folder: int = 1000) -> None:
    """An NTFS volume of folders*per_folder empty files, made by the fixture helper.
    Upper-case 8.3 names are one name each (no DOS name to invent), and one empty
    file stands for all their contents, so the helper only makes records and index
    entries: a million files in minutes."""
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    empty = work / "empty"
    empty.write_bytes(b"")
    images.make_ntfs(target, 4096)
    with open(work / "ops.txt", "w", encoding="utf-8") as ops:
        for d in range(folders):
            ops.write(f"mkdir\t/D{d:03d}\n")
        for d in range(folders):
            for f in range(per_folder):
                ops.write(f"file\t/D{d:03d}/F{d:03d}{f:04d}.TXT\t{empty}\n")
    subprocess.run([str(helper), str(target), str(work / "ops.txt")], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, LC_ALL="C.UTF-8"))
    shutil.rmtree(work, ignore_errors=True)


def overwritten_files(target: Path, count: int) -> None:
    """A FAT32 volume whose root holds one live file and `count` deleted entries
    whose first cluster is the live file's: a save names every one of them as
    overwritten, one line each, and writes nothing for them (what it times is the
    scan, the save's bookkeeping and its report)."""
    target.unlink(missing_ok=True)
    images.make_fat("fat32", target, 64, 1)
    live = target.with_suffix(".live")
    live.write_bytes(b"L" * 1000)
    images.run(["mcopy", "-i", str(target), str(live), "::/LIVE.BIN"])
    live.unlink()
    with open(target, "r+b") as disk:
        boot = disk.read(512)
        sector, per_cluster, reserved = struct.unpack_from("<HBH", boot, 11)
        fats, fat_sectors, root = boot[16], struct.unpack_from("<I", boot, 36)[0], struct.unpack_from("<I", boot, 44)[0]
        cluster_bytes = sector * per_cluster
        data = (reserved + fats * fat_sectors) * sector

        def cluster_at(n):
            return data + (n - 2) * cluster_bytes

        disk.seek(cluster_at(root))
        entries = bytearray(disk.read(cluster_bytes))
        used = next(i for i in range(0, cluster_bytes, 32) if entries[i] == 0)
        live_entry = next(i for i in range(0, used, 32) if entries[i:i + 11] == b"LIVE    BIN")
        first = struct.unpack_from("<H", entries, live_entry + 26)[0] | struct.unpack_from("<H", entries, live_entry + 20)[0] << 16
        # The root grows into a chain of clusters well past the live file's.
        per_cluster_entries = cluster_bytes // 32
        chain = [root] + list(range(first + 100, first + 100 + (used // 32 + count) // per_cluster_entries + 1))
        for fat in range(fats):
            for here, after in zip(chain, chain[1:] + [0x0FFFFFFF]):
                disk.seek((reserved + fat * fat_sectors) * sector + 4 * here)
                disk.write(struct.pack("<I", after))
        root_bytes = bytearray(cluster_bytes * len(chain))
        root_bytes[:used] = entries[:used]
        for i in range(count):
            entry = bytearray(b"\xe5" + f"{i:07d}BIN".encode())
            entry += bytes([0x20]) + bytes(8) + struct.pack("<H", first >> 16) + bytes(4)
            entry += struct.pack("<HI", first & 0xFFFF, 1000)
            root_bytes[used + 32 * i:used + 32 * (i + 1)] = entry
        for n, cluster in enumerate(chain):
            disk.seek(cluster_at(cluster))
            disk.write(root_bytes[n * cluster_bytes:(n + 1) * cluster_bytes])
