"""Whether a saved file opens as its type: a check of its structure by the type's
own rules, with Python's and Debian's readers where they read the corpus's files
whole (Pillow for PNG and BMP, zipfile, wave), and by walking the structure
where a decoder would judge the corpus's random picture data rather than the
file (JPEG markers, GIF blocks) or where no reader is at hand (a PDF's header,
streams, trailer and end marker). Bytes after a complete file are allowed where
the type's readers pass over them; a ZIP archive's readers (zipfile as unzip)
look for its directory only in the last 64 KiB, so a longer tail makes it one
they cannot open. The walks cannot see a piece missing inside a picture's
compressed data; a file cut short or with a broken structure fails."""

import io
import re
import wave
import zipfile

from PIL import Image


def _pillow_loads(data: bytes, kind: str) -> bool:
    with Image.open(io.BytesIO(data)) as picture:
        if picture.format != kind:
            return False
        if kind == "PNG":
            picture.verify()  # every chunk's CRC up to IEND
    with Image.open(io.BytesIO(data)) as picture:
        picture.load()  # every row there
    return True


def _jpeg(data: bytes) -> bool:
    """SOI, segments that fit, a frame header, a scan whose entropy-coded data holds
    only stuffed bytes and restart markers, and EOI."""
    if data[:2] != b"\xff\xd8":
        return False
    at, frame = 2, False
    while at + 4 <= len(data):
        if data[at] != 0xFF:
            return False
        marker = data[at + 1]
        if marker == 0xFF:  # fill byte
            at += 1
            continue
        length = int.from_bytes(data[at + 2:at + 4], "big")
        if length < 2 or at + 2 + length > len(data):
            return False
        frame = frame or marker in (0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF)
        at += 2 + length
        if marker != 0xDA:
            continue
        if not frame:
            return False
        # Entropy-coded data up to the next marker that is not a stuffed 0xFF or a restart.
        while True:
            at = data.find(b"\xff", at)
            if at < 0 or at + 1 >= len(data):
                return False
            following = data[at + 1]
            if following == 0x00 or 0xD0 <= following <= 0xD7:
                at += 2
                continue
            if following == 0xD9:
                return True
            break  # another segment (a progressive file's next table or scan)
    return False


def _gif(data: bytes) -> bool:
    """Header, screen descriptor, colour tables, extension and image blocks whose
    sub-blocks all fit, at least one image, and the trailer."""
    if data[:6] not in (b"GIF87a", b"GIF89a") or len(data) < 13:
        return False
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    images = 0

    def sub_blocks(at):
        while at < len(data):
            size = data[at]
            at += 1 + size
            if size == 0:
                return at
        return None

    while at < len(data):
        block = data[at]
        if block == 0x3B:
            return images > 0
        if block == 0x21:
            at = sub_blocks(at + 2)
        elif block == 0x2C:
            if at + 11 > len(data):
                return False
            flags = data[at + 9]
            at += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
            if at >= len(data) or not 2 <= data[at] <= 12:  # LZW minimum code size
                return False
            at = sub_blocks(at + 1)
            images += 1
        else:
            return False
        if at is None:
            return False
    return False


_PDF_STREAM = re.compile(rb"/Length (\d+) *>>\s*stream(\r\n|\n)")


def _pdf(data: bytes) -> bool:
    """The header, streams that end where their direct lengths say, a trailer (or
    cross-reference stream) naming the document's root, and the end marker after
    it. Readers that find no end marker in the last kilobyte rebuild the file's
    table by reading it through, as they must for the corpus's files, which have
    no cross-reference table."""
    trailer = max(data.rfind(b"trailer"), data.rfind(b"/XRef"))
    if not (data.startswith(b"%PDF-") and trailer >= 0 and b"/Root" in data[trailer:]
            and b"%%EOF" in data[trailer:]):
        return False
    for stream in _PDF_STREAM.finditer(data):
        end = stream.end() + int(stream.group(1))
        if not re.match(rb"\s*endstream", data[end:end + 16]):
            return False
    return True


def _zip(data: bytes) -> bool:
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return bool(archive.namelist()) and archive.testzip() is None


def _wav(data: bytes) -> bool:
    with wave.open(io.BytesIO(data)) as sound:
        frames = sound.getnframes()
        return len(sound.readframes(frames)) == frames * sound.getsampwidth() * sound.getnchannels()


CHECKS = {
    "jpg": _jpeg,
    "png": lambda data: _pillow_loads(data, "PNG"),
    "gif": _gif,
    "bmp": lambda data: _pillow_loads(data, "BMP"),
    "pdf": _pdf,
    "zip": _zip,
    "wav": _wav,
}


def opens_as(kind: str, data: bytes) -> bool:
    """Whether the bytes are a whole file of the kind (an extension of the carving
    corpus); a reader's error is a no."""
    check = CHECKS.get(kind)
    if check is None:
        return False
    try:
        return check(data)
    except Exception:  # each reader raises its own errors on damaged input
        return False
