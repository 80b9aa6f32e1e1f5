/*
 * Turns a page's text into the list of elements that layout places and the painter draws.
 * ParseHtmlPage prepares the text, sets up the memory charge and starts one TagParser, whose Parse
 * walks a text step by step and turns words, spaces and tags into runs, breaks, images, fields and
 * boxes. A construct with content of its own, such as a list, a table cell or a quotation, is
 * found by its end tag and handed to Parse again as a slice one level deeper, with fresh style
 * flags. The levels share the page, the open form and the list depth. Elements enter the page
 * through Append, which counts them against its limits; once one is reached the loops stop and a
 * closing notice is added.
 */
#include "HtmlParser.h"

#include <algorithm>
#include <climits>

#include "HtmlAttributes.h"
#include "HtmlFormFields.h"
#include "HtmlPrePass.h"
#include "HtmlTagTable.h"
#include "HtmlText.h"

namespace preview {

namespace {

// The largest value a position can have, so a loop that runs while "pos < end" also stops when a
// search finds nothing.
constexpr std::size_t kNotFound = std::u16string_view::npos;
constexpr HtmlColour kLinkBlue = 0xFF0000;  // COLORREF of pure blue
constexpr HtmlColour kNoticeGrey = 0x606060;
constexpr int kTabColumns = 5;
constexpr std::u16string_view kFixedFace = u"Courier New";

bool IsWordEnd(char16_t c) { return IsHtmlSpace(c) || c == u'<'; }

// Takes a long long so that callers can pass a sum or product that would not fit an int; the
// result is at least 1, so no run gets a height of zero or less.
int ClampFontHeight(long long height) { return static_cast<int>(std::clamp<long long>(height, 1, kMaxHtmlFontHeight)); }

// The position of the end tag that matches the construct opened before `from`,
// counting nested openings of the same construct; kNotFound when it is missing.
std::size_t FindMatchingEnd(std::u16string_view text, std::size_t from, HtmlTag open, HtmlTag close) {
  // Counts the openings still unclosed. In "<ul><li></ul></ul>", read from after an outer "<ul>",
  // the inner opening makes it 1, the first end tag finds 1 and lowers it to 0, and the second
  // finds 0 and is the match.
  int depth = 0;
  for (std::size_t pos = text.find(u'<', from); pos != kNotFound; pos = text.find(u'<', pos + 1)) {
    const HtmlTag tag = MatchHtmlTag(text, pos);
    if (tag == open) ++depth;
    if (tag == close && depth-- == 0) return pos;
  }
  return kNotFound;
}

// Tries only the positions of '<', so the needle must begin with one; FindIgnoringCaseAnywhere is
// for other needles.
std::size_t FindIgnoringCase(std::u16string_view text, std::u16string_view needle, std::size_t from) {
  for (std::size_t pos = text.find(u'<', from); pos != kNotFound; pos = text.find(u'<', pos + 1))
    if (HtmlTextAt(text, pos, needle)) return pos;
  return kNotFound;
}

// Only a missing attribute gives the fallback; one that is there but empty gives an empty view.
// The view owns no text, so it must not be kept longer than the attributes it was read from.
std::u16string_view AttributeOr(const CStringRowArray& attributes, std::u16string_view name,
                                std::u16string_view fallback) {
  const char16_t* value = FindHtmlAttribute(attributes, name);
  return value != nullptr ? std::u16string_view(value) : fallback;
}

// A width or height in pixels; nothing for a missing value or a percentage.
std::optional<int> PixelAttribute(const CStringRowArray& attributes, std::u16string_view name) {
  const char16_t* value = FindHtmlAttribute(attributes, name);
  if (value == nullptr || std::u16string_view(value).find(u'%') != kNotFound) return std::nullopt;
  return ReadHtmlInteger(value);
}

// The face, height and colour a level starts with and goes back to at end tags such as "</font>"
// and "</small>". Bold, italic, underline and links are not part of it, so they do not pass into a
// nested parse.
struct BaseStyle {
  std::u16string face;
  int size = 0;
  HtmlColour colour = 0;
};

// Builds one page. It keeps references to the page, the settings, the measurer and the image
// registry, so all of them must outlive it; the host may be null and is tested before each use.
class TagParser {
 public:
  TagParser(ParsedHtmlPage& page, const HtmlPageSettings& settings, HtmlTextMeasurer& measurer,
            HtmlImageRegistry& images, CMiniBrowserCallbacks* host)
      : page_(page), settings_(settings), measurer_(measurer), images_(images), host_(host) {
    // Link targets all live in row 0, which LinkIndex reads without checking that it exists, so
    // the row has to be added before the first link.
    page_.links.AddRow();
  }

  // The page's last line, when its rest was not shown: past every limit, since it is
  // what tells the user so.
  void EndWithLeftOutNotice(BrowserElementList& out, const BaseStyle& base) {
    TextRunStyle style;
    style.face = base.face;
    style.fontHeight = base.size;
    style.italic = true;
    style.textColour = kNoticeGrey;
    out.push_back(MakeBreakElement(0, 0, kAlignLeft, true));
    out.push_back(MakeTextElement(kLeftOutNotice, style, measurer_));
    // These two elements go into the list directly, since Append could be refused by the very
    // budget that cut the page short; the count is therefore kept by hand.
    page_.elementCount += 2;
    if (settings_.budget) settings_.budget->MarkLeftOut();
  }

  // Reads `text` into `out`, which may be a new box's children or, for an aligned block, the list
  // the caller is already filling. The level keeps a view of the text and a reference to `base`,
  // so both must last until this returns.
  void Parse(std::u16string_view text, BrowserElementList& out, const BaseStyle& base, int depth,
             std::int32_t alignment, bool preformatted) {
    Level level(text, out, base, depth, alignment, preformatted);
    page_.deepestNesting = std::max(page_.deepestNesting, depth);
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    // Ends at the end of the text or once the page is full. It relies on Step moving `pos`
    // forward: a handler that left it in place would read the same tag again.
    while (level.pos < text.size() && !Full()) {
      // Progress is told only for the outermost text, because a nested level counts its position
      // from the start of its own slice and would make the figure jump back.
      if (depth == 0 && host_ != nullptr)
        host_->OnParseProgress(0, static_cast<int>(std::min<std::size_t>(level.pos, INT_MAX)), length);
      if (host_ != nullptr) host_->KeepAnswering();
      Step(level);
    }
  }

