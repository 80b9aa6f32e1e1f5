#!/usr/bin/env python3
"""Writes the crafted files a damaged or hostile disk can hold against the preview
into the folder given: each within the preview's size limit, each made to take
memory or time out of all proportion to its size, and "small.txt", the plain file
previewed after each of them. One builder a kind; CRAFTED lists them in the order
the program test and the benchmark preview them.

    write_crafted_files.py FOLDER [NAME...]

With names, only those files are written. The seeds of the fuzz targets are these
builders at a smaller scale (--seeds FOLDER writes them)."""
import itertools
import os
import sys


def letter_cases(text, count):
    """`count` spellings of `text` that differ in the case of their letters."""
    letters = [i for i, c in enumerate(text) if c.isalpha()]
    spellings = []
    for mask in range(1 << len(letters)):
        chars = list(text)
        for bit, i in enumerate(letters):
            if mask >> bit & 1:
                chars[i] = chars[i].upper()
        spellings.append("".join(chars))
        if len(spellings) == count:
            break
    return spellings


def page(title, body):
    return f"<html><head><title>{title}</title></head><body>{body}</body></html>"


def system_file_in_many_spellings(spellings=150):
    """One large file of the system (Wine's mshtml.dll, 26.7 MB) named as a picture
    in `spellings` ways: "./", "././" and the case of its letters."""
    folders = ["C:/windows/system32/", "C:/windows/./system32/", "C:/windows/system32/././",
               "C:/./windows/system32/", "C:/windows/../windows/system32/"]
    names = []
    for folder, spelling in itertools.product(folders, letter_cases("mshtml.dll", 64)):
        names.append(f"file:///{folder}{spelling}")
        if len(names) == spellings:
            break
    return page("One file in many spellings", "".join(f'<img src="{name}">' for name in names))


def own_preview_copy_in_many_spellings(copy="tmp0.html", padding=4_400_000):
    """A page that names its own preview copy (the first copy a fresh program makes
    is tmp0.html) as a picture in every letter case of its name, 128 for tmp0.html,
    padded to `padding` bytes with a comment, so that each read is as large."""
    images = "".join(f'<img src="{name}">' for name in letter_cases(copy, 1 << 16))
    text = page("Its own copy in many spellings", images + "<p>End of the pictures.</p><!--")
    return text + "x" * max(0, padding - len(text) - 3) + "-->"


def many_distinct_pictures(count=50_000):
    """`count` pictures of distinct names, none of which exists."""
    return page("Many pictures", "".join(f"<img src=p{i:05d}.gif>" for i in range(count)))


def nested_tables(levels=64, filler=1_500_000):
    """`levels` tables one in a cell of the other, each with a cell of a fixed width
    (which layout measures at every level), the deepest cell `filler` bytes of short
    tags, which every level's search for its cells and its end reads."""
    opening = "".join(f"<table border=1 width=100%><tr><td width=40>level {level}<td>" for level in range(levels))
    unit = "x</p> "
    closing = "</table>" * levels
    return page("Nested tables", opening + unit * (filler // len(unit)) + closing)


def small_text():
    return "A small text, previewed after each crafted file.\r\n"


# The crafted files, in the order they are previewed: name, builder, the builder's
# arguments for a fuzz seed (small enough to keep in the repository).
CRAFTED = [
    ("selfcopy.html", own_preview_copy_in_many_spellings, {"copy": "tmp0.htm", "padding": 0}),
    ("spellings.html", system_file_in_many_spellings, {"spellings": 40}),
    ("pictures.html", many_distinct_pictures, {"count": 100}),
    ("nested.html", nested_tables, {"levels": 20, "filler": 600}),
]
AFTER_EACH = ("small.txt", small_text)


def main(args):
    if args[:1] == ["--seeds"]:
        folder = args[1]
        os.makedirs(folder, exist_ok=True)
        for name, builder, seed in CRAFTED:
            # The HTML fuzz target reads a first byte of options (0: single-byte text).
            with open(os.path.join(folder, name), "wb") as out:
                out.write(b"\0" + builder(**seed).encode("latin-1"))
        return
    folder, wanted = args[0], set(args[1:])
    os.makedirs(folder, exist_ok=True)
    for name, builder in [(n, b) for n, b, _ in CRAFTED] + [AFTER_EACH]:
        if wanted and name not in wanted:
            continue
        with open(os.path.join(folder, name), "w", newline="") as out:
            out.write(builder())


if __name__ == "__main__":
    main(sys.argv[1:])
