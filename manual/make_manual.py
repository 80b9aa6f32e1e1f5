#!/usr/bin/env python3
"""Builds the user's manual PDF from its plain-text source.

    make_manual.py SOURCE IMAGE_FOLDER OUTPUT.pdf

The source is plain text: "# " starts a chapter, "## " a section, "- " a list
item, "[picture NAME | caption]" places images/NAME.png; other lines run
together into paragraphs, which blank lines end. Every picture is printed at the
one scale that fits the widest of them to the page, so that a dialog is as large
beside a whole window as it is on the screen. Chapters follow one another
without a page break, so that no page is left half empty, and a heading keeps
with what it heads: three lines of text at least, and the picture its text
introduces where that text is shorter. Uses Debian's python3-reportlab; the same
source gives the same pages."""
import os
import sys

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle, getSampleStyleSheet
from reportlab.lib.units import mm
from reportlab.platypus import Image, KeepTogether, Paragraph, SimpleDocTemplate, Spacer


def escaped(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def styles():
    sheet = getSampleStyleSheet()
    # No paragraph leaves a single line at the foot or the head of a page.
    body = ParagraphStyle("body", parent=sheet["BodyText"], fontName="Helvetica", fontSize=10.5, leading=14,
                          spaceAfter=6, allowWidows=0, allowOrphans=0)
    return {
        "title": ParagraphStyle("title", parent=sheet["Title"], fontName="Helvetica-Bold", fontSize=24,
                                textColor=colors.HexColor("#1F4E79"), spaceAfter=18),
        "chapter": ParagraphStyle("chapter", parent=sheet["Heading1"], fontName="Helvetica-Bold", fontSize=17,
                                  textColor=colors.HexColor("#1F4E79"), spaceBefore=14, spaceAfter=10),
        "section": ParagraphStyle("section", parent=sheet["Heading2"], fontName="Helvetica-Bold", fontSize=13,
                                  textColor=colors.HexColor("#2E75B6"), spaceBefore=8, spaceAfter=6),
        "body": body,
        # A list item is a paragraph with its bullet, so that a heading keeps with the first item.
        "item": ParagraphStyle("item", parent=body, leftIndent=24, bulletIndent=12),
        "caption": ParagraphStyle("caption", parent=body, fontName="Helvetica-Oblique", fontSize=9,
                                  textColor=colors.HexColor("#555555"), alignment=1),
    }


PICTURE = "[picture "
HEADINGS = ("chapter", "section")
# The text a heading keeps with at least, in lines of body text.
HEADED_LINES = 3


def picture_path(folder, line):
    """The picture a "[picture NAME | caption]" line places, and its caption."""
    name, _, caption = line[len(PICTURE):-1].partition("|")
    path = os.path.join(folder, name.strip() + ".png")
    if not os.path.isfile(path):
        raise SystemExit(f"make_manual: picture {path} is missing")
    return path, caption.strip()


def picture_scale(lines, folder, width):
    """Points per pixel for every picture: the widest fits the page's width."""
    widest = max((Image(picture_path(folder, line.rstrip("\n"))[0]).imageWidth
                  for line in lines if line.startswith(PICTURE)), default=width)
    return min(1.0, width / widest)


def picture(path, caption, style, scale):
    image = Image(path)
    image.drawWidth = image.imageWidth * scale
    image.drawHeight = image.imageHeight * scale
    return KeepTogether([image, Spacer(1, 2 * mm), Paragraph(escaped(caption), style), Spacer(1, 4 * mm)])


def is_heading(flowable):
    return isinstance(flowable, Paragraph) and flowable.style.name in HEADINGS


def kept_with_headings(story, width, leading):
    """Each heading with what it heads in one block: the flowables that follow it
    until they hold HEADED_LINES lines of text or end with a picture."""
    kept, at = [], 0
    while at < len(story):
        if not is_heading(story[at]):
            kept.append(story[at])
            at += 1
            continue
        block, lines = [story[at]], 0
        at += 1
        while at < len(story) and lines < HEADED_LINES:
            flowable = story[at]
            at += 1
            if isinstance(flowable, KeepTogether):
                # A picture, taken in whole: a block within a block would measure
                # as taller than any page.
                block.extend(flowable._content)
                break
            block.append(flowable)
            if not is_heading(flowable):
                lines += flowable.wrap(width, 10000)[1] / leading
        kept.append(KeepTogether(block))
    return kept


def flowables(lines, folder, width):
    s = styles()
    scale = picture_scale(lines, folder, width)
    story, paragraph, items = [], [], []

    def end_paragraph():
        if paragraph:
            story.append(Paragraph(escaped(" ".join(paragraph)), s["body"]))
            paragraph.clear()

    def end_list():
        story.extend(Paragraph(escaped(i), s["item"], bulletText="\u2022") for i in items)
        items.clear()

    for raw in lines:
        line = raw.rstrip("\n")
        if line.startswith("% "):
            story.append(Paragraph(escaped(line[2:]), s["title"]))
        elif line.startswith("# "):
            end_paragraph(); end_list()
            story.append(Paragraph(escaped(line[2:]), s["chapter"]))
        elif line.startswith("## "):
            end_paragraph(); end_list()
            story.append(Paragraph(escaped(line[3:]), s["section"]))
        elif line.startswith("- "):
            end_paragraph()
            items.append(line[2:])
        elif line.startswith("  ") and items:
            items[-1] += " " + line.strip()
        elif line.startswith(PICTURE) and line.endswith("]"):
            end_paragraph(); end_list()
            story.append(picture(*picture_path(folder, line), s["caption"], scale))
        elif not line.strip():
            end_paragraph(); end_list()
        else:
            end_list()
            paragraph.append(line.strip())
    end_paragraph(); end_list()
    return kept_with_headings(story, width, s["body"].leading)


class ManualDocument(SimpleDocTemplate):
    """The manual's pages, with what each holds: `pages` lists, page by page, the
    kind of every flowable drawn there ("heading", "picture", "text") with the
    height above the page's foot where it ends, and `empty`, the part of each
    page's frame left blank below them."""

    def __init__(self, output):
        margin = 20 * mm
        super().__init__(output, pagesize=A4, leftMargin=margin, rightMargin=margin, topMargin=margin,
                         bottomMargin=margin, title="Pelmo Windows Data Recovery", author="Pelmo",
                         subject="User's manual", invariant=1)
        self.pages, self.empty = [], []

    def afterFlowable(self, flowable):
        if not isinstance(flowable, (Paragraph, Image)):
            return  # spacers, and the actions that break pages
        while len(self.pages) < self.page:
            self.pages.append([])
            self.empty.append(1.0)
        kind = "heading" if is_heading(flowable) else "picture" if isinstance(flowable, Image) else "text"
        self.pages[-1].append((kind, self.frame._y))
        self.empty[-1] = (self.frame._y - self.frame._y1) / self.frame._height


def make_manual(source, folder, output):
    """Writes the PDF; the document, with its pages, for a look at them."""
    with open(source, encoding="utf-8") as f:
        lines = f.readlines()
    document = ManualDocument(output + ".tmp")
    document.build(flowables(lines, folder, document.width))
    os.replace(output + ".tmp", output)
    return document


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    make_manual(*sys.argv[1:])


if __name__ == "__main__":
    main()