 private:
  // The state of one parse: its text, where its elements go and its running style.
  struct Level {
    // The running face, size and colour begin as copies of the base and change with the tags,
    // while the base stays as it was so that end tags can return to it.
    Level(std::u16string_view text, BrowserElementList& out, const BaseStyle& base, int depth,
          std::int32_t alignment, bool preformatted)
        : text(text), out(out), base(base), depth(depth), alignment(alignment), preformatted(preformatted),
          face(base.face), size(base.size), colour(base.colour) {}

    std::u16string_view text;
    // Owned by the caller; Append adds to its end.
    BrowserElementList& out;
    const BaseStyle& base;
    int depth;
    // The alignment given by the enclosing block or cell; an open "<center>" overrides it through
    // `centring` without losing it.
    std::int32_t alignment;
    bool preformatted;
    std::size_t pos = 0;
    std::u16string face;
    int size = 0;
    HtmlColour colour = 0;
    // Plain flags, not counters: after "<b><b>" a single "</b>" ends bold.
    bool bold = false, italic = false, underline = false, link = false, small = false, raised = false;
    // `afterWord` is set by a word and cleared by "<br>", "<p>", a list item or a quotation. While
    // it is false a space gives no run outside preformatted text, so a new line does not begin
    // with one.
    bool strike = false, centring = false, afterWord = false;
    std::int32_t linkIndex = -1;
    std::size_t textSinceOtherElement = 0;  // characters of the trailing text runs, for tabs

    std::int32_t CurrentAlignment() const { return centring ? kAlignCentre : alignment; }
  };

  // True once the page has all the elements it may have, by their count or by what
  // the budget took; every loop of the parse stops then, whatever text is left.
  bool Full() {
    // The flag stays set once raised, so the outer loops stop as well when a nested one fills the
    // page, and ParseHtmlPage sees afterwards that the notice is due.
    if (page_.elementCount >= kMaxHtmlElements) page_.cutShort = true;
    return page_.cutShort;
  }

  // The way into the page for the parse's elements. The charge is grown before the element is
  // stored; if that is refused the element is dropped and the page is marked as cut short. A box's
  // children were charged when they were added to it, so the box is charged for itself alone.
  void Append(Level& level, std::unique_ptr<BrowserElement> element) {
    if (!page_.charge.Grow(HeldBytes(*element))) {
      page_.cutShort = true;
      return;
    }
    ++page_.elementCount;
    // A run adds its length to the column count that Tab uses; a break, image or box sets the
    // count back to 0.
    if (element->kind == kElementText) level.textSinceOtherElement += element->text.size();
    else level.textSinceOtherElement = 0;
    level.out.push_back(std::move(element));
  }

  // The memory an element takes: itself, its place in its list and its texts.
  static std::uint64_t HeldBytes(const BrowserElement& e) {
    constexpr std::uint64_t kAllocationBytes = 16;
    std::uint64_t bytes = sizeof(BrowserElement) + sizeof(std::unique_ptr<BrowserElement>) + kAllocationBytes;
    // A text small enough to fit in a string object is taken to be stored inside it, where
    // sizeof(BrowserElement) has counted it already; only larger buffers are added.
    for (const std::u16string* text : {&e.text, &e.face})
      if (text->capacity() * sizeof(char16_t) > sizeof(std::u16string)) bytes += text->capacity() * sizeof(char16_t);
    return bytes;
  }

  // Makes a run from the level's flags. A link takes precedence over the running colour and is
  // underlined even when "<u>" is not open.
  void StyledRun(Level& level, std::u16string_view text) {
    TextRunStyle style;
    const bool lined = level.underline || level.link;
    style.edges = lined ? kEdgeBottom : 0;
    style.edgeWidth = lined ? 1 : 0;
    style.edgeColour = level.link ? static_cast<std::int32_t>(kLinkBlue) : 0;
    style.face = level.face;
    // Subscript is measured at its smaller height, unlike superscript, whose height is changed
    // after measuring: at a size of 18 both are drawn at 12, but the superscript run keeps the
    // extent measured at 18.
    style.fontHeight = level.small ? level.size * 2 / 3 : level.size;
    style.bold = level.bold;
    style.italic = level.italic;
    style.textColour = level.link ? kLinkBlue : level.colour;
    style.alignment = level.CurrentAlignment();
    style.link = level.linkIndex;
    style.preformatted = level.preformatted;
    auto run = MakeTextElement(text, style, measurer_);
    // Superscript keeps the full-size extent but is drawn smaller.
    if (level.raised) run->fontHeight = level.size * 2 / 3;
    // The strike line is added to whatever edges the run has; the width is set here because a run
    // without an underline still has 0.
    if (level.strike) {
      run->edges |= kEdgeMiddle;
      run->edgeWidth = 1;
    }
    Append(level, std::move(run));
  }

  // One space in the running style, so that a line with no words still holds a run of the current
  // font.
  void EmptyLine(Level& level) { StyledRun(level, u" "); }

  void Break(Level& level, std::int32_t alignment, bool clear = false) {
    Append(level, MakeBreakElement(0, 0, alignment, clear));
  }

  void Step(Level& level) {
    const char16_t c = level.text[level.pos];
    if (c == u'\t') {
      Tab(level);
      ++level.pos;
    } else if (c == u' ' || c == u'\n' || c == u'\r') {
      // Spaces are runs of their own, apart from the words, which leaves layout a place to end a
      // line between any two words.
      if (level.afterWord || level.preformatted) StyledRun(level, u" ");
      if (c != u' ') {
        Break(level, level.alignment);
        // "\r\n" is one line end: the '\n' is passed over here, or it would give a second break.
        if (c == u'\r' && level.pos + 1 < level.text.size() && level.text[level.pos + 1] == u'\n') ++level.pos;
      }
      ++level.pos;
    } else if (c == u'<') {
      Tag(level);
    } else {
      // A word runs up to the next space or '<' and becomes a single run, so a tag in the middle
      // of a word splits it in two.
      std::size_t end = level.pos;
      while (end < level.text.size() && !IsWordEnd(level.text[end])) ++end;
      StyledRun(level, level.text.substr(level.pos, end - level.pos));
      level.afterWord = true;
      level.pos = end;
    }
  }

