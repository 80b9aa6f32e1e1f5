#pragma once
// A plain text made ready for the rich edit off the window's thread: its long lines
// broken for display, and what the model puts the whole at as it is and with its
// long lines broken shorter, so that the window only hands the pieces in. Each of
// these passes reads every character of a file of megabytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "RichEditTextCost.h"
#include "WorkGate.h"

namespace preview {

struct PreparedText {
  std::u16string shown;          // broken at the longest display line
  uint64_t modelled = 0;         // what the model puts all of it at
  uint64_t modelledShorter = 0;  // and with its long lines broken at the shorter length
  bool stopped = false;          // the gate ended the work: nothing else holds
};

PreparedText PrepareText(const std::u16string& text, const RichEditTextCost& cost, size_t longest, size_t shorter,
                         WorkGate& gate);

}  // namespace preview
