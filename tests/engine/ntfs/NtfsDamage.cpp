/*
 * Finds fields of NTFS file records in a copy of an image and overwrites them in place. Positions
 * are absolute byte offsets into the image, worked out from the boot sector to the MFT, a record,
 * its attributes and their values. No offset is kept between calls, so each is derived again from
 * the bytes as they then stand.
 */
#include "NtfsDamage.h"

#include <stdexcept>

namespace ntfstest {

using testsupport::DamagedImage;

MftPlace PlaceOf(const DamagedImage& image) {
  const uint64_t clusterBytes = uint64_t{image.Read(13, 1)[0]} * 512;
  return {image.U32(48) * clusterBytes, image.U32(56) * clusterBytes};
}

uint64_t RecordOffset(const DamagedImage& image, uint32_t id) { return PlaceOf(image).Mft + id * kRecordBytes; }

std::vector<uint64_t> AttributesOf(const DamagedImage& image, uint64_t record, uint32_t type) {
  const std::vector<uint8_t> bytes = image.Read(record, kRecordBytes);
  std::vector<uint64_t> found;
  uint32_t offset = bytes[20] | bytes[21] << 8;
  while (offset + 8 <= kRecordBytes) {
    const uint32_t at = image.U32(record + offset);
    const uint32_t length = image.U32(record + offset + 4);
    // 0xFFFFFFFF ends the attribute list; a zero length would keep the loop on the same attribute
    // for ever.
    if (at == 0xFFFFFFFF || length == 0) break;
    if (at == type) found.push_back(record + offset);
    offset += length;
  }
  return found;
}

std::vector<uint64_t> FileNameValuesOf(const DamagedImage& image, uint32_t id) {
  std::vector<uint64_t> values;
  for (const uint64_t attribute : AttributesOf(image, RecordOffset(image, id), 0x30)) {
    const std::vector<uint8_t> valueOffset = image.Read(attribute + 20, 2);
    values.push_back(attribute + (valueOffset[0] | valueOffset[1] << 8));
  }
  return values;
}

void SetParent(DamagedImage& image, uint32_t id, uint32_t parent) {
  // Only the low four bytes of the 8-byte parent reference change; its sequence number, in the top
  // two, stays.
  for (const uint64_t value : FileNameValuesOf(image, id)) image.PutU32(value, parent);
}

namespace {

int64_t SignedField(const std::vector<uint8_t>& bytes, std::size_t at, unsigned width) {
  uint64_t value = 0;
  for (unsigned i = 0; i < width; ++i) value |= uint64_t{bytes[at + i]} << (8 * i);
  // Extends the sign: the single byte 0xF0 reads as 240, has its top bit set and becomes -16.
  // Eight bytes need no extension, and a shift by 64 would be undefined.
  if (width != 0 && width < 8 && (value >> (8 * width - 1)) != 0) value |= ~uint64_t{0} << (8 * width);
  return static_cast<int64_t>(value);
}

void PutSignedField(DamagedImage& image, uint64_t at, unsigned width, int64_t value) {
  const int64_t limit = int64_t{1} << (8 * width - 1);
  if (value < -limit || value >= limit) throw std::runtime_error("a run offset that does not fit its field");
  for (unsigned i = 0; i < width; ++i) image.WriteByte(at + i, static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

}  // namespace

void MoveFirstRunTo(DamagedImage& image, uint32_t id, uint64_t cluster) {
  const std::vector<uint64_t> data = AttributesOf(image, RecordOffset(image, id), 0x80);
  if (data.empty() || image.Read(data.front() + 8, 1)[0] != 1) throw std::runtime_error("no non-resident $DATA");
  const std::vector<uint8_t> pairsAt = image.Read(data.front() + 32, 2);
  const uint64_t runlist = data.front() + (pairsAt[0] | pairsAt[1] << 8);
  const std::vector<uint8_t> runs = image.Read(runlist, 64);
  std::size_t at = 0;
  const unsigned firstLength = runs[at] & 0x0F;
  const unsigned firstOffset = runs[at] >> 4;
  const int64_t old = SignedField(runs, at + 1 + firstLength, firstOffset);
  PutSignedField(image, runlist + at + 1 + firstLength, firstOffset, static_cast<int64_t>(cluster));
  // The next run with clusters counts from the first's: it stays where it was.
  at += 1 + firstLength + firstOffset;
  while (at < runs.size() && runs[at] != 0) {
    const unsigned length = runs[at] & 0x0F;
    const unsigned offset = runs[at] >> 4;
    if (offset != 0) {
      const int64_t delta = SignedField(runs, at + 1 + length, offset);
      // With the first run at 100 and a delta of 20 this run is at 120; moving the first to 300
      // stores -180, which still gives 120. Later runs count from this one and need no change.
      PutSignedField(image, runlist + at + 1 + length, offset, delta + old - static_cast<int64_t>(cluster));
      break;
    }
    at += 1 + length + offset;
  }
}

void BreakRecord(DamagedImage& image, uint64_t mftOffset, uint32_t id) {
  const uint64_t sectorEnd = mftOffset + id * kRecordBytes + 510;
  // Flipping all eight bits is sure to change the byte, so a sector end that matched the update
  // sequence number no longer does; a second call undoes it.
  image.WriteByte(sectorEnd, image.Read(sectorEnd, 1)[0] ^ 0xFF);
}

}  // namespace ntfstest
