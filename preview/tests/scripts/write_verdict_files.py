#!/usr/bin/env python3
"""Writes the files of the preview's verdict tests into the folder given:

- storm/: an ordinary photo of one colour (one.jpg, ONE_COLOUR), and a page of
  two beside it ("Two photos.html": pair1.jpg, pair2.jpg, PAIR_COLOURS);
- saved/Trip.html: a page saved with its folder "Trip_files" of three photos of
  8.3 names ("sea.jpg", "hill.jpg", "town.jpg") and one of a long name ("Harbour
  at dusk.jpg"), TRIP_COLOURS, named relative to the page; the drive's maker
  deletes the photos afterwards (their folder stays);
- saved/Lake pictures/: two photos ("lake.jpg", "Mountain view.jpg",
  LAKE_COLOURS) that saved/Short.html names by the folder's 8.3 name, and the
  second by its own 8.3 name too: the drive's maker writes that page once the
  names are given (short_name_page);
- saved/up.jpg, saved/far.jpg, saved/hex.jpg (UP_COLOURS), which climb/Up.html
  names through "&#46;&#46;/", from the drive's root once it climbs past it,
  and "&#x2E;&#x2E;&#x2F;", beside a picture on the web;
- pictured/words1000.rtf: 1,000 small red PNGs of 8 x 8, each after a word of
  six characters ("w0000 " to "w0999 "), then a PNG of its 8-byte signature alone,
  which no decoder reads, and "The end." (rtf_of_many_pictures);
- pictured/bin35000.rtf, hex35000.rtf, bin10000.rtf, hex10000.rtf: "First
  words." and a paragraph of red pictures side by side with no word between
  them, then "The end.": 35,000 PNGs of 1 x 1 by \\bin, 35,000 packed bitmaps of
  1 x 1 by hexadecimal digits, 10,000 PNGs of 32 x 32 by \\bin and by digits
  (rtf_of_thousands_of_pictures; each under the preview's 5 MB).

    write_verdict_files.py FOLDER
    write_verdict_files.py --short-page PAGE FOLDER_SHORT FILE_SHORT"""
import os
import struct
import subprocess
import sys

from write_many_pictures import png_of_one_colour

ONE_COLOUR = (0x60, 0xA0, 0x20)
PAIR_COLOURS = ((0xE0, 0x60, 0x20), (0x20, 0x60, 0xE0))
TRIP_COLOURS = ((0xE0, 0x20, 0x20), (0x20, 0xC0, 0x20), (0x20, 0x20, 0xE0), (0xE0, 0xC0, 0x20))
TRIP_NAMES = ("sea.jpg", "hill.jpg", "town.jpg", "Harbour at dusk.jpg")
LAKE_COLOURS = ((0x20, 0xC0, 0xC0), (0xC0, 0x20, 0xC0))
UP_COLOURS = ((0x80, 0x40, 0x10), (0x10, 0x80, 0x40), (0x40, 0x10, 0x80))


def photo(path, colour, size="160x120"):
    subprocess.run(["convert", "-size", size, "xc:#%02X%02X%02X" % colour, "-quality", "95", path], check=True)


def page(title, body):
    return "<html><head><title>%s</title></head><body>%s</body></html>" % (title, body)


def short_name_page(folder_short, file_short):
    """The page that names "Lake pictures" by its 8.3 name, and "Mountain view.jpg" too."""
    return page("Short names", '<img src="%s/lake.jpg" width=80 height=60>'
                '<img src="%s\\%s" width=80 height=60><p>By short names.</p>' % (folder_short, folder_short, file_short))


# The colour of the pictures of words1000.rtf.
MANY_PICTURES_COLOUR = (0xFF, 0x00, 0x00)




def rtf_of_many_pictures(count=1000):
    """`count` pictures between words, each shown at 16 x 16 pixels, then a picture
    of 8 bytes that cannot be decoded."""
    picture = "{\\pict\\pngblip\\picwgoal240\\pichgoal240 %s}" % png_of_one_colour(MANY_PICTURES_COLOUR, 8, 8).hex()
    body = "".join("w%04d %s" % (n, picture) for n in range(count))
    signature = "{\\pict\\pngblip 89504e470d0a1a0a}"
    return ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + body + signature + "The end.\\par}").encode("ascii")


