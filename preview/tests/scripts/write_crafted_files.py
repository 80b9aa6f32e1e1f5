#!/usr/bin/env python3
"""Writes the crafted files a damaged or hostile disk can hold against the preview
into the folder given: each within the preview's size limit, each made to take
memory or time out of all proportion to its size (pages, tables of millions of
cells, a line of megabytes, picture headers that foresee seconds of decoding or
gigabytes of pixels, an archive of tens of thousands of members), and "small.txt", the plain file
previewed after each of them. One builder a kind; CRAFTED lists them in the order
the program test and the benchmark preview them.

    write_crafted_files.py FOLDER [NAME...]
    write_crafted_files.py --seeds CORPUS

With names, only those files are written. The seeds of the fuzz targets are these
builders at a smaller scale: --seeds writes each into the folder of the target
that reads its kind, CORPUS/<target>/NAME (tests/fuzz/corpus keeps them)."""
import functools
import io
import itertools
import os
import random
import struct
import sys
import zipfile
import zlib

PREVIEW_LIMIT = 5 * 1024 * 1024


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


def table_of_fields_of_length_0(records=100000):
    """200 fields of length 0: records of one byte, 100,000 of them, 20 million cells."""
    return dbf([("F%d" % i, "C", 0) for i in range(200)], [b""] * records)


def table_of_5_million_cells(records=100000):
    """52 fields, 50 of one letter: 100,000 records, 5.2 million cells of text."""
    fields = [("C%d" % i, "C", 1) for i in range(50)] + [("E1", "C", 0), ("E2", "C", 0)]
    letters = bytes(range(ord("a"), ord("a") + 25)) * 2
    return dbf(fields, [letters] * records)


def table_of_100000_rows(records=100000):
    """One numeric field of one digit: 100,000 rows, 0.1 million cells."""
    return dbf([("N", "N", 1)], [b"%d" % (i % 10) for i in range(records)])


def rtf_line(body_words, size):
    """An RTF document whose text is one paragraph on one line, of nearly `size` bytes."""
    head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 First words of the line "
    tail = " last words of the line}"
    words = []
    length = len(head) + len(tail)
    rng = random.Random(7)
    while length < size - 40:
        word = body_words(rng)
        words.append(word)
        length += len(word) + 1
    return (head + " ".join(words) + tail).encode("ascii")


def rtf_of_one_line(size=5000000):
    return rtf_line(lambda rng: rng.choice(["alpha", "beta", "gamma", "delta", "epsilon", "zeta"]), size)


def rtf_line_of_formatted_runs(size=5000000):
    """One line of formatted runs: a group for every word."""
    return rtf_line(lambda rng: rng.choice(["{\\b bold}", "{\\i slanted}", "{\\ul under}", "plain"]), size)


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


def jpeg2000_header_foreseeing_seconds():
    """4096 x 4096 in four components, no data: seconds of decoding from 129 bytes."""
    return codestream(4096, 4096, 4, 5)


def jpeg2000_without_resolutions():
    """4096 x 4096 grey with no decomposition levels: no smaller resolution to decode."""
    return codestream(4096, 4096, 1, 0)


def box(kind, content):
    return struct.pack(">I", len(content) + 8) + kind + content


def jp2_header_foreseeing_seconds():
    """The codestream of jpeg2000_header_foreseeing_seconds in the JP2 file format."""
    header = box(b"ihdr", struct.pack(">IIHBBBB", 4096, 4096, 4, 7, 7, 0, 0)) + \
        box(b"colr", struct.pack(">BBBI", 1, 0, 0, 16))
    return box(b"jP  ", b"\x0d\x0a\x87\x0a") + box(b"ftyp", b"jp2 " + b"\0\0\0\0" + b"jp2 ") + \
        box(b"jp2h", header) + box(b"jp2c", jpeg2000_header_foreseeing_seconds())


def photoshop_header_foreseeing_seconds():
    """44 bytes claiming 5000 x 5000 Lab pixels, run-length coded, with no rows."""
    out = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, 5000, 5000, 8, 9)
    out += struct.pack(">III", 0, 0, 0) + struct.pack(">H", 1) + b"\0\0\0\0"
    return out


def photoshop_of_many_channels(side=1500, channels=56):
    """A black grey document of Photoshop's most channels, every row of every channel
    run-length coded as Photoshop does it (runs of 128 equal bytes): 126 MB of
    samples in 2 MB, each written into the picture."""
    runs = [128] * (side // 128) + ([side % 128] if side % 128 else [])
    row = b"".join(bytes([257 - length, 0]) for length in runs)
    out = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, side, side, 8, 1)
    out += struct.pack(">III", 0, 0, 0) + struct.pack(">H", 1)
    out += struct.pack(">H", len(row)) * (channels * side)
    return out + row * (channels * side)


def deflated(row, count):
    """`count` copies of `row`, deflated a row at a time, never all at once."""
    packer = zlib.compressobj(9)
    return b"".join(packer.compress(row) for _ in range(count)) + packer.flush()


def png(width, height, depth, colour, pixel=b""):
    """A PNG of one pixel's samples (`pixel`, zeros when empty) over and over,
    deflated: a few bytes a megabyte of pixels."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    data = deflated(b"\0" + (pixel * width if pixel else bytes((width * channels * depth + 7) // 8)), height)

    def chunk(kind, content):
        return struct.pack(">I", len(content)) + kind + content + struct.pack(">I", zlib.crc32(kind + content))
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def icon_of_one_png(side=16000):
    """An icon whose one entry is an RGBA PNG of `side` x `side`: 995 KB that the
    system's loader decodes into gigabytes."""
    entry = png(side, side, 8, 6)
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(entry), 22) + entry


# An opaque middle grey in 16-bit samples.
GREY_16 = b"\x80\x80"
OPAQUE_16 = b"\xff\xff"


def png_of_16_bit_rgba(side=4800):
    """4800 x 4800 grey pixels of 16-bit red, green, blue and alpha: eight bytes a
    pixel in the decoder, 180 KB in the file."""
    return png(side, side, 16, 6, GREY_16 * 3 + OPAQUE_16)


def png_of_16_bit_grey_and_alpha(side=4800):
    """16-bit grey and alpha, which the decoder holds as 16-bit RGBA."""
    return png(side, side, 16, 4, GREY_16 + OPAQUE_16)


def tiff_of_16_bit_rgba(side=4800):
    """A TIFF of 16-bit grey RGBA pixels in one deflated strip."""
    strip = deflated((GREY_16 * 3 + OPAQUE_16) * side, side)
    entries = [(256, 4, 1, side), (257, 4, 1, side), (258, 3, 4, None), (259, 3, 1, 8), (262, 3, 1, 2),
               (273, 4, 1, None), (277, 3, 1, 4), (278, 4, 1, side), (279, 4, 1, len(strip)), (284, 3, 1, 1),
               (338, 3, 1, 2)]
    directory = 8
    bits_at = directory + 2 + 12 * len(entries) + 4
    strip_at = bits_at + 8
    out = b"II*\0" + struct.pack("<IH", directory, len(entries))
    for tag, kind, count, value in entries:
        value = {258: bits_at, 273: strip_at}.get(tag, value)
        out += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 else
                                                        struct.pack("<I", value))
    return out + struct.pack("<I", 0) + struct.pack("<4H", 16, 16, 16, 16) + strip


def metafile_of_a_large_frame(millimetres=5000):
    """A whole enhanced metafile of 168 bytes whose frame is `millimetres` square,
    some 19,000 pixels a side at 96 an inch, filled with black."""
    frame = millimetres * 100  # in hundredths of a millimetre
    device = millimetres * 1024 // 320  # in the pixels of its reference device
    brush = struct.pack("<IIIIII", 39, 24, 1, 0, 0, 0)
    select = struct.pack("<III", 37, 12, 1)
    rectangle = struct.pack("<II4i", 43, 24, 0, 0, device, device)
    end = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    body = brush + select + rectangle + end
    header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, 88, 0, 0, device, device, 0, 0, frame, frame,
                         0x464D4520, 0x10000, 88 + len(body), 5, 2, 0, 0, 0, 0, 1024, 768, 320, 240)
    return header + body


