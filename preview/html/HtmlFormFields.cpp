/*
 * Turns the form tags of a page into text run elements that have a field's size and look. Each
 * maker reads and limits its attributes, measures a sample or the field's own text for the size,
 * adds room for the edges, and lays out what is drawn. What the field really holds goes into a
 * separate record through RecordField, so the drawn text may be shortened or starred while the
 * record keeps the value. Nothing is recorded without a host, but the elements are made all the
 * same.
 */
#include "HtmlFormFields.h"

#include <algorithm>
#include <string>

#include "HtmlAttributes.h"
#include "HtmlEntities.h"
#include "HtmlTagTable.h"
#include "HtmlText.h"

namespace preview {

namespace {

constexpr std::u16string_view kFieldFace = u"MS Sans serif";
constexpr std::u16string_view kTextAreaFace = u"Courier New";
constexpr int kFieldFontHeight = 15;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kSilver = 0xC0C0C0;
// The side in pixels of a radio button or tick box, whatever font runs around it.
constexpr int kTickSize = 13;

// The fallback stands in only for an attribute that is missing; one found empty stays empty. The
// view does not own its characters, so the attributes must outlive it.
std::u16string_view AttributeOr(const CStringRowArray& attributes, std::u16string_view name,
                                std::u16string_view fallback) {
  const char16_t* value = FindHtmlAttribute(attributes, name);
  return value != nullptr ? std::u16string_view(value) : fallback;
}

// With a maximum of 500, "9999" gives 500, and "0" or "-3" gives 1. The fallback is returned as it
// is, without clamping.
int ClampedAttribute(const CStringRowArray& attributes, std::u16string_view name, int fallback, int maximum) {
  const char16_t* value = FindHtmlAttribute(attributes, name);
  if (value == nullptr) return fallback;
  return std::clamp(ReadHtmlInteger(value), 1, maximum);
}

// The look shared by the visible fields. The two-pixel edge is what the makers allow for when they
// add 4 to a height: 2 above and 2 below.
TextRunStyle FieldStyle(const FormFieldContext& context, std::u16string_view face, int height,
                        std::int32_t edgeColour, std::int32_t background) {
  TextRunStyle style;
  style.edges = kEdgeFrame;
  style.edgeWidth = 2;
  style.edgeColour = edgeColour;
  style.face = face;
  style.fontHeight = height;
  style.backgroundColour = background;
  style.alignment = context.alignment;
  style.preformatted = context.preformatted;
  return style;
}

std::u16string Trimmed(std::u16string_view text) {
  while (!text.empty() && IsHtmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsHtmlSpace(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

// A field's text within kMostFieldText, never ending in the first half of a pair;
// the page then says that a field's text is left out.
std::u16string_view FieldText(std::u16string_view text, const FormFieldContext& context,
                               std::size_t most = kMostFieldText) {
  // Text of exactly `most` characters is whole and reports no cut.
  if (text.size() <= most) return text;
  std::size_t kept = most;
  // With a limit of 10000 and the first half of a pair at index 9999, 9999 characters are kept.
  // `most` must be at least 1 for this look back.
  if (text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF) --kept;
  // Only ever set, not cleared, so one flag can gather the cuts of many fields.
  if (context.textCut != nullptr) *context.textCut = true;
  return text.substr(0, kept);
}

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// Past the line end at `at` ("\r\n" is one).
std::size_t PastLineEnd(std::u16string_view text, std::size_t at) {
  // With "\r\n" at 3 the next line starts at 5, with a lone "\r" or "\n" at 4. At the end of the
  // text the result stays at its size.
  if (at < text.size() && text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') return at + 2;
  return std::min(at + 1, text.size());
}

// `count` characters from `at`, one fewer where the last would be the first half of a pair.
std::size_t WholeCharacters(std::u16string_view text, std::size_t at, std::size_t count) {
  // `at + count` must lie within the text. A count of 1 is kept even for half a pair, since
  // returning 0 would leave FieldLines on the same character.
  if (count > 1 && text[at + count - 1] >= 0xD800 && text[at + count - 1] <= 0xDBFF) --count;
  return count;
}

// The host's record of a field: what it holds, for its form and for the control made
// once the focus reaches it. `form` -1: a field of no form (a plain button).
void RecordField(BrowserElement& field, const FormFieldContext& context, HtmlFormField record, bool inForm = true) {
  // Without a host the element is still drawn, but keeps no link to a record.
  if (context.host == nullptr) return;
  record.form = inForm ? context.form : -1;
  field.field = context.host->AddFormField(record);
}

HtmlFormField TextRecord(std::u16string_view text, std::u16string_view name) {
  HtmlFormField record;
  record.text = text;
  record.name = name;
  return record;
}

}  // namespace

std::u16string FieldLines(std::u16string_view text, std::u16string_view face, int fontHeight, int width, int rows,
                          bool wrapped, HtmlTextMeasurer& measurer) {
  // Keeps `width + 1u` below from wrapping round to a huge count when the field has no room
  // inside.
  width = std::max(width, 1);
  std::u16string lines;
  std::size_t at = 0;
  for (int line = 0; line < rows && at < text.size(); ++line) {
    std::size_t end = at;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    // No character is drawn narrower than a pixel but those that draw nothing: a
    // line never holds more than the field's pixels, however long the text.
    const std::u16string_view measured = text.substr(at, std::min<std::size_t>(end - at, width + 1u));
    const std::size_t fits = measurer.FitText(face, fontHeight, false, false, measured, width);
    std::size_t taken = 0, next = 0;
    // True only when the whole rest of the line was measured and fits, as a longer line has more
    // characters than were measured. An empty line also comes here: it takes nothing and moves
    // past its line end, so blank lines are kept.
    if (fits >= end - at) {
      taken = end - at;
      next = PastLineEnd(text, end);
    } else if (!wrapped) {
      // As far as it goes, its last character cut by the field's edge.
      taken = WholeCharacters(text, at, std::min(fits + 1, measured.size()));
      // What lies beyond the field's edge is skipped up to the next line end, so each line of the
      // text takes one row.
      next = PastLineEnd(text, end);
    } else {
      // Looks one character past what fits, so a space just after it counts. For "one two three"
      // with 7 fitting, the space at 7 is found: "one two" is taken and the next line starts at 8.
      const std::size_t space = measured.substr(0, std::min(fits + 1, measured.size())).find_last_of(u' ');
      if (space != std::u16string_view::npos && space > 0) {
        taken = space;
        next = at + space + 1;
      } else {
        // Also reached when the only space is the first character, where breaking would give an
        // empty line. Taking at least one character keeps the loop moving even when none fits.
        taken = WholeCharacters(text, at, std::max<std::size_t>(fits, 1));
        next = at + taken;
      }
    }
    // Put before each line but the first, so a text ending in a line end gets no extra empty line.
    if (line > 0) lines += u'\n';
    lines.append(text.substr(at, taken));
    at = next;
  }
  return lines;
}

bool HoldsWordWiderThan(std::u16string_view text, std::u16string_view face, int fontHeight, int width,
                        HtmlTextMeasurer& measurer) {
  for (std::size_t at = 0; at < text.size();) {
    // With no separator left the word ends with the text. Two separators in a row give an empty
    // word, which is not measured.
    const std::size_t end = std::min(text.find_first_of(u" \t\r\n", at), text.size());
    // No character is drawn narrower than a pixel but those that draw nothing.
    if (end > at && measurer.FitText(face, fontHeight, false, false,
                                     text.substr(at, std::min<std::size_t>(end - at, std::max(width, 0) + 1u)),
                                     width) < end - at)
      return true;
    // Steps over the separator; after the last word this passes the text's size and ends the loop.
    at = end + 1;
  }
  return false;
}

// Lower-casing lets MakeInputField compare types exactly: "CheckBox" and "checkbox" are one type.
std::u16string InputType(const CStringRowArray& attributes) {
  std::u16string type(AttributeOr(attributes, u"type", u"text"));
  for (char16_t& c : type) c = HtmlAsciiLower(c);
  return type;
}

std::unique_ptr<BrowserElement> MakeInputField(const CStringRowArray& attributes, const FormFieldContext& context) {
  const std::u16string type = InputType(attributes);
  // Used only by text and password fields; the other types take their size from their caption or a
  // fixed number.
  const int size = ClampedAttribute(attributes, u"size", 10, kMaxFieldCharacters);
  const std::u16string_view value = FieldText(AttributeOr(attributes, u"value", u""), context);
  const std::u16string_view name = FieldText(AttributeOr(attributes, u"name", u""), context);

  if (type == u"text" || type == u"password") {
    const bool password = type == u"password";
    // The zeros serve only to measure a field `size` characters wide, and are replaced by the real
    // text below.
    auto field = MakeTextElement(std::u16string(static_cast<std::size_t>(size), u'0'),
                                 FieldStyle(context, kFieldFace, kFieldFontHeight, kEdgeSunken, kWhite),
                                 context.measurer);
    field->width += 8;
    field->height += 4;
    // Taken after the width has grown, so the lines are laid out in the space left between the two
    // edges.
    const int inside = field->width - 2 * field->edgeWidth;
    // A password shows a star a character, as far as the field goes.
    const std::u16string stars(std::min<std::size_t>(value.size(), static_cast<std::size_t>(inside) + 1), u'*');
    // One row is laid out, so a value holding a line end shows only what comes before it. Stars
    // replace the value here alone; the record below keeps the value itself.
    field->text = FieldLines(password ? std::u16string_view(stars) : value, kFieldFace, kFieldFontHeight, inside, 1,
                             false, context.measurer);
    field->fieldLines = 1;
    const char16_t* maximum = FindHtmlAttribute(attributes, u"maxlength");
    // A missing or negative maximum becomes 0.
    const int maximumLength = maximum != nullptr ? std::max(ReadHtmlInteger(maximum), 0) : 0;
    HtmlFormField record = TextRecord(value, name);
    record.maximumLength = maximumLength;
    record.password = password;
    RecordField(*field, context, std::move(record));
    return field;
  }
  if (type == u"button" || type == u"submit") {
    // The caption itself is measured, so the button is as wide as its text plus 8 pixels.
    auto field = MakeTextElement(value, FieldStyle(context, kFieldFace, kFieldFontHeight, kEdgeRaised, kSilver),
                                 context.measurer);
    field->width += 8;
    field->height += 4;
    // A plain button belongs to no form: clicking it submits nothing.
    HtmlFormField record = TextRecord(value, name);
    record.kind = HtmlFormField::Kind::kPush;
    // Only a submit button is tied to the context's form; a plain one is recorded with form -1.
    RecordField(*field, context, std::move(record), type == u"submit");
    return field;
  }
  if (type == u"radio" || type == u"checkbox") {
    auto field = MakeTextElement(u"    ", FieldStyle(context, context.face, context.fontHeight, kEdgeSunken, kWhite),
                                 context.measurer);
    field->width = kTickSize;
    field->height = kTickSize;
    const bool radio = type == u"radio";
    field->fieldMark = radio ? kMarkDot : kMarkTick;
    // The attribute's presence decides, not its value: checked="false" is ticked too.
    field->checked = FindHtmlAttribute(attributes, u"checked") != nullptr ? 1 : 0;
    HtmlFormField record = TextRecord(value, name);
    record.kind = radio ? HtmlFormField::Kind::kRadio : HtmlFormField::Kind::kCheck;
    record.checked = field->checked != 0;
    RecordField(*field, context, std::move(record));
    return field;
  }
  if (type == u"hidden") {
    // A style without a frame and a size of nothing keep the field out of sight, yet it is still
    // an element with a record, so its name and value belong to the form.
    TextRunStyle style;
    style.face = context.face;
    style.fontHeight = context.fontHeight;
    style.backgroundColour = kWhite;
    style.alignment = context.alignment;
    style.preformatted = context.preformatted;
    auto field = MakeTextElement(u"", style, context.measurer);
    field->width = 0;
    field->height = 0;
    HtmlFormField record = TextRecord(value, name);
    record.hidden = true;
    RecordField(*field, context, std::move(record));
    return field;
  }
  // An unknown type records nothing and makes no element; the caller must expect null.
  return nullptr;
}

std::unique_ptr<BrowserElement> MakeSelectField(const CStringRowArray& attributes, std::u16string_view content,
                                                const FormFieldContext& context) {
  // One row an option: the text shown first, its value second.
  CStringRowArray options;
  // Each option's row: its two texts and the strings holding them. Past the budget
  // the list holds the options read until then.
  constexpr std::uint64_t kOptionRowBytes = 160;
  BudgetCharge optionsHeld(context.budget, 0);
  // The first option is shown when none is marked; when several are, the last one marked wins.
  int selected = 0;
  // Whatever stands before the first option tag is passed over.
  std::size_t pos = content.find(u'<');
  while (pos != std::u16string_view::npos && MatchHtmlTag(content, pos) != kTagOption) pos = content.find(u'<', pos + 1);
  while (pos != std::u16string_view::npos) {
    // A list of hundreds of thousands of options takes seconds to read and measure.
    if (context.host != nullptr) context.host->KeepAnswering();
    const std::size_t textStart = PastTagEnd(content, pos);
    CStringRowArray optionAttributes;
    ParseHtmlAttributes(content.substr(pos, textStart - pos), optionAttributes);
    // An option has no need of a closing tag: its text runs to the next option tag, or to the end
    // of the content.
    std::size_t next = content.find(u'<', textStart);
    while (next != std::u16string_view::npos && MatchHtmlTag(content, next) != kTagOption) next = content.find(u'<', next + 1);
    std::u16string text = Trimmed(content.substr(textStart, (next == std::u16string_view::npos ? content.size() : next) - textStart));
    // Decoding follows trimming, so a space written as an entity at either end stays in the text.
    DecodeHtmlEntities(text);
    // FieldText returns the start of its text, so its length is enough to cut by. Coming after
    // decoding, the limit counts characters as shown.
    text.resize(FieldText(text, context).size());
    const std::u16string_view value = FieldText(AttributeOr(optionAttributes, u"value", u""), context);
    // Reached only when one more option is found, so a list of exactly kMostListOptions is not
    // marked as cut.
    if (options.GetCount() == kMostListOptions) {
      if (context.budget) context.budget->MarkLeftOut();
      break;
    }
    // Charged before the row is added: a text of 5 and a value of 2 characters cost 160 + 7 * 2 =
    // 174 bytes.
    if (!optionsHeld.Grow(kOptionRowBytes + (text.size() + value.size()) * sizeof(char16_t))) break;
    // The count before AddRow is the index of the row about to be added. Coming after both limits,
    // it cannot name an option that was left out.
    if (FindHtmlAttribute(optionAttributes, u"selected") != nullptr) selected = options.GetCount();
    const int row = options.AddRow() - 1;
    options.AppendToRow(row, text.c_str(), static_cast<int>(text.size()));
    options.AppendToRow(row, value.data(), static_cast<int>(value.size()));
    pos = next;
  }

  // All options are measured, not just the one shown, so the field's width does not depend on the
  // selection.
  int widest = 0;
  for (int i = 0; i < options.GetCount(); ++i) {
    if (context.host != nullptr) context.host->KeepAnswering();
    int length = 0;
    const char16_t* text = options.GetRow(i).Get(0, &length);
    widest = std::max(widest, context.measurer.MeasureText(kFieldFace, kFieldFontHeight, false, false,
                                                           std::u16string_view(text, static_cast<std::size_t>(length))).width);
  }
  // The option shown is the one selected, as its list shows it.
  int shownLength = 0;
  // A list without options shows an empty text, and row 0 is not asked for.
  const char16_t* shown = options.GetCount() > 0 ? options.GetRow(selected).Get(0, &shownLength) : u"";
  auto field = MakeTextElement(std::u16string_view(shown, static_cast<std::size_t>(shownLength)),
                               FieldStyle(context, kFieldFace, kFieldFontHeight, kEdgeSunken, kWhite), context.measurer);
  // The height of a line of the field's font, whatever the option shown holds.
  field->height = std::max(field->height,
                           context.measurer.MeasureText(kFieldFace, kFieldFontHeight, false, false, u"0").height);
  // Replaces the measured width: the widest option, a scroll bar's width for the drop-down mark,
  // and 8 pixels more.
  field->width = widest + context.measurer.ScrollBarWidth() + 8;
  field->height += 4;
  field->fieldMark = kMarkDropDown;
  HtmlFormField record = TextRecord(u"", AttributeOr(attributes, u"name", u""));
  record.kind = HtmlFormField::Kind::kList;
  // The rows are moved out here, so everything that reads `options`, the shown text included, must
  // come before.
  record.options = std::make_shared<const CStringRowArray>(std::move(options));
  record.selected = selected;
  RecordField(*field, context, std::move(record));
  return field;
}

std::unique_ptr<BrowserElement> MakeTextAreaField(const CStringRowArray& attributes, std::u16string_view content,
                                                  const FormFieldContext& context) {
  // Cut before anything is measured, so the word check, the drawn lines and the record all see the
  // same text.
  content = FieldText(content, context, kMostTextAreaText);
  const int columns = ClampedAttribute(attributes, u"cols", 15, kMaxFieldCharacters);
  const int rows = ClampedAttribute(attributes, u"rows", 3, kMaxFieldRows);
  // One space is measured as the cell of the grid, which works because Courier New gives each
  // character the same width.
  auto field = MakeTextElement(u" ", FieldStyle(context, kTextAreaFace, kFieldFontHeight, kEdgeSunken, kWhite),
                               context.measurer);
  // With a cell 9 pixels wide and 15 columns this is 15 * 9 + 4 = 139; less two edges of 2, the
  // inside is 135, exactly 15 cells.
  field->width = columns * field->width + 4;
  field->height = rows * field->height + 4;
  const int inside = field->width - 2 * field->edgeWidth;
  // Decided once and used both for the drawn lines and in the record, so the host is told of the
  // same line breaking as is drawn.
  const bool wrapped = !HoldsWordWiderThan(content, kTextAreaFace, kFieldFontHeight, inside, context.measurer);
  field->text = FieldLines(content, kTextAreaFace, kFieldFontHeight, inside, rows, wrapped, context.measurer);
  // The rows the field has room for, not the number of lines its text fills.
  field->fieldLines = rows;
  HtmlFormField record = TextRecord(content, AttributeOr(attributes, u"name", u""));
  record.multiline = true;
  record.wrapped = wrapped;
  RecordField(*field, context, std::move(record));
  return field;
}

}  // namespace preview