  // Spaces up to the next multiple of five columns, counted over the text runs since
  // the last element that is not one.
  void Tab(Level& level) {
    // With 7 characters since the last other element, 5 - 7 % 5 gives 3 spaces and the next column
    // is 10. At column 10 it gives 5, so a tab is at least one space wide.
    const std::size_t column = level.textSinceOtherElement;
    StyledRun(level, std::u16string(kTabColumns - column % kTabColumns, u' '));
  }

  void Tag(Level& level) {
    const std::u16string_view text = level.text;
    const HtmlTag tag = MatchHtmlTag(text, level.pos);
    if (tag == kNotATag) {  // the pre-pass drops these; the rest reads as text
      ++level.pos;
      return;
    }
    const std::size_t tagEnd = PastTagEnd(text, level.pos);
    CStringRowArray attributes;
    ParseHtmlAttributes(text.substr(level.pos, tagEnd - level.pos), attributes);
    // At the nesting limit the block constructs below are not opened. "<div>" and "<p>" then act
    // as plain line breaks, while the tags of tables, lists, quotations and "<pre>" fall to the
    // default case and their content is read on in this level.
    const bool mayNest = level.depth + 1 < kMaxHtmlNesting;

    if ((tag == kTagDiv || tag == kTagP) && mayNest && AlignedBlock(level, tag, attributes, tagEnd)) return;
    if (tag == kTagPre && mayNest) return Preformatted(level, tagEnd);
    if (tag == kTagBlockquote && mayNest) return BlockQuote(level, tagEnd);
    if ((tag == kTagUl || tag == kTagOl) && mayNest) return List(level, tag, tagEnd);
    if (tag == kTagTable && mayNest) return Table(level, attributes, tagEnd);

    // `pos` moves past the tag before the switch because FieldWithContent starts reading its
    // content there; the start is kept since Image needs the tag's own text.
    const std::size_t tagStart = level.pos;
    level.pos = tagEnd;
    switch (tag) {
      case kTagI: level.italic = true; break;
      case kTagEndI: level.italic = false; break;
      case kTagB: case kTagStrong: level.bold = true; break;
      case kTagEndB: case kTagEndStrong: level.bold = false; break;
      case kTagU: level.underline = true; break;
      case kTagEndU: level.underline = false; break;
      case kTagA: Link(level, attributes); break;
      case kTagEndA: level.link = false; level.linkIndex = -1; break;
      case kTagSmall: level.size = ClampFontHeight(level.size - level.size / 3); break;
      case kTagBig: level.size = ClampFontHeight(level.size + level.size / 3); break;
      // Back to the level's base size, not to the size before the opening tag: "<big><big>" is
      // undone by one "</big>".
      case kTagEndSmall: case kTagEndBig: level.size = level.base.size; break;
      case kTagFont: Font(level, attributes); break;
      case kTagEndFont:
        level.size = level.base.size;
        level.colour = level.base.colour;
        level.face = level.base.face;
        break;
      case kTagSub: level.small = true; break;
      case kTagEndSub: level.small = false; break;
      case kTagSup: level.raised = true; break;
      case kTagEndSup: level.raised = false; break;
      case kTagStrike: level.strike = true; break;
      case kTagEndStrike: level.strike = false; break;
      // The flag changes before the break is made, so that the break already carries the new
      // alignment, here and at the end tag.
      case kTagCenter: level.centring = true; LineBreakGroup(level, tag, attributes); break;
      case kTagEndCenter: level.centring = false; LineBreakGroup(level, tag, attributes); break;
      case kTagH1: case kTagH2: case kTagH3: {
        level.bold = true;
        // On a running size of 16, "<h1>" gives 32, "<h2>" 24 and "<h3>" 21. Size and bold are set
        // before the line breaks so that the spaces among them are made in the heading's style.
        const int grow = tag == kTagH1 ? level.size : tag == kTagH2 ? level.size / 2 : level.size / 3;
        level.size = ClampFontHeight(static_cast<long long>(level.size) + grow);
        LineBreakGroup(level, tag, attributes);
        break;
      }
      case kTagEndH1: case kTagEndH2: case kTagEndH3:
        level.size = level.base.size;
        level.bold = false;
        LineBreakGroup(level, tag, attributes);
        break;
      case kTagBr: case kTagP: case kTagDiv: case kTagEndDiv: case kTagHr:
        LineBreakGroup(level, tag, attributes);
        break;
      case kTagEndP:
        // A paragraph's end ends its line, as a browser's does: what follows (a
        // picture above all) starts below it, never beside it, and a tall picture
        // never pushes the paragraph's last line down to its own bottom.
        if (!level.out.empty() && level.out.back()->kind != kElementBreak) LineBreakGroup(level, kTagP, attributes);
        break;
      case kTagImg: Image(level, attributes, text.substr(tagStart, tagEnd - tagStart), mayNest); break;
      case kTagForm: StartForm(attributes); break;
      case kTagEndForm: currentForm_ = -1; break;
      case kTagInput: Input(level, attributes); break;
      case kTagSelect: case kTagTextarea: FieldWithContent(level, tag, attributes); break;
      default: break;  // tags whose constructs are read elsewhere, and end tags that change nothing
    }
  }

  // Adds the spaces and breaks a tag stands for. "<p>" after a word gives space, break, space,
  // break, which leaves an empty line between the paragraphs; "<p>" with no word before it gives
  // one break only. "<br>" gives a space and a break in either case, so several in a row make
  // several empty lines.
  void LineBreakGroup(Level& level, HtmlTag tag, const CStringRowArray& attributes) {
    if (tag == kTagH1 || tag == kTagH2 || tag == kTagH3) {
      EmptyLine(level);
      Break(level, level.CurrentAlignment());
      EmptyLine(level);
    }
    if (level.afterWord || tag == kTagBr) EmptyLine(level);
    if (tag == kTagHr) {
      auto rule = MakeBreakElement(2, 1, level.CurrentAlignment(), false);
      Append(level, std::move(rule));
    } else {
      Break(level, level.CurrentAlignment(), tag == kTagBr && FindHtmlAttribute(attributes, u"clear") != nullptr);
    }
    if (tag == kTagHr || (tag == kTagP && level.afterWord)) {
      EmptyLine(level);
      Break(level, level.CurrentAlignment());
    }
    // Must come last, as the tests above ask whether a word came before the tag. In preformatted
    // text the flag is left alone.
    if (!level.preformatted && (tag == kTagBr || tag == kTagP)) level.afterWord = false;
  }

