"""Writes a text file of long lines, as minified XML, JSON or a log export has them:
SIZE bytes of records cut into lines of LINE_LENGTH characters (0: one single
line), each ended by CR LF but the last. The file begins with FIRST and ends with
LAST, so that a viewer that shows its first and last characters can be told.
With --no-breaks the records are a run of letters and digits with no space,
comma, ';' or '>' in them (a base64 blob); with --one-letter they are the letter
"x" over and over, which leaves a text window no place to break a line at all.

Usage: write_long_line_text.py PATH SIZE LINE_LENGTH [--no-breaks | --one-letter]"""

import sys

FIRST = b'<data from="the first character of the file">'
LAST = b'<end at="the last character of the file"/></data>'


def records(count, breaks, one_letter=False):
    if one_letter:
        return b"x" * count
    if not breaks:
        alphabet = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
        return bytes(alphabet[(n * 7 + n // 64) % 64] for n in range(count))
    out = bytearray()
    number = 1
    while len(out) < count:
        out += b'<r id="%07d" name="record %d" note="words, a comma; and more"/>' % (number, number)
        number += 1
    return bytes(out[:count])


def long_line_text(size, line_length, breaks=True, one_letter=False):
    # The characters of the lines, without their breaks: as many as leave room for
    # the breaks between the lines.
    chars = size
    while True:
        lines = 1 if line_length == 0 else -(-chars // line_length)
        if chars + 2 * (lines - 1) <= size:
            break
        chars -= 1
    content = FIRST + records(chars - len(FIRST) - len(LAST), breaks, one_letter) + LAST
    if line_length == 0:
        body = content
    else:
        body = b"\r\n".join(content[at:at + line_length] for at in range(0, len(content), line_length))
    # A size the breaks could not meet exactly is filled in after FIRST.
    body = body[:len(FIRST)] + b"x" * (size - len(body)) + body[len(FIRST):]
    assert len(body) == size
    return body


if __name__ == "__main__":
    path, size, line_length = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with open(path, "wb") as out:
        out.write(long_line_text(size, line_length, "--no-breaks" not in sys.argv[4:], "--one-letter" in sys.argv[4:]))
