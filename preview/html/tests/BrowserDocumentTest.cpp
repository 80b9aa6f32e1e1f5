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

constexpr std::u16string_view kBase = u"file://C:\\site\\page.html";

struct Page {
  explicit Page(std::u16string_view html, bool withHost = true)
      : document(withHost ? &host : nullptr, measurer, decoder, true) {
    document.Load(html, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    LayoutArea area{0, 0, 402, 300};
    document.Layout(area);
  }
  FakeBrowserHost host;
  FakeTextMeasurer measurer;
  FakeImageDecoder decoder;
  CBrowserDocument document;
};

TEST(BrowserDocumentTest, FormFieldsBecomeHostControls) {
  Page page(u"<form action=find method=POST><input name=q value=\"a b\" maxlength=5><input type=password size=3>"
            u"<input type=submit value=Go name=s><input type=radio name=r value=1><input type=checkbox value=on>"
            u"<input type=hidden name=h value=v><input type=unknown><select name=c><option value=1>One"
            u"<option value=2 selected>Two &amp; more</select><textarea name=t cols=4 rows=2>hi</textarea></form>"
            u"<form><input type=image src=go.gif width=20></form><input size=99999>");
  ASSERT_EQ(page.host.forms.size(), 2u);
  EXPECT_EQ(page.host.forms[0], "file://C:\\site\\find POST");
  EXPECT_EQ(page.host.forms[1], "file://C:\\site\\ get");
  const std::vector<std::string> expected = {
      "edit 10 5 78x19 a b q f0",
      "edit 3 0 29x19  password  f0",
      "button 22x19 Go s f0",
      "radio 13x13 1 r f0",
      "check 13x13 on  f0",
      "edit 10 0 0x0 v h f0",
      "combo 94x19 One=1 Two & more=2 sel1 c f0",
      "edit -1 0 32x34 hi multi t f0",
      "edit 500 0 3508x19   f-1",
  };
  EXPECT_EQ(page.host.controls, expected);
  EXPECT_EQ(page.host.moved.size(), expected.size());
  // The image button of the second form submits it.
  EXPECT_EQ(std::u16string(page.document.Links().GetRow(0).Get(0)), u"Submit(1)");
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
  EXPECT_EQ(canvas.texts[0], "typed@2,4");         // inside the two-pixel frame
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
  EXPECT_EQ(page.host.hovered[0], u"file://C:\\site\\next.html");
  EXPECT_EQ(page.host.hovered[1], u"-");
  ASSERT_EQ(page.host.clicked.size(), 1u);
  EXPECT_EQ(page.host.clicked[0], u"file://C:\\site\\next.html");

  // A link inside a table cell is found through its box.
  const BrowserElement* cell = nullptr;
  for (const auto& e : page.document.Elements())
    if (e->kind == kElementBox) cell = e.get();
  ASSERT_NE(cell, nullptr);
  const BrowserElement& inner = *cell->children.front();
  page.document.OnClick(inner.x + 1, inner.y + 1);
  ASSERT_EQ(page.host.clicked.size(), 2u);
  EXPECT_EQ(page.host.clicked[1], u"file://C:\\site\\in.html");

  // The hovered link paints red and asks for a redraw of its runs.
  page.document.OnMouseMove(go->x + 1, go->y + 1);
  RecordingCanvas canvas;
  page.document.Paint(canvas, HtmlRect{0, 0, 400, 300}, 0, 0);
  EXPECT_NE(std::find(canvas.texts.begin(), canvas.texts.end(), "go@" + std::to_string(go->x) + "," +
                                                                    std::to_string(go->y) + " red u"),
            canvas.texts.end());
  page.document.InvalidateLink(u"file://C:\\site\\next.html");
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
    host.images[u"file://C:\\site\\i" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u".gif"] = "4x4";
  }
  html += u"<img src=\"http://tracker.example/p.gif\"><img src=\"file://\\\\server\\share\\s.gif\">";
  html += u"<body background=ia.gif><img src=ia.gif>";
  FakeTextMeasurer measurer;
  FakeImageDecoder decoder;
  {
    CBrowserDocument document(&host, measurer, decoder, true);
    document.Load(html, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    LayoutArea area{0, 0, 402, 300};
    document.Layout(area);  // waits for every image
    int items = 0, images = 0, links = 0, level = 0;
    document.GetStats(items, images, links, level);
    EXPECT_EQ(images, 23);  // ia.gif as background and inline is two images; twice inline, one
    EXPECT_EQ(document.Elements()[20]->width, kPlaceholderWidth);
    EXPECT_EQ(document.Elements()[21]->width, kPlaceholderWidth);
  }
  EXPECT_LE(host.mostRunning.load(), kMaxImageDownloads);
  EXPECT_GE(host.mostRunning.load(), 2);
  for (const std::u16string& url : host.fetched) EXPECT_EQ(url.find(u"http:"), std::u16string::npos);
  for (const std::u16string& url : host.fetched) EXPECT_EQ(url.find(u"server"), std::u16string::npos);
  EXPECT_EQ(host.fetched.size(), 21u);
  ASSERT_EQ(host.loaded.size(), 21u);  // one report a download; the pictures never fetched end at once
  // Reports come from the loaders in any order; the last picture counted makes 23 of 23.
  EXPECT_EQ(*std::max_element(host.loaded.begin(), host.loaded.end()), std::make_pair(23, 23));
}

TEST(BrowserDocumentTest, ABrowsedPageMayFetchRemoteImages) {
  Page page(u"");
  page.document.Load(u"<img src=t.gif>", u"Arial", 15, 0, u"http://host.example/a.html", PageOrigin::Browsing);
  LayoutArea area{0, 0, 402, 300};
  page.document.Layout(area);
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
  host.images[u"file://C:\\site\\pictures\\big.gif"] = "40x30";
  std::u16string html;
  for (const std::u16string& spelling : Spellings(u"pictures/big.gif", 150))
    html += u"<img src=\"" + spelling + u"\"><table background=\"" + spelling + u"\"><tr><td>x</table>";
  FakeTextMeasurer measurer;
  FakeImageDecoder decoder;
  CBrowserDocument document(&host, measurer, decoder, true);
  document.Load(html, u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  LayoutArea area{0, 0, 402, 300};
  document.Layout(area);
  // One picture and one background of it; each read once, and shown.
  EXPECT_EQ(document.Images().GetCount(), 2);
  EXPECT_EQ(host.fetched.size(), 2u);
  for (const auto& e : document.Elements())
    if (e->kind == kElementImage) EXPECT_EQ(e->width, 40);
}

TEST(BrowserDocumentTest, PicturesPastTheBudgetShowThePlaceholderAndTheBytesGoOnceDecoded) {
  FakeBrowserHost host;
  // Three pictures of 100 x 100 (40,000 bytes decoded): the budget takes two.
  for (const char16_t* name : {u"a", u"b", u"c"}) host.images[u"file://C:\\site\\" + std::u16string(name) + u".gif"] = "100x100";
  auto budget = std::make_shared<PreviewBudget>(100'000);
  FakeTextMeasurer measurer;
  FakeImageDecoder decoder;
  {
    CBrowserDocument document(&host, measurer, decoder, true, budget);
    document.Load(u"<img src=a.gif><img src=b.gif><img src=c.gif>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    LayoutArea area{0, 0, 402, 300};
    document.Layout(area);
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
  std::shared_ptr<HtmlBitmap> Decode(const std::vector<std::uint8_t>&, const std::shared_ptr<PreviewBudget>&,
                                     const std::atomic<bool>& abandon) override {
    started = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!abandon && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    abandoned = abandon.load();
    return nullptr;
  }
  std::atomic<bool> started{false}, abandoned{false};
};

TEST(BrowserDocumentTest, LeavingAPageEndsTheDecodesOfItsPicturesInsteadOfWaitingForThem) {
  FakeBrowserHost host;
  host.images[u"file://C:\\site\\slow.jpg"] = "10x10";
  FakeTextMeasurer measurer;
  EndlessDecoder decoder;
  {
    CBrowserDocument document(&host, measurer, decoder, false);
    document.Load(u"<img src=slow.jpg><p>After the picture.", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!decoder.started && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(decoder.started);
  }
  // The document went while its picture decoded: the decode was told to end.
  EXPECT_TRUE(decoder.abandoned);
}

TEST(BrowserDocumentTest, ANewPageDropsThePicturesAndFetchesAgainWhatItNames) {
  Page page(u"<img src=a.gif>");
  page.host.images[u"file://C:\\site\\a.gif"] = "30x20";
  page.document.Load(u"<img src=a.gif>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  LayoutArea area{0, 0, 402, 300};
  page.document.Layout(area);
  const std::uint64_t withPicture = page.document.Budget()->Used();
  page.document.Load(u"none", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  EXPECT_EQ(page.document.Images().GetImage(0)->GetBitmap(), nullptr) << "the picture was kept";
  EXPECT_LT(page.document.Budget()->Used(), withPicture);
  page.document.Load(u"<img src=A.GIF>", u"Arial", 15, 0, kBase, PageOrigin::RecoveredFile);
  page.document.Layout(area);
  ASSERT_EQ(page.document.Elements().size(), 1u);
  EXPECT_EQ(page.document.Elements()[0]->width, 30);
  EXPECT_EQ(page.document.Images().GetCount(), 1);
}

TEST(BrowserDocumentTest, APageThatTheBudgetCannotHoldEndsWithTheNotice) {
  FakeBrowserHost host;
  FakeTextMeasurer measurer;
  FakeImageDecoder decoder;
  auto budget = std::make_shared<PreviewBudget>(200'000);
  CBrowserDocument document(&host, measurer, decoder, true, budget);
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
  FakeImageDecoder decoder;
  auto budget = std::make_shared<PreviewBudget>();
  CBrowserDocument document(&host, measurer, decoder, true, budget);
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