  void StartForm(const CStringRowArray& attributes) {
    // With no host there is nobody to hold forms, so the current form stays -1 and the fields are
    // made without one.
    if (host_ == nullptr) return;
    const std::u16string action =
        ResolveResourceUrl(AttributeOr(attributes, u"action", u""), settings_.baseUrl, settings_.origin).url;
    // Fields read from here on belong to this form until "</form>" or the next "<form>"; a form
    // inside another simply takes its place.
    currentForm_ = host_->AddForm(action, AttributeOr(attributes, u"method", u"get"));
  }

  // Made anew for each field, because face, size and alignment change as the level is read. The
  // last member points at a flag of the page, so a field's maker can report there that its text
  // was cut.
  FormFieldContext FieldContext(const Level& level) {
    return FormFieldContext{measurer_, host_, currentForm_, level.face, level.size, level.CurrentAlignment(),
                            level.preformatted, settings_.budget, &page_.fieldTextCut};
  }

  void Input(Level& level, const CStringRowArray& attributes) {
    if (InputType(attributes) != u"image") {
      // A null result means the input shows nothing, and no element is added.
      if (auto field = MakeInputField(attributes, FieldContext(level))) Append(level, std::move(field));
      return;
    }
    // An image button submits its form: its link names the form.
    const std::u16string submit = u"Submit(" + AsciiNumber(currentForm_) + u")";
    // The submit text goes through the same table as page links: an image button in form 0 has the
    // target "Submit(0)", and a second one in that form gets the same index.
    const std::int32_t link = LinkIndex(submit);
    const ResourceUrl url = ResolveResourceUrl(AttributeOr(attributes, u"src", u""), settings_.baseUrl, settings_.origin);
    auto image = MakeImageElement(images_.FindOrAddImage(url.url, false, url.leftOut), level.CurrentAlignment(), link,
                                  level.preformatted, 0);
    RequestSize(*image, PixelAttribute(attributes, u"width"), PixelAttribute(attributes, u"height"));
    Append(level, std::move(image));
  }

  // "<select" and "<textarea": the field reads its content up to its end tag, and
  // parsing resumes after that tag.
  void FieldWithContent(Level& level, HtmlTag tag, const CStringRowArray& attributes) {
    const bool select = tag == kTagSelect;
    // `pos` is already past the opening tag. If the end tag is missing, the rest of this level's
    // text counts as the field's content.
    const std::size_t end = FindIgnoringCase(level.text, select ? u"</select" : u"</textarea", level.pos);
    const std::size_t contentEnd = end == kNotFound ? level.text.size() : end;
    const std::u16string_view content = level.text.substr(level.pos, contentEnd - level.pos);
    Append(level, select ? MakeSelectField(attributes, content, FieldContext(level))
                         : MakeTextAreaField(attributes, content, FieldContext(level)));
    level.pos = PastTagEnd(level.text, contentEnd);
  }

  static std::u16string AsciiNumber(int value) {
    std::u16string number;
    // std::to_string gives only digits and a minus sign, so widening each char on its own is
    // exact.
    for (char c : std::to_string(value)) number += static_cast<char16_t>(c);
    return number;
  }

  // A size the page did not give leaves the element's own value as it was made; a negative one
  // becomes 0. The registry is told last, when both requested sizes are known.
  void RequestSize(BrowserElement& image, std::optional<int> width, std::optional<int> height) {
    if (width) image.width = image.requestedWidth = std::max(*width, 0);
    if (height) image.height = image.requestedHeight = std::max(*height, 0);
    images_.ShowImageAt(image.image, image.requestedWidth, image.requestedHeight);
  }

  void Link(Level& level, const CStringRowArray& attributes) {
    const char16_t* href = FindHtmlAttribute(attributes, u"href");
    // The return also leaves a link that is already open as it is.
    if (href == nullptr) return;  // a named anchor is no link
    level.linkIndex = LinkIndex(ResolveResourceUrl(href, settings_.baseUrl, settings_.origin).url);
    level.link = true;
  }

  // Finds the target in row 0 or adds it. Runs with the same target share an index, and since the
  // painter compares indexes to find what is hovered, they light up together.
  std::int32_t LinkIndex(const std::u16string& target) {
    const CStringRow& targets = page_.links.GetRow(0);
    for (int i = 0; i < targets.GetCount(); ++i)
      if (HtmlEqualsIgnoringCase(targets.Get(i), target)) return i;
    // AppendToRow's result is used as the row's new count, so one less is the index of the target
    // just added.
    return page_.links.AppendToRow(0, target.c_str(), static_cast<int>(target.size())) - 1;
  }

  void Font(Level& level, const CStringRowArray& attributes) {
    if (const char16_t* face = FindHtmlAttribute(attributes, u"face")) level.face = face;
    if (const char16_t* colour = FindHtmlAttribute(attributes, u"color")) level.colour = LookupHtmlColour(colour);
    if (const char16_t* sizeText = FindHtmlAttribute(attributes, u"size")) {
      const long long size = ReadHtmlInteger(sizeText);
      // A size that reads as 0 leaves the running size unchanged; the face and colour above have
      // been applied by then.
      if (size == 0) return;
      const bool relative = sizeText[0] == u'+' || sizeText[0] == u'-';
      // A signed size counts from the level's base, not from the running size, so nested "+2"
      // fonts do not add up: on a base of 16 each gives 18. An unsigned 3 gives 3 * 4 + 8 = 20.
      level.size = ClampFontHeight(relative ? level.base.size + size : size * 4 + 8);
    }
  }

