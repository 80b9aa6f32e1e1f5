// Page bytes through the character sets the preview reads itself, over tables that
// give every two-byte pointer a letter (so that every path past a lead is taken),
// and through the whole page reading (mark, declaration, bytes). Every decoded text
// is checked: at most one UTF-16 unit per byte, bar the surrogate pairs of gb18030.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "DoubleByteCharsets.h"
#include "PageCharset.h"

namespace {

preview::DoubleByteTable Full(std::size_t pointers) {
  preview::DoubleByteTable table(pointers);
  for (std::size_t i = 0; i < pointers; ++i) table[i] = static_cast<char16_t>(0x4E00 + i % 0x5000);
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace preview;
  static const Gb18030Table gb18030 = MakeGb18030Table(Full(kGbkPointers));
  static const DoubleByteTable jis = Full(kJis0208Pointers);
  const std::span<const std::uint8_t> bytes(data, size);
  const std::u16string texts[] = {DecodeGb18030(bytes, gb18030), DecodeEucJp(bytes, jis), DecodeIso2022Jp(bytes, jis),
                                  DecodePage(bytes)};
  for (const std::u16string& text : texts)
    if (text.size() > size + 1) std::abort();
  return 0;
}
