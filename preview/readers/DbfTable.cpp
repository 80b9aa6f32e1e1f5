/*
 * Turns the bytes of a dBase file into rows whose cell texts are made on request. Loading charges
 * the budget, reads the bytes and hands them to the parser, which walks the field descriptors,
 * looks for the first record and works out the record stride and row counts. The table then owns
 * the bytes, and a cell is found by arithmetic on row, stride and field offset before its type
 * letter picks the conversion. A failed parse leaves the row count at zero, so cell requests give
 * empty text.
 */
#include "DbfTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "AnsiText.h"
#include "ReaderFile.h"

namespace preview {

namespace {

constexpr size_t kDescriptorSize = 32, kFirstDescriptor = 32, kNameWidth = 11, kTypeOffset = 11,
                 kLengthOffset = 16;
constexpr uint8_t kHeaderEnd = 0x0D;
// The preview reads a table from its first bytes only.
constexpr uint64_t kMaxFileBytes = 256ull * 1024 * 1024;

// The view points into the caller's bytes and ends at the first zero byte or at `length`,
// whichever comes first.
std::string_view TextOf(const uint8_t* bytes, size_t length) {
  size_t end = 0;
  while (end < length && bytes[end] != 0) ++end;
  return {reinterpret_cast<const char*>(bytes), end};
}

int32_t LittleEndian32(const uint8_t* bytes, size_t length) {
  uint8_t four[4] = {};
  if (length > 0) std::memcpy(four, bytes, length < 4 ? length : 4);
  // Missing high bytes count as zero, so a single byte FF gives 255, while four of them give -1.
  return static_cast<int32_t>(four[0] | (four[1] << 8) | (four[2] << 16) | (static_cast<uint32_t>(four[3]) << 24));
}

std::u16string Ascii(const std::string& text) { return {text.begin(), text.end()}; }

// Blanks around the word and its case are ignored; other text, the empty one included, counts as
// false.
bool IsTrueWord(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string word(text.substr(begin, end - begin));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "yes" and "true" in Russian, stored as code page 1251 bytes.
  return word == "T" || word == "Y" || word == "YES" || word == "TRUE" || word == "\xC4\xC0" ||
         word == "\xC8\xD1\xD2\xC8\xCD\xC0";
}

}  // namespace

std::u16string DbfCellText(char type, const uint8_t* bytes, size_t length) {
  const std::string_view text = TextOf(bytes, length);
  switch (type) {
    case 'N':
    case 'F': {
      // strtod needs a terminating zero, and a field's bytes run straight into the next field,
      // hence the copy. Blank text reads as 0 and shows as 0.000000.
      const std::string number(text);
      // The largest double printed with %f takes 309 digits, a point, six decimals and perhaps a
      // sign, which fits.
      char formatted[400];
      std::snprintf(formatted, sizeof formatted, "%f", std::strtod(number.c_str(), nullptr));
      return Ascii(formatted);
    }
    case 'C':
    case 'B':
      return AnsiToWide(text);
    case 'Y': {
      std::string digits = std::to_string(LittleEndian32(bytes, length));
      if (digits.size() > 4) digits.resize(digits.size() - 4);
      return Ascii(digits);
    }
    case 'I':
      return Ascii(std::to_string(LittleEndian32(bytes, length)));
    case 'D': {
      // YYYYMMDD becomes YYYY/MM/DD.
      const std::u16string digits = AnsiToWide(text);
      std::u16string date;
      for (size_t i = 0; i < digits.size(); ++i) {
        // 20240131 becomes 2024/01/31; a text of four characters or fewer gets no slash.
        if (i == 4 || i == 6) date.push_back(u'/');
        date.push_back(digits[i]);
      }
      return date;
    }
    case 'T':
      return {};
    case 'L':
      return IsTrueWord(text) ? u"TRUE" : u"FALSE";
    case 'M':
      return u"Memo";
    case 'G':
      return u"General";
    case 'P':
      return u"Picture";
    default:
      // An unknown type shows its own letter in place of the data.
      return std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(type)));
  }
}