  void Image(Level& level, const CStringRowArray& attributes, std::u16string_view tagText, bool mayNest) {
    const std::optional<int> width = PixelAttribute(attributes, u"width");
    const std::optional<int> height = PixelAttribute(attributes, u"height");
    // A picture given a width or height of 0 takes no place, and it is not registered with the
    // images either.
    if ((width && *width == 0) || (height && *height == 0)) return;
    const std::u16string_view align = AttributeOr(attributes, u"align", u"");
    const bool floatLeft = HtmlEqualsIgnoringCase(align, u"left");
    if ((floatLeft || HtmlEqualsIgnoringCase(align, u"right")) && mayNest) {
      // 0 is left and 1 is right; the number serves both as the box's float side and as the
      // alignment of the break before it.
      const std::int32_t side = floatLeft ? 0 : 1;
      Break(level, side);
      BoxSettings box;
      box.padding = 4;
      box.floatSide = side;
      box.alignment = side;
      auto floating = MakeBoxElement(box);
      // The same tag once more, with every "align" made inert so it does not float again.
      std::u16string inner(tagText);
      for (std::size_t at = 0; (at = FindIgnoringCaseAnywhere(inner, u"align", at)) != kNotFound; at += 5)
        inner[at] = u'x';
      BaseStyle base{level.face, level.size, level.colour};
      // The copy holds the image tag alone and has no "align" left, so the nested Image takes the
      // plain path below. Were the attribute still readable, each level would open another box
      // until nesting ran out.
      Parse(inner, floating->children, base, level.depth + 1, level.CurrentAlignment(), level.preformatted);
      Append(level, std::move(floating));
      Break(level, level.CurrentAlignment());
      Break(level, level.CurrentAlignment());
      return;
    }
    const char16_t* src = FindHtmlAttribute(attributes, u"src");
    if (src == nullptr) return;
    const ResourceUrl url = ResolveResourceUrl(src, settings_.baseUrl, settings_.origin);
    const int index = images_.FindOrAddImage(url.url, false, url.leftOut);
    auto image = MakeImageElement(index, level.CurrentAlignment(), level.linkIndex, level.preformatted,
                                  ReadHtmlInteger(AttributeOr(attributes, u"border", u"0")));
    RequestSize(*image, width, height);
    Append(level, std::move(image));
  }

  static std::size_t FindIgnoringCaseAnywhere(std::u16string_view text, std::u16string_view needle, std::size_t from) {
    // The sum is on the left so that a text shorter than the needle ends the loop at once;
    // subtracting the sizes would wrap round.
    for (std::size_t pos = from; pos + needle.size() <= text.size(); ++pos)
      if (HtmlTextAt(text, pos, needle)) return pos;
    return kNotFound;
  }

  // "<div ...>" or "<p ...>" whose alignment differs from the one around it: its content
  // is parsed with that alignment between breaks. False when the tag is an ordinary one.
  bool AlignedBlock(Level& level, HtmlTag tag, const CStringRowArray& attributes, std::size_t contentStart) {
    const std::size_t nameEnd = level.pos + HtmlTagText(tag).size();
    // A tag without a space after its name, such as "<div>", has no attributes and is left to the
    // ordinary line break.
    if (nameEnd >= level.text.size() || level.text[nameEnd] != u' ') return false;
    const std::int32_t blockAlignment = ReadBlockAlignment(attributes, level.CurrentAlignment());
    // The second half matters inside "<center>": with an outer alignment of left, "<div
    // align=left>" equals `level.alignment` but still has to be opened as a block, because the
    // centring hides that alignment.
    if (blockAlignment == level.alignment && !(level.centring && blockAlignment != kAlignCentre)) return false;

    const std::size_t end = AlignedBlockEnd(level.text, tag, contentStart);
    const bool paragraph = tag == kTagP;
    Break(level, blockAlignment);
    if (paragraph) Break(level, blockAlignment);
    // Taken from the running style, not from the base, so that a font opened before the block goes
    // on inside it.
    BaseStyle base{level.face, level.size, level.colour};
    Parse(level.text.substr(contentStart, end - contentStart), level.out, base, level.depth + 1, blockAlignment,
          level.preformatted);
    Break(level, level.CurrentAlignment());
    // The block may have ended at a tag that is not its own, such as "<p", "<hr" or "</table".
    // Only "</div" and "</p" are passed over; another tag is left at `pos` for the level to read
    // next.
    const HtmlTag ending = end < level.text.size() ? MatchHtmlTag(level.text, end) : kNotATag;
    level.pos = ending == kTagEndDiv || ending == kTagEndP ? PastTagEnd(level.text, end) : end;
    return true;
  }

  static std::int32_t ReadBlockAlignment(const CStringRowArray& attributes, std::int32_t fallback) {
    const std::u16string_view align = AttributeOr(attributes, u"align", u"");
    // ReadCellAlignment has no case for "left" and would return the fallback, which may be
    // centred; a block that asks for left must get it.
    if (HtmlEqualsIgnoringCase(align, u"left")) return kAlignLeft;
    return ReadCellAlignment(attributes, fallback);
  }

  // A division ends at its matching "</div" (divisions and tables counted together), a
  // paragraph at the next "</p", "<p" or "<hr" outside tables; both end at a "</table"
  // that closes an enclosing table. Without an end the block runs to the end of the text.
  static std::size_t AlignedBlockEnd(std::u16string_view text, HtmlTag tag, std::size_t from) {
    int nested = 0;
    for (std::size_t pos = text.find(u'<', from); pos != kNotFound; pos = text.find(u'<', pos + 1)) {
      const HtmlTag inner = MatchHtmlTag(text, pos);
      if (inner == kTagTable || (tag == kTagDiv && inner == kTagDiv)) {
        ++nested;
      } else if (inner == kTagEndTable || (tag == kTagDiv && inner == kTagEndDiv)) {
        // An end tag met with nothing nested belongs to the block itself or to a table around it,
        // and the block ends there. Otherwise it closes one inner opening and the search goes on.
        if (nested-- == 0) return pos;
      } else if (tag == kTagP && nested == 0 && (inner == kTagEndP || inner == kTagP || inner == kTagHr)) {
        return pos;
      }
    }
    return text.size();
  }

  // "<pre>": a box of fixed-pitch text that keeps its white space.
  void Preformatted(Level& level, std::size_t contentStart) {
    std::size_t end = FindMatchingEnd(level.text, contentStart, kTagPre, kTagEndPre);
    const std::size_t contentEnd = end == kNotFound ? level.text.size() : end;
    Break(level, level.CurrentAlignment());
    BoxSettings box;
    auto block = MakeBoxElement(box);
    // Size and colour come from the level's base, so a "<font>" open around the block changes
    // neither inside it.
    BaseStyle base{std::u16string(kFixedFace), level.base.size, level.base.colour};
    Parse(level.text.substr(contentStart, contentEnd - contentStart), block->children, base, level.depth + 1,
          kAlignLeft, true);
    Append(level, std::move(block));
    Break(level, level.CurrentAlignment());
    // Spaces after the end tag are passed over too, so that the text below the box does not begin
    // with one.
    level.pos = PastTagEnd(level.text, contentEnd);
    while (level.pos < level.text.size() && level.text[level.pos] == u' ') ++level.pos;
  }

