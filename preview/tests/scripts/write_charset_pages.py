#!/usr/bin/env python3
"""Pages in the character sets pages are saved in, for the preview's program tests.

Each page's title and its first line are words of its language; pages of letters
are drawn large in two colours, a thin letter in red and a full one in blue, so
that a test can tell drawn letters from boxes (boxes take as much ink each); the
Hebrew page has two words of its own colours on one line, the first green, the
second magenta, so that a test can tell their order; the accented page begins
with a form field. Written:

  arabic.html     UTF-8, <meta charset="utf-8">
  hebrew.html     UTF-8, <meta http-equiv="Content-Type" content="text/html; charset=utf-8">
  chinese.html    UTF-8 with a byte-order mark, no declaration
  accented.html   UTF-8, no declaration, a field holding "ete" with its accents
  utf16.html      UTF-16 little-endian with a byte-order mark
  cp1252.html     windows-1252, no declaration
  cp1251.html     windows-1251, declared in the http-equiv form
  rtlform.html    9.8 KB of Arabic in UTF-8: paragraphs, fields and a text area of
                  1,400 letters, all of which the preview shows
  gb18030.html    gb18030, declared; its first line holds four-byte letters
  eucjp.html      euc-jp, declared; half-width katakana in its first line
  iso2022jp.html  iso-2022-jp, declared in the http-equiv form
  heading.html    Chinese in UTF-8, its letters in an <h1> heading (a bold face)
  badutf8.html    Cyrillic declared UTF-8, one byte in it not UTF-8
  mostlyutf8.html Cyrillic in UTF-8, undeclared, a foreign cluster of three bytes
  numbers.html    UTF-8: Arabic words then a number (first line), Hebrew words
                  then a number (second line), each in colours of their own:
                  Arabic green, 17141 red, Hebrew magenta, 62.70 blue
  rtlword.html    one Hebrew word of 100,000 letters, and rtlword.txt the same as a
                  text in UTF-8 with its byte-order mark (a text without one is ANSI)
  longfield.html  a text area of 2,500 letters, more than the preview shows of one
  big.html        a page of 10 MB, past the preview's size

Usage: write_charset_pages.py FOLDER
"""
import os
import sys

RED, BLUE, GREEN, MAGENTA = "#E00000", "#0000E0", "#00A000", "#C000C0"

# Title, first line, thin letter, full letter of each page of letters.
LETTERS = {
    "arabic": ("\u0635\u0641\u062d\u0629 \u0639\u0631\u0628\u064a\u0629",
               "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", "\u0627", "\u0634"),
    "hebrew": ("\u05e2\u05de\u05d5\u05d3 \u05d1\u05e2\u05d1\u05e8\u05d9\u05ea",
               "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", "\u05d5", "\u05e9"),
    "chinese": ("\u4e2d\u6587\u7f51\u9875", "\u4f60\u597d\uff0c\u4e16\u754c", "\u4e00", "\u9f8d"),
    "gb18030": ("\u4e2d\u6587\u7f51\u9875", "\u4f60\u597d\uff0c\u4e16\u754c \u00c0 \U0001f600", "\u4e00", "\u9f8d"),
    "eucjp": ("\u65e5\u672c\u8a9e\u306e\u30da\u30fc\u30b8", "\u3053\u3093\u306b\u3061\u306f\u3001\u4e16\u754c \uff71\uff72",
              "\u4e00", "\u9f8d"),
    "iso2022jp": ("\u65e5\u672c\u8a9e\u306e\u30da\u30fc\u30b8", "\u3053\u3093\u306b\u3061\u306f\u3001\u4e16\u754c",
                  "\u4e00", "\u9f8d"),
    "heading": ("\u65b0\u95fb\u6807\u9898", "\u4f60\u597d\uff0c\u4e16\u754c", "\u4e00", "\u9f8d"),
}
HEADS = {
    "arabic": '<meta charset="utf-8">',
    "hebrew": '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">',
    "chinese": "",
    "gb18030": '<meta charset="gb18030">',
    "eucjp": '<meta charset="euc-jp">',
    "iso2022jp": '<meta http-equiv="Content-Type" content="text/html; charset=iso-2022-jp">',
    "heading": '<meta charset="utf-8">',
}
# Each page of letters in its own character set.
ENCODINGS = {"arabic": "utf-8", "hebrew": "utf-8", "chinese": "utf-8", "gb18030": "gb18030", "eucjp": "euc_jp",
             "iso2022jp": "iso2022_jp", "heading": "utf-8"}


