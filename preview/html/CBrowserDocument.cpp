/*
 * Turns one page's text into a tree of elements and answers layout, paint, pointer and redraw
 * requests from it. Load replaces the tree, Layout then gives the elements their boxes, and later
 * requests compare points and rectangles with those boxes. Elements name pictures by index into
 * images_ and targets by index into row 0 of links_, so pointers and link indices taken before a
 * Load are stale after it. Pictures arrive later: ShowArrivedPictures redraws them or asks its
 * caller for another Layout.
 */
#include "CBrowserDocument.h"

#include <algorithm>
#include <climits>

#include "HtmlParser.h"

namespace preview {

namespace {

// The left and top edges belong to the box, the right and bottom do not: x 10 with width 5 holds
// 10 to 14. The sums are widened so that a box near the largest int cannot overflow.
bool Contains(const BrowserElement& e, int x, int y) {
  return x >= e.x && y >= e.y && static_cast<long long>(x) < static_cast<long long>(e.x) + e.width &&
         static_cast<long long>(y) < static_cast<long long>(e.y) + e.height;
}

HtmlRect RectOf(const BrowserElement& e) { return {e.x, e.y, e.x + e.width, e.y + e.height}; }

}  // namespace

CBrowserDocument::CBrowserDocument(CMiniBrowserCallbacks* callbacks, HtmlTextMeasurer& measurer,
                                   std::shared_ptr<HtmlImageDecoder> decoder, std::shared_ptr<PreviewBudget> budget)
    : callbacks_(callbacks), measurer_(measurer), images_(callbacks, std::move(decoder), std::move(budget)) {
  // GetStats and InvalidateLink read row 0 even before the first Load, so it must exist from the
  // start.
  links_.AddRow();
}

CBrowserDocument::~CBrowserDocument() {
  images_.Stop();
  elements_.clear();
}

void CBrowserDocument::Load(std::u16string_view page, std::u16string_view face, int fontHeight,
                            HtmlColour textColour, std::u16string_view baseUrl, PageOrigin origin) {
  loading_ = true;
  elements_.clear();
  // The old page's charge goes back before parsing, so that the new page is not measured against a
  // budget still holding both.
  pageCharge_ = BudgetCharge();
  images_.ReleaseBitmaps();
  hoveredLink_ = -1;

  HtmlPageSettings settings;
  settings.face = face;
  settings.fontHeight = fontHeight;
  settings.textColour = textColour;
  settings.baseUrl = baseUrl;
  settings.origin = origin;
  settings.budget = images_.Budget();
  ParsedHtmlPage parsed;
  {
    // A guard object, so the downloads are released even if parsing throws. It ends with this
    // block, once the parser has named the page's pictures.
    struct HeldDownloads {
      explicit HeldDownloads(CBrowserImageCache& store) : store(store) { store.HoldDownloads(); }
      ~HeldDownloads() { store.ReleaseDownloads(); }
      CBrowserImageCache& store;
    } held(images_);
    parsed = ParseHtmlPage(page, settings, measurer_, images_, callbacks_);
  }
  elements_ = std::move(parsed.elements);
  pageCharge_ = std::move(parsed.charge);
  links_ = std::move(parsed.links);
  backgroundColour_ = static_cast<std::int32_t>(parsed.backgroundColour);
  backgroundImage_ = parsed.backgroundImage;
  elementCount_ = parsed.elementCount;
  deepestNesting_ = parsed.deepestNesting;
  fieldTextLeftOut_ = parsed.fieldTextCut;
  if (callbacks_ != nullptr) {
    if (parsed.title) callbacks_->SetPageTitle(*parsed.title);
    const int length = static_cast<int>(std::min<std::size_t>(page.size(), INT_MAX));
    callbacks_->OnParseProgress(0, length, length);
  }
  loading_ = false;
}

// A requested 0 means "not given" and is completed from the picture. A request of 120 by 0 against
// the 60 by 40 placeholder gives 120 by 80. Without a store entry (index -1) the request stands,
// and only the clamp applies.
HtmlPictureSize CBrowserDocument::FittedSize(const BrowserElement& image) {
  int width = image.requestedWidth, height = image.requestedHeight;
  if (const CBrowserImage* picture = images_.GetImage(image.image)) picture->FitSize(width, height);
  return {std::clamp(width, 0, kMaxLayoutPixels), std::clamp(height, 0, kMaxLayoutPixels)};
}

void CBrowserDocument::SizeImage(BrowserElement& image) {
  if (callbacks_ != nullptr) callbacks_->OnParseProgress(1, image.image, images_.GetCount());
  const HtmlPictureSize size = FittedSize(image);
  image.width = size.width;
  image.height = size.height;
}

void CBrowserDocument::Layout(LayoutArea& area) {
  if (!LayoutDocument(elements_, area, *this, &measurer_)) images_.Budget()->MarkLeftOut();
  PlaceControls();
}

void CBrowserDocument::PlaceControls() {
  if (callbacks_ == nullptr) return;
  ForEach(elements_, [this](BrowserElement& e, const BrowserElement*) {
    if (e.control != kNoControl) callbacks_->MoveControl(e.control, e.x, e.y);
  });
}

void CBrowserDocument::Paint(HtmlCanvas& canvas, const HtmlRect& clip, int scrollX, int scrollY) {
  PaintStep(canvas, clip, scrollX, scrollY, 0, PaintRequest().mostDrawn);
}

int CBrowserDocument::PaintStep(HtmlCanvas& canvas, const HtmlRect& clip, int scrollX, int scrollY, int resumeAt,
                                int mostDrawn) {
  PaintRequest request;
  request.clip = clip;
  request.scrollX = scrollX;
  request.scrollY = scrollY;
  request.hoveredLink = hoveredLink_;
  request.pageColour = backgroundColour_;
  request.pageImage = backgroundImage_;
  request.resumeAt = resumeAt;
  request.mostDrawn = mostDrawn;
  return PaintElements(elements_, canvas, images_, request);
}

// ForEach cannot stop early, so the test on `found` keeps the first match in document order, a
// parent before its children.
BrowserElement* CBrowserDocument::FieldAt(int x, int y) {
  BrowserElement* found = nullptr;
  ForEach(elements_, [&](BrowserElement& e, const BrowserElement*) {
    if (found == nullptr && e.field >= 0 && e.width > 0 && e.control == kNoControl && Contains(e, x, y)) found = &e;
  });
  return found;
}

// The list grows to the highest index met: fields 0 and 2 give three entries with null at 1. The
// pointers belong to elements_ and last until the next Load.
std::vector<BrowserElement*> CBrowserDocument::FieldElements() {
  std::vector<BrowserElement*> fields;
  ForEach(elements_, [&](BrowserElement& e, const BrowserElement*) {
    if (e.field < 0) return;
    if (static_cast<std::size_t>(e.field) >= fields.size()) fields.resize(static_cast<std::size_t>(e.field) + 1);
    fields[static_cast<std::size_t>(e.field)] = &e;
  });
  return fields;
}

// Children are searched even when the point is outside their parent's box, since content may reach
// beyond it. The first match in document order wins among siblings.
const BrowserElement* CBrowserDocument::HitTest(const BrowserElementList& elements, int x, int y, int depth) const {
  if (depth > kMaxLayoutNesting) return nullptr;
  for (const auto& e : elements) {
    if (const BrowserElement* inner = HitTest(e->children, x, y, depth + 1)) return inner;
    if (e->link >= 0 && Contains(*e, x, y)) return e.get();
  }
  return nullptr;
}

void CBrowserDocument::OnMouseMove(int x, int y) {
  if (callbacks_ == nullptr) return;
  const BrowserElement* hit = HitTest(elements_, x, y, 0);
  hoveredLink_ = hit != nullptr ? hit->link : -1;
  if (hit != nullptr) callbacks_->OnLinkHover(true, links_.GetRow(0).Get(hit->link));
  else callbacks_->OnLinkHover(false, u"");
}

// The hover state is settled before the callback, because a page loaded from inside it resets
// hoveredLink_ and frees `hit`; nothing here may touch either afterwards.
void CBrowserDocument::OnClick(int x, int y) {
  if (callbacks_ == nullptr) return;
  const BrowserElement* hit = HitTest(elements_, x, y, 0);
  hoveredLink_ = hit != nullptr ? hit->link : -1;
  // The target is copied: following it loads a new page and frees this one's links.
  if (hit != nullptr) callbacks_->OnLinkClicked(std::u16string(links_.GetRow(0).Get(hit->link)));
}

void CBrowserDocument::SelectRect(const HtmlRect& r) {
  const bool empty = r.left == r.right && r.top == r.bottom;
  ForEach(elements_, [&](BrowserElement& e, const BrowserElement* next) {
    const bool startsTable = e.kind == kElementBreak && next != nullptr && next->kind == kElementBox;
    if (!(e.kind == kElementText || (e.kind == kElementBreak && !startsTable))) return;
    const int left = e.x, top = e.y, right = e.x + e.width, bottom = e.y + e.height;
    // Lines between the first and the last are taken whole, as text selection does.
    const bool firstLine = top > r.top && top <= r.bottom && left < r.right;
    // Take a rectangle of x 50 to 80, y 10 to 50. Text at x 200, y 20 to 40 is selected here
    // although it lies right of the rectangle; text at x 0 to 30, y 5 to 25 fails all three tests,
    // being left of the start on the first line.
    const bool lastLine = bottom > r.top && bottom <= r.bottom && left > r.left;
    const bool overlaps = left <= r.right && right >= r.left && top <= r.bottom && bottom >= r.top;
    e.selected = !empty && (firstLine || lastLine || overlaps) ? 1 : 0;
  });
}

void CBrowserDocument::InvalidateImage(int image) {
  if (callbacks_ == nullptr) return;
  ForEach(elements_, [&](BrowserElement& e, const BrowserElement*) {
    if (e.kind == kElementImage && e.image == image) callbacks_->Redraw(RectOf(e));
  });
}

// The arrivals are consumed by this call, so a caller that gets true must lay out again: nothing
// was redrawn, and the next call will not report them.
bool CBrowserDocument::ShowArrivedPictures() {
  const std::vector<int> arrived = images_.TakeArrivals();
  if (arrived.empty()) return false;
  // Binary search relies on TakeArrivals returning its indices sorted.
  const auto hasArrived = [&](int image) { return image >= 0 && std::binary_search(arrived.begin(), arrived.end(), image); };
  bool resized = false;
  std::vector<HtmlRect> changed;
  ForEach(elements_, [&](BrowserElement& e, const BrowserElement*) {
    if (resized) return;
    if (e.kind == kElementImage && hasArrived(e.image)) {
      const HtmlPictureSize size = FittedSize(e);
      if (size.width != e.width || size.height != e.height) resized = true;
      else changed.push_back(RectOf(e));
    }
    if (hasArrived(e.backgroundImage)) changed.push_back(RectOf(e));
  });
  if (resized || callbacks_ == nullptr) return resized;
  // Many pictures at once, or the page's background: the whole page is drawn again,
  // rather than a rectangle for each.
  constexpr std::size_t kMostRedrawnRectangles = 64;
  if (hasArrived(backgroundImage_) || changed.size() > kMostRedrawnRectangles) {
    // A quarter of the int range leaves room for the scroll offset and for right minus left,
    // 1073741823, to be computed without overflow.
    callbacks_->Redraw(HtmlRect{INT_MIN / 4, INT_MIN / 4, INT_MAX / 4, INT_MAX / 4});
    return false;
  }
  for (const HtmlRect& rectangle : changed) callbacks_->Redraw(rectangle);
  return false;
}

// Boxes that only touch the shown area do not count: with the area ending at y 600, a picture
// starting at 600 is not preferred.
void CBrowserDocument::PreferVisiblePictures(const HtmlRect& shown) {
  std::vector<int> visible;
  if (backgroundImage_ >= 0) visible.push_back(backgroundImage_);
  ForEach(elements_, [&](BrowserElement& e, const BrowserElement*) {
    const HtmlRect r = RectOf(e);
    if (r.left >= shown.right || shown.left >= r.right || r.top >= shown.bottom || shown.top >= r.bottom) return;
    if (e.kind == kElementImage && e.image >= 0) visible.push_back(e.image);
    if (e.backgroundImage >= 0) visible.push_back(e.backgroundImage);
  });
  images_.PreferVisible(visible);
}

void CBrowserDocument::InvalidateLink(std::u16string_view target) {
  if (callbacks_ == nullptr) return;
  const CStringRow& targets = links_.GetRow(0);
  int link = -1;
  for (int i = 0; i < targets.GetCount() && link < 0; ++i)
    if (target == targets.Get(i)) link = i;
  if (link < 0) return;
  ForEach(elements_, [&](BrowserElement& e, const BrowserElement*) {
    if (e.link == link) callbacks_->Redraw(RectOf(e));
  });
}

// The image count covers the whole store, which keeps its entries from earlier pages; the other
// figures are those of the last Load.
void CBrowserDocument::GetStats(int& items, int& images, int& links, int& level) const {
  items = elementCount_;
  images = images_.GetCount();
  links = links_.GetRow(0).GetCount();
  level = deepestNesting_;
}

// Visits a parent before its children and passes the next sibling, null for the last one, which
// SelectRect needs. The walk holds references into the list, so a visitor must not replace it.
// Elements nested deeper than kMaxLayoutNesting are skipped, as in HitTest.
template <typename Visit>
void CBrowserDocument::ForEach(BrowserElementList& elements, Visit visit, int depth) {
  if (depth > kMaxLayoutNesting) return;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    visit(*elements[i], i + 1 < elements.size() ? elements[i + 1].get() : nullptr);
    ForEach(elements[i]->children, visit, depth + 1);
  }
}

}  // namespace preview
