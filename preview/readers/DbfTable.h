#pragma once
// A dBase table read for the preview: the field descriptors from offset 32 up to
// the 0x0D byte, then fixed-length records, each cell turned into text by its
// field's type letter. The table header's own counts are not trusted: the records
// are counted from the bytes that are there.
//
// The table keeps the file's bytes and makes a cell's text only when it is asked
// for, so that a view lists as many rows as it likes and holds the text of the few
// it shows: 200 fields of length 0 make a record of one byte, and 100 KB of them
// are 20 million cells.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PreviewBudget.h"
#include "WorkGate.h"

namespace preview {

struct DbfField {
  std::u16string name;  // at most 11 bytes of the descriptor
  char type = 0;
  uint8_t length = 0;
  uint32_t offset = 0;  // from the start of a record's data
};

constexpr size_t kDbfMaxFields = 200;
// The cells a view is offered, the index column counted: past them the rest of the
// records is left out, however short they are.
constexpr uint64_t kDbfMaxCells = 10'000'000;

enum class DbfLoad {
  kOk,
  kCannotOpen,
  kTooManyFields,
  kNoFields,
  kFieldsPastEnd,
  kRecordsPastEnd,
  kTooLarge,
  kEnded,  // the gate ended the reading: its deadline, its memory or the viewer left
};

class DbfTable {
 public:
  std::vector<DbfField> fields;

  // Records in the file (a table whose records start at its very end has one,
  // empty); the rows offered stop at the cell cap.
  uint64_t RecordCount() const { return records_; }
  uint64_t RowCount() const { return rows_; }
  bool RowsCapped() const { return rows_ < records_; }

  // The text of a cell; empty past the end of the file (a record cut short) or past
  // the rows. Currency ("Y") gives the decimal text before the four implied
  // decimals; the view formats it in the user's locale.
  std::u16string CellText(uint64_t row, size_t field) const;
  std::vector<std::u16string> RowTexts(uint64_t row) const;

 private:
  friend DbfLoad ParseDbfTable(std::vector<uint8_t> file, DbfTable& table, uint64_t maxCells, WorkGate* gate);
  friend DbfLoad LoadDbfTable(const std::filesystem::path& path, DbfTable& table,
                              const std::shared_ptr<PreviewBudget>& budget, WorkGate* gate);
  std::vector<uint8_t> bytes_;
  BudgetCharge bytesCharge_;  // the bytes, while the table holds them
  uint64_t firstRecord_ = 0;  // the first record's data, after its flag byte
  uint64_t recordStride_ = 1;  // the fields' lengths and the next record's flag
  uint64_t records_ = 0;
  uint64_t rows_ = 0;
};

// The table of a dBase file held in memory; the table keeps the bytes.
// The gate, when given, is asked between the steps of the reading (kEnded when it
// ended it).
DbfLoad ParseDbfTable(std::vector<uint8_t> file, DbfTable& table, uint64_t maxCells = kDbfMaxCells,
                      WorkGate* gate = nullptr);
// The file's bytes are charged to the budget for as long as the table holds them: a
// file the budget cannot hold is not read (kTooLarge).
DbfLoad LoadDbfTable(const std::filesystem::path& path, DbfTable& table,
                     const std::shared_ptr<PreviewBudget>& budget, WorkGate* gate = nullptr);

// The text of one cell's bytes by the field's type letter.
std::u16string DbfCellText(char type, const uint8_t* bytes, size_t length);

}  // namespace preview
