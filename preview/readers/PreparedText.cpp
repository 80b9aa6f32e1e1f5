/*
 * Breaks a text for display, then puts it through the cost model twice, asking the gate after each
 * pass, so a stop takes effect only once the pass under way has ended.
 */
#include "PreparedText.h"

#include <cstdint>

#include "DisplayLines.h"

namespace preview {

PreparedText PrepareText(const std::u16string& text, const RichEditTextCost& cost, size_t longest, size_t shorter,
                         WorkGate& gate) {
  PreparedText prepared;
  const auto modelled = [&](std::u16string_view all) {
    return NextTextPiece(all, 0, cost, SIZE_MAX, SIZE_MAX, UINT64_MAX).modelled;
  };
  prepared.shown = BreakLongLines(text, longest);
  if (!gate.ContinueNow()) {
    prepared.stopped = true;
    return prepared;
  }
  prepared.modelled = modelled(prepared.shown);
  if (!gate.ContinueNow()) {
    prepared.stopped = true;
    return prepared;
  }
  prepared.modelledShorter = modelled(BreakLongLines(prepared.shown, shorter));
  // A stop seen only here still sets the flag, though every field is filled.
  prepared.stopped = !gate.ContinueNow();
  return prepared;
}

}  // namespace preview
