#pragma once
// Turns a page into the renderer's element list: the pre-pass, then the recursive tag
// parser. Nesting is capped: past kMaxHtmlNesting a construct's tag is passed over and
// its content reads on at the same level (a table deeper than that is shown flat), so
// a hostile page can neither exhaust the stack nor make each of many levels read the
// rest of the page again: the parse and the layout take time in proportion to the page.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "BrowserElement.h"
#include "CMiniBrowserCallbacks.h"
#include "CStringRowArray.h"
#include "HtmlUrl.h"
#include "PreviewBudget.h"

namespace preview {

constexpr int kMaxHtmlNesting = 16;
// Elements of one page. A page that would make more shows its first part: the
// parse stops where the count is reached, or where the preview's budget can take no
// more, so that a huge page (a table of a million cells) costs no more time and
// memory than one this size. The page then ends with kLeftOutNotice.
constexpr int kMaxHtmlElements = 50000;
// The last line of a page whose rest is not shown, and the end of the status of a
// page that left part of itself out.
constexpr std::u16string_view kLeftOutNotice = u"Part of this page is left out: it is too large to preview.";
// The end of the status of a page a form field of which holds more text than the
// field is given (HtmlFormFields.h), however small the page.
constexpr std::u16string_view kFieldTextLeftOutNotice =
    u"Part of this page is left out: a form field holds more text than the preview shows.";
// Font sizes from attributes and headings stay within this many pixels.
constexpr int kMaxHtmlFontHeight = 500;

struct HtmlPageSettings {
  std::u16string face = u"Times New Roman";
  int fontHeight = 15;
  HtmlColour textColour = 0;
  std::u16string baseUrl;  // the page's own address; also tells a ".txt" page
  PageOrigin origin = PageOrigin::RecoveredFile;
  // What the elements hold is charged here: the document's own budget, or one of
  // the default size.
  std::shared_ptr<PreviewBudget> budget = std::make_shared<PreviewBudget>();
};

struct ParsedHtmlPage {
  BrowserElementList elements;
  CStringRowArray links;  // row 0: every link target in order of first appearance
  std::optional<std::u16string> title;
  HtmlColour backgroundColour = 0xFFFFFF;
  int backgroundImage = -1;
  int elementCount = 0;    // elements made
  int deepestNesting = 0;  // deepest recursion of the parser
  bool cutShort = false;   // the page had more than kMaxHtmlElements, or more than the budget took
  bool fieldTextCut = false;  // a form field held more text than it was given
  BudgetCharge charge;     // what the elements hold, given back with them
};

// With a host, the parse reports its progress and form fields get the host's controls;
// without one, forms are ignored and their fields painted by the renderer.
ParsedHtmlPage ParseHtmlPage(std::u16string_view page, const HtmlPageSettings& settings,
                             HtmlTextMeasurer& measurer, HtmlImageRegistry& images,
                             CMiniBrowserCallbacks* host = nullptr);

}  // namespace preview
