#pragma once
// The renderer's image store: one picture per file (and per background-only flag)
// of the pages shown in a browser window. A page may name one file in any number of
// spellings ("./", "..", letter case); the host folds each address into the key the
// system resolves it to, and the store finds that key in a hash index, so a file is
// read once however often it is named. Pictures are fetched and decoded by a small
// pool of loader threads (PictureLoaders.h) through the host; the bytes go as soon
// as their picture is decoded. The user-interface thread never waits for a picture:
// until it arrives, it is laid out at the size its header gave, or as the
// placeholder, and drawn once the store has taken it among its arrivals. What the
// entries, the bytes in flight and the pictures hold is charged to the preview's
// budget: a picture past it shows the placeholder, and the budget remembers that
// part of the page is left out. An image that cannot be had shows a 60 by 40 white
// placeholder. A new page drops every picture; one it names again is fetched again.

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BrowserElement.h"
#include "CMiniBrowserCallbacks.h"
#include "HtmlPictures.h"
#include "PictureLoaders.h"
#include "PreviewBudget.h"

namespace preview {

class CBrowserImageCache;

class CBrowserImage {
 public:
  CBrowserImage(std::u16string url, bool backgroundOnly, LeftOutReason decided);

  // Whether the picture (decoded, or the placeholder) is there to be drawn.
  bool IsReady() const { return bitmap_ != nullptr; }
  // Completes a requested size from the picture's own: the size its header gave
  // (its pixels may be made smaller, to the box it is shown in), else the decoded
  // picture's, else the placeholder's, which it takes meanwhile.
  void FitSize(int& width, int& height) const;

  // The address the page first named the picture by.
  const std::u16string& GetUrl() const { return url_; }
  // Whether its loading has ended and the store has taken what it made.
  bool IsFinished() const { return load_ == nullptr; }
  bool IsBackgroundOnly() const { return backgroundOnly_; }
  bool MayFetch() const { return decided_ == LeftOutReason::kNone; }
  // Why the picture shows the placeholder: decided from its address, or told by its
  // load once it ended without a picture; kNone while it loads and once it is shown.
  LeftOutReason LeftOut() const { return leftOut_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  const HtmlBitmap* GetBitmap() const { return bitmap_.get(); }
  bool IsPlaceholder() const { return placeholder_; }

 private:
  friend class CBrowserImageCache;
  // Takes what its load made, once it has ended: the picture, or the placeholder.
  void Adopt(CBrowserImageCache& store);
  // Drops the picture; a page that names the image again has it fetched again.
  void ReleaseBitmap();

  const std::u16string url_;
  const bool backgroundOnly_;
  const LeftOutReason decided_;
  LeftOutReason leftOut_ = LeftOutReason::kNone;
  std::shared_ptr<PictureLoad> load_;  // while it loads for the page shown
  bool released_ = false;              // dropped for a new page
  std::shared_ptr<HtmlBitmap> bitmap_;
  bool placeholder_ = false;
  int width_ = 0, height_ = 0;              // of the bitmap
  int ownWidth_ = 0, ownHeight_ = 0;        // its header's, once decoded
  BudgetCharge entryCharge_;  // the entry itself: its address and its place in the index
};

class CBrowserImageCache : public HtmlImageRegistry {
 public:
  // `host` may be null: images are then never fetched and show the placeholder. A
  // null budget is made a default one of its own.
  CBrowserImageCache(CMiniBrowserCallbacks* host, std::shared_ptr<HtmlImageDecoder> decoder,
                     std::shared_ptr<PreviewBudget> budget = nullptr);
  ~CBrowserImageCache() override;
  CBrowserImageCache(const CBrowserImageCache&) = delete;
  CBrowserImageCache& operator=(const CBrowserImageCache&) = delete;

  // Index of the image of this file (by the host's key) and flag, or -1.
  int Find(std::u16string_view url, bool backgroundOnly) const;
  // The image of this file and flag, added (and its download queued) when the store
  // has none; one released for an earlier page is fetched again. -1 when the budget
  // cannot take another entry. An image `leftOut` for a reason is never fetched.
  int FindOrAddImage(std::u16string_view url, bool backgroundOnly, LeftOutReason leftOut) override;
  void ShowImageAt(int index, int width, int height) override;

  CBrowserImage* GetImage(int index);
  int GetCount() const;
  // Images whose loading has ended (fetched, failed, or never to be fetched).
  int GetFinishedCount() const;
  std::shared_ptr<HtmlBitmap> GetPlaceholder();
  // How many images of the page shown are left out, by their reasons.
  using LeftOutCounts = std::array<int, static_cast<std::size_t>(LeftOutReason::kCount)>;
  const LeftOutCounts& LeftOutByReason() const { return leftOutCounts_; }
  // Takes what the loaders made since the last call: each image whose picture
  // arrived has it (or the placeholder) from now on. The indices of the images
  // that changed: their pictures, or the size their headers gave.
  std::vector<int> TakeArrivals();
  // The pictures of these images are loaded before the others still waiting.
  void PreferVisible(const std::vector<int>& indices);
  // Drops every decoded picture and abandons every load (a new page fetches what
  // it names again). User-interface thread.
  void ReleaseBitmaps();
  // Abandons every load and hears of none again; never waits for a loader.
  void Stop();
  // While held (a page being parsed), downloads are queued but not started.
  void HoldDownloads() { loaders_->Hold(); }
  void ReleaseDownloads() { loaders_->Release(); }
  const std::shared_ptr<PreviewBudget>& Budget() const { return budget_; }

 private:
  friend class CBrowserImage;
  std::u16string KeyOf(std::u16string_view url, bool backgroundOnly) const;
  int Add(std::u16string key, std::u16string_view url, bool backgroundOnly, LeftOutReason leftOut);
  // The image shows the placeholder for this reason from now on.
  void LeaveOut(CBrowserImage& image, LeftOutReason reason);
  // Starts the image's load for the page shown; one that can never be fetched has
  // the placeholder at once.
  void StartLoad(int index);

  CMiniBrowserCallbacks* const host_;
  const std::shared_ptr<HtmlImageDecoder> decoder_;
  const std::shared_ptr<PreviewBudget> budget_;
  const std::shared_ptr<PictureLoaders> loaders_;
  std::shared_ptr<HtmlBitmap> placeholder_;
  // User-interface thread only.
  std::vector<std::unique_ptr<CBrowserImage>> images_;  // indices are stable: only appended
  std::unordered_map<std::u16string, int> index_;       // key -> index
  LeftOutCounts leftOutCounts_{};
};

}  // namespace preview
