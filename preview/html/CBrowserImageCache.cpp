#include "CBrowserImageCache.h"

#include <algorithm>
#include <chrono>

namespace preview {

namespace {

// What an entry holds besides its two texts: the object, its index slot and hash node.
constexpr std::uint64_t kEntryOverheadBytes = sizeof(CBrowserImage) + 96;
// How long an idle loader waits for another download before it ends.
constexpr auto kLoaderLinger = std::chrono::milliseconds(500);

}  // namespace

CBrowserImage::CBrowserImage(std::u16string url, bool backgroundOnly, bool mayFetch)
    : url_(std::move(url)), backgroundOnly_(backgroundOnly), mayFetch_(mayFetch) {}

int CBrowserImage::Decode(int wait, CBrowserImageCache& store) {
  if (bitmap_) return 1;
  while (!IsFinished()) {
    if (wait == 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  bitmap_ = std::move(loaded_);
  placeholder_ = !bitmap_;
  if (placeholder_) bitmap_ = store.GetPlaceholder();
  width_ = bitmap_ ? bitmap_->Width() : 0;
  height_ = bitmap_ ? bitmap_->Height() : 0;
  return 1;
}

void CBrowserImage::ReleaseBitmap() {
  bitmap_.reset();
  loaded_.reset();
  placeholder_ = false;
  width_ = 0;
  height_ = 0;
  released_ = true;
}

void CBrowserImage::FitSize(int& width, int& height) const {
  if (width != 0 && height == 0 && width_ != 0)
    height = static_cast<int>(static_cast<long long>(width) * height_ / width_);
  else if (height != 0 && width == 0 && height_ != 0)
    width = static_cast<int>(static_cast<long long>(height) * width_ / height_);
  if (width == 0) width = width_;
  if (height == 0) height = height_;
}

CBrowserImageCache::CBrowserImageCache(CMiniBrowserCallbacks* host, HtmlImageDecoder& decoder,
                                       std::shared_ptr<PreviewBudget> budget)
    : host_(host), decoder_(decoder), budget_(budget ? std::move(budget) : std::make_shared<PreviewBudget>()) {}

CBrowserImageCache::~CBrowserImageCache() { Stop(); }

std::u16string CBrowserImageCache::KeyOf(std::u16string_view url, bool backgroundOnly) const {
  std::u16string key = host_ != nullptr ? host_->ImageKey(url) : std::u16string(url);
  key += backgroundOnly ? u'\1' : u'\0';
  return key;
}

int CBrowserImageCache::Find(std::u16string_view url, bool backgroundOnly) const {
  const std::u16string key = KeyOf(url, backgroundOnly);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = index_.find(key);
  return found == index_.end() ? -1 : found->second;
}

int CBrowserImageCache::FindOrAddImage(std::u16string_view url, bool backgroundOnly, bool mayFetch) {
  std::u16string key = KeyOf(url, backgroundOnly);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = index_.find(key);
    if (found != index_.end()) {
      CBrowserImage& image = *images_[static_cast<std::size_t>(found->second)];
      // Dropped for an earlier page and named again: fetched again.
      if (image.released_) {
        image.released_ = false;
        if (image.mayFetch_ && !stopping_) {
          image.finished_.store(false, std::memory_order_release);
          --finishedCount_;
          QueueLocked(image);
        }
      }
      return found->second;
    }
  }
  return Add(std::move(key), url, backgroundOnly, mayFetch);
}

int CBrowserImageCache::Add(std::u16string key, std::u16string_view url, bool backgroundOnly, bool mayFetch) {
  BudgetCharge charge(budget_, kEntryOverheadBytes + (key.size() + url.size()) * sizeof(char16_t));
  if (!charge) return -1;
  auto image = std::make_unique<CBrowserImage>(std::u16string(url), backgroundOnly, mayFetch);
  image->entryCharge_ = std::move(charge);
  std::lock_guard<std::mutex> lock(mutex_);
  CBrowserImage& added = *image;
  images_.push_back(std::move(image));
  const int index = static_cast<int>(images_.size() - 1);
  index_.emplace(std::move(key), index);
  if (stopping_ || !mayFetch || host_ == nullptr) {
    // Nothing to fetch: ended at once, the placeholder stands for it.
    added.finished_.store(true, std::memory_order_release);
    ++finishedCount_;
  } else {
    QueueLocked(added);
  }
  return index;
}

void CBrowserImageCache::QueueLocked(CBrowserImage& image) {
  queue_.push_back(&image);
  if (holds_ == 0) StartLoadersLocked();
}

void CBrowserImageCache::HoldDownloads() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++holds_;
}

void CBrowserImageCache::ReleaseDownloads() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (holds_ > 0 && --holds_ == 0 && !queue_.empty()) StartLoadersLocked();
}

