#pragma once
// How the renderer talks to the window that hosts it: progress, links, the title,
// fetching pages and images, and the real controls that show form fields. The
// renderer calls these on the user-interface thread, except OnImagesLoaded, which
// runs on the image store's loader threads, as does the picture fetcher's work.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CStringRowArray.h"
#include "PageAddress.h"
#include "PreviewBudget.h"

namespace preview {

// A rectangle in document coordinates (right and bottom exclusive).
struct HtmlRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A host control, as the host identifies it; kNoControl: the renderer paints the field.
using HtmlControlHandle = std::intptr_t;
constexpr HtmlControlHandle kNoControl = -1;

// A picture's bytes as fetched, with what they take of the preview's budget: both go
// together once the picture is decoded.
struct FetchedImageBytes {
  std::vector<std::uint8_t> bytes;
  BudgetCharge charge;
};

// What a picture's fetch gave: its bytes, or why there are none.
struct PictureFetch {
  std::optional<FetchedImageBytes> image;
  LeftOutReason leftOut = LeftOutReason::kNotFound;
};

// Reads a page's pictures for the image store's loader threads. Shared with them: a
// loader may still be reading after the page and its window are gone, so the
// fetcher holds all it needs itself and nothing of the window's.
class HtmlPictureFetcher {
 public:
  virtual ~HtmlPictureFetcher() = default;
  // The image's bytes, charged to `budget` before they are read; or why there are
  // none (they cannot be had, or the budget cannot take them). Gives up once
  // `abandon` is set (its page is left).
  virtual PictureFetch FetchImage(const std::u16string& url, const std::shared_ptr<PreviewBudget>& budget,
                                  const std::atomic<bool>& abandon) = 0;
};

// A form field as the page gives it, in its default state. The renderer draws every
// field; the host keeps what each holds (for its form) and makes a control only for
// the field the focus reaches (a click or Tab): a page of 20,000 fields made a window
// for each held the window's thread for seconds, and a process may own 10,000, while
// an edit control lays out the text it is given as it is made, at a cost that grows
// with the text.
struct HtmlFormField {
  enum class Kind { kText, kPush, kRadio, kCheck, kList };
  Kind kind = Kind::kText;
  // A text field's text, a button's caption, a radio button's or tick box's value.
  std::u16string text, name;
  int form = -1;
  int maximumLength = 0;  // characters the user may type; 0: no bound
  bool multiline = false, password = false;
  // A text area's lines broken at its edge (false: each line as far as it goes).
  bool wrapped = false;
  bool hidden = false;   // a hidden field: in its form, never drawn nor focused
  bool checked = false;  // radio buttons and tick boxes
  // Lists: one row per option, entry 0 its text and entry 1 its value; the one shown.
  std::shared_ptr<const CStringRowArray> options;
  int selected = 0;
};

class CMiniBrowserCallbacks {
 public:
  virtual ~CMiniBrowserCallbacks() = default;

  // Phase 0: parsing reached `position` of `total` characters; phase 1: layout is
  // sizing image `position` of `total`.
  virtual int OnParseProgress(int phase, int position, int total) = 0;
  // Called at every step while a page is parsed and laid out on the user-interface
  // thread, which that holds for as long as the page takes: the host answers there
  // what other threads ask of its windows meanwhile.
  virtual void KeepAnswering() {}
  virtual void OnLinkClicked(std::u16string_view target) = 0;
  virtual void OnLinkHover(bool over, std::u16string_view target) = 0;
  virtual void SetPageTitle(std::u16string_view text) = 0;
  // The page text, or nothing when it cannot be fetched.
  virtual std::optional<std::u16string> FetchPage(std::u16string_view url) = 0;
  // What reads the pages' pictures; null: none is read, each shows the placeholder.
  virtual std::shared_ptr<HtmlPictureFetcher> PictureFetcher() = 0;
  // The key of the file an image address names, so that every spelling of one file
  // is one image: the address as the system resolves it. Runs on the
  // user-interface thread while a page is parsed, so it must not wait on a disk.
  virtual std::u16string ImageKey(std::u16string_view url) { return std::u16string(url); }
  // Runs on a loader thread when pictures have arrived (or told their size), until
  // the image store is stopped: the store's counts of images ended and in all. May
  // only post to windows; the arrivals are taken on the user-interface thread.
  virtual void OnImagesLoaded(int finished, int total) = 0;
  virtual int AddForm(std::u16string_view action, std::u16string_view method) = 0;
  // A form field of the page; its index among the page's fields (-1: none kept).
  virtual int AddFormField(const HtmlFormField& field) = 0;
  virtual void MoveControl(HtmlControlHandle control, int x, int y) = 0;
  virtual void Redraw(const HtmlRect& rectangle) = 0;
};

}  // namespace preview
