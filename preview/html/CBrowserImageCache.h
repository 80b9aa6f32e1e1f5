#pragma once
// The renderer's image store: one picture per file (and per background-only flag)
// of the pages shown in a browser window. A page may name one file in any number of
// spellings ("./", "..", letter case); the host folds each address into the key the
// system resolves it to, and the store finds that key in a hash index, so a file is
// read once however often it is named. Pictures are fetched and decoded by a small
// pool of loader threads (never more than kMaxImageDownloads at once) through the
// host; the bytes go as soon as their picture is decoded. What the entries, the
// bytes in flight and the pictures hold is charged to the preview's budget: a
// picture past it shows the placeholder, and the budget remembers that part of the
// page is left out. An image that cannot be had shows a 60 by 40 white placeholder.
// A new page drops every picture; one it names again is fetched again.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "BrowserElement.h"
#include "CMiniBrowserCallbacks.h"
#include "PreviewBudget.h"

namespace preview {

constexpr int kMaxImageDownloads = 11;
// Pictures of one page held decoded: each is a bitmap, a handle of the system's,
// of which a process may hold 10,000. Past them a picture is shown as missing.
constexpr int kMostHeldPictures = 2000;
constexpr int kPlaceholderWidth = 60;
constexpr int kPlaceholderHeight = 40;

// A decoded picture as the painter draws it; the window layer's decoder makes them.
class HtmlBitmap {
 public:
  virtual ~HtmlBitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

class HtmlImageDecoder {
 public:
  virtual ~HtmlImageDecoder() = default;
  // The picture in `bytes`, or null when they are no picture this system can read, or
  // when `budget` cannot take what the picture would hold (the budget then remembers
  // the refusal). The picture keeps its charge until it is freed. Runs on the
  // store's loader threads; once `abandon` is set (the page is left) the decode ends
  // at once, giving nothing.
  virtual std::shared_ptr<HtmlBitmap> Decode(const std::vector<std::uint8_t>& bytes,
                                             const std::shared_ptr<PreviewBudget>& budget,
                                             const std::atomic<bool>& abandon) = 0;
  // A white 60 by 40 picture, made once per store on the user-interface thread.
  virtual std::shared_ptr<HtmlBitmap> MakePlaceholder() = 0;
};

class CBrowserImageCache;

class CBrowserImage {
 public:
  CBrowserImage(std::u16string url, bool backgroundOnly, bool mayFetch);

  // 1 when the image has a picture (decoded or the placeholder); 0 while its download
  // runs and `wait` is 0. User-interface thread only.
  int Decode(int wait, CBrowserImageCache& store);
  // Completes a requested size from the image's own (0 by 0 until decoded).
  void FitSize(int& width, int& height) const;

  // The address the page first named the picture by.
  const std::u16string& GetUrl() const { return url_; }
  bool IsFinished() const { return finished_.load(std::memory_order_acquire); }
  bool IsBackgroundOnly() const { return backgroundOnly_; }
  bool MayFetch() const { return mayFetch_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  const HtmlBitmap* GetBitmap() const { return bitmap_.get(); }
  bool IsPlaceholder() const { return placeholder_; }

 private:
  friend class CBrowserImageCache;
  // Drops the picture; a page that names the image again has it fetched again.
  void ReleaseBitmap();

  const std::u16string url_;
  const bool backgroundOnly_;
  const bool mayFetch_;
  // Written by the loader before `finished_` is set; taken by Decode after it is seen set.
  std::shared_ptr<HtmlBitmap> loaded_;
  std::atomic<bool> finished_{false};
  // Set (user-interface thread, under the store's lock) when the picture was dropped
  // for a new page; the next page to name the image fetches it again.
  bool released_ = false;
  std::shared_ptr<HtmlBitmap> bitmap_;
  bool placeholder_ = false;
  int width_ = 0, height_ = 0;
  BudgetCharge entryCharge_;  // the entry itself: its address and its place in the index
};

class CBrowserImageCache : public HtmlImageRegistry {
 public:
  // `host` may be null: images are then never fetched and show the placeholder. A
  // null budget is made a default one of its own.
  CBrowserImageCache(CMiniBrowserCallbacks* host, HtmlImageDecoder& decoder,
                     std::shared_ptr<PreviewBudget> budget = nullptr);
  ~CBrowserImageCache() override;
  CBrowserImageCache(const CBrowserImageCache&) = delete;
  CBrowserImageCache& operator=(const CBrowserImageCache&) = delete;

  // Index of the image of this file (by the host's key) and flag, or -1.
  int Find(std::u16string_view url, bool backgroundOnly) const;
  // The image of this file and flag, added (and its download queued) when the store
  // has none; one released for an earlier page is fetched again. -1 when the budget
  // cannot take another entry. A `mayFetch` false image is never fetched.
  int FindOrAddImage(std::u16string_view url, bool backgroundOnly, bool mayFetch) override;

  CBrowserImage* GetImage(int index);
  int GetCount() const;
  // Images whose loading has ended (fetched, failed, or never to be fetched).
  int GetFinishedCount() const;
  std::shared_ptr<HtmlBitmap> GetPlaceholder();
  // Drops every decoded picture and every download not yet started (a new page
  // fetches what it names again). User-interface thread.
  void ReleaseBitmaps();
  // Ends the loaders: queued downloads are dropped, running decodes are abandoned
  // (their decoders ended at once), and the loaders, left with nothing that takes
  // time, are joined.
  void Stop();
  // While held (a page being parsed), downloads are queued but not started: the
  // loaders start once for the whole page, not once for each of its pictures.
  void HoldDownloads();
  void ReleaseDownloads();
  const std::shared_ptr<PreviewBudget>& Budget() const { return budget_; }

 private:
  friend class CBrowserImage;
  struct Loader {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::u16string KeyOf(std::u16string_view url, bool backgroundOnly) const;
  int Add(std::u16string key, std::u16string_view url, bool backgroundOnly, bool mayFetch);
  // Queues the image's download and, unless downloads are held, makes sure loaders
  // run. Under the lock.
  void QueueLocked(CBrowserImage& image);
  void StartLoadersLocked();
  void LoaderLoop(std::atomic<bool>& ended);
  void Load(CBrowserImage& image);

  CMiniBrowserCallbacks* const host_;
  HtmlImageDecoder& decoder_;
  const std::shared_ptr<PreviewBudget> budget_;
  std::shared_ptr<HtmlBitmap> placeholder_;

  mutable std::mutex mutex_;
  // Woken when a download is queued or the store stops: an idle loader waits a
  // moment for more work before it ends, so that a page naming thousands of
  // pictures does not start a thread for each.
  std::condition_variable work_;
  std::vector<std::unique_ptr<CBrowserImage>> images_;  // indices are stable: only appended
  std::unordered_map<std::u16string, int> index_;       // key -> index
  std::deque<CBrowserImage*> queue_;
  std::vector<Loader> loaders_;
  int finishedCount_ = 0;
  int heldPictures_ = 0;  // decoded since the page's pictures were last released
  int holds_ = 0;
  bool stopping_ = false;
  // Set by Stop: the decodes running end at once.
  std::atomic<bool> abandon_{false};
};

}  // namespace preview