DbfLoad ParseDbfTable(std::vector<uint8_t> file, DbfTable& table, uint64_t maxCells, WorkGate* gate) {
  table = DbfTable{};
  const size_t size = file.size();
  size_t offset = kFirstDescriptor;
  bool sawEnd = false;
  uint32_t recordLength = 0;
  while (offset < size) {
    if (gate != nullptr && !gate->Continue()) return DbfLoad::kEnded;
    // Tested before the size check below, since the end mark may have fewer than 32 bytes after
    // it.
    if (file[offset] == kHeaderEnd) {
      sawEnd = true;
      break;
    }
    if (size - offset < kDescriptorSize) return DbfLoad::kFieldsPastEnd;
    // Exactly 200 fields followed by the end mark are accepted; a 201st descriptor fails the load.
    if (table.fields.size() == kDbfMaxFields) {
      table.fields.clear();
      return DbfLoad::kTooManyFields;
    }
    const uint8_t* descriptor = file.data() + offset;
    DbfField field;
    field.name = AnsiToWide(TextOf(descriptor, kNameWidth));
    field.type = static_cast<char>(descriptor[kTypeOffset]);
    field.length = descriptor[kLengthOffset];
    // The sum of the lengths before it: lengths 10, 5 and 8 give offsets 0, 10 and 15, and a
    // stride of 24 with the flag byte.
    field.offset = recordLength;
    recordLength += field.length;
    table.fields.push_back(std::move(field));
    offset += kDescriptorSize;
  }
  if (!sawEnd) return DbfLoad::kFieldsPastEnd;
  if (table.fields.empty()) return DbfLoad::kNoFields;

  // The first record's flag byte is the first space from the end mark on.
  size_t position = offset;
  // Asked of the gate once a step of this many bytes.
  constexpr size_t kStep = 64 * 1024;
  while (position < size && file[position] != ' ') {
    if (++position % kStep == 0 && gate != nullptr && !gate->Continue()) return DbfLoad::kEnded;
  }
  if (position >= size) return DbfLoad::kRecordsPastEnd;
  ++position;
  table.firstRecord_ = position;
  // The flag byte keeps the stride at 1 or more even when every field has length 0, so the
  // division below is never by zero.
  table.recordStride_ = uint64_t{recordLength} + 1;
  // Every record whose data starts before the end of the file, the last perhaps cut
  // short; a table whose records start at the very end shows one empty row.
  table.records_ = position == size ? 1 : (size - position + table.recordStride_ - 1) / table.recordStride_;
  const uint64_t columns = table.fields.size() + 1;  // and the index
  // With 200 fields and the default cap, 10,000,000 / 201 allows 49751 rows; a tiny cap still
  // leaves one.
  table.rows_ = std::min(table.records_, std::max<uint64_t>(1, maxCells / columns));
  table.bytes_ = std::move(file);
  return DbfLoad::kOk;
}

std::u16string DbfTable::CellText(uint64_t row, size_t field) const {
  if (row >= rows_ || field >= fields.size()) return {};
  const DbfField& f = fields[field];
  // With the first record at 900, a stride of 24 and a field offset of 10, row 2 is read at 900 +
  // 48 + 10 = 958.
  const uint64_t at = firstRecord_ + row * recordStride_ + f.offset;
  if (at >= bytes_.size()) return {};
  // A record cut short by the end of the file gives what is there.
  const uint64_t length = std::min<uint64_t>(f.length, bytes_.size() - at);
  return DbfCellText(f.type, bytes_.data() + at, static_cast<size_t>(length));
}

std::vector<std::u16string> DbfTable::RowTexts(uint64_t row) const {
  std::vector<std::u16string> cells;
  cells.reserve(fields.size());
  for (size_t field = 0; field < fields.size(); ++field) cells.push_back(CellText(row, field));
  return cells;
}

DbfLoad LoadDbfTable(const std::filesystem::path& path, DbfTable& table, const std::shared_ptr<PreviewBudget>& budget,
                     WorkGate* gate) {
  // Emptied before anything can fail, so a file that cannot be opened or charged leaves no rows of
  // an earlier table.
  table = DbfTable{};
  ReaderFile file(path);
  if (!file.IsOpen()) return DbfLoad::kCannotOpen;
  const uint64_t wanted = std::min(file.Length(), kMaxFileBytes);
  // Taken before the buffer is allocated, so a refused file costs no memory.
  BudgetCharge charge(budget, wanted);
  if (!charge) return DbfLoad::kTooLarge;
  std::vector<uint8_t> bytes(static_cast<size_t>(wanted));
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  const DbfLoad load = ParseDbfTable(std::move(bytes), table, kDbfMaxCells, gate);
  // Moved in only after parsing, because the parser resets the whole table and would drop a charge
  // stored earlier.
  if (load == DbfLoad::kOk) table.bytesCharge_ = std::move(charge);
  return load;
}

}  // namespace preview
