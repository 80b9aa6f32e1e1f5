/*
 * Stands between a page's parse and its browser, and branches on whether `browser_` is set. Until
 * Attach, forms, fields and the title are stored while clicks, redraws and moves are dropped;
 * afterwards calls go straight through. Attach replays the forms and the title at once, but the
 * fields wait for MakeControls, which hands them over in steps.
 */
#include "DeferredPageHost.h"

#include "HtmlFetch.h"

namespace preview {

void DeferredPageHost::Attach(CMiniBrowserCallbacks& browser) {
  browser_ = &browser;
  // Replayed in the order the parse added them, the order by which AddForm numbered them.
  for (const auto& [action, method] : forms_) browser.AddForm(action, method);
  forms_.clear();
  if (title_) browser.SetPageTitle(*title_);
  title_.reset();
}

// Before Attach this makes nothing and just tells whether fields wait. `more` is asked before each
// field, so a refusal leaves `handed_` at the next one and a later call resumes there.
bool DeferredPageHost::MakeControls(const std::function<bool()>& more) {
  if (browser_ == nullptr) return ControlsPending();
  while (ControlsPending() && more()) browser_->AddFormField(fields_[handed_++]);
  if (!ControlsPending()) {
    // With the list emptied, `handed_` must go back to 0 too, since ControlsPending compares it
    // with the list's size.
    fields_.clear();
    fields_.shrink_to_fit();
    handed_ = 0;
  }
  return ControlsPending();
}

int DeferredPageHost::OnParseProgress(int phase, int position, int total) {
  // The parse's progress is not shown: the view says that the page loads.
  return browser_ != nullptr ? browser_->OnParseProgress(phase, position, total) : phase;
}

void DeferredPageHost::KeepAnswering() {
  if (browser_ != nullptr) browser_->KeepAnswering();
}

void DeferredPageHost::OnLinkClicked(std::u16string_view target) {
  if (browser_ != nullptr) browser_->OnLinkClicked(target);
}

void DeferredPageHost::OnLinkHover(bool over, std::u16string_view target) {
  if (browser_ != nullptr) browser_->OnLinkHover(over, target);
}

void DeferredPageHost::SetPageTitle(std::u16string_view text) {
  if (browser_ != nullptr) browser_->SetPageTitle(text);
  else title_ = std::u16string(text);
}

std::optional<std::u16string> DeferredPageHost::FetchPage(std::u16string_view url) {
  return browser_ != nullptr ? browser_->FetchPage(url) : std::nullopt;
}

std::u16string DeferredPageHost::ImageKey(std::u16string_view url) { return ImageKeyOfUrl(url); }

void DeferredPageHost::OnImagesLoaded(int finished, int total) {
  // The pictures are held until the browser takes the page: none loads before.
  if (browser_ != nullptr) browser_->OnImagesLoaded(finished, total);
}

int DeferredPageHost::AddForm(std::u16string_view action, std::u16string_view method) {
  if (browser_ != nullptr) return browser_->AddForm(action, method);
  forms_.emplace_back(action, method);
  // The index the form will have in the replay: the first gets 0.
  return static_cast<int>(forms_.size() - 1);
}

int DeferredPageHost::AddFormField(const HtmlFormField& field) {
  if (browser_ != nullptr) return browser_->AddFormField(field);
  fields_.push_back(field);
  return static_cast<int>(fields_.size() - 1);
}

void DeferredPageHost::MoveControl(HtmlControlHandle control, int x, int y) {
  if (browser_ != nullptr) browser_->MoveControl(control, x, y);
}

void DeferredPageHost::Redraw(const HtmlRect& rectangle) {
  if (browser_ != nullptr) browser_->Redraw(rectangle);
}

}  // namespace preview
