#!/usr/bin/env python3
"""Writes files a damaged or hostile disk can hold, each within the preview's size
limit (5,242,880 bytes), that ask the preview for far more than they are: tables of
millions of cells, a single line of megabytes, picture headers that foresee seconds
of decoding, an archive of tens of thousands of members. The preview tests, the
benchmark and the fuzz targets' seeds all take them from here.

    write_crafted_files.py FOLDER [NAME...]
    write_crafted_files.py --seeds FOLDER

Without names every file is written. --seeds writes each file into the folder of
the fuzz target that reads its kind, FOLDER/<target>/NAME."""
import io
import os
import random
import struct
import sys
import zipfile

PREVIEW_LIMIT = 5 * 1024 * 1024


def dbf(fields, records):
    """A dBase III table: fields (name, type, length), records as bytes each."""
    record_length = 1 + sum(length for _, _, length in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack("<BBBBIHH20x", 3, 124, 1, 1, len(records), header_length, record_length))
    for name, kind, length in fields:
        out += struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), length, 0)
    out += b"\x0d"
    for record in records:
        out += b" " + record
    out += b"\x1a"
    return bytes(out)


def fields0_dbf():
    """200 fields of length 0: records of one byte, 100,000 of them, 20 million cells."""
    return dbf([("F%d" % i, "C", 0) for i in range(200)], [b""] * 100000)


def cells5m_dbf():
    """52 fields, 50 of one letter: 100,000 records, 5.2 million cells of text."""
    fields = [("C%d" % i, "C", 1) for i in range(50)] + [("E1", "C", 0), ("E2", "C", 0)]
    letters = bytes(range(ord("a"), ord("a") + 25)) * 2
    return dbf(fields, [letters] * 100000)


def rows100k_dbf():
    """One numeric field of one digit: 100,000 rows, 0.1 million cells."""
    return dbf([("N", "N", 1)], [b"%d" % (i % 10) for i in range(100000)])


def rtf_line(body_words):
    """An RTF document whose text is one paragraph on one line, of nearly 5 MB."""
    head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 First words of the line "
    tail = " last words of the line}"
    words = []
    size = len(head) + len(tail)
    rng = random.Random(7)
    while size < 5000000 - 40:
        word = body_words(rng)
        words.append(word)
        size += len(word) + 1
    return (head + " ".join(words) + tail).encode("ascii")


def oneline_rtf():
    return rtf_line(lambda rng: rng.choice(["alpha", "beta", "gamma", "delta", "epsilon", "zeta"]))


def runs_rtf():
    """One line of formatted runs: a group for every word."""
    return rtf_line(lambda rng: rng.choice(["{\\b bold}", "{\\i slanted}", "{\\ul under}", "plain"]))


def codestream(width, height, components, levels):
    """A JPEG 2000 codestream: SIZ, COD, QCD and one tile of empty packets."""
    out = b"\xff\x4f"
    siz = struct.pack(">HIIIIIIIIH", 0, width, height, 0, 0, width, height, 0, 0, components) + \
        b"\x07\x01\x01" * components
    out += b"\xff\x51" + struct.pack(">H", len(siz) + 2) + siz
    cod = struct.pack(">BBHBBBBBB", 0, 0, 1, 0, levels, 4, 4, 0, 1)
    out += b"\xff\x52" + struct.pack(">H", len(cod) + 2) + cod
    qcd = b"\x40" + b"\x48" * (3 * levels + 1)
    out += b"\xff\x5c" + struct.pack(">H", len(qcd) + 2) + qcd
    out += b"\xff\x90" + struct.pack(">HHIBB", 10, 0, 0, 0, 1) + b"\xff\x93"
    out += b"\x00" * (components * (levels + 1))  # an empty packet for each
    return out + b"\xff\xd9"


def huge_j2k():
    """4096 x 4096 in four components, no data: seconds of decoding from 129 bytes."""
    return codestream(4096, 4096, 4, 5)


def flat_j2k():
    """4096 x 4096 grey with no decomposition levels: no smaller resolution to decode."""
    return codestream(4096, 4096, 1, 0)


def box(kind, content):
    return struct.pack(">I", len(content) + 8) + kind + content


def huge_jp2():
    """The codestream of huge_j2k in the JP2 file format."""
    header = box(b"ihdr", struct.pack(">IIHBBBB", 4096, 4096, 4, 7, 7, 0, 0)) + \
        box(b"colr", struct.pack(">BBBI", 1, 0, 0, 16))
    return box(b"jP  ", b"\x0d\x0a\x87\x0a") + box(b"ftyp", b"jp2 " + b"\0\0\0\0" + b"jp2 ") + \
        box(b"jp2h", header) + box(b"jp2c", huge_j2k())


def huge_psd():
    """44 bytes claiming 5000 x 5000 Lab pixels, run-length coded, with no rows."""
    out = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, 5000, 5000, 8, 9)
    out += struct.pack(">III", 0, 0, 0) + struct.pack(">H", 1) + b"\0\0\0\0"
    return out


def entries40k_zip():
    """40,000 empty members under short names, 3.3 MB."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_STORED) as archive:
        for i in range(40000):
            info = zipfile.ZipInfo("d%02d/f%05d.txt" % (i % 100, i), date_time=(2024, 1, 2, 3, 4, 6))
            archive.writestr(info, b"")
    return data.getvalue()


FILES = {
    "fields0.dbf": fields0_dbf,
    "cells5m.dbf": cells5m_dbf,
    "rows100k.dbf": rows100k_dbf,
    "oneline.rtf": oneline_rtf,
    "runs.rtf": runs_rtf,
    "huge.j2k": huge_j2k,
    "flat.j2k": flat_j2k,
    "huge.jp2": huge_jp2,
    "huge.psd": huge_psd,
    "entries40k.zip": entries40k_zip,
}


# The fuzz targets that read each file's kind.
SEEDS = {
    "preview_dbf_fuzzer": ["fields0.dbf", "cells5m.dbf", "rows100k.dbf"],
    "preview_rtf_fuzzer": ["oneline.rtf", "runs.rtf"],
    "preview_jpeg2000_fuzzer": ["huge.j2k", "flat.j2k", "huge.jp2"],
    "preview_psd_fuzzer": ["huge.psd"],
    "preview_archive_fuzzer": ["entries40k.zip"],
}


def main(folder, names):
    os.makedirs(folder, exist_ok=True)
    for name in names or FILES:
        data = FILES[name]()
        assert len(data) <= PREVIEW_LIMIT, (name, len(data))
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    if sys.argv[1] == "--seeds":
        for target, files in SEEDS.items():
            main(os.path.join(sys.argv[2], target), files)
    else:
        main(sys.argv[1], sys.argv[2:])
