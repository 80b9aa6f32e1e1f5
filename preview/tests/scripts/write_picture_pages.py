#!/usr/bin/env python3
"""Writes pages of many pictures into the folder given, as recovered pages hold
them, each picture named beside the page:

- photos.html: 50 ordinary photos of 600 x 400 (JPEG, in photos/), each one solid
  colour of its own (COLOURS, in order), shown at 48 x 32 so that all of them fit
  on the preview pane;
- slow.html: 50 progressive JPEGs (in slow/), each of many scans that take its
  decoder seconds;
- album.html: 60 photos of 1600 x 1200 (in album/, a fractal of the camera's
  noise around a square of a colour of its own, ALBUM_COLOURS) shown at 200 x 150,
  as an album page shows them;
- many.html: 300 ordinary photos of 600 x 400 (in many/, each one solid colour of
  its own, MANY_COLOURS) shown at 48 x 32;
- line.html: a paragraph before a photo of 400 x 300 (line.jpg, LINE_COLOUR), and
  line-alone.html the same paragraph alone;
- "Holiday album.html", a page saved with its folder "Holiday album_files" of six
  photos of 800 x 600 (each one solid colour of its own, SAVED_COLOURS), which it
  names relative to itself, escaped as browsers save them ("Holiday%20album_files/")
  and plain ("./Holiday album_files/");
- form.html: a form as written: each of its first fields in a table cell of a
  colour of its own (FORM_CELLS): a checked tick box, an unchecked one, a checked
  radio button, an unchecked one, a list whose selected option is not its first, a
  text field with a value and a text area with text; then 40 text fields, one a
  line, and paragraphs below them, so that the page scrolls;
- album300.html, a page saved with its folder "album300_files" of 300 ordinary
  photos (many.html's) shown at 200 x 150, a page long enough for 300 notches of
  the wheel;
- held.html, a form of 3.9 MB: four text fields in cells of their own colours
  (HELD_CELLS, values HELD_VALUES) at its top, each but the last followed by
  HELD_HIDDEN hidden fields, as a saved page keeps its state in them (45,000 of the
  50,000 elements a page may hold), so that the fields after the first are taken
  long after the page shows;
- small.txt, the plain file previewed after each page.

    write_picture_pages.py FOLDER"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_crafted_files import AFTER_EACH, page, progressive_jpeg_of_many_scans  # noqa: E402

PHOTOS = 50
# Channel values far enough apart that a JPEG's rounding never makes one colour another.
LEVELS = (0x20, 0x60, 0xA0, 0xE0)
COLOURS = [(r, g, b) for r in LEVELS for g in LEVELS for b in LEVELS][:PHOTOS]
ALBUM_PHOTOS = 60
ALBUM_COLOURS = [(r, g, b) for r in LEVELS for g in LEVELS for b in LEVELS][:ALBUM_PHOTOS]
MANY_PHOTOS = 300
# Seven levels 40 apart: 343 colours, none a JPEG's rounding makes another.
MANY_LEVELS = (0x10, 0x38, 0x60, 0x88, 0xB0, 0xD8, 0xFF)
MANY_COLOURS = [(r, g, b) for r in MANY_LEVELS for g in MANY_LEVELS for b in MANY_LEVELS][:MANY_PHOTOS]
LINE_COLOUR = (0x30, 0x60, 0xC0)
SAVED_COLOURS = [(0xE0, 0x20, 0x20), (0x20, 0xE0, 0x20), (0x20, 0x20, 0xE0), (0xE0, 0xE0, 0x20),
                 (0x20, 0xE0, 0xE0), (0xE0, 0x20, 0xE0)]


def address(folder, name):
    # Beside the page, as a recovered page names its pictures: a page shows only the
    # files of the drive being recovered, never those of the machine.
    return name


def photo(path, colour):
    r, g, b = colour
    subprocess.run(["convert", "-size", "600x400", f"xc:#{r:02X}{g:02X}{b:02X}", "-quality", "90", path], check=True)


# The cells of form.html's first fields, in the page's order, and the option its
# list selects (wide, where its first is one narrow letter).
FORM_CELLS = [(0xFF, 0xD0, 0xD0), (0xD0, 0xFF, 0xD0), (0xD0, 0xD0, 0xFF), (0xFF, 0xFF, 0xC0),
              (0xC0, 0xFF, 0xFF), (0xFF, 0xC0, 0xFF), (0xFF, 0xE0, 0xA0)]
FORM_SELECTED = "WWWWWWWW"
FORM_LINES = 40


def hex_colour(colour):
    return "#%02X%02X%02X" % colour


def album(folder):
    """The album of 60 photos of 1600 x 1200: one fractal, a square of each photo's
    own colour drawn in its middle (half its width and height)."""
    os.makedirs(os.path.join(folder, "album"), exist_ok=True)
    noise = os.path.join(folder, "album", "noise.png")
    subprocess.run(["convert", "-seed", "60", "-size", "1600x1200", "plasma:fractal", noise], check=True)
    pictures = []
    for i, colour in enumerate(ALBUM_COLOURS):
        name = f"album/a{i:02d}.jpg"
        subprocess.run(["convert", noise, "-fill", hex_colour(colour), "-draw", "rectangle 400,300 1199,899",
                        "-quality", "85", os.path.join(folder, name)], check=True)
        pictures.append(f'<img src="{address(folder, name)}" width=200 height=150>')
    os.remove(noise)
    with open(os.path.join(folder, "album.html"), "w") as out:
        out.write(page("Sixty photos", "<h1>Sixty photos</h1>" + " ".join(pictures) + "<p>After the photos.</p>"))


def many(folder):
    """300 ordinary photos of 600 x 400, each one solid colour, shown at 48 x 32."""
    os.makedirs(os.path.join(folder, "many"), exist_ok=True)
    pictures = []
    for i, colour in enumerate(MANY_COLOURS):
        name = f"many/m{i:03d}.jpg"
        subprocess.run(["convert", "-size", "600x400", "xc:" + hex_colour(colour), "-quality", "90",
                        os.path.join(folder, name)], check=True)
        pictures.append(f'<img src="{address(folder, name)}" width=48 height=32>')
    with open(os.path.join(folder, "many.html"), "w") as out:
        out.write(page("Three hundred photos", " ".join(pictures) + "<p>After the photos.</p>"))


def line(folder):
    """A paragraph before a photo of 400 x 300, and the paragraph alone."""
    subprocess.run(["convert", "-size", "400x300", "xc:" + hex_colour(LINE_COLOUR), "-quality", "90",
                    os.path.join(folder, "line.jpg")], check=True)
    paragraph = "<p>Line before the picture</p>"
    with open(os.path.join(folder, "line.html"), "w") as out:
        out.write(page("A line and a picture",
                       paragraph + f'<img src="{address(folder, "line.jpg")}" width=400 height=300>'))
    with open(os.path.join(folder, "line-alone.html"), "w") as out:
        out.write(page("A line alone", paragraph))


def saved_page(folder):
    """A page saved with its pictures in its "_files" folder, named relative to it."""
    files = os.path.join(folder, "Holiday album_files")
    os.makedirs(files, exist_ok=True)
    pictures = []
    for i, colour in enumerate(SAVED_COLOURS):
        name = f"photo{i + 1}.jpg"
        subprocess.run(["convert", "-size", "800x600", "xc:" + hex_colour(colour), "-quality", "90",
                        os.path.join(files, name)], check=True)
        where = "Holiday%20album_files/" if i % 2 == 0 else "./Holiday album_files/"
        pictures.append(f'<img src="{where}{name}" width=200 height=150>')
    with open(os.path.join(folder, "Holiday album.html"), "w") as out:
        out.write(page("Holiday album", "<h1>Holiday album</h1>" + " ".join(pictures) + "<p>Summer by the sea.</p>"))


def form(folder):
    """A form as written, its first fields each in a cell of its own colour."""
    fields = ['<input type=checkbox name=a value=1 checked>', '<input type=checkbox name=b value=1>',
              '<input type=radio name=r value=1 checked>', '<input type=radio name=r value=2>',
              f'<select name=s><option>i<option selected>{FORM_SELECTED}</select>',
              '<input name=v value="Written value" size=16>',
              '<textarea name=t cols=30 rows=5>Text of the area as written</textarea>']
    cells = "".join(f'<td bgcolor="{hex_colour(colour)}">{field}</td>' for colour, field in zip(FORM_CELLS, fields))
    lines = "".join(f'<br>Line {i} <input name=l{i} value="{i}">' for i in range(FORM_LINES))
    words = " ".join(["Paragraph text after the fields, to scroll through."] * 12)
    paragraphs = "".join(f"<p>{i}. {words}</p>" for i in range(12))
    with open(os.path.join(folder, "form.html"), "w") as out:
        out.write(page("Form as written", f"<form><table cellpadding=6><tr>{cells}</tr></table>{lines}</form>"
                       + paragraphs + "<p>The end of the form page.</p>"))


def album300(folder):
    """300 photos named in the page's "_files" folder, copies of many.html's."""
    files = os.path.join(folder, "album300_files")
    os.makedirs(files, exist_ok=True)
    pictures = []
    for i in range(MANY_PHOTOS):
        shutil.copyfile(os.path.join(folder, "many", f"m{i:03d}.jpg"), os.path.join(files, f"p{i:03d}.jpg"))
        pictures.append(f'<img src="album300_files/p{i:03d}.jpg" width=200 height=150>')
    with open(os.path.join(folder, "album300.html"), "w") as out:
        out.write(page("Album of 300", "<h1>Album of 300</h1>" + " ".join(pictures) + "<p>After the photos.</p>"))


HELD_CELLS = [(0xFF, 0xD0, 0xD0), (0xD0, 0xFF, 0xD0), (0xD0, 0xD0, 0xFF), (0xFF, 0xFF, 0xC0)]
HELD_VALUES = ["Alpha", "Bravo", "Charlie", "Delta"]
HELD_HIDDEN = 15000


def held(folder):
    """Four fields at the top of a form of 3.9 MB, hidden fields between them."""
    cells = []
    for i, (colour, value) in enumerate(zip(HELD_CELLS, HELD_VALUES)):
        hidden = "" if i == len(HELD_VALUES) - 1 else "".join(
            f'<input type=hidden name=s{i}_{n} value="{n:08d}-state-of-the-page-its-server-keeps">' for n in range(HELD_HIDDEN))
        cells.append(f'<td bgcolor="{hex_colour(colour)}"><input name=f{i} value="{value}" size=12>{hidden}</td>')
    with open(os.path.join(folder, "held.html"), "w") as out:
        out.write(page("A large form", f"<form><table cellpadding=8><tr>{''.join(cells)}</tr></table></form>"
                       "<p>The end of the large form.</p>"))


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
    album(folder)
    many(folder)
    line(folder)
    saved_page(folder)
    form(folder)
    album300(folder)
    held(folder)
    name, builder = AFTER_EACH
    with open(os.path.join(folder, name), "w") as out:
        out.write(builder())


if __name__ == "__main__":
    main(sys.argv[1])
