#pragma once
// Form fields of a page: each becomes one text run that reserves the field's place.
// When the page has a host, a button, tick box or list is a real control the host
// creates for it; a text field or text area is the host's record of what it holds
// and is drawn by the renderer, its lines laid out here, where the page is parsed
// (off the window's thread). Lengths and counts read from the page are clamped, so
// a hostile "size" cannot make a run of millions of characters.

#include <memory>
#include <string_view>

#include "BrowserElement.h"
#include "CMiniBrowserCallbacks.h"
#include "CStringRowArray.h"

namespace preview {

// Field sizes in characters, columns and rows stay within these.
constexpr int kMaxFieldCharacters = 500;
constexpr int kMaxFieldRows = 200;
// The text a field holds (a value, a caption, a text area's content, an option):
// past this, its rest is left out, which the page says (FormFieldContext::textCut). A control's window holds
// and lays out all it is given, on the window's thread (millions of characters took
// it seconds): a text field's edit control, made when the user clicks into it,
// takes this many characters in a short step.
constexpr std::size_t kMostFieldText = 10000;
// A text area's: its window lays its lines out at a cost that grows with the square
// of its text (10,000 characters took Wine's six seconds, 2,000 a twentieth).
constexpr std::size_t kMostTextAreaText = 2000;

// The lines a field `width` pixels wide shows of `text` in that font, at most `rows`
// of them, '\n' between them, at the line ends the text has. `wrapped`, they are
// broken as an edit control breaks them, at the last space that fits, and inside a
// word too long for a line at its last character that fits; otherwise each goes as
// far as the field, its last character cut by the field's edge. Measures no more
// than the lines shown.
std::u16string FieldLines(std::u16string_view text, std::u16string_view face, int fontHeight, int width, int rows,
                          bool wrapped, HtmlTextMeasurer& measurer);

// Whether a word of `text` (characters between spaces and line ends) is wider than
// `width` pixels in that font. Wine's edit control breaks such a word into lines at
// a cost that grows with the square of its length (2,000 letters held the window's
// thread seconds), so a text area holding one is shown with its lines unbroken.
bool HoldsWordWiderThan(std::u16string_view text, std::u16string_view face, int fontHeight, int width,
                        HtmlTextMeasurer& measurer);

// The options one list holds: more are no list a reader scrolls through, and each
// costs the list's window memory and time to add. The rest are left out, as past
// the budget.
constexpr int kMostListOptions = 10000;

struct FormFieldContext {
  HtmlTextMeasurer& measurer;
  CMiniBrowserCallbacks* host;  // null: no controls, the renderer paints the fields
  int form = -1;
  std::u16string_view face;      // the running face and size, for radio buttons, check boxes
  int fontHeight = 15;           // and hidden fields
  std::int32_t alignment = kAlignLeft;
  bool preformatted = false;
  // What a list's options take while they are read is charged here (null: nothing).
  std::shared_ptr<PreviewBudget> budget;
  // Set when a field holds more text than it is given (null: not told).
  bool* textCut = nullptr;
};

// "<input" of every type but "image" (which the parser makes into a linked image);
// null for an unknown type.
std::unique_ptr<BrowserElement> MakeInputField(const CStringRowArray& attributes, const FormFieldContext& context);

// "<select": `content` runs from after the tag's ">" to "</select".
std::unique_ptr<BrowserElement> MakeSelectField(const CStringRowArray& attributes, std::u16string_view content,
                                                const FormFieldContext& context);

// "<textarea": `content` runs from after the tag's ">" to "</textarea".
std::unique_ptr<BrowserElement> MakeTextAreaField(const CStringRowArray& attributes, std::u16string_view content,
                                                  const FormFieldContext& context);

// The "type" of an input, lower-cased; "text" when it has none.
std::u16string InputType(const CStringRowArray& attributes);

}  // namespace preview
