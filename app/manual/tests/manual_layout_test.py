"""The manual's pages as a reader turns them: none but the last left largely
blank, and no heading at the foot of a page without the text it heads.

    python3 -m unittest manual_layout_test   (with manual/ on PYTHONPATH)
"""
import os
import sys
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "manual")
sys.path.insert(0, SOURCE)
import make_manual  # noqa: E402

# A whole-window picture that does not fit what is left of a page takes the next
# one; the space it leaves is less than this part of the page (a third of a page
# left blank reads as a missing picture: place the picture after text that can
# fill that space).
MOST_EMPTY = 0.3
LINE = 14  # the body text's leading in points


class ManualLayout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as folder:
            cls.document = make_manual.make_manual(os.path.join(SOURCE, "manual.txt"), os.path.join(SOURCE, "images"),
                                                   os.path.join(folder, "manual.pdf"))

    def test_no_page_but_the_last_is_largely_empty(self):
        for number, empty in enumerate(self.document.empty[:-1], start=1):
            with self.subTest(page=number):
                self.assertLess(empty, MOST_EMPTY, f"page {number} is {empty:.0%} empty")

    def test_a_heading_at_the_foot_of_a_page_keeps_three_lines_or_a_picture(self):
        pages = self.document.pages
        # The last page ends where the manual does.
        for number, page in enumerate(pages[:-1], start=1):
            headings = [at for at, (kind, _) in enumerate(page) if kind == "heading"]
            if not headings:
                continue
            after = page[headings[-1]:]
            if any(kind == "picture" for kind, _ in after):
                continue
            lines = (after[0][1] - after[-1][1]) / LINE
            with self.subTest(page=number):
                self.assertGreaterEqual(lines, 3 - 0.01, f"page {number} ends with a heading and {lines:.1f} lines")


if __name__ == "__main__":
    unittest.main()
