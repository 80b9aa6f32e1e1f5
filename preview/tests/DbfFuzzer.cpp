// The dBase table reader over arbitrary bytes, with a small cell cap; every cell
// offered is made, as a view scrolled through the whole list would ask for it.
#include <cstdint>
#include <vector>

#include "DbfTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  preview::DbfTable table;
  if (preview::ParseDbfTable(std::vector<uint8_t>(data, data + size), table, 20000) != preview::DbfLoad::kOk) return 0;
  for (uint64_t row = 0; row < table.RowCount(); ++row)
    for (size_t field = 0; field < table.fields.size(); ++field) table.CellText(row, field);
  return 0;
}
