#!/usr/bin/env python3
"""Writes two small valid files, "first.EXT" and "second.EXT", of every extension
the preview routes, into the folder given. Pictures, icons, archives and
Photoshop documents come from ImageMagick, zip and gcab; the formats no tool here
writes are built after their file formats: RIFF (AVI, WAVE, RMID), MIDI, MPEG
audio and video, ASF, compound files, Office Open XML packages, PDF, EMF, RAR.
The two files of one extension differ in content, so that a view kept from the
first would show."""
import os
import struct
import subprocess
import sys
import sunau
import aifc
import wave
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
COLOURS = {"first": "#00C000", "second": "#2040E0"}


def run(*args):
    subprocess.run(args, check=True)


def images(name, colour):
    base = f"{name}.png"
    run("convert", "-size", "64x48", f"xc:{colour}", base)
    for ext in ["jpg", "jpeg", "bmp", "tga", "tif", "tiff", "ppm", "pnm", "j2k", "jp2", "j2c", "jpc", "gif"]:
        run("convert", base, f"{name}.{ext}")
    run("convert", base, "-colorspace", "Gray", f"{name}.pgm")
    run("convert", base, "-type", "Palette", f"{name}.pcx")
    run("convert", "-size", "32x32", f"xc:{colour}", f"{name}.ico")
    run("convert", base, "-compress", "RLE", f"{name}.psd")


def emf(name, colour):
    """An enhanced metafile: the header, one filled rectangle, the end record."""
    rgb = int(colour[1:], 16)
    brush = struct.pack("<IIIIII", 39, 24, 1, 0, ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16), 0)
    select = struct.pack("<III", 37, 12, 1)
    rect = struct.pack("<II4i", 43, 24, 0, 0, 63, 47)
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    body = brush + select + rect + eof
    header_size = 88
    total = header_size + len(body)
    header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, header_size, 0, 0, 63, 47, 0, 0, 1693, 1270,
                         0x464D4520, 0x10000, total, 5, 2, 0, 0, 0, 0, 1024, 768, 320, 240)
    open(f"{name}.emf", "wb").write(header + body)


def texts(name):
    for ext, text in [("txt", f"The {name} text\r\n"), ("ini", f"[{name}]\r\nkey=value\r\n"),
                      ("xml", f'<?xml version="1.0"?>\r\n<note>{name}</note>\r\n'),
                      ("c", f"int {name}(void) {{ return 1; }}\r\n"), ("cpp", f"int {name}() {{ return 2; }}\r\n"),
                      ("h", f"int {name}(void);\r\n"), ("hpp", f"int {name}();\r\n"),
                      ("qdoc", f"/*!\r\n    \\page {name}.html\r\n    \\title The {name} page\r\n*/\r\n")]:
        open(f"{name}.{ext}", "w", newline="").write(text)
    page = f'<html><body bgcolor="#FFFF00"><p>The {name} page</p></body></html>'
    open(f"{name}.htm", "w").write(page)
    open(f"{name}.html", "w").write(page)
    open(f"{name}.mht", "w", newline="").write(
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"part\"\r\n\r\n--part\r\n"
        "Content-Type: text/html; charset=\"us-ascii\"\r\nContent-Location: file:///page.htm\r\n\r\n"
        f"{page}\r\n--part--\r\n")
    open(f"{name}.rtf", "w").write("{\\rtf1\\ansi The {\\b " + name + "} document}")
    for ext in ["asx", "wvx", "wmx"]:
        open(f"{name}.{ext}", "w", newline="").write(
            f'<asx version="3.0">\r\n<title>{name}</title>\r\n<entry><ref href="{name}.wma"/></entry>\r\n</asx>\r\n')


def pdf(name):
    stream = f"BT /F1 24 Tf 20 50 Td (The {name} page) Tj ET".encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>",
               b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    open(f"{name}.pdf", "wb").write(out)


def compound_file(path, stream_name, stream):
    """A compound file of version 3 holding one stream at the root. The stream is
    padded to 4096 bytes, so it lives in regular sectors and no mini stream is needed."""
    stream = stream.ljust(4096, b"\0")
    stream_sectors = len(stream) // 512
    end, free, fat_mark = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    # Sector 0: the allocation table; sector 1: the directory; sectors 2.. the stream.
    fat = [fat_mark, end] + [2 + i + 1 for i in range(stream_sectors - 1)] + [end]
    fat += [free] * (128 - len(fat))
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16) + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + bytes(6)
              + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, end, 0, end, 0) + struct.pack("<I", 0)
              + struct.pack("<108I", *([free] * 108)))

    def entry(name, kind, child, start, size):
        encoded = (name + "\0").encode("utf-16-le")
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1)
                + struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child) + bytes(16) + struct.pack("<I", 0) + bytes(16)
                + struct.pack("<IIII", start, size, 0, 0))

    directory = entry("Root Entry", 5, 1, end, 0) + entry(stream_name, 2, 0xFFFFFFFF, 2, len(stream))
    directory += (entry("", 0, 0xFFFFFFFF, 0, 0)) * 2
    open(path, "wb").write(header + struct.pack("<128I", *fat) + directory + stream)