def rtf_of_thousands_of_pictures(count, side, binary):
    """`count` red pictures of `side` x `side` in one paragraph between two of words:
    PNGs given by \\bin, or, by digits, PNGs of 32 x 32 and packed bitmaps of 1 x 1
    (a PNG's digits would take 35,000 of those past 5 MB)."""
    if binary or side > 1:
        data, kind = png_of_one_colour(MANY_PICTURES_COLOUR, side, side), b"\\pngblip"
    else:
        red = bytes(reversed(MANY_PICTURES_COLOUR)) + b"\0"
        data = struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 32, 0, 4, 0, 0, 0, 0) + red
        kind = b"\\dibitmap0"
    given = b"\\bin%d " % len(data) + data if binary else b" " + data.hex().encode("ascii")
    picture = b"{\\pict" + kind + b"\\picw%d\\pich%d" % (side, side) + given + b"}"
    return (b"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 First words.\\par " + picture * count +
            b"\\par The end.\\par}")


def main(folder):
    storm = os.path.join(folder, "storm")
    os.makedirs(storm, exist_ok=True)
    photo(os.path.join(storm, "one.jpg"), ONE_COLOUR, "400x300")
    for index, colour in enumerate(PAIR_COLOURS):
        photo(os.path.join(storm, "pair%d.jpg" % (index + 1)), colour)
    with open(os.path.join(storm, "Two photos.html"), "w") as out:
        out.write(page("Two photos", '<img src="pair1.jpg" width=80 height=60><img src="pair2.jpg" width=80 '
                                     'height=60><p>After the photos.</p>'))

    saved = os.path.join(folder, "saved")
    os.makedirs(os.path.join(saved, "Trip_files"), exist_ok=True)
    for name, colour in zip(TRIP_NAMES, TRIP_COLOURS):
        photo(os.path.join(saved, "Trip_files", name), colour)
    with open(os.path.join(saved, "Trip.html"), "w") as out:
        out.write(page("Trip", "".join('<img src="Trip_files/%s" width=80 height=60>' % name.replace(" ", "%20")
                                       for name in TRIP_NAMES) + "<p>Our trip.</p>"))
    os.makedirs(os.path.join(saved, "Lake pictures"), exist_ok=True)
    for name, colour in zip(("lake.jpg", "Mountain view.jpg"), LAKE_COLOURS):
        photo(os.path.join(saved, "Lake pictures", name), colour)
    for name, colour in zip(("up.jpg", "far.jpg", "hex.jpg"), UP_COLOURS):
        photo(os.path.join(saved, name), colour)

    climb = os.path.join(folder, "climb")
    os.makedirs(climb, exist_ok=True)
    with open(os.path.join(climb, "Up.html"), "w") as out:
        out.write(page("Up", '<img src="&#46;&#46;/saved/up.jpg" width=80 height=60>'
                             '<img src="&#46;&#46;&#47;&#46;&#46;&#47;&#46;&#46;&#47;saved&#47;far.jpg" width=80 '
                             'height=60>'
                             '<img src="&#x2E;&#x2E;&#x2F;saved/hex.jpg" width=80 height=60>'
                             '<img src="http://example.com/away.jpg" width=80 height=60><p>Up.</p>'))

    pictured = os.path.join(folder, "pictured")
    os.makedirs(pictured, exist_ok=True)
    with open(os.path.join(pictured, "words1000.rtf"), "wb") as out:
        out.write(rtf_of_many_pictures())
    for name, count, side, binary in (("bin35000.rtf", 35000, 1, True), ("hex35000.rtf", 35000, 1, False),
                                      ("bin10000.rtf", 10000, 32, True), ("hex10000.rtf", 10000, 32, False)):
        with open(os.path.join(pictured, name), "wb") as out:
            out.write(rtf_of_thousands_of_pictures(count, side, binary))


if __name__ == "__main__":
    if sys.argv[1] == "--short-page":
        with open(sys.argv[2], "w") as out:
            out.write(short_name_page(sys.argv[3], sys.argv[4]))
    else:
        main(sys.argv[1])
