/*
 * Keeps an entry for each picture key and follows it from request to bitmap. FindOrAddImage makes
 * or revives an entry, and StartLoad either queues a load with the loaders or gives the entry the
 * placeholder. TakeArrivals later lets each entry adopt what its load made. ReleaseBitmaps returns
 * the entries to their unloaded state for a new page but keeps them in place, so an index stays
 * valid for the store's life.
 */
#include "CBrowserImageCache.h"

#include <algorithm>

namespace preview {

namespace {

// What an entry holds besides its two texts: the object, its index slot and hash node.
constexpr std::uint64_t kEntryOverheadBytes = sizeof(CBrowserImage) + 96;

}  // namespace

CBrowserImage::CBrowserImage(std::u16string url, bool backgroundOnly, LeftOutReason decided)
    : url_(std::move(url)), backgroundOnly_(backgroundOnly), decided_(decided) {}

// Does nothing while the load is still running, so it may be called for an arrival that brought
// only the header's size.
void CBrowserImage::Adopt(CBrowserImageCache& store) {
  if (load_ == nullptr || !load_->finished) return;
  bitmap_ = std::move(load_->picture);
  if (bitmap_) {
    // The bitmap may have been decoded smaller than the file. A 4000 by 3000 picture kept as 400
    // by 300 must still be laid out from 4000 by 3000, which FitSize prefers.
    ownWidth_ = load_->headerWidth;
    ownHeight_ = load_->headerHeight;
  }
  // Read before the reset, which may free the load.
  const LeftOutReason why = load_->leftOut;
  load_.reset();
  if (bitmap_) {
    placeholder_ = false;
    width_ = bitmap_->Width();
    height_ = bitmap_->Height();
  } else {
    store.LeaveOut(*this, why == LeftOutReason::kNone ? LeftOutReason::kNotFound : why);
  }
}

// Dropping load_ also makes TakeArrivals ignore a result that still comes in for the old page.
void CBrowserImage::ReleaseBitmap() {
  bitmap_.reset();
  load_.reset();
  placeholder_ = false;
  leftOut_ = LeftOutReason::kNone;
  width_ = 0;
  height_ = 0;
  ownWidth_ = 0;
  ownHeight_ = 0;
  released_ = true;
}

void CBrowserImage::FitSize(int& width, int& height) const {
  int ownWidth = width_, ownHeight = height_;
  if (bitmap_ == nullptr && load_ != nullptr) {
    ownWidth = load_->headerWidth;
    ownHeight = load_->headerHeight;
  } else if (ownWidth_ > 0 && ownHeight_ > 0) {
    ownWidth = ownWidth_;
    ownHeight = ownHeight_;
  }
  // Not known yet: the box the placeholder takes, until the picture tells its own.
  if (ownWidth <= 0 || ownHeight <= 0) {
    ownWidth = kPlaceholderWidth;
    ownHeight = kPlaceholderHeight;
  }
  // A missing side follows the picture's proportions: width 200 for a 4000 by 3000 picture gives
  // 200 * 3000 / 4000 = 150. The product is widened to avoid overflow, and the fallback above
  // keeps the divisor from being zero.
  if (width != 0 && height == 0)
    height = static_cast<int>(static_cast<long long>(width) * ownHeight / ownWidth);
  else if (height != 0 && width == 0)
    width = static_cast<int>(static_cast<long long>(height) * ownWidth / ownHeight);
  // Also catches a side that rounded down to 0: width 100 for a 1000 by 2 picture gives height 0,
  // which becomes 2.
  if (width == 0) width = ownWidth;
  if (height == 0) height = ownHeight;
}

// loaders_ is built from the members decoder_ and budget_, as the parameters have been moved from.
// They must stay declared before it, since members are initialised in that order.
CBrowserImageCache::CBrowserImageCache(CMiniBrowserCallbacks* host, std::shared_ptr<HtmlImageDecoder> decoder,
                                       std::shared_ptr<PreviewBudget> budget)
    : host_(host), decoder_(std::move(decoder)),
      budget_(budget ? std::move(budget) : std::make_shared<PreviewBudget>()),
      loaders_(PictureLoaders::Make(host, host != nullptr ? host->PictureFetcher() : nullptr, decoder_, budget_)) {}

CBrowserImageCache::~CBrowserImageCache() { Stop(); }

// The last character keeps a background-only picture apart from the same file shown as an image.
// Without a host the address is used as spelled, so two spellings make two entries.
std::u16string CBrowserImageCache::KeyOf(std::u16string_view url, bool backgroundOnly) const {
  std::u16string key = host_ != nullptr ? host_->ImageKey(url) : std::u16string(url);
  key += backgroundOnly ? u'\1' : u'\0';
  return key;
}

int CBrowserImageCache::Find(std::u16string_view url, bool backgroundOnly) const {
  const auto found = index_.find(KeyOf(url, backgroundOnly));
  return found == index_.end() ? -1 : found->second;
}

int CBrowserImageCache::FindOrAddImage(std::u16string_view url, bool backgroundOnly, LeftOutReason leftOut) {
  std::u16string key = KeyOf(url, backgroundOnly);
  const auto found = index_.find(key);
  if (found == index_.end()) return Add(std::move(key), url, backgroundOnly, leftOut);
  CBrowserImage& image = *images_[static_cast<std::size_t>(found->second)];
  // Dropped for an earlier page and named again: fetched again.
  if (image.released_) {
    // Cleared first, so that a page naming the picture twice starts one load.
    image.released_ = false;
    StartLoad(found->second);
  }
  return found->second;
}

int CBrowserImageCache::Add(std::u16string key, std::u16string_view url, bool backgroundOnly, LeftOutReason leftOut) {
  BudgetCharge charge(budget_, kEntryOverheadBytes + (key.size() + url.size()) * sizeof(char16_t));
  // Refused by the budget: nothing was added, and GetImage answers null for the -1.
  if (!charge) return -1;
  auto image = std::make_unique<CBrowserImage>(std::u16string(url), backgroundOnly, leftOut);
  image->entryCharge_ = std::move(charge);
  images_.push_back(std::move(image));
  const int index = static_cast<int>(images_.size() - 1);
  index_.emplace(std::move(key), index);
  loaders_->CountImages(static_cast<int>(images_.size()));
  // StartLoad finds the entry by its index, so it must already be in images_.
  StartLoad(index);
  return index;
}

void CBrowserImageCache::StartLoad(int index) {
  CBrowserImage& image = *images_[static_cast<std::size_t>(index)];
  if (image.MayFetch() && loaders_->CanFetch()) {
    image.load_ = loaders_->Queue(index, image.url_);
    image.Adopt(*this);  // ended at once when the loaders are stopped
  } else {
    // Nothing to fetch: the placeholder stands for it.
    LeaveOut(image, image.MayFetch() ? LeftOutReason::kNotFound : image.decided_);
  }
}

// Each call adds to the reason's count, so it must run once per image and page; ReleaseBitmaps
// sets the counts back to zero.
void CBrowserImageCache::LeaveOut(CBrowserImage& image, LeftOutReason reason) {
  image.bitmap_ = GetPlaceholder();
  image.placeholder_ = true;
  image.width_ = image.bitmap_ ? image.bitmap_->Width() : 0;
  image.height_ = image.bitmap_ ? image.bitmap_->Height() : 0;
  image.leftOut_ = reason;
  ++leftOutCounts_[static_cast<std::size_t>(reason)];
}

void CBrowserImageCache::ShowImageAt(int index, int width, int height) {
  const CBrowserImage* image = GetImage(index);
  // Heard by its load before a loader takes it: a page's loads are held while it is parsed.
  if (image != nullptr && image->load_ != nullptr && !image->backgroundOnly_) image->load_->ShowAt(width, height);
}

CBrowserImage* CBrowserImageCache::GetImage(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= images_.size()) return nullptr;
  return images_[static_cast<std::size_t>(index)].get();
}

