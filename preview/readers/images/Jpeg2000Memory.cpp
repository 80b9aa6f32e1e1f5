#include "Jpeg2000Memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace preview {

namespace {

thread_local Jpeg2000MemoryBudget* t_activeBudget = nullptr;

// Every block carries, just before the address handed out, its size and the
// distance back to the start of what was really allocated. The distance is the
// block's alignment (at least 16), so the library's aligned and plain blocks are
// alike and any of its free functions can give back any of its blocks.
struct BlockHeader {
  uint64_t size;
  uint64_t offset;
};
constexpr size_t kMinimumAlignment = 16;
static_assert(sizeof(BlockHeader) == kMinimumAlignment);

void* SystemAlignedAllocate(size_t alignment, size_t size) {
#ifdef _WIN32
  return ::_aligned_malloc(size, alignment);
#else
  void* block = nullptr;
  return ::posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
#endif
}

void SystemAlignedFree(void* block) {
#ifdef _WIN32
  ::_aligned_free(block);
#else
  std::free(block);
#endif
}

BlockHeader* HeaderOf(void* pointer) { return static_cast<BlockHeader*>(pointer) - 1; }

uint64_t HeldBytes(const BlockHeader& header) { return header.size + header.offset; }

}  // namespace

Jpeg2000MemoryBudget::Jpeg2000MemoryBudget(uint64_t limit, uint64_t blockLimit)
    : limit_(limit), blockLimit_(blockLimit), previous_(t_activeBudget) {
  t_activeBudget = this;
}

Jpeg2000MemoryBudget::~Jpeg2000MemoryBudget() { t_activeBudget = previous_; }

Jpeg2000MemoryBudget* Jpeg2000MemoryBudget::Active() { return t_activeBudget; }

bool Jpeg2000MemoryBudget::Reserve(uint64_t bytes) {
  if (bytes > limit_ - inUse_) {
    exceeded_ = true;
    return false;
  }
  inUse_ += bytes;
  peak_ = std::max(peak_, inUse_);
  return true;
}

void Jpeg2000MemoryBudget::Release(uint64_t bytes) { inUse_ -= std::min(bytes, inUse_); }

bool Jpeg2000MemoryBudget::CountBlock() {
  if (blocks_ >= blockLimit_) {
    exceeded_ = tooManyBlocks_ = true;
    return false;
  }
  ++blocks_;
  return true;
}

namespace {

void* TakeBlock(size_t size, size_t alignment) {
  if (size == 0) return nullptr;  // as the library's own functions answer
  alignment = std::max(alignment, kMinimumAlignment);
  if (size > SIZE_MAX - alignment) return nullptr;
  Jpeg2000MemoryBudget* budget = t_activeBudget;
  if (budget != nullptr && (!budget->CountBlock() || !budget->Reserve(size + alignment))) return nullptr;
  auto* start = static_cast<unsigned char*>(SystemAlignedAllocate(alignment, size + alignment));
  if (start == nullptr) {
    if (budget != nullptr) budget->Release(size + alignment);
    return nullptr;
  }
  void* pointer = start + alignment;
  *HeaderOf(pointer) = BlockHeader{size, alignment};
  return pointer;
}

void GiveBack(void* pointer) {
  if (pointer == nullptr) return;
  const BlockHeader header = *HeaderOf(pointer);
  if (Jpeg2000MemoryBudget* budget = t_activeBudget) budget->Release(HeldBytes(header));
  SystemAlignedFree(static_cast<unsigned char*>(pointer) - header.offset);
}

void* ResizeBlock(void* pointer, size_t size, size_t alignment) {
  if (pointer == nullptr) return TakeBlock(size, alignment);
  if (size == 0) return nullptr;  // the library's realloc leaves the block as it was
  void* moved = TakeBlock(size, alignment);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, pointer, static_cast<size_t>(std::min<uint64_t>(size, HeaderOf(pointer)->size)));
  GiveBack(pointer);
  return moved;
}

}  // namespace

}  // namespace preview

// The library's allocation functions, as its own allocation module declares them.
extern "C" {

void* opj_malloc(size_t size) { return preview::TakeBlock(size, 0); }

void* opj_calloc(size_t count, size_t size) {
  if (count == 0 || size == 0 || count > SIZE_MAX / size) return nullptr;
  void* block = preview::TakeBlock(count * size, 0);
  if (block != nullptr) std::memset(block, 0, count * size);
  return block;
}

void* opj_realloc(void* pointer, size_t size) { return preview::ResizeBlock(pointer, size, 0); }

void opj_free(void* pointer) { preview::GiveBack(pointer); }

void* opj_aligned_malloc(size_t size) { return preview::TakeBlock(size, 16); }

void* opj_aligned_realloc(void* pointer, size_t size) { return preview::ResizeBlock(pointer, size, 16); }

void* opj_aligned_32_malloc(size_t size) { return preview::TakeBlock(size, 32); }

void* opj_aligned_32_realloc(void* pointer, size_t size) { return preview::ResizeBlock(pointer, size, 32); }

void opj_aligned_free(void* pointer) { preview::GiveBack(pointer); }

}  // extern "C"
