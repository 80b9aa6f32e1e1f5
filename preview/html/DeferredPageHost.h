#pragma once
// What a page asks of its browser while it is parsed on a worker, and after. The
// browser fetches and parses a page off its window's thread (a page of 130,000
// pictures held that thread over a second): the page's document is made with this
// host, which answers the parse there without any window (the keys of images, the
// picture fetcher, text measured on a context of its own) and keeps what only the
// window's thread may do (the form controls, the title) until the browser takes the
// page on its thread. From then on it passes every question on to the browser.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CMiniBrowserCallbacks.h"
#include "CStringRowArray.h"
#include "GdiHtmlRendering.h"

namespace preview {

class DeferredPageHost : public CMiniBrowserCallbacks {
 public:
  explicit DeferredPageHost(std::shared_ptr<HtmlPictureFetcher> pictures) : pictures_(std::move(pictures)) {}

  HtmlTextMeasurer& Measurer() { return measurer_; }
  // On the window's thread, once the page's parse has ended: the forms the page
  // asked for are made by `browser`, the title given, and every later question
  // passed on to it.
  void Attach(CMiniBrowserCallbacks& browser);
  // Hands the browser the form fields the page gave, in order, while `more` says
  // so (a step of the window's thread at a time); true while some are still to go.
  bool MakeControls(const std::function<bool()>& more);
  bool ControlsPending() const { return handed_ < fields_.size(); }

  int OnParseProgress(int phase, int position, int total) override;
  void KeepAnswering() override;
  void OnLinkClicked(std::u16string_view target) override;
  void OnLinkHover(bool over, std::u16string_view target) override;
  void SetPageTitle(std::u16string_view text) override;
  std::optional<std::u16string> FetchPage(std::u16string_view url) override;
  std::shared_ptr<HtmlPictureFetcher> PictureFetcher() override { return pictures_; }
  std::u16string ImageKey(std::u16string_view url) override;
  void OnImagesLoaded(int finished, int total) override;
  int AddForm(std::u16string_view action, std::u16string_view method) override;
  int AddFormField(const HtmlFormField& field) override;
  void MoveControl(HtmlControlHandle control, int x, int y) override;
  void Redraw(const HtmlRect& rectangle) override;

 private:
  const std::shared_ptr<HtmlPictureFetcher> pictures_;
  GdiTextMeasurer measurer_;
  CMiniBrowserCallbacks* browser_ = nullptr;  // once attached
  std::vector<std::pair<std::u16string, std::u16string>> forms_;
  // The page's fields, taken by the browser in the page's order, so that each holds
  // the index the parse gave it.
  std::vector<HtmlFormField> fields_;
  std::size_t handed_ = 0;
  std::optional<std::u16string> title_;
};

}  // namespace preview
