#pragma once
// One page of the renderer: its elements, its links and its image store. Loading
// parses a page into elements; layout places them for a width; paint draws them; the
// pointer questions find links and mark selections. Portable: the window layer
// supplies the measurer, the picture decoder and the canvas.

#include <functional>
#include <string>
#include <string_view>

#include "BrowserElement.h"
#include "CBrowserImageCache.h"
#include "CMiniBrowserCallbacks.h"
#include "CStringRowArray.h"
#include "HtmlLayout.h"
#include "HtmlPainter.h"
#include "HtmlUrl.h"

namespace preview {

class CBrowserDocument : private LayoutImageSizer {
 public:
  // `callbacks` may be null: then nothing is fetched, forms make no controls and the
  // pointer questions answer nothing. What the pages make the document hold (their
  // text, elements and pictures) is charged to `budget` (a default one when null).
  CBrowserDocument(CMiniBrowserCallbacks* callbacks, HtmlTextMeasurer& measurer,
                   std::shared_ptr<HtmlImageDecoder> decoder, std::shared_ptr<PreviewBudget> budget = nullptr);
  ~CBrowserDocument() override;
  CBrowserDocument(const CBrowserDocument&) = delete;
  CBrowserDocument& operator=(const CBrowserDocument&) = delete;

  // Replaces the whole content. `baseUrl` resolves links and images and tells a ".txt"
  // page; `origin` says whether the page may reach the network for its resources.
  void Load(std::u16string_view page, std::u16string_view face, int fontHeight, HtmlColour textColour,
            std::u16string_view baseUrl, PageOrigin origin);
  // Lays the page out in the area; afterwards the area holds the page's extent, and
  // every host control has been moved to its field.
  void Layout(LayoutArea& area);
  // Moves every host control to its field as laid out (a page laid out on a worker,
  // before its controls were made).
  void PlaceControls();
  void Paint(HtmlCanvas& canvas, const HtmlRect& clip, int scrollX, int scrollY);
  // One step of a paint (PaintRequest): the element the next step resumes at, or
  // -1 once the paint is whole.
  int PaintStep(HtmlCanvas& canvas, const HtmlRect& clip, int scrollX, int scrollY, int resumeAt, int mostDrawn);
  // The drawn form field at the point (document coordinates) that the host keeps a
  // record of and has no control on, or null.
  BrowserElement* FieldAt(int x, int y);
  // The elements of the page's form fields, by the index the host keeps each under
  // (null where none is drawn).
  std::vector<BrowserElement*> FieldElements();
  // Document coordinates.
  void OnMouseMove(int x, int y);
  void OnClick(int x, int y);
  void SelectRect(const HtmlRect& rectangle);
  void InvalidateImage(int image);
  // Takes the pictures that arrived since the last call (CBrowserImageCache::
  // TakeArrivals). A picture whose box keeps its size is redrawn there; true when a
  // box changes its size, so that the page must be laid out again.
  bool ShowArrivedPictures();
  // The pictures of the part of the page shown (document coordinates) are loaded first.
  void PreferVisiblePictures(const HtmlRect& shown);
  void InvalidateLink(std::u16string_view target);
  void GetStats(int& items, int& images, int& links, int& level) const;
  bool IsLoading() const { return loading_; }
  // True once anything of the pages shown was left out to keep within the budget
  // (elements past the page limit, pictures the budget could not take).
  bool PartLeftOut() const { return images_.Budget()->LeftOut(); }
  const std::shared_ptr<PreviewBudget>& Budget() const { return images_.Budget(); }
  // True when a form field of the page shown holds more text than it was given.
  bool FieldTextLeftOut() const { return fieldTextLeftOut_; }

  const BrowserElementList& Elements() const { return elements_; }
  const CStringRowArray& Links() const { return links_; }
  std::int32_t HoveredLink() const { return hoveredLink_; }
  CBrowserImageCache& Images() { return images_; }

 private:
  void SizeImage(BrowserElement& image) override;
  // The size layout gives the image element: the page's request completed from the picture.
  HtmlPictureSize FittedSize(const BrowserElement& image);
  void KeepAnswering() override {
    if (callbacks_ != nullptr) callbacks_->KeepAnswering();
  }
  // The innermost linked element under the point (a box's content before the box).
  const BrowserElement* HitTest(const BrowserElementList& elements, int x, int y, int depth) const;
  template <typename Visit>
  void ForEach(BrowserElementList& elements, Visit visit, int depth = 0);

  CMiniBrowserCallbacks* const callbacks_;
  HtmlTextMeasurer& measurer_;
  int elementCount_ = 0;
  int deepestNesting_ = 0;
  BrowserElementList elements_;
  BudgetCharge pageCharge_;  // what the elements of the page shown hold
  CBrowserImageCache images_;
  CStringRowArray links_;
  std::int32_t backgroundColour_ = -1;
  int backgroundImage_ = -1;
  std::int32_t hoveredLink_ = -1;
  bool loading_ = false;
  bool fieldTextLeftOut_ = false;
};

}  // namespace preview
