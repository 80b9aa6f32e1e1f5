#!/usr/bin/env python3
"""Writes the pages of drive Q: of the page preview's tests into the folder given:
what a recovered page names must be a file of the drive being recovered that the
scan found, and its lookups and copies never hold the window.

- pages/traversal.html: pictures named in every spelling of an address of the
  machine around the drive (write_crafted_files.addresses_of_the_machine: the user's
  profile, C:, the Linux root, the prefix's drive links, the live Q: folder, shares,
  devices, the web), none of which may be read, and its two pictures beside it in
  pages/traversal_files (SPELLING_SHOWN), shown;
- pages/absent.html: 10,000 pictures of names that exist nowhere, in the folder
  pages/crowd of 25,000 empty files of other names;
- pages/present.html: 10,000 pictures, the first 1,000 of them in pages/img10k_files;
- pages/heavy.html: 200 pictures of 1 MB in pages/heavy200_files;
- pages/photo.jpg, a photo of 600 x 400 of PHOTO_COLOUR, and pages/small.txt.

    write_address_pages.py FOLDER PREFIX CANARIES

PREFIX is the Linux path of the Wine prefix the program runs in, CANARIES a Linux
folder the test watches: the page names files there through Z:."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_crafted_files import (AFTER_EACH, HEAVY_PICTURES, PRESENT_PICTURES, SPELLING_SHOWN,  # noqa: E402
                                 megabyte_png, page_of_absent_pictures, page_of_every_spelling,
                                 page_of_heavy_pictures, page_of_present_and_absent_pictures, solid_png)

CROWD = 25_000
PHOTO_COLOUR = "#20A0E0"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data.encode("latin-1") if isinstance(data, str) else data)


def main(folder, prefix, canaries):
    pages = os.path.join(folder, "pages")
    write(os.path.join(pages, "traversal.html"), page_of_every_spelling("Q", "pages", prefix, canaries))
    for name, colour in SPELLING_SHOWN.items():
        write(os.path.join(pages, "traversal_files", name), solid_png(colour))
    write(os.path.join(pages, "absent.html"), page_of_absent_pictures(folder="crowd"))
    os.makedirs(os.path.join(pages, "crowd"), exist_ok=True)
    for i in range(CROWD):
        open(os.path.join(pages, "crowd", f"F{i:05d}.JPG"), "wb").close()
    write(os.path.join(pages, "present.html"), page_of_present_and_absent_pictures(folder="img10k_files"))
    for i in range(PRESENT_PICTURES):
        write(os.path.join(pages, "img10k_files", f"P{i:05d}.PNG"), solid_png((0x20, 0xC0, 0x20), 16))
    write(os.path.join(pages, "heavy.html"), page_of_heavy_pictures(folder="heavy200_files"))
    for i in range(HEAVY_PICTURES):
        write(os.path.join(pages, "heavy200_files", f"H{i:03d}.PNG"), megabyte_png())
    subprocess.run(["convert", "-size", "600x400", "xc:" + PHOTO_COLOUR, "-quality", "90",
                    os.path.join(pages, "photo.jpg")], check=True)
    write(os.path.join(pages, AFTER_EACH[0]), AFTER_EACH[1]())


if __name__ == "__main__":
    main(*sys.argv[1:4])
