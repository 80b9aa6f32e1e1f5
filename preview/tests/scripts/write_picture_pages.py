#!/usr/bin/env python3
"""Writes pages of many pictures into the folder given, as recovered pages hold
them, each picture named by where it was written (file:///Z: and its folder under
Wine's root):

- photos.html: 50 ordinary photos of 600 x 400 (JPEG, in photos/), each one solid
  colour of its own (COLOURS, in order), shown at 48 x 32 so that all of them fit
  on the preview pane;
- slow.html: 50 progressive JPEGs (in slow/), each of many scans that take its
  decoder seconds;
- small.txt, the plain file previewed after each page.

    write_picture_pages.py FOLDER"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_crafted_files import AFTER_EACH, page, progressive_jpeg_of_many_scans  # noqa: E402

PHOTOS = 50
# Channel values far enough apart that a JPEG's rounding never makes one colour another.
LEVELS = (0x20, 0x60, 0xA0, 0xE0)
COLOURS = [(r, g, b) for r in LEVELS for g in LEVELS for b in LEVELS][:PHOTOS]


def address(folder, name):
    return "file:///Z:" + os.path.abspath(os.path.join(folder, name)).replace(os.sep, "/")


def photo(path, colour):
    r, g, b = colour
    subprocess.run(["convert", "-size", "600x400", f"xc:#{r:02X}{g:02X}{b:02X}", "-quality", "90", path], check=True)


def main(folder):
    os.makedirs(os.path.join(folder, "photos"), exist_ok=True)
    os.makedirs(os.path.join(folder, "slow"), exist_ok=True)
    photos = []
    for i, colour in enumerate(COLOURS):
        name = f"photos/p{i:02d}.jpg"
        photo(os.path.join(folder, name), colour)
        photos.append(f'<img src="{address(folder, name)}" width=48 height=32>')
    with open(os.path.join(folder, "photos.html"), "w") as out:
        out.write(page("Fifty photos", " ".join(photos) + "<p>After the photos.</p>"))
    slow = []
    for i in range(PHOTOS):
        name = f"slow/s{i:02d}.jpg"
        with open(os.path.join(folder, name), "wb") as out:
            out.write(progressive_jpeg_of_many_scans(side=1024, scans=8000))
        slow.append(f'<img src="{address(folder, name)}">')
    with open(os.path.join(folder, "slow.html"), "w") as out:
        out.write(page("Fifty slow pictures", " ".join(slow) + "<p>After the pictures.</p>"))
    name, builder = AFTER_EACH
    with open(os.path.join(folder, name), "w") as out:
        out.write(builder())


if __name__ == "__main__":
    main(sys.argv[1])
