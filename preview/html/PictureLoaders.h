#pragma once
// The loader threads of one image store, and what they share with it. A loader
// reads a picture's bytes through the host's fetcher, tells the size its header
// gives, and has it decoded; the store takes each of these as an arrival on the
// user-interface thread. Neither side ever waits for the other: leaving a page
// abandons its loads at once (their decodes are ended), and a loader still reading
// or decoding then finishes on its own, holding all it needs (its fetcher, decoder
// and budget are shared), and hands nothing back.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CMiniBrowserCallbacks.h"
#include "HtmlPictures.h"

namespace preview {

constexpr int kMaxImageDownloads = 11;
// Pictures of one page held decoded: each is a bitmap, a handle of the system's,
// of which a process may hold 10,000. Past them a picture is shown as missing.
constexpr int kMostHeldPictures = 2000;

// One picture's road from its address to its pixels, for one page. A page that
// names the picture again after it was dropped gets a load of its own.
struct PictureLoad {
  PictureLoad(int index, std::u16string url) : index(index), url(std::move(url)) {}
  const int index;  // the image's in its store
  const std::u16string url;
  // Set when the page is left: a decode that runs ends at once, and nothing it makes is shown.
  std::atomic<bool> abandoned{false};
  // The size the picture's header gives, once read; 0 until then.
  std::atomic<int> headerWidth{0}, headerHeight{0};
  // The largest box the page shows the picture in, told while the page is parsed
  // (before any loader starts); a use at the picture's own size makes it own size.
  void ShowAt(int width, int height);
  HtmlShownSize Shown() const;
  // Written by the loader before `finished` is set; read once it is seen set: the
  // picture, or why there is none.
  std::shared_ptr<HtmlBitmap> picture;
  LeftOutReason leftOut = LeftOutReason::kNone;
  std::atomic<bool> finished{false};
  // Under the loaders' lock.
  bool taken = false;    // a loader has started it
  bool visible = false;  // on the page's visible part: loaded before the others

 private:
  std::atomic<int> shownWidth_{0}, shownHeight_{0};
  std::atomic<bool> shown_{false}, ownSize_{false};
};

class PictureLoaders {
 public:
  // `host` hears of arrivals until Stop; `fetcher` may be null: nothing is then fetched.
  static std::shared_ptr<PictureLoaders> Make(CMiniBrowserCallbacks* host, std::shared_ptr<HtmlPictureFetcher> fetcher,
                                              std::shared_ptr<HtmlImageDecoder> decoder,
                                              std::shared_ptr<PreviewBudget> budget);
  PictureLoaders(const PictureLoaders&) = delete;
  PictureLoaders& operator=(const PictureLoaders&) = delete;

  bool CanFetch() const { return fetcher_ != nullptr; }
  // A load for the image; it waits in the queue until a loader takes it (loaders
  // start unless downloads are held).
  std::shared_ptr<PictureLoad> Queue(int index, const std::u16string& url);
  // While held (a page being parsed), loads are queued but not started: the loaders
  // start once for the whole page, not once for each of its pictures.
  void Hold();
  void Release();
  // These loads go before every other still waiting, and tell their decoders so.
  void PreferVisible(const std::vector<std::shared_ptr<PictureLoad>>& loads);
  // Drops every load (a new page, or the page left): the waiting ones are never
  // started, the running ones are abandoned, and nothing they make arrives.
  void AbandonAll();
  // AbandonAll, and the host hears of nothing more; loaders that still read or
  // decode end on their own. Never waits.
  void Stop();
  // The loads that have told their header's size or ended since the last call.
  std::vector<std::shared_ptr<PictureLoad>> TakeArrivals();
  // Loads queued or running, not abandoned.
  int Pending() const;
  // The images of the store, for the counts the host hears.
  void CountImages(int total);

 private:
  PictureLoaders(CMiniBrowserCallbacks* host, std::shared_ptr<HtmlPictureFetcher> fetcher,
                 std::shared_ptr<HtmlImageDecoder> decoder, std::shared_ptr<PreviewBudget> budget);
  void StartLoadersLocked();
  static void Run(std::shared_ptr<PictureLoaders> self);
  std::shared_ptr<PictureLoad> NextLocked();
  void Load(const std::shared_ptr<PictureLoad>& load);
  void Arrive(const std::shared_ptr<PictureLoad>& load);
  void Notify();

  std::weak_ptr<PictureLoaders> self_;
  const std::shared_ptr<HtmlPictureFetcher> fetcher_;
  const std::shared_ptr<HtmlImageDecoder> decoder_;
  const std::shared_ptr<PreviewBudget> budget_;

  mutable std::mutex mutex_;
  // Woken when a load is queued or the loaders stop: an idle loader waits a moment
  // for more work before it ends, so that a page naming thousands of pictures does
  // not start a thread for each.
  std::condition_variable work_;
  std::deque<std::shared_ptr<PictureLoad>> visibleQueue_, queue_;
  std::vector<std::shared_ptr<PictureLoad>> running_;
  std::vector<std::shared_ptr<PictureLoad>> arrivals_;
  int loaders_ = 0;
  int holds_ = 0;
  int pending_ = 0;
  int images_ = 0;
  int heldPictures_ = 0;  // decoded since the page's pictures were last dropped
  bool stopping_ = false;

  // The host, until Stop; taken under its own lock so that Stop returns only once
  // no loader is telling it anything.
  std::mutex hostMutex_;
  CMiniBrowserCallbacks* host_;
};

}  // namespace preview
