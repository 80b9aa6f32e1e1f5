#pragma once
// Stand-ins for the browser window around a document: a host that records what the
// renderer asks of it and serves images from a table, a decoder whose pictures are
// "W x H" text, and a canvas that records what is painted.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CBrowserDocument.h"
#include "CBrowserImageCache.h"
#include "CMiniBrowserCallbacks.h"
#include "HtmlPainter.h"
#include "PixelShrinker.h"

namespace preview {

class FakeBitmap : public HtmlBitmap {
 public:
  FakeBitmap(int width, int height, BudgetCharge charge = {})
      : width_(width), height_(height), charge_(std::move(charge)) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }

 private:
  int width_, height_;
  BudgetCharge charge_;
};

// Bytes "WxH" decode to a picture of that size, or of the box it is shown in where
// that is smaller, charged four bytes a pixel; anything else is no picture. Their
// header is the same text.
class FakeImageDecoder : public HtmlImageDecoder {
 public:
  std::optional<HtmlPictureSize> SizeOf(const std::vector<std::uint8_t>& bytes) override {
    const std::string text(bytes.begin(), bytes.end());
    int width = 0, height = 0;
    if (std::sscanf(text.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return std::nullopt;
    return HtmlPictureSize{width, height};
  }
  std::shared_ptr<HtmlBitmap> Decode(std::vector<std::uint8_t> bytes, const std::shared_ptr<PreviewBudget>& budget,
                                     const std::atomic<bool>&, bool visible, HtmlShownSize shown,
                                     LeftOutReason* = nullptr) override {
    ++decoded;
    if (visible) ++decodedVisible;
    const std::optional<HtmlPictureSize> own = SizeOf(bytes);
    if (!own) return nullptr;
    const PixelSize size = ShownPixelSize({static_cast<std::uint32_t>(own->width), static_cast<std::uint32_t>(own->height)},
                                          shown.width, shown.height);
    BudgetCharge charge(budget, 4ull * size.width * size.height);
    if (!charge) return nullptr;
    return std::make_shared<FakeBitmap>(static_cast<int>(size.width), static_cast<int>(size.height), std::move(charge));
  }
  std::atomic<int> decoded{0}, decodedVisible{0};
  std::shared_ptr<HtmlBitmap> MakePlaceholder() override {
    return std::make_shared<FakeBitmap>(kPlaceholderWidth, kPlaceholderHeight);
  }
};

// Serves images from a table, recording what is asked of it. Shared with the
// loaders, as the window's fetcher is.
class FakePictureFetcher : public HtmlPictureFetcher {
 public:
  PictureFetch FetchImage(const std::u16string& url, const std::shared_ptr<PreviewBudget>& budget,
                          const std::atomic<bool>&) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      asked.push_back(url);
    }
    const int now = ++running;
    int seen = mostRunning.load();
    while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) {
    }
    if (fetchDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fetchDelayMs));
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (gateClosed && (gatedUrl.empty() || url == gatedUrl) && std::chrono::steady_clock::now() < until) {
      int left = permits.load();
      if (left > 0 && permits.compare_exchange_weak(left, left - 1)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PictureFetch result;
    {
      std::lock_guard<std::mutex> lock(mutex);
      fetched.push_back(url);
      const auto found = images.find(url);
      if (found != images.end()) {
        BudgetCharge charge(budget, found->second.size());
        result.leftOut = LeftOutReason::kPastPageShare;
        if (charge) {
          result.leftOut = LeftOutReason::kNone;
          result.image = FetchedImageBytes{std::vector<std::uint8_t>(found->second.begin(), found->second.end()),
                                           std::move(charge)};
        }
      }
    }
    --running;
    return result;
  }

  std::mutex mutex;
  std::map<std::u16string, std::string> images;  // address -> bytes
  std::vector<std::u16string> asked;    // in the order the reads began
  std::vector<std::u16string> fetched;  // in the order they ended
  std::atomic<int> running{0}, mostRunning{0};
  std::atomic<int> fetchDelayMs{0};
  // While closed, every fetch waits (a minute at most), or only that of `gatedUrl`
  // when one is set before the page loads: a disk that takes its time.
  std::atomic<bool> gateClosed{false};
  std::u16string gatedUrl;
  // Reads let through the closed gate, one a permit.
  std::atomic<int> permits{0};
  std::size_t Asked() {
    std::lock_guard<std::mutex> lock(mutex);
    return asked.size();
  }
};

