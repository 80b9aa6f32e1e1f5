#pragma once
// OpenJPEG's memory, counted and bounded. The library's own allocation functions
// (opj_malloc and its family) are defined here: the build links a copy of the
// library without its allocation module. While a Jpeg2000MemoryBudget lives on a
// thread, every block the library takes on that thread counts against it, and a
// block that would go past it is refused, so the library gives up on the picture
// instead of taking whatever memory a damaged or hostile header asks for. Blocks
// taken with no budget active are served as they come. A budget may bound the
// number of blocks too: setting up precincts and code-blocks a sample or two in
// size, the library's time goes into taking millions of small blocks, whatever
// their bytes.

#include <cstdint>

namespace preview {

class Jpeg2000MemoryBudget {
 public:
  explicit Jpeg2000MemoryBudget(uint64_t limit, uint64_t blockLimit = UINT64_MAX);
  // Restores the budget that was active on this thread before.
  ~Jpeg2000MemoryBudget();
  Jpeg2000MemoryBudget(const Jpeg2000MemoryBudget&) = delete;
  Jpeg2000MemoryBudget& operator=(const Jpeg2000MemoryBudget&) = delete;

  // Counts `bytes` of the decode's own buffers; false (and nothing counted) when
  // they would go past the budget.
  bool Reserve(uint64_t bytes);
  void Release(uint64_t bytes);
  // Counts one block the library takes; false (and the budget exceeded) once it
  // has taken as many as the block limit.
  bool CountBlock();

  uint64_t Limit() const { return limit_; }
  uint64_t InUse() const { return inUse_; }
  // The most ever in use at once: the library's blocks (with their bookkeeping) and
  // the reserved bytes.
  uint64_t Peak() const { return peak_; }
  // True once a block or a reservation was refused.
  bool Exceeded() const { return exceeded_; }
  // The blocks the library took, and whether one was refused past their limit.
  uint64_t Blocks() const { return blocks_; }
  bool TooManyBlocks() const { return tooManyBlocks_; }

  // The budget active on the calling thread, or null.
  static Jpeg2000MemoryBudget* Active();

 private:
  uint64_t limit_;
  uint64_t blockLimit_;
  uint64_t blocks_ = 0;
  uint64_t inUse_ = 0;
  uint64_t peak_ = 0;
  bool exceeded_ = false;
  bool tooManyBlocks_ = false;
  Jpeg2000MemoryBudget* previous_;
};

}  // namespace preview