int CBrowserImageCache::GetCount() const { return static_cast<int>(images_.size()); }

// Entries that were never queued count as finished, since only the loaders' pending loads are
// subtracted.
int CBrowserImageCache::GetFinishedCount() const { return GetCount() - loaders_->Pending(); }

std::shared_ptr<HtmlBitmap> CBrowserImageCache::GetPlaceholder() {
  if (!placeholder_) placeholder_ = decoder_->MakePlaceholder();
  return placeholder_;
}

std::vector<int> CBrowserImageCache::TakeArrivals() {
  std::vector<int> changed;
  for (const std::shared_ptr<PictureLoad>& load : loaders_->TakeArrivals()) {
    CBrowserImage* image = GetImage(load->index);
    // A load of a page left meanwhile is no longer the image's.
    if (image == nullptr || image->load_ != load) continue;
    image->Adopt(*this);
    changed.push_back(load->index);
  }
  // One image can arrive more than once between calls, so repeats are removed; ShowArrivedPictures
  // needs the order for its binary search.
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  return changed;
}

void CBrowserImageCache::PreferVisible(const std::vector<int>& indices) {
  std::vector<std::shared_ptr<PictureLoad>> loads;
  for (const int index : indices)
    if (CBrowserImage* image = GetImage(index); image != nullptr && image->load_ != nullptr)
      loads.push_back(image->load_);
  if (!loads.empty()) loaders_->PreferVisible(loads);
}

void CBrowserImageCache::ReleaseBitmaps() {
  loaders_->AbandonAll();
  for (auto& image : images_) image->ReleaseBitmap();
  leftOutCounts_ = {};
}

// Runs twice when a document is destroyed, from its destructor and from the store's own, so
// stopping must stay repeatable.
void CBrowserImageCache::Stop() { loaders_->Stop(); }

}  // namespace preview
