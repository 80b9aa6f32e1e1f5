#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "CBrowserDocument.h"
#include "HtmlFormFields.h"
#include "HtmlParser.h"
#include "HtmlParserFakes.h"
#include "HtmlRendererFakes.h"

namespace preview {
namespace {

constexpr std::u16string_view kBase = u"recovered:///C:/site/page.html";

struct Page {
  explicit Page(std::u16string_view html, bool withHost = true)
      : document(withHost ? &host : nullptr, measurer, decoder) {
    document.Load(html, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    LayoutArea area{0, 0, 402, 300};
    EXPECT_TRUE(LayOutWithPictures(document, area));
  }
  FakeBrowserHost host;
  FakeTextMeasurer measurer;
  std::shared_ptr<FakeImageDecoder> decoder = std::make_shared<FakeImageDecoder>();
  CBrowserDocument document;
};

TEST(BrowserDocumentTest, FormFieldsAreKeptByTheHostInTheirDefaultState) {
  Page page(u"<form action=find method=POST><input name=q value=\"a b\" maxlength=5><input type=password size=3>"
            u"<input type=submit value=Go name=s><input type=radio name=r value=1 checked><input type=checkbox value=on>"
            u"<input type=hidden name=h value=v><input type=unknown><select name=c><option value=1>One"
            u"<option value=2 selected>Two &amp; more</select><textarea name=t cols=4 rows=2>hi</textarea></form>"
            u"<form><input type=image src=go.gif width=20></form><input size=99999><input type=button value=b>");
  ASSERT_EQ(page.host.forms.size(), 2u);
  EXPECT_EQ(page.host.forms[0], "recovered:///C:/site/find POST");
  EXPECT_EQ(page.host.forms[1], " get");  // no action: a form that leads nowhere
  const std::vector<std::string> expected = {
      "text 5 a b q f0",
      "text 0  password  f0",
      "button Go s f0",
      "radio 1 checked r f0",
      "check on  f0",
      "text 0 v hidden h f0",
      "combo One=1 Two & more=2 sel1 c f0",
      "text 0 hi multi t f0",
      "text 0   f-1",
      "button b  f-1",  // a plain button submits no form
  };
  EXPECT_EQ(page.host.controls, expected);
  // No control is made: every field is drawn, and each knows its record.
  EXPECT_EQ(page.host.moved.size(), 0u);
  std::vector<int> fields;
  std::vector<std::u16string> lists;
  std::vector<int> checked;
  for (const auto& e : page.document.Elements()) {
    if (e->field >= 0) fields.push_back(e->field);
    EXPECT_EQ(e->control, kNoControl);
    if (e->fieldMark == kMarkDropDown) lists.push_back(e->text);
    if (e->fieldMark == kMarkTick || e->fieldMark == kMarkDot) checked.push_back(e->checked);
  }
  EXPECT_EQ(fields, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The list shows its selected option; the radio button its check.
  EXPECT_EQ(lists, (std::vector<std::u16string>{u"Two & more"}));
  EXPECT_EQ(checked, (std::vector<int>{1, 0}));
  // The image button of the second form submits it.
  EXPECT_EQ(std::u16string(page.document.Links().GetRow(0).Get(0)), u"Submit(1)");
}

// A checked tick box is drawn with its tick, an unchecked one without; a list with
// its drop-down button.
TEST(BrowserDocumentTest, CheckedFieldsAreDrawnWithTheirMarks) {
  for (const bool checked : {false, true}) {
    Page page(checked ? u"<input type=checkbox checked>" : u"<input type=checkbox>");
    RecordingCanvas canvas;
    page.document.Paint(canvas, HtmlRect{0, 0, 400, 300}, 0, 0);
    const auto black = std::count_if(canvas.fills.begin(), canvas.fills.end(),
                                     [](const auto& fill) { return fill.colour == 0u; });
    if (checked) EXPECT_GE(black, 5) << "no tick";
    else EXPECT_EQ(black, 0) << "a tick in an unchecked box";
  }
}

// Radio buttons are round, drawn whole over the page (no square field, frame or
// background of their own), checked ones with their dot; tick boxes stay square.
TEST(BrowserDocumentTest, RadioButtonsAreDrawnRoundWithADotWhenChecked) {
  Page page(u"<body bgcolor=#FFFF00><form><input type=radio name=r value=1>"
            u"<input type=radio name=r value=2 checked><input type=checkbox checked></form>");
  RecordingCanvas canvas;
  page.document.Paint(canvas, HtmlRect{0, 0, 400, 300}, 0, 0);
  std::vector<const BrowserElement*> radios;
  for (const auto& e : page.document.Elements())
    if (e->fieldMark == kMarkDot) radios.push_back(e.get());
  ASSERT_EQ(radios.size(), 2u);
  const auto at = [](const BrowserElement& e, bool checked) {
    return std::to_string(e.width) + "x" + std::to_string(e.height) + "@" + std::to_string(e.x) + "," +
           std::to_string(e.y) + (checked ? " checked" : "");
  };
  EXPECT_EQ(canvas.radios, (std::vector<std::string>{at(*radios[0], false), at(*radios[1], true)}));
  for (const BrowserElement* radio : radios)
    for (const auto& fill : canvas.fills) {
      const bool inside = fill.rectangle.left < radio->x + radio->width && radio->x < fill.rectangle.right &&
                          fill.rectangle.top < radio->y + radio->height && radio->y < fill.rectangle.bottom;
      EXPECT_TRUE(!inside || fill.colour == 0x00FFFFu) << "a square drawn in the radio button at " << radio->x;
    }
  // The tick box keeps its square frame and its tick.
  EXPECT_GE(std::count_if(canvas.fills.begin(), canvas.fills.end(), [](const auto& f) { return f.colour == 0u; }), 5);
  EXPECT_GE(std::count_if(canvas.fills.begin(), canvas.fills.end(), [](const auto& f) { return f.colour == kFrameGrey; }),
            2);
}

TEST(BrowserDocumentTest, WithoutAHostFieldsArePaintedByTheRenderer) {
  Page page(u"<form action=x><input value=typed></form>", false);
  ASSERT_EQ(page.document.Elements().size(), 1u);
  const BrowserElement& field = *page.document.Elements()[0];
  EXPECT_EQ(field.control, kNoControl);
  EXPECT_EQ(field.text, u"typed");
  RecordingCanvas canvas;
  page.document.Paint(canvas, HtmlRect{0, 0, 400, 300}, 0, 0);
  ASSERT_GE(canvas.fills.size(), 3u);
  EXPECT_EQ(canvas.fills[1].colour, 0xFFFFFFu);    // the field's white background
  EXPECT_EQ(canvas.fills[2].colour, kFrameGrey);   // a sunken frame: grey top and left
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0], "typed@2,2");         // inside the two-pixel frame
}

// A text field and a text area are drawn by the renderer with the lines they show,
// laid out as the page is read: the field as far as it goes, the area broken at its
// spaces; the host keeps what each holds.
TEST(BrowserDocumentTest, TextFieldsAreDrawnWithTheLinesTheyShow) {
  // Fields of 15 pixels: seven a character (FakeTextMeasurer).
  Page page(u"<form><input name=q value=\"first second\" size=4><input type=password value=secret size=2>"
            u"<textarea name=t cols=6 rows=2>one two three four</textarea>"
            u"<textarea name=u cols=6 rows=2>one longword</textarea></form>");
  EXPECT_EQ(page.host.controls,
            (std::vector<std::string>{"text 0 first second q f0", "text 0 secret password  f0",
                                      "text 0 one two three four multi t f0", "text 0 one longword multi unbroken u f0"}));
  const auto& e = page.document.Elements();
  ASSERT_EQ(e.size(), 4u);
  // Four characters wide inside its frame: the fifth cut by its edge.
  EXPECT_EQ(e[0]->text, u"first");
  EXPECT_EQ(e[1]->text, u"***");
  EXPECT_EQ(e[2]->text, u"one\ntwo");
  // A word wider than the area: its lines unbroken.
  EXPECT_EQ(e[3]->text, u"one lon");
  EXPECT_EQ(page.host.moved.size(), 0u);
  RecordingCanvas canvas;
  page.document.Paint(canvas, HtmlRect{0, 0, 400, 300}, 0, 0);
  const auto at = [](const std::string& text, int x, int y) {
    return text + "@" + std::to_string(x) + "," + std::to_string(y);
  };
  // Inside their two-pixel frames; the area's lines from its top, one under the other.
  EXPECT_EQ(canvas.texts, (std::vector<std::string>{at("first", e[0]->x + 2, e[0]->y + 2),
                                                    at("***", e[1]->x + 2, e[1]->y + 2),
                                                    at("one", e[2]->x + 2, e[2]->y + 2),
                                                    at("two", e[2]->x + 2, e[2]->y + 2 + 15),
                                                    at("one lon", e[3]->x + 2, e[3]->y + 2)}));
  // A click finds the field under it.
  EXPECT_EQ(page.document.FieldAt(e[2]->x + 3, e[2]->y + 3), e[2].get());
  EXPECT_EQ(page.document.FieldAt(e[3]->x + e[3]->width, e[3]->y + 3), nullptr);
}

// Counts the characters measured.
class CountingMeasurer : public FakeTextMeasurer {
 public:
  TextExtent MeasureText(std::u16string_view face, int height, bool bold, bool italic,
                         std::u16string_view text) override {
    measured += text.size();
    return FakeTextMeasurer::MeasureText(face, height, bold, italic, text);
  }
  std::size_t measured = 0;
};

TEST(BrowserDocumentTest, FieldLinesBreakAsAnEditControlAndMeasureOnlyWhatTheyShow) {
  CountingMeasurer measurer;  // 7 pixels a character at 14
  // Line ends kept; a word longer than the line broken at its last character that fits.
  EXPECT_EQ(FieldLines(u"abcdefghij\r\nxy z\n\nla", u"F", 14, 21, 9, true, measurer), u"abc\ndef\nghi\nj\nxy\nz\n\nla");
  // Unbroken: each line as far as it goes, with the character the field's edge cuts.
  EXPECT_EQ(FieldLines(u"abcdefghij\r\nxy z\n\nla", u"F", 14, 21, 9, false, measurer), u"abcd\nxy z\n\nla");
  // No more lines than the field shows.
  EXPECT_EQ(FieldLines(u"aa bb cc dd", u"F", 14, 21, 2, true, measurer), u"aa\nbb");
  // One row: as far as it goes.
  EXPECT_EQ(FieldLines(u"aa bb cc", u"F", 14, 21, 1, false, measurer), u"aa b");
  // Millions of letters without a space: only the lines shown are measured.
  measurer.measured = 0;
  const std::u16string letters(2'400'000, u'x');
  EXPECT_EQ(FieldLines(letters, u"F", 14, 700, 5, true, measurer).size(), 5u * 100 + 4);
  EXPECT_LT(measurer.measured, 20'000u);
  measurer.measured = 0;
  EXPECT_EQ(FieldLines(letters, u"F", 14, 700, 1, false, measurer).size(), 101u);
  EXPECT_LT(measurer.measured, 4'000u);
}

// A text area is shown unbroken when a word of it is wider than the area, which an
// edit control would break at a cost that grows with the square of its length.
TEST(BrowserDocumentTest, AWordWiderThanItsFieldIsFoundMeasuringNoMoreThanTheFieldHolds) {
  CountingMeasurer measurer;
  struct Case {
    std::u16string text;
    bool wider;
  };
  for (const Case& c : {Case{u"", false}, Case{u"abc de\r\nfgh", false}, Case{u"abc defg hi", true},
                        Case{u"ab\tcd\nefgh", true}, Case{std::u16string(2'400'000, u'x'), true}})
    EXPECT_EQ(HoldsWordWiderThan(c.text, u"F", 14, 21, measurer), c.wider) << c.text.size();
  EXPECT_LT(measurer.measured, 1'000u);
}

// However much of a page the canvas shows, it is painted in steps of a bounded
// number of drawing calls, which together draw it exactly as one paint does.
TEST(BrowserDocumentTest, APageIsPaintedInBoundedStepsThatTogetherDrawItWhole) {
  std::u16string html = u"<body background=tile.gif><table border=1 bgcolor=#00ff00><tr><td>cell <b>bold</b>"
                        u"<td><img src=in.gif width=3 height=3></table><form><textarea rows=3>a b c</textarea></form>";
  for (int i = 0; i < 3000; ++i) html += u"<img src=p" + std::u16string(1, u'a' + i % 26) + u".gif width=1 height=1>";
  html += u"<p>The end.";
  Page page(html);
  RecordingCanvas whole;
  page.document.Paint(whole, HtmlRect{0, 0, 400, 300}, 0, 0);
  ASSERT_GT(whole.Calls(), 3000);

  constexpr int kMost = 100;
  RecordingCanvas steps;
  int resumeAt = 0, count = 0;
  do {
    RecordingCanvas step;
    resumeAt = page.document.PaintStep(step, HtmlRect{0, 0, 400, 300}, 0, 0, resumeAt, kMost);
    // One element past the bound at most: a table's frame is the most one draws here.
    EXPECT_LE(step.Calls(), kMost + 8);
    steps.fills.insert(steps.fills.end(), step.fills.begin(), step.fills.end());
    steps.texts.insert(steps.texts.end(), step.texts.begin(), step.texts.end());
    steps.images.insert(steps.images.end(), step.images.begin(), step.images.end());
    steps.tiles += step.tiles;
  } while (resumeAt >= 0 && ++count < 1000);
  EXPECT_GT(count, whole.Calls() / (kMost + 8));
  EXPECT_EQ(resumeAt, -1);
  EXPECT_EQ(steps.texts, whole.texts);
  EXPECT_EQ(steps.images, whole.images);
  EXPECT_EQ(steps.tiles, whole.tiles);
  ASSERT_EQ(steps.fills.size(), whole.fills.size());
  for (std::size_t i = 0; i < whole.fills.size(); ++i) {
    const auto& a = steps.fills[i].rectangle;
    const auto& b = whole.fills[i].rectangle;
    EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
                steps.fills[i].colour == whole.fills[i].colour)
        << "fill " << i;
  }
}

TEST(BrowserDocumentTest, HitTestingFindsTheLinkUnderThePointer) {
  Page page(u"<title> Hits </title>plain <a href=\"next.html\">go</a><table><tr><td><a href=in.html>cell</a></table>");
  EXPECT_EQ(page.host.title, u"Hits");
  const BrowserElement* go = nullptr;
  for (const auto& e : page.document.Elements())
    if (e->text == u"go") go = e.get();
  ASSERT_NE(go, nullptr);

  page.document.OnMouseMove(go->x + 1, go->y + 1);
  page.document.OnMouseMove(0, 0);
  page.document.OnClick(go->x + go->width - 1, go->y + go->height - 1);
  ASSERT_EQ(page.host.hovered.size(), 2u);
  EXPECT_EQ(page.host.hovered[0], u"recovered:///C:/site/next.html");
  EXPECT_EQ(page.host.hovered[1], u"-");
  ASSERT_EQ(page.host.clicked.size(), 1u);
  EXPECT_EQ(page.host.clicked[0], u"recovered:///C:/site/next.html");

  // A link inside a table cell is found through its box.
  const BrowserElement* cell = nullptr;
  for (const auto& e : page.document.Elements())
    if (e->kind == kElementBox) cell = e.get();
  ASSERT_NE(cell, nullptr);
  const BrowserElement& inner = *cell->children.front();
  page.document.OnClick(inner.x + 1, inner.y + 1);
  ASSERT_EQ(page.host.clicked.size(), 2u);
  EXPECT_EQ(page.host.clicked[1], u"recovered:///C:/site/in.html");

  // The hovered link paints red and asks for a redraw of its runs.
  page.document.OnMouseMove(go->x + 1, go->y + 1);
  RecordingCanvas canvas;
  page.document.Paint(canvas, HtmlRect{0, 0, 400, 300}, 0, 0);
  EXPECT_NE(std::find(canvas.texts.begin(), canvas.texts.end(), "go@" + std::to_string(go->x) + "," +
                                                                    std::to_string(go->y) + " red u"),
            canvas.texts.end());
  page.document.InvalidateLink(u"recovered:///C:/site/next.html");
  ASSERT_EQ(page.host.redrawn.size(), 1u);
  EXPECT_EQ(page.host.redrawn[0].left, go->x);
}

TEST(BrowserDocumentTest, SelectionTakesWholeLinesBetweenItsEnds) {
  Page page(u"aa bb<br>cc dd<br>ee ff");
  const auto& e = page.document.Elements();
  auto run = [&](std::u16string_view text) -> const BrowserElement& {
    for (const auto& element : e)
      if (element->text == text) return *element;
    return *e.front();
  };
  const BrowserElement& aa = run(u"aa");
  const BrowserElement& ee = run(u"ee");
  // Dragged from the first word straight down to the start of the third line.
  page.document.SelectRect(HtmlRect{aa.x + 1, aa.y + 1, ee.x + 1, ee.y + 1});
  EXPECT_TRUE(run(u"aa").selected);
  EXPECT_TRUE(run(u"bb").selected);
  EXPECT_TRUE(run(u"cc").selected);
  EXPECT_TRUE(run(u"dd").selected);
  EXPECT_TRUE(run(u"ee").selected);
  EXPECT_FALSE(run(u"ff").selected);
  page.document.SelectRect(HtmlRect{aa.x + 1, aa.y + 1, aa.x + 1, aa.y + 1});  // a click clears it
  EXPECT_FALSE(run(u"aa").selected);
}

TEST(BrowserDocumentTest, ImagesAreFetchedByAPoolAndRemoteOnesOfARecoveredPageNever) {
  FakeBrowserHost host;
  host.fetchDelayMs = 30;
  std::u16string html;
  for (int i = 0; i < 20; ++i) {
    html += u"<img src=i" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u".gif>";
    host.images[u"recovered:///C:/site/i" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u".gif"] = "4x4";
  }
  html += u"<img src=\"http://tracker.example/p.gif\"><img src=\"file://\\\\server\\share\\s.gif\">";
  html += u"<body background=ia.gif><img src=ia.gif>";
  FakeTextMeasurer measurer;
  std::shared_ptr<FakeImageDecoder> decoder = std::make_shared<FakeImageDecoder>();
  {
    CBrowserDocument document(&host, measurer, decoder);
    document.Load(html, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    LayoutArea area{0, 0, 402, 300};
    ASSERT_TRUE(LayOutWithPictures(document, area));
    int items = 0, images = 0, links = 0, level = 0;
    document.GetStats(items, images, links, level);
    EXPECT_EQ(images, 23);  // ia.gif as background and inline is two images; twice inline, one
    EXPECT_EQ(document.Elements()[20]->width, kPlaceholderWidth);
    EXPECT_EQ(document.Elements()[21]->width, kPlaceholderWidth);
    // A loader reports a picture after counting it finished: the page stays until
    // the last report is in, as a report to a page that is gone is dropped.
    WaitUntil([&] {
      std::lock_guard<std::mutex> lock(host.mutex);
      return host.loaded.size() >= 42u;
    });
  }
  EXPECT_LE(host.mostRunning.load(), kMaxImageDownloads);
  EXPECT_GE(host.mostRunning.load(), 2);
  for (const std::u16string& url : host.fetched) EXPECT_EQ(url.find(u"http:"), std::u16string::npos);
  for (const std::u16string& url : host.fetched) EXPECT_EQ(url.find(u"server"), std::u16string::npos);
  EXPECT_EQ(host.fetched.size(), 21u);
  // A report a download ended and one a header read (ia.gif's background among them);
  // the pictures never fetched end at once.
  ASSERT_EQ(host.loaded.size(), 42u);
  // Reports come from the loaders in any order; the last picture counted makes 23 of 23.
  EXPECT_EQ(*std::max_element(host.loaded.begin(), host.loaded.end()), std::make_pair(23, 23));
}

TEST(BrowserDocumentTest, EveryPictureNotShownIsCountedByItsReason) {
  FakeBrowserHost host;
  host.images[u"recovered:///C:/site/here.gif"] = "4x4";
  host.images[u"recovered:///C:/site/broken.gif"] = "no picture";
  FakeTextMeasurer measurer;
  auto decoder = std::make_shared<FakeImageDecoder>();
  CBrowserDocument document(&host, measurer, decoder);
  document.Load(u"<img src=here.gif><img src=HERE.GIF><img src=gone.gif><img src=broken.gif>"
                u"<img src=http://host.example/a.gif><img src=\"file:///D:/a.gif\"><img src=a%00.gif>"
                u"<body background=\"file:///C:/site/gone.gif\">",
                u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  LayoutArea area{0, 0, 402, 300};
  ASSERT_TRUE(LayOutWithPictures(document, area));
  const auto& counts = document.Images().LeftOutByReason();
  const auto count = [&](LeftOutReason reason) { return counts[static_cast<std::size_t>(reason)]; };
  EXPECT_EQ(count(LeftOutReason::kNone), 0);
  EXPECT_EQ(count(LeftOutReason::kNotFound), 2);  // gone.gif, inline and as the background
  EXPECT_EQ(count(LeftOutReason::kNotAPicture), 1);
  EXPECT_EQ(count(LeftOutReason::kWeb), 1);
  EXPECT_EQ(count(LeftOutReason::kElsewhere), 1);
  EXPECT_EQ(count(LeftOutReason::kNoFile), 1);
  EXPECT_EQ(document.Images().GetCount(), 7);  // here.gif once, whatever its letters' case
  // Nothing of another drive, the web or no file was asked of the fetcher.
  for (const std::u16string& url : host.fetched) EXPECT_EQ(url.rfind(u"recovered:///C:/site/", 0), 0u);
  // A new page counts its own.
  document.Load(u"<img src=here.gif>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  ASSERT_TRUE(LayOutWithPictures(document, area));
  for (int c : document.Images().LeftOutByReason()) EXPECT_EQ(c, 0);
}

TEST(BrowserDocumentTest, ABrowsedPageMayFetchRemoteImages) {
  Page page(u"");
  page.document.Load(u"<img src=t.gif>", u"Arial", 15, 0, u"http://host.example/a.html", PageOrigin::Browsing);
  LayoutArea area{0, 0, 402, 300};
  ASSERT_TRUE(LayOutWithPictures(page.document, area));
  ASSERT_EQ(page.host.fetched.size(), 1u);
  EXPECT_EQ(page.host.fetched[0], u"http://host.example/t.gif");
}

// Letter-case spellings of one address: "a.gif", "A.gif", "a.GIF", ...
std::vector<std::u16string> Spellings(std::u16string_view name, int count) {
  std::vector<std::u16string> spellings;
  for (int mask = 0; static_cast<int>(spellings.size()) < count; ++mask) {
    std::u16string spelling(name);
    for (std::size_t i = 0; i < spelling.size() && i < 16; ++i)
      if ((mask >> i & 1) && spelling[i] >= u'a' && spelling[i] <= u'z') spelling[i] = static_cast<char16_t>(spelling[i] - 32);
    if (std::find(spellings.begin(), spellings.end(), spelling) == spellings.end()) spellings.push_back(spelling);
  }
  return spellings;
}

TEST(BrowserDocumentTest, OneFileNamedInManySpellingsIsOneImageReadOnce) {
  FakeBrowserHost host;
  host.images[u"recovered:///C:/site/pictures/big.gif"] = "40x30";
  std::u16string html;
  for (const std::u16string& spelling : Spellings(u"pictures/big.gif", 150))
    html += u"<img src=\"" + spelling + u"\"><table background=\"" + spelling + u"\"><tr><td>x</table>";
  FakeTextMeasurer measurer;
  std::shared_ptr<FakeImageDecoder> decoder = std::make_shared<FakeImageDecoder>();
  CBrowserDocument document(&host, measurer, decoder);
  document.Load(html, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  LayoutArea area{0, 0, 402, 300};
  ASSERT_TRUE(LayOutWithPictures(document, area));
  // One picture and one background of it; each read once, and shown.
  EXPECT_EQ(document.Images().GetCount(), 2);
  EXPECT_EQ(host.fetched.size(), 2u);
  for (const auto& e : document.Elements())
    if (e->kind == kElementImage) EXPECT_EQ(e->width, 40);
}

TEST(BrowserDocumentTest, PicturesPastTheBudgetShowThePlaceholderAndTheBytesGoOnceDecoded) {
  FakeBrowserHost host;
  // Three pictures of 100 x 100 (40,000 bytes decoded): the budget takes two.
  for (const char16_t* name : {u"a", u"b", u"c"}) host.images[u"recovered:///C:/site/" + std::u16string(name) + u".gif"] = "100x100";
  auto budget = std::make_shared<PreviewBudget>(100'000);
  FakeTextMeasurer measurer;
  std::shared_ptr<FakeImageDecoder> decoder = std::make_shared<FakeImageDecoder>();
  {
    CBrowserDocument document(&host, measurer, decoder, budget);
    document.Load(u"<img src=a.gif><img src=b.gif><img src=c.gif>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    LayoutArea area{0, 0, 402, 300};
    ASSERT_TRUE(LayOutWithPictures(document, area));
    int shown = 0, missing = 0;
    for (const auto& e : document.Elements()) {
      if (e->kind != kElementImage) continue;
      (e->width == 100 ? shown : missing) += 1;
      if (e->width != 100) EXPECT_EQ(e->width, kPlaceholderWidth);
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(missing, 1);
    EXPECT_TRUE(document.PartLeftOut());
    // What is held now is the two pictures, the entries and the elements: no bytes.
    EXPECT_LT(budget->Used(), 2 * 40'000u + 8'000u);
    EXPECT_GE(budget->Used(), 2 * 40'000u);
  }
  // Everything the page held is given back with the document.
  EXPECT_EQ(budget->Used(), 0u);
}

// A decoder that takes as long as it is let: until the page is left (or a minute).
class EndlessDecoder : public FakeImageDecoder {
 public:
  std::shared_ptr<HtmlBitmap> Decode(std::vector<std::uint8_t>, const std::shared_ptr<PreviewBudget>&,
                                     const std::atomic<bool>& abandon, bool, HtmlShownSize,
                                     LeftOutReason* = nullptr) override {
    started = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!abandon && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    abandoned = abandon.load();
    return nullptr;
  }
  std::atomic<bool> started{false}, abandoned{false};
};

// A page of photos shown small holds them at the size they are shown: sixty photos
// of 1600 x 1200 (7.7 MB each decoded whole) in boxes of 200 x 150 fit a budget of
// 16 MB, each laid out in its box; a photo the page also shows at its own size is
// decoded whole, and the layout keeps the photo's own proportions where the page
// gives one side.
TEST(BrowserDocumentTest, PicturesAreHeldAtTheSizeTheyAreShownAndTheBudgetChargedForThat) {
  FakeBrowserHost host;
  std::u16string album;
  for (int i = 0; i < 60; ++i) {
    const std::u16string name = u"p" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".jpg";
    host.images[u"recovered:///C:/site/" + name] = "1600x1200";
    album += u"<img src=" + name + u" width=200 height=150>";
  }
  host.images[u"recovered:///C:/site/own.jpg"] = "1600x1200";
  host.images[u"recovered:///C:/site/wide.jpg"] = "1600x1200";
  album += u"<img src=own.jpg width=100 height=75><img src=own.jpg><img src=wide.jpg width=400>";
  auto budget = std::make_shared<PreviewBudget>(16ull << 20);
  FakeTextMeasurer measurer;
  auto decoder = std::make_shared<FakeImageDecoder>();
  CBrowserDocument document(&host, measurer, decoder, budget);
  document.Load(album, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  LayoutArea area{0, 0, 2000, 300};
  ASSERT_TRUE(LayOutWithPictures(document, area));
  EXPECT_FALSE(document.PartLeftOut()) << "part of the album was left out";
  int small = 0;
  for (const auto& e : document.Elements()) {
    if (e->kind != kElementImage) continue;
    const CBrowserImage* image = document.Images().GetImage(e->image);
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(image->IsPlaceholder()) << "a photo was not shown";
    if (e->image < 60) {
      ++small;
      EXPECT_EQ(e->width, 200);
      EXPECT_EQ(e->height, 150);
      EXPECT_EQ(image->GetBitmap()->Width(), 200);
      EXPECT_EQ(image->GetBitmap()->Height(), 150);
    }
  }
  EXPECT_EQ(small, 60);
  const CBrowserImage& own = *document.Images().GetImage(60);
  EXPECT_EQ(own.GetBitmap()->Width(), 1600) << "a photo shown at its own size was decoded smaller";
  const auto& wide = *std::find_if(document.Elements().begin(), document.Elements().end(),
                                   [](const auto& e) { return e->kind == kElementImage && e->image == 61; });
  EXPECT_EQ(wide->width, 400);
  EXPECT_EQ(wide->height, 300);
  EXPECT_EQ(document.Images().GetImage(61)->GetBitmap()->Height(), 300);
  // The sixty photos hold 60 x 120,000 bytes, the one at its own size 7.7 MB.
  EXPECT_LT(budget->Used(), 60 * 120'000u + 1600u * 1200 * 4 + 400u * 300 * 4 + 100'000u);
}

// A line before a picture stays where it is on a page without the picture: a
// paragraph's end ends its line, so the picture starts below it.
TEST(BrowserDocumentTest, TheLineBeforeAPictureStaysAboveIt) {
  const auto lineTop = [](std::u16string_view html) {
    Page page(html);
    for (const auto& e : page.document.Elements())
      if (e->kind == kElementText && e->text == u"Line") return e->y;
    return -1;
  };
  const auto pictureTop = [](std::u16string_view html) {
    Page page(html);
    for (const auto& e : page.document.Elements())
      if (e->kind == kElementImage) return e->y;
    return -1;
  };
  const int alone = lineTop(u"<p>Line before the picture</p>");
  ASSERT_GE(alone, 0);
  for (const char16_t* html : {u"<p>Line before the picture</p><img src=a.gif width=400 height=300>",
                               u"<p>Line before the picture</p><img src=a.gif width=40 height=30>"}) {
    EXPECT_EQ(lineTop(html), alone);
    EXPECT_GT(pictureTop(html), alone + 15);
  }
}

TEST(BrowserDocumentTest, LeavingAPageEndsTheDecodesOfItsPicturesInsteadOfWaitingForThem) {
  FakeBrowserHost host;
  host.images[u"recovered:///C:/site/slow.jpg"] = "10x10";
  FakeTextMeasurer measurer;
  std::shared_ptr<EndlessDecoder> decoder = std::make_shared<EndlessDecoder>();
  {
    CBrowserDocument document(&host, measurer, decoder);
    document.Load(u"<img src=slow.jpg><p>After the picture.", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!decoder->started && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(decoder->started);
  }
  // The document went while its picture decoded: the decode was told to end.
  EXPECT_TRUE(WaitUntil([&] { return decoder->abandoned.load(); })) << "the decode went on after the page was left";
}

// Leaving a page while a loader still reads one of its pictures (a slow disk)
// returns at once: the loader ends on its own, and nothing it read arrives.
TEST(BrowserDocumentTest, LeavingAPageWaitsForNoLoaderStillReading) {
  FakeBrowserHost host;
  host.images[u"recovered:///C:/site/slow.gif"] = "10x10";
  host.fetchGateClosed = true;
  std::shared_ptr<FakePictureFetcher> fetcher = host.pictures;
  FakeTextMeasurer measurer;
  auto decoder = std::make_shared<FakeImageDecoder>();
  {
    CBrowserDocument document(&host, measurer, decoder);
    document.Load(u"<img src=slow.gif>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    ASSERT_TRUE(WaitUntil([&] { return fetcher->running == 1; }));
  }
  // Gone, while its picture is still being read.
  EXPECT_EQ(fetcher->running, 1) << "leaving the page waited for the read";
  host.fetchGateClosed = false;
  EXPECT_TRUE(WaitUntil([&] { return fetcher->running == 0; }));
  // What it read is never decoded for a page that is gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(decoder->decoded, 0);
}

// A decoder that holds every picture until it is let go (a minute at most).
class GatedDecoder : public FakeImageDecoder {
 public:
  std::shared_ptr<HtmlBitmap> Decode(std::vector<std::uint8_t> bytes, const std::shared_ptr<PreviewBudget>& budget,
                                     const std::atomic<bool>& abandon, bool visible, HtmlShownSize shown,
                                     LeftOutReason* = nullptr) override {
    ++waiting;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (closed && !abandon && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --waiting;
    return FakeImageDecoder::Decode(std::move(bytes), budget, abandon, visible, shown);
  }
  std::atomic<bool> closed{true};
  std::atomic<int> waiting{0};
};

// Layout never waits for a picture: one not decoded yet takes the size the page
// gave it, else the size its header gave, else the placeholder's; its box is drawn
// empty. When it arrives, a picture that keeps its box is only redrawn, and one
// whose box changes asks for the page to be laid out again.
TEST(BrowserDocumentTest, APictureNotThereYetTakesTheSizeKnownAndArrivesWithoutAWait) {
  FakeBrowserHost host;
  host.images[u"recovered:///C:/site/declared.gif"] = "30x20";
  host.images[u"recovered:///C:/site/headed.gif"] = "50x40";
  host.images[u"recovered:///C:/site/unread.gif"] = "70x10";
  host.pictures->gatedUrl = u"recovered:///C:/site/unread.gif";
  host.fetchGateClosed = true;  // unread.gif's bytes are not read yet
  FakeTextMeasurer measurer;
  auto decoder = std::make_shared<GatedDecoder>();
  CBrowserDocument document(&host, measurer, decoder);
  const auto element = [&](int image) -> const BrowserElement& {
    for (const auto& e : document.Elements())
      if (e->kind == kElementImage && e->image == image) return *e;
    return *document.Elements().front();
  };
  document.Load(u"<img src=declared.gif width=100 height=50><img src=headed.gif><img src=unread.gif>", u"Arial", 15,
                0, kBase, PageOrigin::RecoveredFile);
  LayoutArea area{0, 0, 402, 300};
  document.Layout(area);
  EXPECT_EQ(element(0).width, 100);
  EXPECT_EQ(element(0).height, 50);
  EXPECT_EQ(element(2).width, kPlaceholderWidth);
  EXPECT_EQ(element(2).height, kPlaceholderHeight);

  // Two of the three are read and held by their decoder; the third is still being read.
  ASSERT_TRUE(WaitUntil([&] { return decoder->waiting == 2; }));
  // Their headers told their sizes: headed.gif's box changes, before any pixel.
  EXPECT_TRUE(document.ShowArrivedPictures());
  area = LayoutArea{0, 0, 402, 300};
  document.Layout(area);
  EXPECT_EQ(element(1).width, 50);
  EXPECT_EQ(element(1).height, 40);
  EXPECT_EQ(element(0).width, 100);
  RecordingCanvas empty;
  document.Paint(empty, HtmlRect{0, 0, 400, 300}, 0, 0);
  EXPECT_TRUE(empty.images.empty()) << "a picture not decoded was drawn";

  // Decoded, each keeps its box: only their rectangles are drawn again.
  host.redrawn.clear();
  decoder->closed = false;
  ASSERT_TRUE(WaitUntil([&] { return document.Images().GetFinishedCount() == 2; }));
  EXPECT_FALSE(document.ShowArrivedPictures());
  ASSERT_EQ(host.redrawn.size(), 2u);
  EXPECT_EQ(host.redrawn[0].left, element(0).x);
  EXPECT_EQ(host.redrawn[0].right, element(0).x + 100);
  RecordingCanvas drawn;
  document.Paint(drawn, HtmlRect{0, 0, 400, 300}, 0, 0);
  EXPECT_EQ(drawn.images, (std::vector<std::string>{"30x20->100x50", "50x40->50x40"}));

  // The last picture, read at last, is wider than the placeholder it stood as.
  host.fetchGateClosed = false;
  ASSERT_TRUE(WaitUntil([&] { return document.Images().GetFinishedCount() == 3; }));
  EXPECT_TRUE(document.ShowArrivedPictures());
  document.Layout(area);
  EXPECT_EQ(element(2).width, 70);
}

// The pictures on the part of the page shown are read and decoded before those
// still waiting above it.
TEST(BrowserDocumentTest, ThePicturesOfThePartShownGoFirst) {
  FakeBrowserHost host;
  std::u16string html;
  for (int i = 0; i < 40; ++i) {
    const std::u16string name = u"p" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".gif";
    html += u"<img src=" + name + u" width=10 height=10><br>";
    host.images[u"recovered:///C:/site/" + name] = "10x10";
  }
  host.fetchGateClosed = true;
  std::shared_ptr<FakePictureFetcher> fetcher = host.pictures;
  FakeTextMeasurer measurer;
  auto decoder = std::make_shared<FakeImageDecoder>();
  CBrowserDocument document(&host, measurer, decoder);
  document.Load(html, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  LayoutArea area{0, 0, 402, 300};
  document.Layout(area);
  // The first pictures are being read; the page is scrolled to its last ten.
  ASSERT_TRUE(WaitUntil([&] { return fetcher->running == kMaxImageDownloads; }));
  const BrowserElement* thirtieth = nullptr;
  for (const auto& e : document.Elements())
    if (e->kind == kElementImage && e->image == 30) thirtieth = e.get();
  ASSERT_NE(thirtieth, nullptr);
  document.PreferVisiblePictures(HtmlRect{0, thirtieth->y, 402, thirtieth->y + 1000});
  // One read let through at a time: its loader takes the next picture and asks for
  // it while the others wait, so the reads are asked for in the order they were taken.
  for (std::size_t asked = fetcher->Asked(); asked < 40; ++asked) {
    fetcher->permits = 1;
    ASSERT_TRUE(WaitUntil([&] { return fetcher->Asked() > asked; }));
  }
  host.fetchGateClosed = false;
  ASSERT_TRUE(WaitUntil([&] { return document.Images().GetFinishedCount() == 40; }));
  std::lock_guard<std::mutex> lock(fetcher->mutex);
  ASSERT_EQ(fetcher->asked.size(), 40u);
  // After the first ones already being read, the ten shown come before the rest.
  std::vector<std::u16string> next(fetcher->asked.begin() + kMaxImageDownloads,
                                   fetcher->asked.begin() + kMaxImageDownloads + 10);
  for (const std::u16string& url : next) EXPECT_EQ(url.substr(url.size() - 7, 2), u"pB") << FakeBrowserHost::Narrow(url);
  EXPECT_EQ(decoder->decodedVisible, 10);
}

TEST(BrowserDocumentTest, ANewPageDropsThePicturesAndFetchesAgainWhatItNames) {
  Page page(u"<img src=a.gif>");
  page.host.images[u"recovered:///C:/site/a.gif"] = "30x20";
  page.document.Load(u"<img src=a.gif>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  LayoutArea area{0, 0, 402, 300};
  ASSERT_TRUE(LayOutWithPictures(page.document, area));
  const std::uint64_t withPicture = page.document.Budget()->Used();
  page.document.Load(u"none", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  EXPECT_EQ(page.document.Images().GetImage(0)->GetBitmap(), nullptr) << "the picture was kept";
  EXPECT_LT(page.document.Budget()->Used(), withPicture);
  page.document.Load(u"<img src=A.GIF>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  ASSERT_TRUE(LayOutWithPictures(page.document, area));
  ASSERT_EQ(page.document.Elements().size(), 1u);
  EXPECT_EQ(page.document.Elements()[0]->width, 30);
  EXPECT_EQ(page.document.Images().GetCount(), 1);
}

TEST(BrowserDocumentTest, AFieldHoldingMoreThanItShowsIsSaidAsSuchAndNotAsAPageTooLarge) {
  FakeBrowserHost host;
  FakeTextMeasurer measurer;
  std::shared_ptr<FakeImageDecoder> decoder = std::make_shared<FakeImageDecoder>();
  CBrowserDocument document(&host, measurer, decoder);
  // A text area of 1,400 Arabic letters, within what one shows.
  std::u16string arabic;
  for (int i = 0; i < 350; ++i) arabic += u"\u0633\u0644\u0627\u0645";
  document.Load(u"<textarea>" + arabic + u"</textarea>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  EXPECT_FALSE(document.FieldTextLeftOut());
  EXPECT_FALSE(document.PartLeftOut());
  // One of more than a text area shows, and a field of more than a field shows.
  for (const std::u16string& page : {u"<textarea>" + std::u16string(kMostTextAreaText + 1, u'x') + u"</textarea>",
                                     u"<input value=" + std::u16string(kMostFieldText + 1, u'x') + u">"}) {
    document.Load(page, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    EXPECT_TRUE(document.FieldTextLeftOut());
    EXPECT_FALSE(document.PartLeftOut());
  }
  // The next page says nothing of the last one's field.
  document.Load(u"<p>short", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  EXPECT_FALSE(document.FieldTextLeftOut());
}

TEST(BrowserDocumentTest, APageThatTheBudgetCannotHoldEndsWithTheNotice) {
  FakeBrowserHost host;
  FakeTextMeasurer measurer;
  std::shared_ptr<FakeImageDecoder> decoder = std::make_shared<FakeImageDecoder>();
  auto budget = std::make_shared<PreviewBudget>(200'000);
  CBrowserDocument document(&host, measurer, decoder, budget);
  std::u16string words;
  for (int i = 0; i < 20000; ++i) words += u"word ";
  document.Load(words, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  const BrowserElementList& elements = document.Elements();
  ASSERT_GE(elements.size(), 2u);
  EXPECT_LT(elements.size(), 20000u);
  EXPECT_EQ(elements.back()->text, kLeftOutNotice);
  EXPECT_TRUE(document.PartLeftOut());
  EXPECT_LE(budget->Used(), budget->Limit());
}

// A list of more options than one list holds keeps the first and says that part
// of the page is left out.
TEST(BrowserDocumentTest, AListHoldsItsFirstOptionsAndSaysTheRestAreLeftOut) {
  FakeBrowserHost host;
  FakeTextMeasurer measurer;
  std::shared_ptr<FakeImageDecoder> decoder = std::make_shared<FakeImageDecoder>();
  auto budget = std::make_shared<PreviewBudget>();
  CBrowserDocument document(&host, measurer, decoder, budget);
  std::u16string page = u"<select name=s>";
  for (int i = 0; i <= kMostListOptions; ++i) page += u"<option>o";
  document.Load(page + u"</select>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  ASSERT_EQ(host.controls.size(), 1u);
  const std::string& combo = host.controls[0];
  size_t options = 0;
  for (size_t at = combo.find(" o="); at != std::string::npos; at = combo.find(" o=", at + 1)) ++options;
  EXPECT_EQ(options, static_cast<size_t>(kMostListOptions));
  EXPECT_TRUE(budget->LeftOut());
}

}  // namespace
}  // namespace preview