def rtf_of_a_run_length_picture(side=12000):
    """An RTF document whose picture is a run-length bitmap of `side` x `side` that
    ends at once: a few bytes the control decodes into a bitmap of the screen's."""
    bitmap = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, 2, 0, 0, 1, 0) + b"\0\0\0\0" + b"\0\1"
    return ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 First words of the line "
            "{\\pict\\dibitmap0\\picw%d\\pich%d %s} last words of the line\\par}" % (side, side, bitmap.hex())
            ).encode("ascii")


def windows_metafile_of_a_dib(stretch_dib=True, side=4):
    """A Windows metafile (as RTF holds it, without a placeable header) that draws a
    bitmap of `side` x `side` red pixels through META_STRETCHDIB, or through
    META_DIBSTRETCHBLT."""
    row = b"\0\0\xff" * side + b"\0" * (-3 * side % 4)
    dib = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(row) * side, 0, 0, 0, 0) + row * side
    def record(function, parameters):
        assert len(parameters) % 2 == 0
        return struct.pack("<IH", 3 + len(parameters) // 2, function) + parameters
    extent = side * 20
    if stretch_dib:
        draw = record(0x0F43, struct.pack("<IH8h", 0x00CC0020, 0, side, side, 0, 0, extent, extent, 0, 0) + dib)
    else:
        draw = record(0x0B41, struct.pack("<I8h", 0x00CC0020, side, side, 0, 0, extent, extent, 0, 0) + dib)
    records = [record(0x0103, struct.pack("<h", 8)), record(0x020B, struct.pack("<hh", 0, 0)),
               record(0x020C, struct.pack("<hh", extent, extent)), draw, record(0x0000, b"")]
    body = b"".join(records)
    largest = max(len(r) for r in records) // 2
    return struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 0, largest, 0) + body


