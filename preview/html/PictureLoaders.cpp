#include "PictureLoaders.h"

#include <algorithm>
#include <chrono>

#include "DetachedThread.h"

namespace preview {

namespace {

// How long an idle loader waits for another load before it ends.
constexpr auto kLoaderLinger = std::chrono::milliseconds(500);

}  // namespace

void PictureLoad::ShowAt(int width, int height) {
  shown_ = true;
  if (width <= 0 && height <= 0) ownSize_ = true;
  if (width > shownWidth_) shownWidth_ = width;
  if (height > shownHeight_) shownHeight_ = height;
}

HtmlShownSize PictureLoad::Shown() const {
  if (!shown_ || ownSize_) return {};
  return {shownWidth_, shownHeight_};
}

std::shared_ptr<PictureLoaders> PictureLoaders::Make(CMiniBrowserCallbacks* host,
                                                     std::shared_ptr<HtmlPictureFetcher> fetcher,
                                                     std::shared_ptr<HtmlImageDecoder> decoder,
                                                     std::shared_ptr<PreviewBudget> budget) {
  std::shared_ptr<PictureLoaders> made(
      new PictureLoaders(host, std::move(fetcher), std::move(decoder), std::move(budget)));
  made->self_ = made;
  return made;
}

PictureLoaders::PictureLoaders(CMiniBrowserCallbacks* host, std::shared_ptr<HtmlPictureFetcher> fetcher,
                               std::shared_ptr<HtmlImageDecoder> decoder, std::shared_ptr<PreviewBudget> budget)
    : fetcher_(std::move(fetcher)), decoder_(std::move(decoder)), budget_(std::move(budget)), host_(host) {}

std::shared_ptr<PictureLoad> PictureLoaders::Queue(int index, const std::u16string& url) {
  auto load = std::make_shared<PictureLoad>(index, url);
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_ || fetcher_ == nullptr) {
    load->finished = true;
    return load;
  }
  queue_.push_back(load);
  ++pending_;
  if (holds_ == 0) StartLoadersLocked();
  return load;
}

void PictureLoaders::Hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++holds_;
}

void PictureLoaders::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (holds_ > 0 && --holds_ == 0) StartLoadersLocked();
}

void PictureLoaders::StartLoadersLocked() {
  work_.notify_all();
  const int waiting = static_cast<int>(std::min<std::size_t>(visibleQueue_.size() + queue_.size(), kMaxImageDownloads));
  // A loader ends when the queue runs dry; it holds this state until then, so none is joined.
  // Where no thread can be had, the loads wait for the next start.
  for (; loaders_ < waiting && !stopping_; ++loaders_) {
    if (!StartDetachedThread([self = self_.lock()]() mutable { Run(std::move(self)); })) break;
  }
}

void PictureLoaders::PreferVisible(const std::vector<std::shared_ptr<PictureLoad>>& loads) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& load : loads) {
    if (load->visible || load->taken || load->abandoned) continue;
    load->visible = true;
    // Also still in the other queue, where a loader passes over it once taken.
    visibleQueue_.push_back(load);
  }
}

void PictureLoaders::AbandonAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto abandon = [](const auto& loads) {
    for (const auto& load : loads) load->abandoned = true;
  };
  abandon(visibleQueue_);
  abandon(queue_);
  abandon(running_);
  visibleQueue_.clear();
  queue_.clear();
  arrivals_.clear();
  pending_ = 0;
  heldPictures_ = 0;
}

void PictureLoaders::Stop() {
  AbandonAll();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  std::lock_guard<std::mutex> lock(hostMutex_);
  host_ = nullptr;
}

std::vector<std::shared_ptr<PictureLoad>> PictureLoaders::TakeArrivals() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<PictureLoad>> taken;
  taken.swap(arrivals_);
  return taken;
}

int PictureLoaders::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

void PictureLoaders::CountImages(int total) {
  std::lock_guard<std::mutex> lock(mutex_);
  images_ = total;
}

std::shared_ptr<PictureLoad> PictureLoaders::NextLocked() {
  for (auto* queue : {&visibleQueue_, &queue_}) {
    while (!queue->empty()) {
      std::shared_ptr<PictureLoad> load = std::move(queue->front());
      queue->pop_front();
      if (!load->taken && !load->abandoned) return load;
    }
  }
  return nullptr;
}

void PictureLoaders::Run(std::shared_ptr<PictureLoaders> self) {
  for (;;) {
    std::shared_ptr<PictureLoad> load;
    {
      std::unique_lock<std::mutex> lock(self->mutex_);
      self->work_.wait_for(lock, kLoaderLinger, [&] {
        return self->stopping_ || !self->visibleQueue_.empty() || !self->queue_.empty();
      });
      load = self->stopping_ ? nullptr : self->NextLocked();
      if (load == nullptr) {
        // Counted off under the lock, so a new load sees either this loader ending or its work taken.
        --self->loaders_;
        return;
      }
      load->taken = true;
      self->running_.push_back(load);
    }
    self->Load(load);
  }
}

void PictureLoaders::Load(const std::shared_ptr<PictureLoad>& load) {
  std::shared_ptr<HtmlBitmap> picture;
  // A resource a recovered page may not reach is never asked for: it stays missing.
  PictureFetch fetch = fetcher_->FetchImage(load->url, budget_, load->abandoned);
  LeftOutReason why = fetch.leftOut;
  if (std::optional<FetchedImageBytes> fetched = std::move(fetch.image); fetched && !load->abandoned) {
    if (const std::optional<HtmlPictureSize> size = decoder_->SizeOf(fetched->bytes)) {
      load->headerWidth = size->width;
      load->headerHeight = size->height;
      Arrive(load);
    }
    bool mayHold = false, visible = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      mayHold = heldPictures_ < kMostHeldPictures;
      if (mayHold) ++heldPictures_;
      visible = load->visible;
    }
    // The bytes, and what they were charged, go when this block ends.
    // No picture from the decoder: none it can show, unless it tells of the budget.
    why = LeftOutReason::kNotAPicture;
    if (mayHold && !load->abandoned)
      picture = decoder_->Decode(std::move(fetched->bytes), budget_, load->abandoned, visible, load->Shown(), &why);
    if (!mayHold) {
      budget_->MarkLeftOut();
      why = LeftOutReason::kPastPageShare;
    }
    if (mayHold && !picture) {
      std::lock_guard<std::mutex> lock(mutex_);
      heldPictures_ = std::max(0, heldPictures_ - 1);  // its page may be gone, and the count with it
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(std::find(running_.begin(), running_.end(), load));
    if (load->abandoned) return;  // its page is gone: the picture goes with this load
    load->leftOut = picture ? LeftOutReason::kNone : why;
    load->picture = std::move(picture);
    load->finished = true;
    --pending_;
    arrivals_.push_back(load);
  }
  Notify();
}

void PictureLoaders::Arrive(const std::shared_ptr<PictureLoad>& load) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (load->abandoned) return;
    arrivals_.push_back(load);
  }
  Notify();
}

void PictureLoaders::Notify() {
  int finished = 0, total = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    total = images_;
    finished = images_ - pending_;
  }
  std::lock_guard<std::mutex> lock(hostMutex_);
  if (host_ != nullptr) host_->OnImagesLoaded(finished, total);
}

}  // namespace preview
