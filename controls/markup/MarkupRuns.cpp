// Plain runs: text chunks and tags of a stretch without tables, broken into
// lines, aligned, justified and drawn; links record their hot areas here.
#include "MarkupDrawer.h"
#include "MarkupScan.h"

namespace markup {
namespace {

// WrapText may end a line at one of these. A blank there is dropped, the others stay at the end of
// the line.
constexpr std::u16string_view kBreakCharacters = u" -.,!:;)}]?";

// 1 makes upper case, 2 lower case, and 3 first lowers everything and then raises each letter at
// the start or after a blank: "hELLO wORLD" becomes "Hello World". Only ASCII letters change, and
// the length stays the same.
void TransformText(std::u16string& text, int transform) {
  if (transform == 0) return;
  for (char16_t& c : text) {
    if (transform == 1 && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (transform >= 2 && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  if (transform == 3) {
    for (size_t i = 0; i < text.size(); ++i) {
      if ((i == 0 || text[i - 1] == u' ') && text[i] >= u'a' && text[i] <= u'z') {
        text[i] = static_cast<char16_t>(text[i] - u'a' + u'A');
      }
    }
  }
}

// A text of nothing but blanks becomes empty from either end.
void TrimBlanks(std::u16string& text, bool atEnd) {
  if (atEnd) {
    while (!text.empty() && text.back() == u' ') text.pop_back();
  } else {
    size_t first = text.find_first_not_of(u' ');
    text.erase(0, first == std::u16string::npos ? text.size() : first);
  }
}

// Rounds down for negative a too, where plain division rounds toward zero: FloorDiv(-1, 8) is -1,
// not 0. Tab needs this when x_ lies left of the rectangle. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// Serves both passes. While measuring, each finished line is stored in lines_; while drawing, the
// record with the same lineIndex_ is read back for alignment and height. Both passes must
// therefore meet the same runs in the same order. The body tags go through HandleTag like tags of
// the text itself.
Size CMarkupDrawer::DrawTextRun(std::u16string_view run, const Rect& rect) {
  std::u16string text = u"<body>";
  text += run;
  text += u"</body>";
  output_ = rect;
  y_ = rect.top;
  runLargestWidth_ = 0;
  // lineIndex_ runs on from earlier runs, so the width below is taken from this run's own lines
  // only.
  const int firstLine = lineIndex_;
  x_ = StartLine(rect.left);

  size_t pos = 0;
  std::u16string tag;
  while (pos < text.size()) {
    std::u16string chunk = NextTextChunk(text, pos, tag);
    if (!chunk.empty()) PlaceChunk(std::move(chunk));
    if (!tag.empty()) HandleTag(tag);
  }
  // Closes a last line that has something on it. After a final line break x_ still equals
  // lineStartX_, so no extra empty line is added. Clearing wrapped keeps the last line of a
  // paragraph from being stretched.
  if (x_ != lineStartX_) {
    line_.wrapped = 0;
    NewLine(1);
  }
  canvas_->SetJustification(0, 0);

  Size size{0, y_ - rect.top};
  // Drawing can produce more lines than were measured, hence the second bound.
  for (int i = firstLine; i < lineIndex_ && i < static_cast<int>(lines_.size()); ++i) {
    const MarkupLine& line = lines_[i];
    // A percentage rule was measured as one pixel; its share of the widest line is added here.
    // With a widest line of 300, a line holding just a 50% rule counts as 1 + 150 = 151.
    int width = line.width + (line.rulePercent ? MulDiv(line.rulePercent, runLargestWidth_, 100) : 0);
    size.cx = std::max(size.cx, width);
  }
  return size;
}

// How much of `rest` needs measuring for a line `room` pixels wide: prefixes
// twice as long each time until one is wider than the room or all of it is
// measured. Lines so cost the text they hold, not the whole rest of a chunk.
size_t CMarkupDrawer::MeasureWindow(std::u16string_view rest, int room, Size& size) {
  size_t length = std::min<size_t>(rest.size(), 32);
  while (true) {
    size = canvas_->TextExtent(rest.substr(0, length));
    // PlaceChunk relies on this result: size is wider than the room exactly when the text must be
    // wrapped, and otherwise covers all of `rest`.
    if (size.cx > room || length == rest.size()) return length;
    length = std::min(rest.size(), length * 2);
  }
}

void CMarkupDrawer::PlaceChunk(std::u16string chunk) {
  // Done before measuring, since capitals and small letters differ in width.
  TransformText(chunk, style_.textTransform);
  size_t offset = 0;
  while (offset < chunk.size()) {
    const std::u16string_view rest = std::u16string_view(chunk).substr(offset);
    // Stretching left over from the last part would widen the extents, and the drawing pass would
    // then break lines elsewhere than the measuring pass did.
    canvas_->SetJustification(0, 0);
    // Pixels from x_ to the right edge: left 10, width 200 and x_ 60 give 150.
    const int room = output_.Width() + output_.left - x_;
    const bool wrapping = maximumWidth_ != 0 && output_.Width() != 0;
    Size size;
    const size_t window = wrapping ? MeasureWindow(rest, room, size) : rest.size();
    if (!wrapping) size = canvas_->TextExtent(rest);
    // Must come before NewLine: while measuring, this call raises the line's height and descent,
    // which NewLine then stores.
    int top = PlaceText(y_, size.cy);
    std::u16string part;
    int partWidth = 0;
    size_t consumed = rest.size();
    if (wrapping && size.cx > room) {
      part = WrapText(rest, window, room, partWidth, consumed);
    } else {
      part = std::u16string(rest);
      partWidth = size.cx;
    }
    // May add 0, when no break fits behind what is already on the line. The loop still moves on,
    // because NewLine follows and an empty line takes at least one character.
    offset += consumed;
    if (measuring_) {
      line_.alignment = style_.horizontalAlign;
      line_.blanks += CountChar(part, u' ');
    } else if (partWidth > 0) {
      // Equal widths mean that this part is the last one on its line.
      if (partWidth == remainingWidth_ && part.back() == u' ') {
        // The line's last blank is not stretched by justification.
        part.pop_back();
        remainingBlanks_ = CountChar(part, u' ');
        remainingWidth_ -= canvas_->TextExtent(u" ").cx;
      }
      // Spreads what is left of the line over its remaining blanks: room 200, remaining text 170
      // and 6 blanks give 30 extra pixels, 5 a blank. It is worked out anew for each part because
      // x_ has moved by the stretched width of the parts before.
      if (line_.alignment == 3 && line_.wrapped) canvas_->SetJustification(room - remainingWidth_, remainingBlanks_);
      // Subtract the natural width before partWidth is replaced: remainingWidth_ counts
      // unstretched pixels, x_ counts drawn ones.
      remainingWidth_ -= partWidth;
      Size drawn = canvas_->TextExtent(part);
      partWidth = drawn.cx;
      // A link broken over two lines gets one area per part, both with the same link number.
      AddHotArea(Rect{x_, top, x_ + partWidth, top + drawn.cy});
      canvas_->DrawTextAt(x_, top, part);
      remainingBlanks_ -= CountChar(part, u' ');
      if (style_.overline) {
        canvas_->DrawLine(x_, top, x_ + partWidth, top, style_.textColor, 1, style_.weight < 700 ? 1 : 2);
      }
    }
    x_ = SaturatingAdd(x_, partWidth);
    if (offset < chunk.size()) {
      // Marks a line that ended for lack of room; StartLine stretches justified lines only with
      // this mark. NewLine stores the record, so the mark must be set first.
      line_.wrapped = 1;
      NewLine(1);
    }
  }
}

// The part of `rest` that goes on this line, its width, and how much of
// `rest` it uses up (with the blanks after a break). Only the first `window`
// characters can fit: nothing beyond them is looked at.
std::u16string CMarkupDrawer::WrapText(std::u16string_view rest, size_t window, int room, int& partWidth,
                                       size_t& consumed) {
  // With "Hello world" and room for "Hello wo", the blank at index 5 is the last fit: the part is
  // "Hello" and consumed is 6, so the next line starts at "world".
  const std::u16string_view head = rest.substr(0, window);
  size_t lastFit = std::u16string::npos;
  // Starts at 1, so a break character in first place never makes a line of its own.
  for (size_t i = 1; i < head.size(); ++i) {
    if (kBreakCharacters.find(head[i]) == std::u16string_view::npos) continue;
    // A blank at the break is dropped; any other break character ends the line
    // and must fit on it too.
    const size_t kept = head[i] == u' ' ? i : i + 1;
    if (canvas_->TextExtent(head.substr(0, kept)).cx > room) break;
    lastFit = i;
  }
  std::u16string part;
  // Stays 0 with an empty part when nothing fits and the line already holds something; the caller
  // then retries on a new line.
  consumed = 0;
  if (lastFit != std::u16string::npos) {
    part = std::u16string(rest.substr(0, lastFit + 1));
    TrimBlanks(part, true);
    // Searches `rest` rather than `head`, as the blanks after the break may run on past the
    // window.
    const size_t next = rest.find_first_not_of(u' ', lastFit + 1);
    consumed = next == std::u16string_view::npos ? rest.size() : next;
  } else if (NothingPlacedOnLine()) {
    // A word wider than an empty line is cut where the room ends. At least one character is taken
    // even if it does not fit, or PlaceChunk would loop forever.
    size_t cut = 1;
    while (cut < head.size() && canvas_->TextExtent(head.substr(0, cut + 1)).cx <= room) ++cut;
    part = std::u16string(rest.substr(0, cut));
    consumed = cut;
  }
  partWidth = part.empty() ? 0 : canvas_->TextExtent(part).cx;
  return part;
}

// "br=2" and "t=2": the parameter text after its first character is the count.
int CMarkupDrawer::RepeatCount(std::u16string_view params) {
  // SplitTag leaves "=2" as the parameters of "br=2", hence the skipped character. Without a count
  // the result is 1.
  std::u16string_view count = params.empty() ? params : params.substr(1);
  return Clamp(ParseSize(count, 1), 0, limits::kMaxRepeat);
}

// Tags missing from tags_ are ignored. An entry with a value is an element that opens and closes a
// style; one without is an action carried out on the spot.
void CMarkupDrawer::HandleTag(std::u16string_view tagText) {
  style_.name.clear();
  std::u16string params;
  std::u16string name = SplitTag(tagText, params);
  bool closing = !name.empty() && name.front() == u'/';
  if (closing) name.erase(0, 1);
  auto found = tags_.find(name);
  if (found == tags_.end()) return;
  const MarkupTag& tag = found->second;
  style_.name = tag.value;

  if (!tag.value.empty()) {
    // The push comes before ApplyElement, so the element's changes touch the new state and not the
    // saved one. The font is selected again after a closing tag as well, because the style has
    // changed there too.
    if (!PushPopStyle(closing)) return;
    if (!closing) ApplyElement(tag.id, params);
    SelectStyleFont();
    return;
  }
  // Empty elements: the closing form acts like the opening one.
  switch (tag.id) {
    case kTagRule:
      DrawRule(params);
      break;
    case kTagBreak: {
      // A line ended by a break tag is not stretched when justified.
      line_.wrapped = 0;
      NewLine(RepeatCount(params));
      break;
    }
    case kTagTab:
      Tab(RepeatCount(params));
      break;
    case kTagBitmap:
    case kTagIcon:
    case kTagImageStrip:
      DrawImageTag(tag.id, params);
      break;
    case kTagString:
      DrawStringResource(params);
      break;
    default:
      break;
  }
}

void CMarkupDrawer::ApplyElement(int id, std::u16string_view params) {
  switch (id) {
    // Doubles the weight up to 900: 400 becomes 800, and a bold element nested in that gives 900.
    case kTagBold: style_.weight = std::min(style_.weight * 2, 900); break;
    // Toggles, so an italic element inside italic text stands upright.
    case kTagItalic: style_.italic = !style_.italic; break;
    case kTagUnderline: style_.underline = !style_.underline; break;
    case kTagStrikeOut: style_.strikeOut = !style_.strikeOut; break;
    case kTagFont: ApplyFontAttributes(params); break;
    case kTagLeft: style_.horizontalAlign = 0; break;
    case kTagCenter: style_.horizontalAlign = 1; break;
    case kTagRight: style_.horizontalAlign = 2; break;
    case kTagJustify: style_.horizontalAlign = 3; break;
    case kTagBaseline: style_.verticalAlign = 3; break;
    case kTagTop: style_.verticalAlign = 0; break;
    case kTagVCenter: style_.verticalAlign = 1; break;
    case kTagBottom: style_.verticalAlign = 2; break;
    case kTagStyleRule: {
      // A copy, because the call writes to style_, which holds the name.
      std::u16string selector = style_.name;
      ApplyStyleRule(selector, style_);
      break;
    }
    case kTagSpan: {
      size_t pos = 0;
      std::u16string name;
      while (pos < params.size()) {
        std::u16string value = NextAttribute(params, pos, name);
        // Several class attributes apply in the order written, a later one over an earlier one.
        if (name == u"class") ApplyStyleRule(u"." + value, style_);
      }
      break;
    }
    case kTagLink: ApplyLinkAttributes(params); break;
    default: break;
  }
}

void CMarkupDrawer::ApplyFontAttributes(std::u16string_view params) {
  size_t pos = 0;
  std::u16string name;
  while (pos < params.size()) {
    std::u16string value = NextAttribute(params, pos, name);
    if (name == u"face") {
      if (!value.empty()) style_.face = value;
    } else if (name == u"size") {
      // The last argument turns on the HTML sizes, so size=3 means 12.
      style_.size = ParseSize(value, style_.size, true);
    } else if (name == u"color") {
      // In a disabled text the colour asked for is ignored.
      style_.textColor = enabled_ ? ParseColor(value, style_.textColor) : disabledColor_;
    } else if (name == u"style") {
      ParseFontLetters(value, style_);
    } else if (name == u"weight") {
      style_.weight = ParseFontWeight(value);
    } else if (name == u"bkgnd") {
      if (value.empty() || value == u"transparent" || !enabled_) {
        style_.backgroundMode = 1;
      } else {
        style_.backgroundMode = 2;
        style_.backgroundColor = ParseColor(value, style_.backgroundColor);
      }
    }
  }
}

void CMarkupDrawer::ApplyLinkAttributes(std::u16string_view params) {
  // A link without href or msg keeps kind 2 and an empty target. If both are given, the later one
  // wins.
  style_.linkKind = 2;
  style_.linkTarget.clear();
  size_t pos = 0;
  std::u16string name;
  while (pos < params.size()) {
    std::u16string value = NextAttribute(params, pos, name);
    if (name == u"href") {
      style_.linkKind = 1;
      style_.linkTarget = value;
    } else if (name == u"msg") {
      style_.linkKind = 2;
      style_.linkTarget = value;
    }
  }
  // Numbers follow the order of links in the text. hotLink_ is compared with them, so counting
  // must start from the same value in each pass.
  style_.linkNumber = ++linkCounter_;
  ApplyStyleRule(style_.linkNumber == hotLink_ ? u"a:hover" : u"a:link", style_);
}

void CMarkupDrawer::DrawRule(std::u16string_view params) {
  // Works on a copy, so what the "hr" rule sets does not reach the text after the line.
  MarkupStyle ruleStyle = style_;
  ApplyStyleRule(u"hr", ruleStyle);
  int thickness = 1;
  Color color = ruleStyle.textColor;
  int width = 100;
  bool percent = true;
  size_t pos = 0;
  std::u16string name;
  while (pos < params.size()) {
    std::u16string value = NextAttribute(params, pos, name);
    if (name == u"width") {
      percent = IsPercent(value);
      // Taken as a percentage of 100, "50%" yields the plain number 50, which is scaled further
      // down.
      width = ParseSize(value, 100);
    } else if (name == u"size") {
      thickness = ParseSize(value, thickness);
    } else if (name == u"color") {
      color = enabled_ ? ParseColor(value, color) : disabledColor_;
    }
  }
  width = Clamp(width, 0, limits::kMaxBoxSize);
  thickness = Clamp(thickness, 0, 255);
  int drawWidth = width;
  if (percent) {
    if (measuring_) {
      // The final width is not known while measuring, so the percentage is kept for StartLine and
      // DrawTextRun. The one pixel moves x_ off the line start, which makes the line count as not
      // empty.
      line_.rulePercent = std::min(line_.rulePercent + width, 10000);
      drawWidth = 1;
    } else {
      drawWidth = MulDiv(output_.Width(), width, 100);
    }
  }
  if (measuring_) {
    // Leaves 8 pixels beyond the thickness; the drawing pass puts the rule in the middle of the
    // line.
    line_.height = std::max(line_.height, thickness + 8);
    line_.alignment = style_.horizontalAlign;
  } else {
    int middle = y_ + line_.height / 2;
    canvas_->DrawLine(x_, middle, x_ + drawWidth, middle, color, 1, thickness);
  }
  x_ = SaturatingAdd(x_, drawWidth);
}

// The loaded text is placed in one piece: it is neither wrapped nor searched for tags. An id of 0
// means none was given.
void CMarkupDrawer::DrawStringResource(std::u16string_view params) {
  int id = 0;
  size_t pos = 0;
  std::u16string name;
  while (pos < params.size()) {
    std::u16string value = NextAttribute(params, pos, name);
    if (name == u"idres" || name == u"iddll") id = ParseSize(value, id);
  }
  if (id == 0) return;
  std::u16string text = canvas_->LoadStringResource(id);
  Size size = canvas_->TextExtent(text);
  int top = PlaceText(y_, size.cy);
  if (measuring_) {
    line_.alignment = style_.horizontalAlign;
  } else {
    AddHotArea(Rect{x_, top, x_ + size.cx, top + size.cy});
    canvas_->DrawTextAt(x_, top, text);
  }
  x_ = SaturatingAdd(x_, size.cx);
}

// Measuring opens a blank record at lineIndex_. Drawing loads the stored one and returns the x
// where its text begins.
int CMarkupDrawer::StartLine(int x) {
  if (measuring_) {
    line_ = MarkupLine{};
    line_.alignment = style_.horizontalAlign;
    if (lines_.size() <= static_cast<size_t>(lineIndex_)) lines_.resize(lineIndex_ + 1);
    lines_[lineIndex_] = line_;
    lineStartX_ = x;
    return x;
  }
  if (static_cast<size_t>(lineIndex_) < lines_.size()) {
    line_ = lines_[lineIndex_];
  } else {
    // More lines than measured (a narrower rectangle wrapped more): plain left lines.
    line_ = MarkupLine{};
    line_.height = metrics_.height;
  }
  const int available = output_.Width();
  // Now that the real width is known, the rules' share joins the line width before alignment uses
  // it.
  if (line_.rulePercent) line_.width += MulDiv(available, line_.rulePercent, 100);
  remainingWidth_ = line_.width;
  remainingBlanks_ = line_.blanks;
  if (line_.wrapped && line_.alignment == 3) {
    canvas_->SetJustification(available - line_.width, line_.blanks);
  } else {
    canvas_->SetJustification(0, 0);
  }
  int start = x;
  // With left 10, 300 pixels available and a line of 100, centred text starts at 110 and
  // right-aligned text at 210.
  if (line_.alignment == 1) start = output_.left + (available - line_.width) / 2;
  if (line_.alignment == 2) start = output_.left + available - line_.width;
  lineStartX_ = start;
  return start;
}

void CMarkupDrawer::NewLine(int count) {
  if (measuring_) {
    if (line_.height == 0) line_.height = metrics_.height;  // an empty line is as high as the font
    runLargestWidth_ = std::max(runLargestWidth_, x_ - output_.left);
    line_.width = x_ - output_.left;
    // Until here height holds only the part above the baseline; from now on it includes the
    // descent, as PlaceText and PlaceImage expect when drawing.
    line_.height = SaturatingAdd(line_.height, line_.descent);
    if (lines_.size() <= static_cast<size_t>(lineIndex_)) lines_.resize(lineIndex_ + 1);
    lines_[lineIndex_] = line_;
  }
  ++lineIndex_;
  // Uses the height of the line being left, so it must run before StartLine replaces line_. A
  // count of 2 moves down two such heights but uses one record. The product is formed in long long
  // to avoid overflow.
  y_ = SaturatingAdd(y_, static_cast<long long>(std::max(count, 1)) * line_.height);
  x_ = StartLine(output_.left);
}

// While measuring it collects the largest ascent and descent of the line; the returned top matters
// only when drawing.
int CMarkupDrawer::PlaceText(int lineTop, int textHeight) {
  if (measuring_) {
    line_.height = std::max(line_.height, metrics_.ascent);
    line_.descent = std::max(line_.descent, textHeight - metrics_.ascent);
    return lineTop;
  }
  switch (style_.verticalAlign) {
    case 1: return lineTop + (line_.height - metrics_.height) / 2;
    case 2: return lineTop + line_.height - metrics_.ascent;
    // Puts texts of different fonts on one baseline: with height 24 and descent 5, an ascent of 12
    // gives top 7 and an ascent of 19 gives top 0, both with the baseline at 19.
    case 3: return lineTop + line_.height - metrics_.ascent - line_.descent;
    default: return lineTop;
  }
}

// An image adds nothing to the descent; with alignment 3 its lower edge stands on the text's
// baseline.
int CMarkupDrawer::PlaceImage(int lineTop, int imageHeight) {
  if (measuring_) {
    line_.height = std::max(line_.height, imageHeight);
    return lineTop;
  }
  switch (style_.verticalAlign) {
    case 1: return lineTop + (line_.height - imageHeight) / 2;
    case 2: return lineTop + line_.height - imageHeight;
    case 3: return lineTop + line_.height - line_.descent - imageHeight;
    default: return lineTop;
  }
}

// Stops are counted from the left edge of the rectangle. Moving to the next stop uses up one of
// the count: with stops every 40 pixels, offset 50 and count 2 lead to 80 and then 120. tabWidth_
// must not be 0.
void CMarkupDrawer::Tab(int count) {
  if (count == 0) count = 1;
  int offset = x_ - output_.left;
  if (offset % tabWidth_ != 0) {
    x_ = output_.left + (FloorDiv(offset, tabWidth_) + 1) * tabWidth_;
    --count;
  }
  x_ = SaturatingAdd(x_, static_cast<long long>(count) * tabWidth_);
}

// Called from the drawing branches only, so measuring records no areas. Text outside a link is
// left out.
void CMarkupDrawer::AddHotArea(const Rect& rect) {
  if (style_.linkKind == 0) return;
  hotAreas_.push_back(MarkupHotArea{rect.left, rect.top, rect.right, rect.bottom, style_.linkKind,
                                    style_.linkNumber, style_.linkTarget});
}

}  // namespace markup
