"""Writes a text file of exactly the preview's size limit, 5,242,880 bytes: the line
"First line of the large text", some 75,000 numbered lines, and the line "Last line
of the large text" without a break after it.

Usage: write_large_text.py PATH"""

import sys

SIZE = 5242880
FIRST, LAST = b"First line of the large text\r\n", b"Last line of the large text"


def large_text():
    body = bytearray(FIRST)
    number = 2
    while True:
        line = b"Line %06d of the large text, one of many that fill five mebibytes.\r\n" % number
        if len(body) + len(line) + 3 + len(LAST) > SIZE:
            break
        body += line
        number += 1
    # The line before the last fills what is left, so that the size is exact.
    body += b"." * (SIZE - len(body) - 2 - len(LAST)) + b"\r\n" + LAST
    assert len(body) == SIZE
    return bytes(body)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(large_text())