def rtf_of_metafile_dibs(side=4):
    """An ordinary RTF document as word processors write one: text around two
    Windows metafiles that each draw a small bitmap, one through META_STRETCHDIB,
    the other through META_DIBSTRETCHBLT."""
    def picture(stretch_dib):
        hex_lines = windows_metafile_of_a_dib(stretch_dib, side).hex()
        hex_lines = "\r\n".join(hex_lines[i:i + 128] for i in range(0, len(hex_lines), 128))
        goal = side * 15 * 20
        return ("{\\pict\\wmetafile8\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\r\n%s}" %
                (side * 20 * 2540 // 1440, side * 20 * 2540 // 1440, goal, goal, hex_lines))
    return (RTF_HEAD + "First words of the document\\par " + picture(True) + "\\par Between the pictures\\par " +
            picture(False) + "\\par Last words of the document\\par}").encode("ascii")


def windows_metafile_of_a_text_past_its_record(characters=60_000, held=4):
    """A Windows metafile whose one META_TEXTOUT counts `characters` characters and
    holds `held`, then a rectangle."""
    def record(function, parameters):
        return struct.pack("<IH", 3 + len(parameters) // 2, function) + parameters
    text = b"Text"[:held] + bytes(held % 2)
    records = [record(0x0521, struct.pack("<H", characters) + text + struct.pack("<hh", 10, 10)),
               record(0x041B, struct.pack("<4h", 0, 0, 50, 50)), record(0x0000, b"")]
    body = b"".join(records)
    return struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 1, max(len(r) for r in records) // 2,
                       0) + body


def zip_of_40000_members(members=40000):
    """40,000 empty members under short names, 4 MB."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_STORED) as archive:
        for i in range(members):
            info = zipfile.ZipInfo("d%02d/f%05d.txt" % (i % 100, i), date_time=(2024, 1, 2, 3, 4, 6))
            archive.writestr(info, b"")
    return data.getvalue()


def text_of_short_lines(size=PREVIEW_LIMIT, length=10):
    """Lines of `length` characters up to `size` bytes: a rich edit holds some
    2.6 KB for each line, whatever its length."""
    line = ("0123456789" * (length // 10 + 1))[:length].encode("ascii") + b"\r\n"
    return line * (size // len(line))


def ordinary_text(size=PREVIEW_LIMIT):
    """Numbered lines of some 70 characters up to `size` bytes: a rich edit holds
    some 120 bytes for each of its characters."""
    lines, number = [], 1
    length = 0
    while True:
        line = b"Line %07d of an ordinary text, one of many of about seventy letters.\r\n" % number
        if length + len(line) > size:
            break
        lines.append(line)
        length += len(line)
        number += 1
    return b"".join(lines)


def dxf_group(code, value):
    return f"{code}\n{value}\n"


def dxf_entity(kind, *groups):
    return dxf_group(0, kind) + "".join(dxf_group(c, v) for c, v in groups)


def dxf_of_nested_blocks(levels=12, fanout=10, texts=170_000):
    """A text DXF whose blocks insert the next `fanout` times, `levels` deep
    (fanout ** levels entities once expanded), the deepest one inserting itself,
    and `texts` TEXT entities besides (each a font of its own to paint)."""
    out = [dxf_entity("SECTION", (2, "HEADER")), dxf_entity("ENDSEC"), dxf_entity("SECTION", (2, "BLOCKS"))]
    for level in range(levels):
        out.append(dxf_entity("BLOCK", (8, "0"), (2, f"B{level}"), (70, 0), (10, 0), (20, 0)))
        out.append(dxf_entity("LINE", (8, "0"), (10, 0), (20, 0), (11, 1), (21, 1)))
        inner = f"B{level + 1}" if level + 1 < levels else f"B{level}"
        for i in range(fanout):
            out.append(dxf_entity("INSERT", (8, "0"), (2, inner), (10, i), (20, i % 3), (41, 0.5), (42, 0.5)))
        out.append(dxf_entity("ENDBLK"))
    out.append(dxf_entity("ENDSEC"))
    out.append(dxf_entity("SECTION", (2, "ENTITIES")))
    out.append(dxf_entity("INSERT", (8, "0"), (2, "B0"), (10, 0), (20, 0)))
    for i in range(texts):
        out.append(dxf_entity("TEXT", (10, i % 100), (20, i // 100), (40, 40), (1, "T")))
    out.append(dxf_entity("ENDSEC"))
    out.append(dxf_entity("EOF"))
    return "".join(out)


def text_of_tabs(size=PREVIEW_LIMIT):
    """TAB characters without a line break: a text window lays each out to the next
    tab stop, many times the width of a letter."""
    return b"\t" * size


def text_of_lines_of_words(size=4_999_986, lines=80_037):
    """A harmless text, as a letter or a report has it: `lines` lines of words of
    20 to 100 letters, `size` bytes in all."""
    rng = random.Random(11)
    words = ["the", "file", "was", "saved", "before", "its", "folder", "lost", "records", "of", "a", "drive",
             "recovered", "and", "every", "line", "read", "again", "by", "another", "program", "at", "night"]
    lengths = [rng.randint(20, 100) for _ in range(lines)]
    # Spread what is over or under the size over the lines, one character at a time.
    excess = sum(lengths) + 2 * lines - size
    while excess != 0:
        i = rng.randrange(lines)
        step = 1 if excess > 0 else -1
        if 20 <= lengths[i] - step <= 100:
            lengths[i] -= step
            excess -= step
    out = []
    for length in lengths:
        line = ""
        while len(line) < length:
            line += rng.choice(words) + " "
        out.append(line[:length - 1].rstrip().ljust(length - 1, "s") + ".\r\n")
    return "".join(out).encode("ascii")


def text_of_punctuated_words(lines=10_600):
    """A harmless text of short words between commas, full stops and other signs,
    as a list or a log has them: a rich edit splits a line where letters and signs
    meet."""
    words = ["abc", "def", "ghi", "jkl", "mno", "pqr", "stu", "vwx"]
    signs = [",", ".", ";", ":", "!", "?", ",", "."]
    body = "".join(" ".join(words[(n + k) % 8] + signs[k] for k in range(8)) + "\r\n" for n in range(lines - 1))
    return (body + "The end of the list.\r\n").encode("ascii")


def text_of_numbered_lines(lines=567_901):
    """A harmless text of short lines, each its own number."""
    return b"".join(b"%d\r\n" % number for number in range(1, lines + 1))


def page_of_inputs(count=150_000):
    """`count` text fields, each a window of its own where the page shows real controls."""
    return page("Many fields", "<form>" + "<input>" * count + "</form>")


def page_of_one_long_select(options=300_000):
    """One drop-down list of `options` choices."""
    return page("One long list", "<form><select name=choice>" +
                "".join(f"<option>{i}" for i in range(options)) + "</select></form>")


def page_of_nested_lists(levels=250_000):
    """`levels` lists, each in the item of the one before."""
    return page("Nested lists", "<ul><li>" * levels)


def rtf_of_many_fonts(fonts=150_000, colours=40_000, switches=100_000, depth=40):
    """An RTF document whose tables name `fonts` fonts and `colours` colours, its text
    switching font `switches` times among the first fonts named, and held `depth`
    groups deep, where a reader that cuts a document only at a shallower level takes
    it whole."""
    table = "".join(f"{{\\f{i} F;}}" for i in range(fonts))
    colour_table = "".join(f"\\red{i % 256}\\green{i // 256 % 256}\\blue7;" for i in range(colours))
    body = "".join(f"\\f{i % 1000} w{i}" + ("\\par " if i % 20 == 19 else " ") for i in range(switches))
    return ("{\\rtf1\\ansi\\deff0{\\fonttbl" + table + "}{\\colortbl;" + colour_table + "}" + "{" * depth + body +
            "}" * depth + "}").encode("ascii")


def rtf_of_table_cells(cells=450_000, columns=10):
    """An RTF table of `cells` cells, `columns` a row, each holding one letter: the
    rows after the first keep its boundaries, as RTF allows."""
    boundaries = "".join(f"\\cellx{900 * (i + 1)}" for i in range(columns))
    row = "\\intbl " + "x\\cell " * columns + "\\row\n"
    return ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Before the table, a paragraph that reads on for a while.\\par \\trowd" +
            boundaries + " " + row * (cells // columns) + "\\pard After the table.\\par}").encode("ascii")


def rtf_of_rows_with_more_cells_than_boundaries(rows=200):
    """Table rows of more cells than their boundaries, and one in a table nested in a
    cell, whose boundaries come after its cells: a reader that sizes the cells by
    the boundaries reads past them."""
    row = "\\trowd\\cellx3000\\intbl a\\cell b\\cell c\\cell d\\cell \\row\n"
    nested = ("\\trowd\\cellx3000\\intbl\\itap2 e\\nestcell f\\nestcell g\\nestcell "
              "{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}{\\nonesttables\\par}\\cell \\row\n")
    return ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 First row\\par " + row * rows + nested +
            "\\pard Last row\\par}").encode("ascii")


RTF_HEAD = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "


def rtf_of_rows_of_many_boundaries(rows=3, cells=10_000):
    """`rows` table rows of `cells` boundaries and cells each: a rich edit that lays
    out every cell of a row against every other takes seconds a row."""
    boundaries = "".join(f"\\cellx{20 * (i + 1)}" for i in range(cells))
    row = "\\trowd" + boundaries + "\\intbl " + "".join(f"c{i}\\cell " for i in range(cells)) + "\\row\n"
    return (RTF_HEAD + "Before the rows.\\par " + row * rows + "\\pard After the rows.\\par}").encode("ascii")


def rtf_of_deeply_nested_cells(levels=40_000):
    """Tables one in a cell of the other, `levels` deep: each level's paragraph is a
    level deeper (\\itap), and each level's row closes on the way back out."""
    opening = "".join(f"\\pard\\intbl\\itap{level} L{level}\\par\n" for level in range(1, levels + 1))
    closing = "".join(f"\\pard\\intbl\\itap{level} E{level}\\nestcell{{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}}\n"
                      for level in range(levels, 1, -1))
    return (RTF_HEAD + "Before the tables.\\par " + opening + closing +
            "\\pard\\intbl\\itap1 E1\\cell\\trowd\\cellx1000\\row\\pard After the tables.\\par}").encode("ascii")


def rtf_of_huge_characters(runs=5, length=5):
    """`runs` runs of `length` letters at the largest size RTF can give (\\fs32767,
    16,383.5 points): each glyph hundreds of megabytes were it drawn so."""
    body = " ".join("{\\fs32767 " + chr(ord("A") + i) * length + "}" for i in range(runs))
    return (RTF_HEAD + "Small first words " + body + " small last words\\par}").encode("ascii")

def metafile(records, handles=1, millimetres=100):
    """A whole enhanced metafile of the records (bytes each), its frame `millimetres`
    square on a reference device of 1024 x 768 pixels on 320 x 240 mm."""
    frame = millimetres * 100
    device = millimetres * 1024 // 320
    body = b"".join(records) + struct.pack("<IIIII", 14, 20, 0, 16, 20)
    header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, 88, 0, 0, device, device, 0, 0, frame, frame,
                         0x464D4520, 0x10000, 88 + len(body), len(records) + 2, handles, 0, 0, 0, 0,
                         1024, 768, 320, 240)
    return header + body


def black_frame(millimetres=100):
    """The records that fill the frame with black: a brush, its selection, a rectangle."""
    device = millimetres * 1024 // 320
    return [struct.pack("<IIIIII", 39, 24, 1, 0, 0, 0), struct.pack("<III", 37, 12, 1),
            struct.pack("<II4i", 43, 24, 0, 0, device, device)]


def metafile_of_saved_states(count=655_000):
    """`count` EMR_SAVEDC, each a saved copy of the device context when played, then
    the frame filled black."""
    return metafile([struct.pack("<II", 33, 8)] * count + black_frame(), handles=2)


def metafile_of_a_huge_font(height=-12_000):
    """The frame filled black, then a word in white in an Arial font `height` pixels
    high, starting near the frame's bottom right corner (the middle stays black).
    Played as it is, Wine's glyphs of it take 14 s and 270 MB it keeps (a font of
    -60,000 it does not make at all, one of 60,000 cells takes 2.6 GB)."""
    logfont = struct.pack("<5i8B64s", height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0,
                          "Arial".encode("utf-16-le"))
    font = struct.pack("<III", 82, 12 + len(logfont), 2) + logfont
    text = "Wide".encode("utf-16-le")
    # EMR_EXTTEXTOUTW: bounds, graphics mode, scales, then the text record with its
    # string and no spacing array.
    emr_text = struct.pack("<4iIff", 0, 0, -1, -1, 1, 1.0, 1.0)
    string_at = 8 + len(emr_text) + 40
    corner = 100 * 1024 // 320 - 20
    record = emr_text + struct.pack("<2iIII4iI", corner, corner, len(text) // 2, string_at, 0, 0, 0, 0, 0, 0) + text
    textout = struct.pack("<II", 84, 8 + len(record)) + record
    colour = struct.pack("<III", 24, 12, 0xFFFFFF)  # EMR_SETTEXTCOLOR white
    return metafile(black_frame() + [font, struct.pack("<III", 37, 12, 2), colour, textout], handles=3)


def metafile_of_a_long_curve(points=1_300_000):
    """The frame filled black, then one EMR_POLYBEZIER16 of `points` points zigzagging
    across the frame."""
    device = 100 * 1024 // 320
    coordinates = array_of_points(points, device)
    curve = struct.pack("<II4iI", 85, 28 + 4 * points, 0, 0, device, device, points) + coordinates
    return metafile(black_frame() + [curve], handles=2)


def metafile_of_a_text_past_its_record(characters=600_000, held=20):
    """The frame filled black, then one EMR_EXTTEXTOUTW in white that counts
    `characters` characters and holds `held` of them, without a spacing array
    (offDx 0): a player that takes the count at its word reads megabytes past the
    record."""
    text = ("A long line of text " * (held // 20 + 1))[:held].encode("utf-16-le")
    text += bytes(-len(text) % 4)
    emr_text = struct.pack("<4iIff", 0, 0, -1, -1, 1, 1.0, 1.0)
    string_at = 8 + len(emr_text) + 40
    corner = 100 * 1024 // 320 - 20
    record = emr_text + struct.pack("<2iIII4iI", corner, corner, characters, string_at, 0, 0, 0, 0, 0, 0) + text
    textout = struct.pack("<II", 84, 8 + len(record)) + record
    colour = struct.pack("<III", 24, 12, 0xFFFFFF)  # EMR_SETTEXTCOLOR white
    return metafile(black_frame() + [colour, textout], handles=2)


def rtf_of_one_paragraph_at_288_half_points(size=5_000_000):
    """An RTF document whose text is one paragraph of nearly `size` bytes of words
    at the largest size the preview gives characters (\\fs288, 144 points)."""
    head = RTF_HEAD + "\\fs288 First words of the paragraph "
    tail = " last words of the paragraph\\par}"
    rng = random.Random(11)
    words, length = [], len(head) + len(tail)
    while length < size - 40:
        word = rng.choice(["alpha", "beta", "gamma", "delta", "epsilon", "zeta"])
        words.append(word)
        length += len(word) + 1
    return (head + " ".join(words) + tail).encode("ascii")


def run_length_bitmap(side):
    """A bitmap of `side` x `side` in 8-bit run-length bits that end at once, with
    its colour table: 196 MB of pixels at 32 bits for a side of 7000."""
    header = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, 2, 0, 0, 256, 0)
    return header + bytes(4 * 256), b"\0\1"


def rtf_of_a_196_mb_picture(side=7000, kind="emf"):
    """Words, then a picture of `side` x `side` (196 MB of pixels at 32 bits, for
    7000) in a few kilobytes: an enhanced metafile (`kind` "emf") or a Windows one
    ("wmf") that stretches a run-length bitmap over its frame, then words again."""
    info, bits = run_length_bitmap(side)
    if kind == "wmf":
        parameters = struct.pack("<IH8h", 0x00CC0020, 0, side, side, 0, 0, 1000, 1000, 0, 0) + info + bits
        draw = struct.pack("<IH", 3 + len(parameters) // 2, 0x0F43) + parameters
        body = draw + struct.pack("<IH", 3, 0)
        metafile_bytes = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 0, len(draw) // 2, 0) + body
        picture = "\\wmetafile8 " + metafile_bytes.hex()
    else:
        at = 80  # EMR_STRETCHDIBITS: its fields, then the bitmap's header and bits
        stretch = struct.pack("<II4i6iIIIIIIii", 81, at + len(info) + len(bits) + 2, 0, 0, 300, 300, 0, 0, 0, 0,
                              side, side, at, len(info), at + len(info), len(bits), 0, 0x00CC0020, 300,
                              300) + info + bits + b"\0\0"
        picture = "\\emfblip " + metafile([stretch], handles=1).hex()
    return (RTF_HEAD + "First words of the document\\par {\\pict" + picture +
            "}\\par Last words of the document\\par}").encode("ascii")


def rtf_of_a_7000_pixel_photo(side=7000):
    """Words, then a PNG photo of `side` x `side` grey pixels (147 MB of samples for
    7000, some 300 KB of hexadecimal digits), then words again."""
    return (RTF_HEAD + "First words of the document\\par {\\pict\\pngblip " + png(side, side, 8, 2, b"\x80" * 3).hex() +
            "}\\par Last words of the document\\par}").encode("ascii")


def rtf_of_a_slow_photo(side=4096, scans=20_000):
    """Words, then a grey progressive JPEG of `side` x `side` whose `scans` scans take
    a decoder past any deadline, then words again."""
    return (RTF_HEAD + "First words of the document\\par {\\pict\\jpegblip " +
            progressive_jpeg_of_many_scans(side, scans).hex() + "}\\par Last words of the document\\par}").encode("ascii")


def windows_metafile_of_a_polypolygon_claim(polygons=65_535, points=65_535, counts=19):
    """A placeable Windows metafile of 92 bytes, named as an enhanced one, whose one
    META_POLYPOLYGON claims `polygons` polygons of `points` points each: it holds
    `counts` of the counts and none of the points."""
    record = struct.pack("<IHH", 4 + counts, 0x0538, polygons) + struct.pack("<H", points) * counts
    body = record + struct.pack("<IH", 3, 0)
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 0, len(record) // 2, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1000, 1000, 1440, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + body


def array_of_points(points, side):
    """`points` 16-bit points going to and fro across a square of `side`."""
    corner = struct.pack("<hhhh", 0, 0, side, side)
    whole = corner * (points // 2) + (corner[:4] if points % 2 else b"")
    return whole


def zip_of_many_members(members=65_535):
    """`members` central-directory entries (as many as its 16-bit count holds), each
    a name of its own, all for the one empty member stored at the start (whose name
    is as long as theirs: a reader checks that a member's two headers agree)."""
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0x2083, 0x5821, 0, 0, 0, 12, 0) + b"m0000000.txt"
    central = bytearray()
    for i in range(members):
        name = b"m%07d.txt" % i
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0x2083, 0x5821, 0, 0, 0,
                               len(name), 0, 0, 0, 0, 0x20, 0) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, members, members, len(central), len(local), 0)
    return local + bytes(central) + end


def cabinet_of_many_members(members=65_535):
    """A cabinet of `members` empty files (its count is 16-bit) in one folder of no
    data."""
    files = b"".join(struct.pack("<IIHHHH", 0, 0, 0, 0x5821, 0x2083, 0x20) + b"f%05d.txt\0" % i
                     for i in range(members))
    header_bytes, folder_bytes = 36, 8
    files_at = header_bytes + folder_bytes
    total = files_at + len(files)
    header = struct.pack("<4sIIIIIBBHHHHH", b"MSCF", 0, total, 0, files_at, 0, 3, 1, 1, members, 0, 0x1234, 0)
    folder = struct.pack("<IHH", total, 0, 0)
    return header + folder + files


# Pictures whose decoding costs seconds or gigabytes that no header shows (many
# scans, sub-blocks or frames), or that a decoder sizes otherwise than the header
# says (a tile larger than the picture, duplicated tags, compressed texts).


def progressive_jpeg_of_many_scans(side=4096, scans=2000):
    """A grey progressive JPEG of `side` x `side` whose DC scan is followed by
    `scans` scans of the first AC coefficient, each one run of empty blocks in a
    few bytes: the decoder walks every block of the picture for each scan."""
    def segment(marker, content):
        return bytes([0xFF, marker]) + struct.pack(">H", len(content) + 2) + content
    blocks = (side // 8) ** 2
    assert side % 8 == 0 and blocks % 16384 == 0
    out = b"\xff\xd8" + segment(0xDB, b"\0" + b"\1" * 64)
    out += segment(0xC2, struct.pack(">BHHB", 8, side, side, 1) + b"\1\x11\0")
    # One code of one bit each: a DC difference of 0, and an AC run of 16,384 empty blocks.
    out += segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    out += segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\xe0")
    out += segment(0xDA, b"\1\1\x00\0\0\0") + bytes(blocks // 8)
    # Each run is its code and 14 extra bits of 0: 15 bits.
    ac = bytes((blocks // 16384 * 15 + 7) // 8)
    for _ in range(scans):
        out += segment(0xDA, b"\1\1\x00\1\1\0") + ac
    return out + b"\xff\xd9"


def page_naming_the_jpeg_of_many_scans(picture="scans.jpg", folder=None):
    """A page whose one picture is the JPEG of many scans beside it, as a recovered
    page names its pictures (a page shows only files of the drive being recovered)."""
    return page("A picture of many scans", f'<img src="{picture}"><p>After the picture.</p>')


# The slow progressive JPEGs a page of this round shows, each of its own name.
SLOW_PICTURES = [f"slow{i:02d}.jpg" for i in range(50)]


def slow_progressive_jpeg(side=1024, scans=1500):
    """A grey progressive JPEG that takes a decoder about a second: every block of
    the picture walked for each of its scans."""
    return progressive_jpeg_of_many_scans(side, scans)


def page_of_slow_progressive_jpegs(folder=None):
    """A page of the 50 slow progressive JPEGs beside it."""
    pictures = "".join(f'<img src="{name}" width=120 height=120>' for name in SLOW_PICTURES)
    return page("Fifty slow pictures", pictures + "<p>After the pictures.</p>")


GREY_PALETTE = b"\x80\x80\x80\x80\x80\x80"
# The one pixel of a GIF frame, colour 0, in LZW codes of 3 bits: clear, 0, end.
ONE_PIXEL_LZW = b"\x02\x02\x44\x01\x00"


def gif_of_a_long_comment(sub_blocks=1_000_000):
    """A grey GIF of 1 x 1 whose comment is `sub_blocks` sub-blocks of one byte."""
    comment = b"\x21\xfe" + b"\x01x" * sub_blocks + b"\0"
    frame = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + ONE_PIXEL_LZW
    return b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + GREY_PALETTE + comment + frame + b"\x3b"


def gif_of_many_frames(frames=60_000):
    """A grey GIF of 1 x 1 of `frames` frames of one pixel."""
    frame = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + ONE_PIXEL_LZW
    return b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + GREY_PALETTE + frame * frames + b"\x3b"


def tiff(entries, data):
    """A little-endian TIFF of one directory: (tag, type, count, value) entries, a
    value of None pointing at `data`, which follows the directory (after a block of
    eight shorts of 8, 16 and 1 that BitsPerSample lists point into)."""
    directory = 8
    shorts_at = directory + 2 + 12 * len(entries) + 4
    data_at = shorts_at + 16
    out = b"II*\0" + struct.pack("<IH", directory, len(entries))
    for tag, kind, count, value in entries:
        if value is None:
            value = data_at
        elif isinstance(value, tuple):  # a list of shorts in the block: (index,)
            value = shorts_at + 2 * value[0]
        out += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 and count == 1
                                                        else struct.pack("<I", value))
    return out + struct.pack("<I", 0) + struct.pack("<8H", 8, 8, 8, 8, 16, 16, 16, 16) + data


def tiff_of_a_huge_tile(side=16, tile=16384):
    """A grey RGB TIFF of `side` x `side` stored as one deflated tile of `tile` x `tile`."""
    data = deflated(b"\x80" * (tile * 3), tile)
    return tiff([(256, 3, 1, side), (257, 3, 1, side), (258, 3, 3, (0,)), (259, 3, 1, 8), (262, 3, 1, 2),
                 (277, 3, 1, 3), (284, 3, 1, 1), (322, 3, 1, tile), (323, 3, 1, tile), (324, 4, 1, None),
                 (325, 4, 1, len(data))], data)


def tiff_of_twice_given_sizes(side=6000):
    """A TIFF of `side` x `side` whose BitsPerSample and SamplesPerPixel come twice:
    16-bit RGBA (eight bytes a pixel), then 1-bit grey (one bit)."""
    data = deflated((GREY_16 * 3 + OPAQUE_16) * side, side)
    return tiff([(256, 4, 1, side), (257, 4, 1, side), (258, 3, 4, (4,)), (258, 3, 1, 1), (259, 3, 1, 8),
                 (262, 3, 1, 2), (273, 4, 1, None), (277, 3, 1, 4), (277, 3, 1, 1), (278, 4, 1, side),
                 (279, 4, 1, len(data)), (284, 3, 1, 1), (338, 3, 1, 2)], data)


def page_of_130000_pictures(count=130_000):
    """130,000 pictures of distinct names, none of which exists."""
    return many_distinct_pictures(count)


def page_of_130000_pictures_of_a_pixel(count=130_000):
    """130,000 pictures of distinct names, none of which exists, each shown one pixel
    wide and high: a canvas shows tens of thousands of them at once."""
    return page("Pictures of a pixel", "".join(f"<img src=p{i} width=1 height=1>" for i in range(count)))


def page_of_130000_shown_pixels(count=130_000, files=100, folder="px"):
    """130,000 pictures shown a pixel each, naming in turn `files` pictures of one
    pixel beside the page, each of which decodes: a canvas of tens of thousands of
    picture draws, each from another picture than the last."""
    return page("Shown pixels", "".join(f"<img src={folder}/{i % files} width=1 height=1>" for i in range(count)))


def png_of_compressed_texts(texts=80, text_bytes=7_900_000):
    """A grey PNG of 1 x 1 with `texts` compressed text chunks (zTXt and iTXt), each
    inflating to `text_bytes`."""
    def chunk(kind, content):
        return struct.pack(">I", len(content)) + kind + content + struct.pack(">I", zlib.crc32(kind + content))
    text = deflated(b"a" * 100_000, text_bytes // 100_000)
    chunks = b"".join(chunk(b"zTXt", b"Comment\0\0" + text) if i % 2 == 0 else
                      chunk(b"iTXt", b"Comment\0\1\0\0\0" + text) for i in range(texts))
    header = struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunks + chunk(b"IDAT", zlib.compress(b"\0\x80")) +
            chunk(b"IEND", b""))


def grey_baseline_jpeg(side=7000):
    """A grey baseline JPEG of `side` x `side` in a few bits a block: each block's DC
    difference and its end of block, one bit each (a few hundred kilobytes for 7000)."""
    def segment(marker, content):
        return bytes([0xFF, marker]) + struct.pack(">H", len(content) + 2) + content
    blocks = ((side + 7) // 8) ** 2
    out = b"\xff\xd8" + segment(0xDB, b"\0" + b"\1" * 64)
    out += segment(0xC0, struct.pack(">BHHB", 8, side, side, 1) + b"\1\x11\0")
    # One code of one bit in each table: a DC difference of 0, and the end of block.
    out += segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    out += segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    out += segment(0xDA, b"\1\1\x00\0\x3f\0") + bytes((blocks * 2 + 7) // 8)
    return out + b"\xff\xd9"


def hex_lines(data, width=128):
    """Bytes as hexadecimal digits in lines of `width`, as a word processor writes them."""
    digits = data.hex()
    return "\r\n".join(digits[i:i + width] for i in range(0, len(digits), width))


def rtf_of_a_7000_pixel_picture_as_word_writes_it(side=7000, kind="png"):
    """Words, then a grey picture of `side` x `side` as a word processor saves one: a
    PNG (`kind` "png") or JPEG ("jpeg") in \\shppict, in lines of hexadecimal
    digits with its sizes and goals, and a small metafile for older readers in
    \\nonshppict, then words again."""
    data = png(side, side, 8, 2, b"\x80" * 3) if kind == "png" else grey_baseline_jpeg(side)
    blip = "\\pngblip" if kind == "png" else "\\jpegblip"
    goal = side * 15
    picture = (f"{{\\*\\shppict{{\\pict{{\\*\\picprop\\shplid1025}}\\picscalex100\\picscaley100\\piccropl0"
               f"\\piccropr0\\piccropt0\\piccropb0\\picw{side}\\pich{side}\\picwgoal{goal}\\pichgoal{goal}{blip}"
               f"\\bliptag255{{\\*\\blipuid 0123456789abcdef0123456789abcdef}}\r\n{hex_lines(data)}}}}}")
    # The older readers' picture: a Windows metafile of one rectangle.
    record = struct.pack("<IHhhhh", 7, 0x041B, 100, 100, 0, 0)
    body = record + struct.pack("<IH", 3, 0)
    wmf = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 0, len(record) // 2, 0) + body
    older = f"{{\\nonshppict{{\\pict\\picw{side}\\pich{side}\\picwgoal{goal}\\pichgoal{goal}\\wmetafile8\r\n" \
            f"{hex_lines(wmf)}}}}}"
    return (RTF_HEAD + "First words of the document\\par " + picture + older +
            "\\par Last words of the document\\par}").encode("ascii")


def rtf_of_a_7000_pixel_jpeg(side=7000):
    """Words, then a grey baseline JPEG of `side` x `side`, then words again."""
    return (RTF_HEAD + "First words of the document\\par {\\pict\\jpegblip " + grey_baseline_jpeg(side).hex() +
            "}\\par Last words of the document\\par}").encode("ascii")


def rtf_of_a_7000_pixel_photo_in_binary(side=7000):
    """Words, then a PNG of `side` x `side` given as \\bin bytes, then words again."""
    data = png(side, side, 8, 2, b"\x80" * 3)
    return (RTF_HEAD + "First words of the document\\par {\\pict\\pngblip\\bin" + str(len(data)) + " ").encode(
        "ascii") + data + b"}\\par Last words of the document\\par}"


def rtf_of_a_7000_pixel_picture_placed(side=7000, kind="png", place="first", lines=0):
    """A grey picture of `side` x `side` that a preview leaves out, placed `first`
    (then a paragraph mark and one word), `first-in-its-line` (the word right after
    it), `last` (after words, with nothing after it) or `alone`: a PNG or a baseline
    JPEG (`kind` "png", "jpeg") in hexadecimal digits, a PNG as a word processor
    saves it ("word") or in binary ("bin"), or the header alone of a PNG ("header":
    a few dozen bytes). After the word, `lines` paragraphs "Line 1", "Line 2" ..."""
    if kind == "header":
        whole = png(side, side, 8, 2, b"\x80" * 3)
        data = whole[:33] + whole[-12:]  # the signature, IHDR and IEND
    elif kind == "jpeg":
        data = grey_baseline_jpeg(side)
    else:
        data = png(side, side, 8, 2, b"\x80" * 3)
    if kind == "word":
        goal = side * 15
        picture = (f"{{\\*\\shppict{{\\pict{{\\*\\picprop\\shplid1025}}\\picw{side}\\pich{side}"
                   f"\\picwgoal{goal}\\pichgoal{goal}\\pngblip\r\n{hex_lines(data)}}}}}"
                   "{\\nonshppict{\\pict\\wmetafile8 0100090000030c000000000000000000}}").encode("ascii")
    elif kind == "bin":
        picture = b"{\\pict\\pngblip\\bin" + str(len(data)).encode("ascii") + b" " + data + b"}"
    else:
        blip = "\\jpegblip" if kind == "jpeg" else "\\pngblip"
        picture = ("{\\pict" + blip + " " + data.hex() + "}").encode("ascii")
    more = "".join(f"Line {n}\\par " for n in range(1, lines + 1))
    before, after = {
        "first": ("", "\\par Only word\\par " + more + "}"),
        "first-in-its-line": ("", "Only word\\par}"),
        "last": ("First words of the document\\par ", "}"),
        "alone": ("", "}"),
    }[place]
    return (RTF_HEAD + before).encode("ascii") + picture + after.encode("ascii")


def gzip_of_a_huge_page(size=1 << 30):
    """A page of `size` bytes of paragraphs, gzip-compressed into a megabyte or so."""
    head = b"<html><head><title>A page of a gigabyte</title></head><body>"
    tail = b"</body></html>"
    chunk = b"<p>A line of the page that goes on and on.</p>" * 22000
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    out = [packer.compress(head)]
    left = size - len(head) - len(tail)
    while left > 0:
        part = chunk[:left]
        out.append(packer.compress(part))
        left -= len(part)
    out.append(packer.compress(tail))
    out.append(packer.flush())
    return b"".join(out)


# The crafted files, in the order they are previewed: name, builder, the builder's
# arguments for a fuzz seed (small enough to keep in the repository), and the fuzz
# target that reads the kind.
CRAFTED = [
    ("selfcopy.html", own_preview_copy_in_many_spellings, {"copy": "tmp0.htm", "padding": 0},
     "preview_html_parser_fuzzer"),
    ("spellings.html", system_file_in_many_spellings, {"spellings": 40}, "preview_html_parser_fuzzer"),
    ("pictures.html", many_distinct_pictures, {"count": 100}, "preview_html_parser_fuzzer"),
    ("nested.html", nested_tables, {"levels": 20, "filler": 600}, "preview_html_parser_fuzzer"),
    ("fields0.dbf", table_of_fields_of_length_0, {"records": 1000}, "preview_dbf_fuzzer"),
    ("cells5m.dbf", table_of_5_million_cells, {"records": 100}, "preview_dbf_fuzzer"),
    ("rows100k.dbf", table_of_100000_rows, {"records": 1000}, "preview_dbf_fuzzer"),
    ("oneline.rtf", rtf_of_one_line, {"size": 16384}, "preview_rtf_fuzzer"),
    ("runs.rtf", rtf_line_of_formatted_runs, {"size": 16384}, "preview_rtf_fuzzer"),
    ("huge.j2k", jpeg2000_header_foreseeing_seconds, {}, "preview_jpeg2000_fuzzer"),
    ("flat.j2k", jpeg2000_without_resolutions, {}, "preview_jpeg2000_fuzzer"),
    ("huge.jp2", jp2_header_foreseeing_seconds, {}, "preview_jpeg2000_fuzzer"),
    ("huge.psd", photoshop_header_foreseeing_seconds, {}, "preview_psd_fuzzer"),
    ("channels.psd", photoshop_of_many_channels, {"side": 200, "channels": 4}, "preview_psd_fuzzer"),
    ("entries40k.zip", zip_of_40000_members, {"members": 100}, "preview_archive_fuzzer"),
    ("blocks.dxf", dxf_of_nested_blocks, {"levels": 4, "fanout": 3, "texts": 20}, "preview_dxf_fuzzer"),
    ("ordinary.txt", ordinary_text, {"size": 4096}, "preview_text_fuzzer"),
    ("tenchars.txt", text_of_short_lines, {"size": 4096}, "preview_text_fuzzer"),
    ("pngicon.ico", icon_of_one_png, {"side": 64}, "preview_picture_header_fuzzer"),
    ("rgba16.png", png_of_16_bit_rgba, {"side": 64}, "preview_picture_header_fuzzer"),
    ("greyalpha16.png", png_of_16_bit_grey_and_alpha, {"side": 64}, "preview_picture_header_fuzzer"),
    ("rgba16.tif", tiff_of_16_bit_rgba, {"side": 64}, "preview_picture_header_fuzzer"),
    ("frame5m.emf", metafile_of_a_large_frame, {}, "preview_picture_header_fuzzer"),
    ("picture.rtf", rtf_of_a_run_length_picture, {}, "preview_rtf_fuzzer"),
    ("wmfdib.rtf", rtf_of_metafile_dibs, {}, "preview_rtf_fuzzer"),
    ("words.txt", text_of_lines_of_words, {"size": 4000, "lines": 64}, "preview_text_fuzzer"),
    ("numbered.txt", text_of_numbered_lines, {"lines": 1000}, "preview_text_fuzzer"),
    ("commas.txt", text_of_punctuated_words, {"lines": 50}, "preview_text_fuzzer"),
    ("tabs.txt", text_of_tabs, {"size": 4096}, "preview_text_fuzzer"),
    ("fonts.rtf", rtf_of_many_fonts, {"fonts": 300, "colours": 80, "switches": 200}, "preview_rtf_fuzzer"),
    ("cells.rtf", rtf_of_table_cells, {"cells": 2000}, "preview_rtf_fuzzer"),
    ("overfull.rtf", rtf_of_rows_with_more_cells_than_boundaries, {"rows": 20}, "preview_rtf_fuzzer"),
    # One after another: together more windows than one page may make.
    ("inputs.html", page_of_inputs, {"count": 300}, "preview_html_parser_fuzzer"),
    ("select.html", page_of_one_long_select, {"options": 500}, "preview_html_parser_fuzzer"),
    ("lists.html", page_of_nested_lists, {"levels": 300}, "preview_html_parser_fuzzer"),
    # RTF a rich edit must be given bounded: rows of thousands of cells, tables nested
    # thousands deep, characters of the largest size.
    ("cellx10k.rtf", rtf_of_rows_of_many_boundaries, {"cells": 100}, "preview_rtf_fuzzer"),
    ("itap40k.rtf", rtf_of_deeply_nested_cells, {"levels": 40}, "preview_rtf_fuzzer"),
    ("fs32767.rtf", rtf_of_huge_characters, {}, "preview_rtf_fuzzer"),
    # Metafiles whose play asks for memory or time, and archives of many members.
    ("saves.emf", metafile_of_saved_states, {"count": 300}, "preview_metafile_fuzzer"),
    ("hugefont.emf", metafile_of_a_huge_font, {}, "preview_metafile_fuzzer"),
    ("curve.emf", metafile_of_a_long_curve, {"points": 301}, "preview_metafile_fuzzer"),
    ("members65k.zip", zip_of_many_members, {"members": 100}, "preview_archive_fuzzer"),
    ("members65k.cab", cabinet_of_many_members, {"members": 100}, "preview_archive_fuzzer"),
    # Pictures decoded where they can be abandoned: a progressive JPEG of 2,000 scans,
    # a page naming it, a GIF whose comment is a million sub-blocks, one of 60,000
    # frames, a TIFF of 16 x 16 in one tile of 16384 x 16384, a PNG of 80 compressed
    # texts, a TIFF whose sizes come twice, and a page of 130,000 distinct pictures.
    ("scans.jpg", progressive_jpeg_of_many_scans, {"side": 1024, "scans": 20}, "preview_picture_header_fuzzer"),
    ("scanspage.html", page_naming_the_jpeg_of_many_scans, {"folder": "/crafted"}, "preview_html_parser_fuzzer"),
    ("comment.gif", gif_of_a_long_comment, {"sub_blocks": 100}, "preview_picture_header_fuzzer"),
    ("frames.gif", gif_of_many_frames, {"frames": 100}, "preview_picture_header_fuzzer"),
    ("tile.tif", tiff_of_a_huge_tile, {"tile": 256}, "preview_picture_header_fuzzer"),
    ("texts.png", png_of_compressed_texts, {"texts": 4, "text_bytes": 100_000}, "preview_picture_header_fuzzer"),
    ("twice.tif", tiff_of_twice_given_sizes, {"side": 64}, "preview_picture_header_fuzzer"),
    ("pictures130k.html", page_of_130000_pictures, {"count": 200}, "preview_html_parser_fuzzer"),
    # A text record counting 600,000 characters that it does not hold, a picture
    # of 196 MB of pixels in a few kilobytes between words, one paragraph of 5 MB
    # at 144 points, and a page of 50 slow progressive JPEGs.
    ("textout.emf", metafile_of_a_text_past_its_record, {}, "preview_metafile_fuzzer"),
    ("picture196.rtf", rtf_of_a_196_mb_picture, {"side": 64}, "preview_rtf_fuzzer"),
    ("fs288.rtf", rtf_of_one_paragraph_at_288_half_points, {"size": 16384}, "preview_rtf_fuzzer"),
    ("slowpictures.html", page_of_slow_progressive_jpegs, {"folder": "/crafted"}, "preview_html_parser_fuzzer"),
    # A photo of 7000 x 7000 between words, a photo that takes its decoder past any
    # deadline between words, and a Windows metafile of 92 bytes whose set of
    # polygons claims 65,535 polygons of 65,535 points.
    ("photo7000.rtf", rtf_of_a_7000_pixel_photo, {"side": 64}, "preview_rtf_fuzzer"),
    ("slowphoto.rtf", rtf_of_a_slow_photo, {"side": 1024, "scans": 20}, "preview_rtf_fuzzer"),
    ("polypolygon.emf", windows_metafile_of_a_polypolygon_claim, {}, "preview_metafile_fuzzer"),
    # Pages that name what a recovered page may not show, or more than it may hold:
    # every spelling of an address of the machine around the drive, 10,000 absent
    # pictures, 10,000 pictures of which 1,000 are beside the page, 200 pictures of
    # 1 MB, and a form field of 2.4 million characters.
    ("traversal.html", lambda **kw: page_of_every_spelling(**kw), {}, "preview_html_parser_fuzzer"),
    ("absent10k.html", lambda **kw: page_of_absent_pictures(**kw), {"count": 100}, "preview_html_parser_fuzzer"),
    ("img10k.html", lambda **kw: page_of_present_and_absent_pictures(**kw), {"count": 100, "present": 10},
     "preview_html_parser_fuzzer"),
    ("heavy200.html", lambda **kw: page_of_heavy_pictures(**kw), {"count": 4}, "preview_html_parser_fuzzer"),
    ("field2m.html", lambda **kw: page_of_a_long_field(**kw), {"characters": 20000}, "preview_html_parser_fuzzer"),
    # Pages of form fields whose text a control takes long to lay out: 100 fields and
    # 100 text areas of 5,000 letters in words and without a space, and a field and
    # a text area of 2.4 million letters without a space; and 130,000 pictures shown
    # a pixel each, tens of thousands of them on the canvas at once: of names that
    # exist nowhere, and naming in turn 100 pictures of a pixel beside the page.
    ("fields200.html", lambda **kw: page_of_long_fields(**kw), {"count": 3, "letters": 200},
     "preview_html_parser_fuzzer"),
    ("letters200.html", lambda **kw: page_of_long_fields(spaces=False, **kw), {"count": 3, "letters": 200},
     "preview_html_parser_fuzzer"),
    ("letters2m.html", lambda **kw: page_of_a_long_field(title="A long word", spaces=False, **kw),
     {"characters": 20000}, "preview_html_parser_fuzzer"),
    ("pictures1px.html", lambda **kw: page_of_130000_pictures_of_a_pixel(**kw), {"count": 200},
     "preview_html_parser_fuzzer"),
    ("pixels1px.html", lambda **kw: page_of_130000_shown_pixels(**kw), {"count": 200, "files": 20},
     "preview_html_parser_fuzzer"),
    # A picture of 7000 x 7000 between words as a word processor saves it (a PNG and
    # a JPEG), one as a baseline JPEG, one given in binary, and one of 196 MB of
    # pixels in a Windows metafile; and a page of a gigabyte compressed with gzip.
    ("photo7000word.rtf", rtf_of_a_7000_pixel_picture_as_word_writes_it, {"side": 64}, "preview_rtf_fuzzer"),
    ("jpeg7000word.rtf", functools.partial(rtf_of_a_7000_pixel_picture_as_word_writes_it, kind="jpeg"), {"side": 64},
     "preview_rtf_fuzzer"),
    ("jpeg7000.rtf", rtf_of_a_7000_pixel_jpeg, {"side": 64}, "preview_rtf_fuzzer"),
    ("photo7000bin.rtf", rtf_of_a_7000_pixel_photo_in_binary, {"side": 64}, "preview_rtf_fuzzer"),
    ("picturewmf.rtf", functools.partial(rtf_of_a_196_mb_picture, kind="wmf"), {"side": 64}, "preview_rtf_fuzzer"),
    ("page1g.html.gz", gzip_of_a_huge_page, {"size": 4096}, "preview_archive_fuzzer"),
    # A picture of 7000 x 7000 first, then a paragraph mark and one word (as digits,
    # as a word processor saves it and in binary), first in the line of its word, last
    # after words, alone, and as a PNG's header alone before 300 lines.
    ("photo7000first.rtf", rtf_of_a_7000_pixel_picture_placed, {"side": 64}, "preview_rtf_fuzzer"),
    ("word7000first.rtf", functools.partial(rtf_of_a_7000_pixel_picture_placed, kind="word"), {"side": 64},
     "preview_rtf_fuzzer"),
    ("bin7000first.rtf", functools.partial(rtf_of_a_7000_pixel_picture_placed, kind="bin"), {"side": 64},
     "preview_rtf_fuzzer"),
    ("jpeg7000inline.rtf", functools.partial(rtf_of_a_7000_pixel_picture_placed, kind="jpeg", place="first-in-its-line"),
     {"side": 64}, "preview_rtf_fuzzer"),
    ("photo7000last.rtf", functools.partial(rtf_of_a_7000_pixel_picture_placed, place="last"), {"side": 64},
     "preview_rtf_fuzzer"),
    ("header7000first.rtf", functools.partial(rtf_of_a_7000_pixel_picture_placed, kind="header", lines=300),
     {"side": 64}, "preview_rtf_fuzzer"),
    ("jpeg7000alone.rtf", functools.partial(rtf_of_a_7000_pixel_picture_placed, kind="jpeg", place="alone"),
     {"side": 64}, "preview_rtf_fuzzer"),
]
AFTER_EACH = ("small.txt", small_text)
# Files a crafted page shows, written beside it.
PICTURES = [(name, slow_progressive_jpeg) for name in SLOW_PICTURES]
# Seeds of kinds no file of the preview is, but which it reads inside others: the
# Windows metafiles of documents.
SEEDS = [
    ("wmfdib.wmf", windows_metafile_of_a_dib, {}, "preview_metafile_fuzzer"),
    ("wmftext.wmf", windows_metafile_of_a_text_past_its_record, {}, "preview_metafile_fuzzer"),
]


# This round's pages: a recovered page shows only files of the drive being
# recovered that the scan found, and nothing of the machine around it.
CANARY = "pagecanary.jpg"
# The colours of the two pictures the page of every spelling shows beside it.
SPELLING_SHOWN = {"shown.png": (0xE0, 0x20, 0xE0), "second.png": (0x20, 0xC0, 0xC0)}
PRESENT_PICTURES = 1000
HEAVY_PICTURES = 200


def solid_png(colour, side=40):
    return png(side, side, 8, 2, bytes(colour))


@functools.lru_cache(maxsize=1)
def megabyte_png(side=600, seed=200):
    """A PNG of noise that does not compress: 1 MB, as a photo's file is."""
    noise = random.Random(seed)
    rows = b"".join(b"\0" + noise.randbytes(side * 3) for _ in range(side))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b"")


def addresses_of_the_machine(letter, prefix, canaries):
    """Every spelling of an address a page may write for a file of the machine around
    the drive: the user's profile and temporary folder (where the page's copy lies),
    C:, the Linux root through Z: (also through the prefix's drive links), the live
    folder of the drive's own letter, shares, devices and the object namespace, the
    web, and escapes that name no file."""
    c = CANARY
    return [
        c, "../" + c, "../../" + c, "../../../" + c, "../../../../" + c, "../../../../../" + c,
        "../../../../../../../../" + c, "..\\..\\" + c, "..%5C..%5C..%5C" + c, "%2e%2e%2f%2e%2e%2f" + c,
        "esc_files%5c..%5c..%5c..%5c" + c, "./../.././../" + c, "%2E%2E/%2E%2E/%2E%2E/%2E%2E/" + c,
        "file:///C:/" + c, "C:\\" + c, "c:/" + c, "file://localhost/C:/" + c, "FILE:///c:/" + c.upper(),
        "file://C:\\" + c, "file:///C:/users/../" + c, "/C:/" + c,
        f"file:///Z:{canaries}/{c}", "Z:" + canaries.replace("/", "\\") + "\\" + c,
        f"file:///Z:{prefix}/drive_c/{c}", f"file:///Z:{prefix}/dosdevices/c:/{c}",
        f"file:///Z:{canaries}/devices/c:/{c}", f"file:///Z:{prefix}/DosDevices/C:/{c}",
        f"file:///{letter}:/{c}", f"{letter}:\\{c}", "/" + c,
        "\\\\localhost\\C$\\" + c, "//localhost/C$/" + c, "file://localhost/C$/" + c,
        "\\\\?\\C:\\" + c, "\\\\.\\C:\\" + c, "\\??\\C:\\" + c, "file:///??/C:/" + c,
        "file://\\\\?\\C:\\" + c, "file://\\\\?\\UNC\\localhost\\C$\\" + c,
        "pagecanary%00.jpg", "%C0%AE%C0%AE/%C0%AE%C0%AE/" + c, "..%c0%af..%c0%af" + c,
        "http://127.0.0.1/" + c, "https://example.com/" + c,
    ]


def page_of_every_spelling(letter="P", folder="crafted", prefix="/nonexistent/wineprefix",
                           canaries="/tmp/pelmo-page-canaries"):
    """A page in FOLDER of drive LETTER naming the machine's files in every spelling
    (none shown: each left out, and the page says why) and its own pictures beside
    it in several (shown, each once): traversal_files/shown.png and second.png."""
    shown = ["traversal_files/shown.png", "./traversal_files/SHOWN.PNG", "traversal%5Ffiles/shown.png",
             f"../{folder}/traversal_files/shown.png", f"/{folder}/traversal_files/shown.png",
             f"file:///{letter}:/{folder}/traversal_files/shown.png", f"{letter}:\\{folder}\\traversal_files\\shown.png",
             "traversal_files\\..\\traversal_files\\shown.png", "traversal_files/second.png"]
    tags = "".join(f'<img src="{address}" width=40 height=40>' for address in shown)
    tags += "".join(f'<img src="{address}" width=20 height=20>'
                    for address in addresses_of_the_machine(letter, prefix, canaries))
    return page("Every spelling", f'<body background="../{CANARY}"><h1>Every spelling</h1>' + tags +
                f'<table background="file:///C:/{CANARY}"><tr><td>A cell</table>'
                f'<form action="file:///C:/{CANARY}"><input type=image src="C:\\{CANARY}"></form>'
                f'<p><a href="file:///C:/{CANARY}">A link away</a> <a href="traversal_files/second.png">'
                "A link to a picture</a></p><p>After the pictures.</p>")


def page_of_absent_pictures(count=10_000, folder="crowd"):
    """`count` pictures of names that exist nowhere, in a folder beside the page."""
    return page("Absent pictures", "".join(f"<img src={folder}/A{i:05d}.JPG width=8 height=8>" for i in range(count)) +
                "<p>After the pictures.</p>")


def page_of_present_and_absent_pictures(count=10_000, present=PRESENT_PICTURES, folder="img10k_files"):
    """`count` pictures, the first `present` of them beside the page (16 x 16, green)."""
    return page("Present and absent pictures",
                "".join(f"<img src={folder}/{'P' if i < present else 'X'}{i:05d}.PNG>" for i in range(count)) +
                "<p>After the pictures.</p>")


def page_of_heavy_pictures(count=HEAVY_PICTURES, folder="heavy200_files"):
    """`count` pictures of 1 MB each beside the page, shown small."""
    return page("Heavy pictures", "".join(f"<img src={folder}/H{i:03d}.PNG width=40 height=40>" for i in range(count)) +
                "<p>After the pictures.</p>")


def page_of_a_long_field(characters=2_400_000, title="A long field", spaces=True):
    """A form whose text area and field hold `characters` characters each, in words
    or (without `spaces`) as one word."""
    unit = "long field " if spaces else "longfield"
    words = (unit * (characters // len(unit) + 1))[:characters]
    return page(title, f'<p>Before the field.</p><form><textarea name=t cols=40 rows=5>{words}</textarea>'
                f'<input name=v value="{words}"></form><p>After the field.</p>')


def page_of_long_fields(count=100, letters=5000, spaces=True):
    """`count` text fields and `count` text areas, each holding `letters` letters in
    words of nine, or (without `spaces`) as one word."""
    unit = "abcdefghi " if spaces else "abcdefghij"
    text = (unit * (letters // len(unit) + 1))[:letters]
    title = "Fields of words" if spaces else "Fields of letters"
    fields = "".join(f'<input name=f{i} size=30 value="{text}"><textarea name=t{i} cols=40 rows=4>{text}</textarea>'
                     for i in range(count))
    return page(title, f"<form>{fields}</form><p>After the fields.</p>")


# The files the pages of this round name beside them.
PICTURES += [(f"traversal_files/{name}", lambda colour=colour: solid_png(colour)) for name, colour in SPELLING_SHOWN.items()]
PICTURES += [(f"img10k_files/P{i:05d}.PNG", lambda: solid_png((0x20, 0xC0, 0x20), 16)) for i in range(PRESENT_PICTURES)]
PICTURES += [(f"heavy200_files/H{i:03d}.PNG", megabyte_png) for i in range(HEAVY_PICTURES)]
PICTURES += [(f"px/{i}", lambda i=i: png(1, 1, 8, 2, bytes((i, 0x80, 0x40)))) for i in range(100)]


def content(builder, arguments):
    """A builder's file as bytes: the pages are text, the other kinds bytes."""
    made = builder(**arguments)
    return made.encode("latin-1") if isinstance(made, str) else made


def main(args):
    if args[:1] == ["--seeds"]:
        for name, builder, seed, target in CRAFTED + SEEDS:
            folder = os.path.join(args[1], target)
            os.makedirs(folder, exist_ok=True)
            data = content(builder, seed)
            # The HTML fuzz target reads a first byte of options (0: single-byte text).
            if target == "preview_html_parser_fuzzer":
                data = b"\0" + data
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        return
    folder, wanted = args[0], set(args[1:])
    os.makedirs(folder, exist_ok=True)
    for name, builder in [(n, b) for n, b, _, _ in CRAFTED] + [AFTER_EACH] + PICTURES:
        if wanted and name not in wanted:
            continue
        data = content(builder, {})
        assert len(data) <= PREVIEW_LIMIT, (name, len(data))
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