def office(name):
    # BIFF8: the beginning and the end of a workbook stream.
    compound_file(f"{name}.xls", "Workbook",
                  struct.pack("<HHHHII", 0x0809, 16, 0x0600, 0x0005, 0, 0) + struct.pack("<HH", 0x000A, 0))
    compound_file(f"{name}.doc", "WordDocument", struct.pack("<HH", 0xA5EC, 0xC1) + name.encode())
    compound_file(f"{name}.ppt", "PowerPoint Document", struct.pack("<HHI", 0x000F, 0x03E8, 0))
    compound_file(f"{name}.mdb", "Standard Jet DB", name.encode())
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
            '2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/officeDocument" Target="{}"/></Relationships>')
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
             'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
             'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/{}" '
             'ContentType="application/vnd.openxmlformats-officedocument.{}.main+xml"/></Types>')
    parts = {
        "docx": ("word/document.xml", "wordprocessingml.document",
                 '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p>'
                 f'<w:r><w:t>The {name} document</w:t></w:r></w:p></w:body></w:document>'),
        "xlsx": ("xl/workbook.xml", "spreadsheetml.sheet",
                 '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets/></workbook>'),
        "pptx": ("ppt/presentation.xml", "presentationml.presentation",
                 '<p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"/>'),
    }
    for ext, (part, kind, xml) in parts.items():
        with zipfile.ZipFile(f"{name}.{ext}", "w", zipfile.ZIP_DEFLATED) as package:
            package.writestr("[Content_Types].xml", types.format(part, kind))
            package.writestr("_rels/.rels", rels.format(part))
            package.writestr(part, xml)


def riff(kind, chunks):
    body = kind + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def avi(name, colour):
    """One uncompressed 8 x 8 frame of the colour."""
    width = height = 8
    rgb = int(colour[1:], 16)
    frame = bytes([rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16]) * (width * height)
    avih = struct.pack("<IIIIIIIIII4I", 100000, len(frame) * 10, 0, 0x10, 1, 0, 1, len(frame), width, height, 0, 0, 0, 0)
    strh = b"vids" + b"DIB " + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, 10, 0, 1, len(frame), 0xFFFFFFFF, 0, 0, 0,
                                          width, height)
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(frame), 0, 0, 0, 0)
    header = b"LIST" + struct.pack("<I", 4 + 8 + len(avih) + 8 + 4 + 8 + len(strh) + 8 + len(strf)) + b"hdrl"
    header += chunk(b"avih", avih)
    header += b"LIST" + struct.pack("<I", 4 + 8 + len(strh) + 8 + len(strf)) + b"strl" + chunk(b"strh", strh) + chunk(
        b"strf", strf)
    movi = b"LIST" + struct.pack("<I", 4 + 8 + len(frame)) + b"movi" + chunk(b"00db", frame)
    index = chunk(b"idx1", b"00db" + struct.pack("<III", 0x10, 4, len(frame)))
    open(f"{name}.avi", "wb").write(riff(b"AVI ", [header, movi, index]))


