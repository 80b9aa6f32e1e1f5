#!/usr/bin/env python3
"""Writes a folder of PNG pictures, each of one colour of its own: picture i is
red 40 + 30 * (i % 8), green 40 + 30 * (i // 8 % 8), blue 40 + 30 * (i // 64), so
that a test tells from one pixel of the pane which of them is shown.

Usage: write_many_pictures.py FOLDER [COUNT [WIDTH HEIGHT [PREFIX]]]
(500 pictures of 80 x 60 named p000.png to p499.png by default)."""
import os
import struct
import sys
import zlib


def colour(index):
    return (40 + 30 * (index % 8), 40 + 30 * (index // 8 % 8), 40 + 30 * (index // 64))


def png_of_one_colour(rgb, width, height):
    def chunk(kind, content):
        return struct.pack(">I", len(content)) + kind + content + struct.pack(">I", zlib.crc32(kind + content))
    rows = (b"\0" + bytes(rgb) * width) * height
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def main(folder, count=500, width=80, height=60, prefix="p"):
    assert count <= 512
    os.makedirs(folder, exist_ok=True)
    for index in range(count):
        with open(os.path.join(folder, "%s%03d.png" % (prefix, index)), "wb") as out:
            out.write(png_of_one_colour(colour(index), width, height))


if __name__ == "__main__":
    arguments = sys.argv[1:]
    main(arguments[0], *[int(value) for value in arguments[1:4]], *arguments[4:5])
