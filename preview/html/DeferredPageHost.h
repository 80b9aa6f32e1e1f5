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
  // Has the browser make the controls the page asked for, and take its text fields,
  // in order, while `more` says so (a step of the window's thread at a time: a
  // control's window lays out its text as it is made); true while some are still to
  // be made.
  bool MakeControls(const std::function<bool()>& more);
  bool ControlsPending() const { return made_.size() < controls_.size(); }
  // The handle made for a control the parse was given in its place (that given
  // while it is still to be made).
  HtmlControlHandle MadeControl(HtmlControlHandle given) const;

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
  int AddTextField(const HtmlTextField& field) override;
  HtmlControlHandle CreatePushButton(int width, int height, std::u16string_view caption, std::u16string_view name,
                                     int form) override;
  HtmlControlHandle CreateRadioButton(int width, int height, std::u16string_view value, std::u16string_view name,
                                      int form) override;
  HtmlControlHandle CreateCheckBox(int width, int height, std::u16string_view value, std::u16string_view name,
                                   int form) override;
  HtmlControlHandle CreateComboBox(int width, int height, const CStringRowArray& options, int selected,
                                   std::u16string_view name, int form) override;
  void MoveControl(HtmlControlHandle control, int x, int y) override;
  void Redraw(const HtmlRect& rectangle) override;

 private:
  // A control the parse asked for, made once the browser takes the page, or a
  // text field, which the browser then takes in its turn.
  struct Control {
    enum class Kind { kText, kPush, kRadio, kCheck, kCombo };
    explicit Control(Kind made) : kind(made) {}
    Kind kind;
    int width = 0, height = 0, selected = 0, form = 0;
    std::u16string text, name;
    std::shared_ptr<CStringRowArray> options;
    HtmlTextField field;
  };
  // Keeps the control asked for; the handle the parse is given in its place.
  HtmlControlHandle Defer(Control::Kind kind, int width, int height, std::u16string_view text,
                          std::u16string_view name, int form);

  const std::shared_ptr<HtmlPictureFetcher> pictures_;
  GdiTextMeasurer measurer_;
  CMiniBrowserCallbacks* browser_ = nullptr;  // once attached
  std::vector<std::pair<std::u16string, std::u16string>> forms_;
  std::vector<Control> controls_;
  std::vector<HtmlControlHandle> made_;  // by the index of the control given in its place
  int textFields_ = 0;                   // the text fields the parse gave
  std::optional<std::u16string> title_;
};

}  // namespace preview