  // "<blockquote>": an indented box up to the first end tag.
  void BlockQuote(Level& level, std::size_t contentStart) {
    std::size_t end = FindIgnoringCase(level.text, u"</blockquote", contentStart);
    const std::size_t contentEnd = end == kNotFound ? level.text.size() : end;
    Break(level, level.CurrentAlignment());
    BoxSettings box;
    box.padding = 15;
    box.alignment = level.CurrentAlignment();
    auto quote = MakeBoxElement(box);
    Parse(level.text.substr(contentStart, contentEnd - contentStart), quote->children, level.base, level.depth + 1,
          level.alignment, level.preformatted);
    Append(level, std::move(quote));
    Break(level, level.CurrentAlignment());
    // The text after the quotation starts a new line, so a space there must not become a run.
    level.afterWord = false;
    level.pos = contentEnd;
  }

  // "<ul>" and "<ol>": a two-column table of markers and items.
  void List(Level& level, HtmlTag tag, std::size_t contentStart) {
    const HtmlTag close = tag == kTagUl ? kTagEndUl : kTagEndOl;
    const std::size_t end = FindMatchingEnd(level.text, contentStart, tag, close);
    const std::size_t listEnd = end == kNotFound ? level.text.size() : end;
    Break(level, level.CurrentAlignment());
    // Read before the item contents raise the level. A list at an even level has filled bullets or
    // numbers, one at an odd level hollow bullets or letters.
    const bool oddLevel = listLevel_ % 2 != 0;
    std::int32_t item = 0;
    // Starts at the first "<li", so text before it is not shown. Each round takes the item up to
    // `next`, which becomes the next round's start, and `item` is also the row number.
    for (std::size_t itemStart = NextListItem(level.text, contentStart, listEnd); itemStart < listEnd && !Full(); ++item) {
      const std::size_t contentBegin = std::min(PastTagEnd(level.text, itemStart), listEnd);
      const std::size_t next = NextListItem(level.text, contentBegin, listEnd);

      BoxSettings markerBox;
      // Marker and item are two boxes of the same row, in columns 0 and 1, which is how layout
      // comes to align the markers.
      markerBox.row = item;
      markerBox.padding = 2;
      auto marker = MakeBoxElement(markerBox);
      std::u16string markerText;
      BaseStyle markerStyle{level.base.face, level.base.size, level.base.colour};
      if (tag == kTagUl) {
        markerStyle.face = u"Wingdings";  // "l" is its filled round bullet, "m" the hollow one
        markerText = oddLevel ? u" m " : u" l ";
      } else {
        markerText = u"   ";
        // Letters start again after "z": item 0 is "a", item 25 "z" and item 26 "a". Numbers start
        // at 1.
        if (oddLevel) markerText += static_cast<char16_t>(u'a' + item % 26);
        else for (char c : std::to_string(item + 1)) markerText += static_cast<char16_t>(c);
        markerText += u".    ";
      }
      // Read as preformatted, because the spaces before the marker would otherwise be dropped for
      // want of a word before them.
      Parse(markerText, marker->children, markerStyle, level.depth + 1, kAlignLeft, true);
      Append(level, std::move(marker));

      // Raised only while the item's content is read, so that lists inside it take the other kind
      // of marker while the next items of this list keep their own.
      ++listLevel_;
      BoxSettings itemBox;
      itemBox.row = item;
      itemBox.column = 1;
      itemBox.padding = 2;
      auto content = MakeBoxElement(itemBox);
      Parse(level.text.substr(contentBegin, next - contentBegin), content->children, level.base, level.depth + 1, level.alignment, level.preformatted);
      Append(level, std::move(content));
      Break(level, level.CurrentAlignment());
      level.afterWord = false;
      --listLevel_;
      itemStart = next;
    }
    level.pos = PastTagEnd(level.text, listEnd);
  }

  // "<table>": a break that frames the table, then one box per cell and a break after
  // each row; layout recognises the run of boxes as the table.
  void Table(Level& level, const CStringRowArray& attributes, std::size_t contentStart) {
    // The table's "align" is put into the level itself so that the breaks between rows carry it;
    // both values are restored after the last row.
    const bool centringBefore = level.centring;
    const std::int32_t alignmentBefore = level.alignment;

    TableSettings table;
    if (const char16_t* colour = FindHtmlAttribute(attributes, u"bgcolor"))
      table.backgroundColour = static_cast<std::int32_t>(LookupHtmlColour(colour));
    if (const char16_t* colour = FindHtmlAttribute(attributes, u"bordercolor"))
      table.borderColour = static_cast<std::int32_t>(LookupHtmlColour(colour));
    if (const char16_t* width = FindHtmlAttribute(attributes, u"width")) {
      const int value = ReadHtmlInteger(width);
      // A percentage is stored as a negative number: "50%" becomes -50 and "50" stays 50. Code
      // that reads the width has to look at the sign first.
      table.width = std::u16string_view(width).find(u'%') != kNotFound ? -value : value;
    }
    table.height = PixelAttribute(attributes, u"height").value_or(0);
    table.border = ReadHtmlInteger(AttributeOr(attributes, u"border", u"0"));
    table.padding = ReadHtmlInteger(AttributeOr(attributes, u"cellpadding", u"4"));
    table.spacing = ReadHtmlInteger(AttributeOr(attributes, u"cellspacing", u"4"));
    table.backgroundImage = BackgroundImage(attributes);
    const std::u16string_view align = AttributeOr(attributes, u"align", u"");
    if (HtmlEqualsIgnoringCase(align, u"center") || HtmlEqualsIgnoringCase(align, u"middle")) {
      level.centring = true;
    } else if (HtmlEqualsIgnoringCase(align, u"right")) {
      table.floatSide = 1;
      level.alignment = kAlignRight;
    } else if (HtmlEqualsIgnoringCase(align, u"left")) {
      table.floatSide = 0;
      level.alignment = kAlignLeft;
    }
    // Has to follow the "align" cases above, which change what CurrentAlignment returns.
    table.alignment = level.CurrentAlignment();

    auto frame = MakeBreakElement(0, 0, table.alignment, false);
    frame->backgroundColour = table.backgroundColour;
    frame->backgroundImage = table.backgroundImage;
    Append(level, std::move(frame));

    const std::size_t end = FindMatchingEnd(level.text, contentStart, kTagTable, kTagEndTable);
    const std::size_t tableEnd = end == kNotFound ? level.text.size() : end;
    TableRows(level, table, contentStart, tableEnd);

    level.centring = centringBefore;
    level.alignment = alignmentBefore;
    Break(level, level.CurrentAlignment());
    level.pos = PastTagEnd(level.text, tableEnd);
    while (level.pos < level.text.size() && level.text[level.pos] == u' ') ++level.pos;
  }

