"""One scorer for every tool: recall by exact content and full path against the
manifest of an image (a file padded to whole clusters scored on its own length),
listing recall by path, and carving recall (known files whose bytes begin some
output file, and known files saved usable: equal to the original or opening as
their type)."""

import dataclasses
import hashlib
import os
import struct
from pathlib import Path

import filechecks


@dataclasses.dataclass
class ManifestEntry:
    is_folder: bool
    deleted: bool
    size: int
    path: str
    fragmented: bool
    sparse: bool
    sha1: str


def load_manifest(path: Path):
    entries = []
    for line in path.read_text(encoding="utf-8").splitlines():
        kind, state, size, entry_path, frag, sha1 = line.split("\t")
        entries.append(ManifestEntry(kind == "D", state == "deleted", int(size), entry_path, frag == "frag",
                                     frag == "sparse", sha1))
    return entries


def _sha1(path: Path) -> str:
    digest = hashlib.sha1()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def _files_below(folder: Path):
    """path from the folder ('/'-separated, leading '/') -> the file, for every file below."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            full = Path(root) / name
            if full.is_file() and not full.is_symlink():
                files["/" + str(full.relative_to(folder))] = full
    return files


def hash_tree(folder: Path):
    """path from the folder ('/'-separated, leading '/') -> sha1 of every file below."""
    return {path: _sha1(full) for path, full in _files_below(folder).items()}


def cluster_bytes(image: Path) -> int:
    """The cluster size of the FAT or NTFS volume at the start of the image (the
    boot sector's bytes per sector times sectors per cluster); 0 when unknown."""
    with open(image, "rb") as f:
        boot = f.read(512)
    if len(boot) < 512:
        return 0
    sector, per_cluster = struct.unpack_from("<HB", boot, 11)
    if per_cluster > 0x80:  # NTFS writes large clusters as a negative power of two
        return 1 << (256 - per_cluster)
    return sector * per_cluster


def _padded_digests(files: dict, entries, cluster: int):
    """For entries whose content may have been written padded to whole clusters:
    path -> {size: sha1 of the file's first `size` bytes}, for every output file
    whose length is such an entry's size rounded up to whole clusters."""
    if cluster <= 0:
        return {}
    sizes_by_length = {}
    for e in entries:
        if e.size % cluster:
            sizes_by_length.setdefault(e.size + cluster - e.size % cluster, set()).add(e.size)
    digests = {}
    for path, full in files.items():
        sizes = sizes_by_length.get(full.stat().st_size)
        if not sizes:
            continue
        data = full.read_bytes()
        digest, done = hashlib.sha1(), 0
        digests[path] = {}
        for size in sorted(sizes):
            digest.update(data[done:size])
            done = size
            digests[path][size] = digest.copy().hexdigest()
    return digests


def _fraction(hits: int, total: int):
    return None if total == 0 else hits / total


def file_groups(manifest):
    files = [e for e in manifest if not e.is_folder]
    return {
        "live": [e for e in files if not e.deleted],
        "deleted": [e for e in files if e.deleted and not e.fragmented],
        "deleted-fragmented": [e for e in files if e.deleted and e.fragmented],
        # Also counted above; shown apart because holes are where copy-out goes wrong.
        "sparse": [e for e in files if e.sparse],
    }


def score_recovery(manifest, output: Path, with_paths: bool = True, cluster: int = 0) -> dict:
    """Recall of every group by content at its full path, and by content anywhere.

    A tool that writes a file padded to whole clusters (ntfsundelete does) has
    its file scored on the file's own length: it counts when its length is the
    size rounded up to whole `cluster` bytes and its first `size` bytes are the
    file's. How many files counted only so is shown as "padded files"."""
    files = _files_below(output)
    hashes = {path: _sha1(full) for path, full in files.items()}
    contents = set(hashes.values())
    unmatched = [e for e in manifest if not e.is_folder and e.sha1 not in contents]
    padded = _padded_digests(files, unmatched, cluster)
    padded_contents = {(size, digest) for sizes in padded.values() for size, digest in sizes.items()}

    def at_path(e):
        return hashes.get(e.path) == e.sha1 or padded.get(e.path, {}).get(e.size) == e.sha1

    def anywhere(e):
        return e.sha1 in contents or (e.size, e.sha1) in padded_contents

    scores = {}
    for group, entries in file_groups(manifest).items():
        if not entries:
            continue
        if with_paths:
            scores[f"{group} path+content"] = _fraction(sum(1 for e in entries if at_path(e)), len(entries))
        scores[f"{group} content"] = _fraction(sum(1 for e in entries if anywhere(e)), len(entries))
    scores["output files"] = len(hashes)
    padded_files = sum(1 for e in unmatched if (e.size, e.sha1) in padded_contents)
    if padded_files:
        scores["padded files"] = padded_files
    return scores


def deleted_only(manifest):
    """The manifest a tool that lists or saves deleted files alone is scored on."""
    return [e for e in manifest if e.deleted]


def score_listing(manifest, listed: dict) -> dict:
    """listed: path -> deleted flag. Recall of every group by full path and state."""
    scores = {}
    for group, entries in file_groups(manifest).items():
        if not entries:
            continue
        hits = sum(1 for e in entries if listed.get(e.path) == e.deleted)
        scores[f"{group} listed"] = _fraction(hits, len(entries))
    return scores


def ours_listing(text: str) -> dict:
    listed = {}
    for line in text.splitlines():
        fields = line.split("\t")
        if len(fields) == 4 and fields[0] == "F":
            listed.setdefault(fields[3], fields[1] == "deleted")
    return listed


def fls_listing(text: str) -> dict:
    """`fls -r -p` lines: 'r/r * 94-128-2:\tDocuments/x.txt'."""
    listed = {}
    for line in text.splitlines():
        head, sep, path = line.partition(":\t")
        if not sep or not head.startswith(("r/", "-/")):
            continue
        listed.setdefault("/" + path, "*" in head.split())
    return listed


KEY_BYTES = 4096


def score_carving(manifest_path: Path, image: Path, output: Path) -> dict:
    """Fraction of known files whose bytes begin some output file ("found"), and of
    known files saved usable: an output file that begins like the known file and
    is equal to it or opens as its type ("usable"); overall and by type."""
    known = []
    for line in manifest_path.read_text().splitlines():
        kind, offset, length, _ = line.split("\t")
        known.append((kind, int(offset), int(length)))
    candidates = {}
    output_bytes = 0
    for root, _, names in os.walk(output):
        for name in names:
            path = Path(root) / name
            output_bytes += path.stat().st_size
            with open(path, "rb") as f:
                head = f.read(KEY_BYTES)
            if len(head) == KEY_BYTES:
                candidates.setdefault(hashlib.sha1(head).digest(), []).append(path)
    found = {}
    with open(image, "rb") as disk:
        for kind, offset, length in known:
            disk.seek(offset)
            data = disk.read(length)
            hit = usable = False
            for path in candidates.get(hashlib.sha1(data[:KEY_BYTES]).digest(), []):
                with open(path, "rb") as f:
                    saved = f.read()
                hit = hit or saved[:length] == data
                usable = usable or saved == data or filechecks.opens_as(kind, saved)
                if hit and usable:
                    break
            total, hits, usables = found.get(kind, (0, 0, 0))
            found[kind] = (total + 1, hits + hit, usables + usable)
    scores = {"known files found": _fraction(sum(f[1] for f in found.values()), len(known)),
              "known files usable": _fraction(sum(f[2] for f in found.values()), len(known))}
    for kind, (total, hits, usables) in sorted(found.items()):
        scores[f"{kind} found"] = _fraction(hits, total)
        scores[f"{kind} usable"] = _fraction(usables, total)
    scores["output files"] = sum(len(v) for v in candidates.values())
    scores["output MiB"] = round(output_bytes / (1 << 20))
    return scores