class FakeBrowserHost : public CMiniBrowserCallbacks {
 public:
  int OnParseProgress(int phase, int, int) override {
    if (phase == 1) ++imagesSized;
    return phase;
  }
  void OnLinkClicked(std::u16string_view target) override { clicked.emplace_back(target); }
  void OnLinkHover(bool over, std::u16string_view target) override { hovered.emplace_back(over ? target : u"-"); }
  void SetPageTitle(std::u16string_view text) override { title = text; }
  std::optional<std::u16string> FetchPage(std::u16string_view) override { return std::nullopt; }
  // Addresses of one file differ only in the case of their letters.
  std::u16string ImageKey(std::u16string_view url) override {
    std::u16string key(url);
    for (char16_t& c : key)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return key;
  }
  std::shared_ptr<HtmlPictureFetcher> PictureFetcher() override { return pictures; }
  void OnImagesLoaded(int finished, int total) override {
    std::lock_guard<std::mutex> lock(mutex);
    loaded.emplace_back(finished, total);
  }
  int AddForm(std::u16string_view action, std::u16string_view method) override {
    forms.push_back(Narrow(action) + " " + Narrow(method));
    return static_cast<int>(forms.size() - 1);
  }
  int AddFormField(const HtmlFormField& field) override {
    const std::string place = Narrow(field.name) + " f" + std::to_string(field.form);
    switch (field.kind) {
      case HtmlFormField::Kind::kText:
        controls.push_back("text " + std::to_string(field.maximumLength) + " " + Narrow(field.text) +
                           (field.multiline ? " multi" : "") + (field.multiline && !field.wrapped ? " unbroken" : "") +
                           (field.password ? " password" : "") + (field.hidden ? " hidden" : "") + " " + place);
        break;
      case HtmlFormField::Kind::kPush: controls.push_back("button " + Narrow(field.text) + " " + place); break;
      case HtmlFormField::Kind::kRadio:
      case HtmlFormField::Kind::kCheck:
        controls.push_back(std::string(field.kind == HtmlFormField::Kind::kRadio ? "radio " : "check ") +
                           Narrow(field.text) + (field.checked ? " checked " : " ") + place);
        break;
      case HtmlFormField::Kind::kList: {
        std::string text = "combo";
        for (int i = 0; i < field.options->GetCount(); ++i)
          text += " " + Narrow(field.options->GetRow(i).Get(0)) + "=" + Narrow(field.options->GetRow(i).Get(1));
        controls.push_back(text + " sel" + std::to_string(field.selected) + " " + place);
        break;
      }
    }
    return fields++;
  }
  void MoveControl(HtmlControlHandle control, int x, int y) override {
    moved.push_back(std::to_string(control) + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  void Redraw(const HtmlRect& r) override { redrawn.push_back(r); }

  static std::string Narrow(std::u16string_view text) {
    std::string narrow;
    for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
  }

  std::shared_ptr<FakePictureFetcher> pictures = std::make_shared<FakePictureFetcher>();
  std::map<std::u16string, std::string>& images = pictures->images;
  std::vector<std::u16string>& fetched = pictures->fetched;
  std::atomic<int>& mostRunning = pictures->mostRunning;
  std::atomic<int>& fetchDelayMs = pictures->fetchDelayMs;
  std::atomic<bool>& fetchGateClosed = pictures->gateClosed;
  std::mutex mutex;
  std::vector<std::pair<int, int>> loaded;
  int imagesSized = 0;  // layout's reports before it sizes an image
  std::u16string title;
  std::vector<std::u16string> clicked, hovered;
  std::vector<std::string> forms, controls, moved;
  int fields = 0;
  std::vector<HtmlRect> redrawn;
};

// Waits, 20 seconds at most, until `done` holds; whether it did.
template <typename Done>
bool WaitUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Lays the page out again once every picture it names has arrived, as the window
// does as their arrivals come: false when they did not come within 20 seconds.
inline bool LayOutWithPictures(CBrowserDocument& document, LayoutArea& area) {
  const LayoutArea asked = area;
  const bool arrived = WaitUntil([&] { return document.Images().GetFinishedCount() == document.Images().GetCount(); });
  document.ShowArrivedPictures();
  area = asked;
  document.Layout(area);
  return arrived;
}

class RecordingCanvas : public HtmlCanvas {
 public:
  struct Fill {
    HtmlRect rectangle;
    HtmlColour colour;
  };
  void FillRect(const HtmlRect& rectangle, HtmlColour colour) override { fills.push_back({rectangle, colour}); }
  void DrawTextRun(const BrowserElement& run, int x, int y, HtmlColour colour, bool underline, bool strike) override {
    texts.push_back(FakeBrowserHost::Narrow(run.text) + "@" + std::to_string(x) + "," + std::to_string(y) +
                    (colour == kHoverRed ? " red" : "") + (underline ? " u" : "") + (strike ? " s" : ""));
  }
  void StretchBitmap(const HtmlBitmap& bitmap, const HtmlRect& d) override {
    images.push_back(std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()) + "->" +
                     std::to_string(d.right - d.left) + "x" + std::to_string(d.bottom - d.top));
  }
  void DrawBitmapPart(const HtmlBitmap&, int, int, int, int) override { ++tiles; }
  // Each line that begins inside the field as a text of its own, where it is drawn.
  void DrawFieldLines(const BrowserElement& field, int x, int y, const HtmlRect& inside, HtmlColour) override {
    const std::string lines = FakeBrowserHost::Narrow(field.text);
    for (std::size_t at = 0; at <= lines.size() && y < inside.bottom; y += field.fontHeight) {
      const std::size_t end = std::min(lines.find('\n', at), lines.size());
      texts.push_back(lines.substr(at, end - at) + "@" + std::to_string(x) + "," + std::to_string(y));
      at = end + 1;
    }
  }
  void DrawRadioButton(const HtmlRect& box, bool checked) override {
    radios.push_back(std::to_string(box.right - box.left) + "x" + std::to_string(box.bottom - box.top) + "@" +
                     std::to_string(box.left) + "," + std::to_string(box.top) + (checked ? " checked" : ""));
  }
  int Calls() const { return static_cast<int>(fills.size() + texts.size() + images.size() + radios.size()) + tiles; }

  std::vector<Fill> fills;
  std::vector<std::string> texts, images, radios;
  int tiles = 0;
};

}  // namespace preview