  // What "<table>" says for all its cells. There is no table element, so Cell copies these values
  // into each box it makes.
  struct TableSettings {
    std::int32_t backgroundColour = kNoColour, borderColour = 0;
    std::int32_t width = 0, height = 0, border = 0, padding = 4, spacing = 4;
    std::int32_t backgroundImage = -1, floatSide = -1, alignment = kAlignLeft;
  };

  void TableRows(Level& level, const TableSettings& table, std::size_t pos, std::size_t tableEnd) {
    const std::u16string_view text = level.text;
    std::int32_t row = 0, column = 0;
    std::int32_t rowColour = kNoColour;
    std::int32_t rowAlignment = kAlignLeft;
    bool rowHasCells = false;
    // Closes a row only if it has cells, so "</tr><tr>" gives one break and one step of the row
    // number, and an empty row gives neither.
    const auto endRow = [&] {
      if (rowHasCells) {
        Break(level, level.CurrentAlignment());
        ++row;
      }
      rowHasCells = false;
      column = 0;
    };
    // The search does not step on by one as the others here do: each branch leaves `pos` past what
    // it has read, or at a tag still to be read. Text between tags, outside any cell, is passed
    // over.
    for (pos = text.find(u'<', pos); pos < tableEnd && !Full(); pos = text.find(u'<', pos)) {
      const HtmlTag tag = MatchHtmlTag(text, pos);
      const std::size_t tagEnd = std::min(PastTagEnd(text, pos), tableEnd);
      CStringRowArray attributes;
      if (tag == kTagTr || tag == kTagTd || tag == kTagTh)
        ParseHtmlAttributes(text.substr(pos, tagEnd - pos), attributes);
      if (tag == kTagTable) {  // a table outside any cell: passed over whole
        const std::size_t nestedEnd = FindMatchingEnd(text, tagEnd, kTagTable, kTagEndTable);
        pos = nestedEnd == kNotFound || nestedEnd >= tableEnd ? tableEnd : PastTagEnd(text, nestedEnd);
        continue;
      }
      // A form opened between rows is handled here because such tags are not part of any cell's
      // content; the cells after it then belong to it.
      if (tag == kTagForm || tag == kTagEndForm) {
        CStringRowArray formAttributes;
        ParseHtmlAttributes(text.substr(pos, tagEnd - pos), formAttributes);
        if (tag == kTagForm) StartForm(formAttributes);
        else currentForm_ = -1;
      } else if (tag == kTagTr) {
        endRow();
        rowColour = kNoColour;
        if (const char16_t* colour = FindHtmlAttribute(attributes, u"bgcolor"))
          rowColour = static_cast<std::int32_t>(LookupHtmlColour(colour));
        rowAlignment = ReadCellAlignment(attributes, rowAlignment);
      } else if (tag == kTagEndTr) {
        endRow();
      } else if (tag == kTagTd || tag == kTagTh) {
        const std::size_t contentEnd = CellEnd(text, tagEnd, tableEnd);
        Cell(level, table, attributes, tag == kTagTh, row, column, rowColour, rowAlignment,
             text.substr(tagEnd, contentEnd - tagEnd));
        rowHasCells = true;
        // This is the tag that ended the cell, not the place after it, so the loop reads it next
        // and a "<td" without a "</td" before it is not lost.
        pos = contentEnd;
        continue;
      }
      pos = tagEnd;
    }
    // Closes the last row when its "</tr" is missing; after one that was closed it adds nothing.
    endRow();
  }

  // Makes one cell's box, reads the content into it and moves `column` on by the cell's span, so
  // that the next cell of the row starts beside it.
  void Cell(Level& level, const TableSettings& table, const CStringRowArray& attributes, bool heading,
            std::int32_t row, std::int32_t& column, std::int32_t rowColour, std::int32_t rowAlignment,
            std::u16string_view content) {
    BoxSettings box;
    box.row = row;
    box.column = column;
    if (const char16_t* width = FindHtmlAttribute(attributes, u"width")) {
      // A percentage is worked out here only against a table width in pixels: 25 in a table of 400
      // gives 100. If the table's width is itself a percentage (negative) or missing (0), the
      // cell's width stays unset.
      const int value = ReadHtmlInteger(width);
      if (std::u16string_view(width).find(u'%') == kNotFound) box.cellWidth = value;
      else if (table.width > 0) box.cellWidth = static_cast<std::int32_t>(static_cast<long long>(table.width) * value / 100);
    }
    box.cellHeight = PixelAttribute(attributes, u"height").value_or(0);
    // The row's colour comes first and a "bgcolor" of the cell replaces it.
    box.backgroundColour = rowColour;
    if (const char16_t* colour = FindHtmlAttribute(attributes, u"bgcolor"))
      box.backgroundColour = static_cast<std::int32_t>(LookupHtmlColour(colour));
    box.columnSpan = ReadHtmlInteger(AttributeOr(attributes, u"colspan", u"1"));
    box.rowSpan = ReadHtmlInteger(AttributeOr(attributes, u"rowspan", u"1"));
    const std::int32_t cellAlignment = ReadCellAlignment(attributes, heading ? kAlignCentre : rowAlignment);
    const std::u16string_view valign = AttributeOr(attributes, u"valign", u"");
    if (HtmlEqualsIgnoringCase(valign, u"bottom")) box.verticalAlignment = 1;
    else if (HtmlEqualsIgnoringCase(valign, u"center") || HtmlEqualsIgnoringCase(valign, u"middle")) box.verticalAlignment = 2;
    box.backgroundImage = BackgroundImage(attributes);
    box.alignment = table.alignment;
    box.border = table.border;
    box.padding = table.padding;
    box.spacing = table.spacing;
    box.tableWidth = table.width;
    box.tableHeight = table.height;
    box.edgeColour = table.borderColour;
    box.floatSide = table.floatSide;
    // Not wrapping is done by reading the content as preformatted; a cell with a width of its own
    // ignores the request and wraps.
    const bool noWrap = (FindHtmlAttribute(attributes, u"nowrap") != nullptr ||
                         FindHtmlAttribute(attributes, u"nobreak") != nullptr) && box.cellWidth == 0;

    auto cell = MakeBoxElement(box);
    while (!content.empty() && content.front() == u' ') content.remove_prefix(1);
    // Built on the table's level base, so fonts open around the table do not reach into cells. A
    // heading cell is 4 larger: 16 becomes 20.
    BaseStyle base{level.base.face, ClampFontHeight(level.base.size + (heading ? 4 : 0)), level.base.colour};
    Parse(content, cell->children, base, level.depth + 1, cellAlignment, noWrap);
    // Spans beyond the clamp would push later columns out of any table.
    column = static_cast<std::int32_t>(std::min<long long>(static_cast<long long>(column) + cell->columnSpan, INT32_MAX / 2));
    // Moved only now, since the sum above reads the span from the cell as MakeBoxElement left it.
    Append(level, std::move(cell));
  }

