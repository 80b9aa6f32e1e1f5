#include "DeferredPageHost.h"

#include "HtmlFetch.h"

namespace preview {

namespace {

// The handle the parse is given for the n-th control it asked for: below
// kNoControl, where no window's handle lies.
constexpr HtmlControlHandle kFirstDeferred = kNoControl - 1;

}  // namespace

void DeferredPageHost::Attach(CMiniBrowserCallbacks& browser) {
  browser_ = &browser;
  for (const auto& [action, method] : forms_) browser.AddForm(action, method);
  forms_.clear();
  made_.reserve(controls_.size());
  if (title_) browser.SetPageTitle(*title_);
  title_.reset();
}

bool DeferredPageHost::MakeControls(const std::function<bool()>& more) {
  if (browser_ == nullptr) return ControlsPending();
  CMiniBrowserCallbacks& browser = *browser_;
  while (ControlsPending() && more()) {
    const Control& c = controls_[made_.size()];
    switch (c.kind) {
      case Control::Kind::kText:
        browser.AddTextField(c.field);
        made_.push_back(kNoControl);
        break;
      case Control::Kind::kPush:
        made_.push_back(browser.CreatePushButton(c.width, c.height, c.text, c.name, c.form));
        break;
      case Control::Kind::kRadio:
        made_.push_back(browser.CreateRadioButton(c.width, c.height, c.text, c.name, c.form));
        break;
      case Control::Kind::kCheck:
        made_.push_back(browser.CreateCheckBox(c.width, c.height, c.text, c.name, c.form));
        break;
      case Control::Kind::kCombo:
        made_.push_back(browser.CreateComboBox(c.width, c.height, *c.options, c.selected, c.name, c.form));
        break;
    }
  }
  return ControlsPending();
}

HtmlControlHandle DeferredPageHost::MadeControl(HtmlControlHandle given) const {
  if (given > kFirstDeferred) return given;
  const auto index = static_cast<std::size_t>(kFirstDeferred - given);
  if (index < made_.size()) return made_[index];
  return index < controls_.size() ? given : kNoControl;
}

HtmlControlHandle DeferredPageHost::Defer(Control::Kind kind, int width, int height, std::u16string_view text,
                                          std::u16string_view name, int form) {
  Control& control = controls_.emplace_back(kind);
  control.width = width;
  control.height = height;
  control.text = text;
  control.name = name;
  control.form = form;
  return kFirstDeferred - static_cast<HtmlControlHandle>(controls_.size() - 1);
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
  return static_cast<int>(forms_.size() - 1);
}

int DeferredPageHost::AddTextField(const HtmlTextField& field) {
  if (browser_ != nullptr) return browser_->AddTextField(field);
  // Taken by the browser in the page's order, so that it holds the same index.
  controls_.emplace_back(Control::Kind::kText).field = field;
  return textFields_++;
}

HtmlControlHandle DeferredPageHost::CreatePushButton(int width, int height, std::u16string_view caption,
                                                     std::u16string_view name, int form) {
  return browser_ != nullptr ? browser_->CreatePushButton(width, height, caption, name, form)
                             : Defer(Control::Kind::kPush, width, height, caption, name, form);
}

HtmlControlHandle DeferredPageHost::CreateRadioButton(int width, int height, std::u16string_view value,
                                                      std::u16string_view name, int form) {
  return browser_ != nullptr ? browser_->CreateRadioButton(width, height, value, name, form)
                             : Defer(Control::Kind::kRadio, width, height, value, name, form);
}

HtmlControlHandle DeferredPageHost::CreateCheckBox(int width, int height, std::u16string_view value,
                                                   std::u16string_view name, int form) {
  return browser_ != nullptr ? browser_->CreateCheckBox(width, height, value, name, form)
                             : Defer(Control::Kind::kCheck, width, height, value, name, form);
}

HtmlControlHandle DeferredPageHost::CreateComboBox(int width, int height, const CStringRowArray& options, int selected,
                                                   std::u16string_view name, int form) {
  if (browser_ != nullptr) return browser_->CreateComboBox(width, height, options, selected, name, form);
  const HtmlControlHandle given = Defer(Control::Kind::kCombo, width, height, u"", name, form);
  controls_.back().options = std::make_shared<CStringRowArray>(options);
  controls_.back().selected = selected;
  return given;
}

void DeferredPageHost::MoveControl(HtmlControlHandle control, int x, int y) {
  if (browser_ != nullptr) browser_->MoveControl(control, x, y);
}

void DeferredPageHost::Redraw(const HtmlRect& rectangle) {
  if (browser_ != nullptr) browser_->Redraw(rectangle);
}

}  // namespace preview