void CBrowserImageCache::StartLoadersLocked() {
  work_.notify_all();
  // Loaders end when the queue runs dry; ended ones are joined before new ones start.
  for (auto loader = loaders_.begin(); loader != loaders_.end();) {
    if (loader->ended->load(std::memory_order_acquire)) {
      loader->thread.join();
      loader = loaders_.erase(loader);
    } else {
      ++loader;
    }
  }
  const std::size_t wanted = std::min<std::size_t>(queue_.size(), kMaxImageDownloads);
  while (loaders_.size() < wanted) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    loaders_.push_back(Loader{std::thread([this, ended] { LoaderLoop(*ended); }), ended});
  }
}

CBrowserImage* CBrowserImageCache::GetImage(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= images_.size()) return nullptr;
  return images_[static_cast<std::size_t>(index)].get();
}

int CBrowserImageCache::GetCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(images_.size());
}

int CBrowserImageCache::GetFinishedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finishedCount_;
}

std::shared_ptr<HtmlBitmap> CBrowserImageCache::GetPlaceholder() {
  if (!placeholder_) placeholder_ = decoder_.MakePlaceholder();
  return placeholder_;
}

void CBrowserImageCache::ReleaseBitmaps() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Downloads the last page asked for and no loader has started are not made (the
  // release below marks them to be fetched when named again).
  for (CBrowserImage* image : queue_) {
    image->finished_.store(true, std::memory_order_release);
    ++finishedCount_;
  }
  queue_.clear();
  // Images still loading keep their picture until the next release.
  for (auto& image : images_)
    if (image->IsFinished()) image->ReleaseBitmap();
  heldPictures_ = 0;
}

void CBrowserImageCache::Stop() {
  std::vector<Loader> loaders;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    abandon_.store(true, std::memory_order_release);
    for (CBrowserImage* image : queue_) {
      image->finished_.store(true, std::memory_order_release);
      ++finishedCount_;
    }
    queue_.clear();
    loaders.swap(loaders_);
  }
  work_.notify_all();
  for (Loader& loader : loaders) loader.thread.join();
}

void CBrowserImageCache::LoaderLoop(std::atomic<bool>& ended) {
  for (;;) {
    CBrowserImage* image = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait_for(lock, kLoaderLinger, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) {
        // Marked under the lock, so a new download sees either this loader ending or the work taken.
        ended.store(true, std::memory_order_release);
        return;
      }
      image = queue_.front();
      queue_.pop_front();
    }
    Load(*image);
  }
}

void CBrowserImageCache::Load(CBrowserImage& image) {
  std::shared_ptr<HtmlBitmap> picture;
  // A resource a recovered page may not reach is never asked for: it stays missing.
  if (std::optional<FetchedImageBytes> fetched = host_->FetchImage(image.url_, budget_)) {
    bool stopping = false, mayHold = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping = stopping_;
      mayHold = heldPictures_ < kMostHeldPictures;
      if (mayHold) ++heldPictures_;
    }
    // The bytes, and what they were charged, go when this block ends.
    if (!stopping && mayHold) picture = decoder_.Decode(fetched->bytes, budget_, abandon_);
    if (!mayHold) budget_->MarkLeftOut();
    if (mayHold && !picture) {
      std::lock_guard<std::mutex> lock(mutex_);
      --heldPictures_;
    }
  }
  int finished = 0, total = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    image.loaded_ = std::move(picture);
    image.finished_.store(true, std::memory_order_release);
    finished = ++finishedCount_;
    total = static_cast<int>(images_.size());
  }
  host_->OnImagesLoaded(finished, total);
}

}  // namespace preview