  // Where a cell's content ends: the next cell or row tag outside nested tables.
  static std::size_t CellEnd(std::u16string_view text, std::size_t from, std::size_t tableEnd) {
    // Inside a nested table the cell and row tags are that table's own and are skipped. An end tag
    // with nothing nested is ignored, so the count does not go below 0.
    int nested = 0;
    for (std::size_t pos = text.find(u'<', from); pos < tableEnd; pos = text.find(u'<', pos + 1)) {
      const HtmlTag tag = MatchHtmlTag(text, pos);
      if (tag == kTagTable) ++nested;
      else if (tag == kTagEndTable && nested > 0) --nested;
      else if (nested == 0 && (tag == kTagTd || tag == kTagEndTd || tag == kTagTh || tag == kTagEndTh ||
                               tag == kTagTr || tag == kTagEndTr))
        return pos;
    }
    return tableEnd;
  }

  static std::int32_t ReadCellAlignment(const CStringRowArray& attributes, std::int32_t fallback) {
    const std::u16string_view align = AttributeOr(attributes, u"align", u"");
    if (HtmlEqualsIgnoringCase(align, u"right")) return kAlignRight;
    if (HtmlEqualsIgnoringCase(align, u"center") || HtmlEqualsIgnoringCase(align, u"middle")) return kAlignCentre;
    if (HtmlEqualsIgnoringCase(align, u"justify")) return kAlignJustify;
    // A missing or unknown value gives the fallback: the row's alignment, or centre for a heading
    // cell.
    return fallback;
  }

  // A non-empty "background" registered as a background-only image; -1 for none.
  std::int32_t BackgroundImage(const CStringRowArray& attributes) {
    const char16_t* background = FindHtmlAttribute(attributes, u"background");
    if (background == nullptr || *background == u'\0') return -1;
    const ResourceUrl url = ResolveResourceUrl(background, settings_.baseUrl, settings_.origin);
    return images_.FindOrAddImage(url.url, true, url.leftOut);
  }

  // The next "<li" at the level of this list (nested lists of either kind counted), or `listEnd`.
  static std::size_t NextListItem(std::u16string_view text, std::size_t from, std::size_t listEnd) {
    // An item inside a nested list is met while the count is above 0 and so belongs to the content
    // of the outer item; the nested list's own parse finds it later.
    int nested = 0;
    for (std::size_t pos = text.find(u'<', from); pos < listEnd; pos = text.find(u'<', pos + 1)) {
      const HtmlTag tag = MatchHtmlTag(text, pos);
      if (tag == kTagUl || tag == kTagOl) ++nested;
      if ((tag == kTagEndUl || tag == kTagEndOl) && nested > 0) --nested;
      if (tag == kTagLi && nested == 0) return pos;
    }
    return listEnd;
  }

  ParsedHtmlPage& page_;
  const HtmlPageSettings& settings_;
  HtmlTextMeasurer& measurer_;
  HtmlImageRegistry& images_;
  CMiniBrowserCallbacks* host_;
  // The form that fields are added to, or -1 outside any. It is shared by all levels, so a form
  // opened in one cell still holds in the cells after it.
  int currentForm_ = -1;
  int listLevel_ = 0;  // lists open around the one being read: even levels get filled bullets
};

}  // namespace

ParsedHtmlPage ParseHtmlPage(std::u16string_view page, const HtmlPageSettings& settings,
                             HtmlTextMeasurer& measurer, HtmlImageRegistry& images, CMiniBrowserCallbacks* host) {
  ParsedHtmlPage parsed;
  const bool plainText = IsPlainTextPage(settings.baseUrl);
  // Has to come first: the title, the background and the text that is parsed are all taken from
  // its result, which must stay alive while the parser holds views of that text.
  PreparedHtmlPage prepared = PrepareHtmlPage(page, settings.baseUrl);
  parsed.title = std::move(prepared.title);
  if (prepared.backgroundColour) parsed.backgroundColour = *prepared.backgroundColour;
  if (!prepared.backgroundUrl.empty()) {
    const ResourceUrl background = ResolveResourceUrl(prepared.backgroundUrl, settings.baseUrl, settings.origin);
    parsed.backgroundImage = images.FindOrAddImage(background.url, true, background.leftOut);
  }
  // A plain-text page gets the fixed-pitch face here, and below it is read as preformatted so that
  // its spaces are kept.
  BaseStyle base{plainText ? std::u16string(kFixedFace) : settings.face, ClampFontHeight(settings.fontHeight),
                 settings.textColour};
  // Set before parsing because Append grows this charge for each element; it starts at 0 and is
  // returned with the page.
  parsed.charge = BudgetCharge(settings.budget, 0);
  TagParser parser(parsed, settings, measurer, images, host);
  parser.Parse(prepared.text, parsed.elements, base, 0, kAlignLeft, plainText);
  // Asked only after the outermost parse has returned, so the notice comes after whatever was
  // kept.
  if (parsed.cutShort) parser.EndWithLeftOutNotice(parsed.elements, base);
  return parsed;
}

}  // namespace preview