def sounds(name, pitch):
    samples = bytes([128 + (pitch if (i // 8) % 2 else -pitch) for i in range(800)])
    with wave.open(f"{name}.wav", "wb") as out:
        out.setnchannels(1), out.setsampwidth(1), out.setframerate(8000), out.writeframes(samples)
    signed = bytes((s - 128) & 0xFF for s in samples)
    for ext in ["au", "snd"]:
        with sunau.open(f"{name}.{ext}", "wb") as out:
            out.setnchannels(1), out.setsampwidth(1), out.setframerate(8000), out.writeframes(signed)
    with aifc.open(f"{name}.aif", "wb") as out:
        out.aiff(), out.setnchannels(1), out.setsampwidth(1), out.setframerate(8000), out.writeframes(signed)
    # A MIDI file of type 0: one note on and off, then the end of the track.
    track = bytes([0x00, 0x90, 60 + pitch % 12, 0x40, 0x60, 0x80, 60 + pitch % 12, 0x40, 0x00, 0xFF, 0x2F, 0x00])
    midi = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track
    open(f"{name}.mid", "wb").write(midi)
    open(f"{name}.midi", "wb").write(midi)
    open(f"{name}.rmi", "wb").write(riff(b"RMID", [chunk(b"data", midi)]))
    # MPEG-1 audio: ten silent frames of layer III (128 kbit/s, 44.1 kHz: 417 bytes)
    # and of layer II (the same rate: 417 bytes), all side information zero.
    layer3 = (bytes([0xFF, 0xFB, 0x90, 0xC4]) + bytes(413)) * 10
    layer2 = (bytes([0xFF, 0xFD, 0x90, 0xC4]) + bytes(413)) * 10
    open(f"{name}.mp3", "wb").write(layer3)
    open(f"{name}.mpa", "wb").write(layer3)
    open(f"{name}.mp2", "wb").write(layer2)


def mpeg_video(name, pitch):
    # A sequence header (64 x 48, square pixels, 25 frames/s), then the end code.
    sequence = bytes([0, 0, 1, 0xB3, 0x04, 0x00, 0x30, 0x13, 0xFF, 0xFF, 0xE0, 0x18 + pitch % 4]) + bytes([0, 0, 1, 0xB7])
    open(f"{name}.m1v", "wb").write(sequence)
    # A program stream: a pack header, the video as one packet, the end code.
    pack = bytes([0, 0, 1, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91])
    packet = bytes([0, 0, 1, 0xE0]) + struct.pack(">H", len(sequence) + 1) + b"\x0F" + sequence
    stream = pack + packet + bytes([0, 0, 1, 0xB9])
    for ext in ["mpg", "mpeg", "dat"]:
        open(f"{name}.{ext}", "wb").write(stream)


def asf(name):
    """An ASF header object holding a file properties object, then an empty data object."""
    def guid(text):
        import uuid
        return uuid.UUID(text).bytes_le
    file_id = guid("12345678-1234-1234-1234-1234567890%02X" % len(name))
    properties_body = (file_id + struct.pack("<QQQQQIIII", 24 + 80 + 50, 0, 0, 0, 0, 0, 0x2, 1000, 1000)
                       + struct.pack("<I", 0))
    properties = guid("8CABDCA1-A947-11CF-8EE4-00C00C205365") + struct.pack("<Q", 24 + len(properties_body)) + properties_body
    header = guid("75B22630-668E-11CF-A6D9-00AA0062CE6C") + struct.pack("<QIBB", 30 + len(properties), 1, 1, 2) + properties
    data = guid("75B22636-668E-11CF-A6D9-00AA0062CE6C") + struct.pack("<Q", 50) + file_id + struct.pack("<QH", 0, 0x101)
    for ext in ["asf", "wmv", "wm", "wma", "dvr-ms"]:
        open(f"{name}.{ext}", "wb").write(header + data)


def archives(name):
    os.makedirs(f"{name}-members", exist_ok=True)
    open(f"{name}-members/readme.txt", "w").write(f"The {name} archive\n")
    run("sh", "-c", f"cd {name}-members && zip -D -q ../{name}.zip readme.txt && gcab -c ../{name}.cab readme.txt")
    # A RAR 1.5 archive of one stored member: marker, main header, file header, end.
    def block(kind, flags, body):
        head = struct.pack("<BHH", kind, flags, 7 + len(body)) + body
        return struct.pack("<H", zlib.crc32(head) & 0xFFFF) + head
    content = open(f"{name}-members/readme.txt", "rb").read()
    member = (struct.pack("<IIBIIBBHI", len(content), len(content), 2, zlib.crc32(content), 0x58210000, 20, 0x30,
                          len(b"readme.txt"), 0x20) + b"readme.txt")
    open(f"{name}.rar", "wb").write(b"Rar!\x1a\x07\x00" + block(0x73, 0, bytes(6)) + block(0x74, 0x8000, member)
                                    + content + block(0x7B, 0x4000, b""))
    run("rm", "-rf", f"{name}-members")


def drawing(name, size):
    text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    for x0, y0, x1, y1 in [(0, 0, size, 0), (size, 0, size, size), (size, size, 0, size), (0, size, 0, 0)]:
        text += f"0\nLINE\n8\n0\n10\n{x0}\n20\n{y0}\n11\n{x1}\n21\n{y1}\n"
    text += "0\nENDSEC\n0\nEOF\n"
    open(f"{name}.dxf", "w").write(text)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    os.chdir(folder)
    for number, name in enumerate(["first", "second"]):
        images(name, COLOURS[name])
        emf(name, COLOURS[name])
        texts(name)
        pdf(name)
        office(name)
        avi(name, COLOURS[name])
        sounds(name, 20 + 10 * number)
        mpeg_video(name, number)
        asf(name)
        archives(name)
        run("python3", os.path.join(HERE, "write_dbf.py"), f"{name}.dbf")
        drawing(name, 100 + 50 * number)
        # Beyond the preview's size limit: not copied, the large-file view instead.
        with open(f"{name}-large.txt", "wb") as out:
            out.truncate(5242880 + 1 + number)


if __name__ == "__main__":
    main(sys.argv[1])
