/*
 * Folds names so that two which may be one on the target compare equal; both functions work
 * without changing their input.
 */
#include "copyout/NameFolding.h"

#include <algorithm>

namespace engine {

char32_t name_folding::FoldSupplementary(char32_t letter) {
  const SupplementaryFold* end = kSupplementaryFolds + kSupplementaryFoldCount;
  // The binary search needs the table sorted by From; a letter with no entry there folds to
  // itself.
  const SupplementaryFold* at = std::lower_bound(
      kSupplementaryFolds, end, letter, [](const SupplementaryFold& fold, char32_t c) { return fold.From < c; });
  return at != end && at->From == letter ? static_cast<char32_t>(at->To) : letter;
}

std::u16string FoldedName(std::u16string_view name) {
  std::u16string folded;
  folded.reserve(name.size());
  ForEachFoldedUnit(name, name.size(), [&](char16_t unit) { folded += unit; });
  return folded;
}

}  // namespace engine