def letters_page(name):
    title, line, thin, full = LETTERS[name]
    body = "<p>%s</p>" % line
    if name == "hebrew":
        body += '<p><font size=6 color="%s">\u05d0\u05d0\u05d0</font> <font size=6 color="%s">\u05d1\u05d1\u05d1</font>' \
                "</p>" % (GREEN, MAGENTA)
    if name == "heading":
        # The letters in the bold face of one <h1>, whose empty lines above and
        # below would take a second heading out of the pane; the blue font is
        # opened inside the red one, as a font's end gives back the page's size.
        body += '<h1><font color="%s">%s <font color="%s">%s</font></font></h1>' % (
            RED, " ".join([thin] * 4), BLUE, " ".join([full] * 4))
    else:
        body += '<p><font size=7 color="%s">%s</font></p>' % (RED, " ".join([thin] * 4))
        body += '<p><font size=7 color="%s">%s</font></p>' % (BLUE, " ".join([full] * 4))
    return "<html><head>%s<title>%s</title></head><body>%s</body></html>" % (HEADS[name], title, body)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(folder, "arabic.html", letters_page("arabic").encode("utf-8"))
    write(folder, "hebrew.html", letters_page("hebrew").encode("utf-8"))
    for name in ("gb18030", "eucjp", "iso2022jp", "heading"):
        write(folder, name + ".html", letters_page(name).encode(ENCODINGS[name]))
    cyrillic = ("<html><head>%s<title>\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440</title></head><body>"
                "<p>\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435%%s \u043c\u0438\u0440</p></body></html>")
    declared = (cyrillic % '<meta charset="utf-8">').encode("utf-8").split(b"%s")
    write(folder, "badutf8.html", b"\xff".join(declared))
    undeclared = (cyrillic % "").encode("utf-8").split(b"%s")
    write(folder, "mostlyutf8.html", b"\xd0\xe9\x80".join(undeclared))
    write(folder, "numbers.html", (
        '<html><head><meta charset="utf-8"><title>Numbers</title></head><body>'
        '<p><font size=6 color="%s">\u0639\u0644\u064a\u0643\u0645 \u0627\u0644\u0633\u0644\u0627\u0645</font> '
        '<font size=6 color="%s">17141</font> left</p>'
        '<p>right 591 <font size=6 color="%s">\u05e2\u05d5\u05dc\u05dd \u05e9\u05dc\u05d5\u05dd</font> '
        '<font size=6 color="%s">62.70</font> end</p></body></html>' % (GREEN, RED, MAGENTA, BLUE)).encode("utf-8"))
    word = "\u05d0" * 100000
    write(folder, "rtlword.html", ("<html><head><meta charset=\"utf-8\"><title>A long word</title></head><body><p>%s</p>"
                                   "</body></html>" % word).encode("utf-8"))
    write(folder, "rtlword.txt", b"\xef\xbb\xbf" + word.encode("utf-8"))
    write(folder, "chinese.html", b"\xef\xbb\xbf" + letters_page("chinese").encode("utf-8"))
    write(folder, "accented.html", (
        "<html><head><title>\u00c9t\u00e9 \u00e0 Paris</title></head><body>"
        '<form><input name="saison" value="\u00e9t\u00e9" size=20></form>'
        "<p>Un \u00e9t\u00e9 tr\u00e8s chaud, na\u00efve fa\u00e7ade.</p></body></html>").encode("utf-8"))
    write(folder, "utf16.html", (
        "\ufeff<html><head><title>\u0421\u0442\u0440\u0430\u043d\u0438\u0446\u0430 UTF-16</title></head><body>"
        "<p>\u041f\u0440\u0438\u0432\u0435\u0442 \u4e2d\u6587 \u00e9t\u00e9</p></body></html>").encode("utf-16-le"))
    write(folder, "cp1252.html", (
        "<html><head><title>Cr\u00e8me br\u00fbl\u00e9e \u2013 caf\u00e9</title></head><body>"
        "<p>\u201cGr\u00fc\u00dfe\u201d \u2013 \u20ac 5</p></body></html>").encode("cp1252"))
    write(folder, "cp1251.html", (
        '<html><head><meta http-equiv="Content-Type" content="text/html; charset=windows-1251">'
        "<title>\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440</title></head><body>"
        "<p>\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435</p></body></html>").encode("cp1251"))

    # 9.8 KB of Arabic: a text area of 1,400 letters (2,800 bytes) beside paragraphs and fields.
    word = "\u0633\u0644\u0627\u0645"  # four letters
    area = " ".join([word] * 280)[:1400]
    paragraph = "<p>" + " ".join(["\u0627\u0644\u0639\u0631\u0628\u064a\u0629"] * 8) + "</p>"
    page = ('<html><head><meta charset="utf-8"><title>\u0627\u0633\u062a\u0645\u0627\u0631\u0629</title></head><body>'
            '<form><input name="a" value="%s" size=30><br><textarea name="t" cols=40 rows=8>%s</textarea></form>'
            % (word * 5, area))
    while len((page + paragraph + "</body></html>").encode("utf-8")) < 9800:
        page += paragraph
    page += "</body></html>"
    write(folder, "rtlform.html", page.encode("utf-8"))

    write(folder, "longfield.html", ("<html><head><title>A long text area</title></head><body>"
                                     "<textarea cols=40 rows=4>%s</textarea></body></html>" % ("x" * 2500)).encode())
    # 10 MB: past the preview's size, never copied out.
    line = "<p>" + "A page past the preview's size. " * 3 + "</p>\n"
    count = 10 * 1024 * 1024 // len(line) + 1
    write(folder, "big.html", ("<html><head><title>Big</title></head><body>" + line * count + "</body></html>").encode())


if __name__ == "__main__":
    main()
