/*
 * Decodes a snapshot held in memory into SnapshotContents, or names the defect that stopped it.
 * DecodeSnapshot checks the marker, tag and version, then passes one Cursor through ReadHeader,
 * ReadBody and ReadTrailer. These must run in that order, because each starts where the one before
 * it stopped. The marker and the volume's file system code choose which record lists the body
 * holds. A failed check in the helpers throws DecodeFailure, which DecodeSnapshot catches, so
 * partly read contents do not reach the caller.
 */
#include "snapshot/SnapshotDecoder.h"

#include <algorithm>
#include <string>

#include "LeBytes.h"
#include "drives/DriveTables.h"

namespace engine::snapshot {
namespace {

// Smallest record of each kind (empty names), to bound a count by the bytes left.
constexpr uint64_t kMinFatFolderRecord = 2 + 2 + kFatFolderFixedBytes;
// The 2 is the length value and the 4 the smallest name field the reader accepts. Both must agree
// with ReadFatFile: too large a minimum would make Count refuse valid files.
constexpr uint64_t kMinFatFileRecord = 2 + 4 + kFatFileFixedBytes;
constexpr uint64_t kMinNtfsFolderRecord = 2 + 4 + kNtfsFolderFixedBytes;
constexpr uint64_t kMinNtfsFileRecord = 2 + 4 + kNtfsFileFixedBytes;
// Three texts, each a 2-byte length value and a field of at least 2 bytes, then two 32-bit
// numbers: 20 bytes.
constexpr uint64_t kMinSignatureRecord = 3 * 2 + 3 * 2 + 8;
constexpr uint64_t kMinHitRecord = 3 * 2 + 3 * 4 + 8;

// Thrown inside the decoder only; DecodeSnapshot turns it into the defect.
struct DecodeFailure {
  SnapshotDefect Defect;
};

// A read position over the file that fails with a named defect.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint64_t Position() const { return position_; }
  // Cannot wrap below zero: the position advances only after Require has found the bytes present.
  uint64_t Left() const { return bytes_.size() - position_; }
  // The caller names the defect, so the same bounds check can report a short header, record or
  // trailer.
  void Require(uint64_t length, SnapshotDefect defect) const {
    if (!bytes_.Has(position_, length)) throw DecodeFailure{defect};
  }
  uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
  // Checks before it reads, so a value is never made from missing bytes and a failure leaves the
  // position alone.
  uint64_t Take(unsigned width) {
    Require(width, SnapshotDefect::RecordCutShort);
    const uint64_t value = bytes_.Unsigned(position_, width);
    position_ += width;
    return value;
  }
  std::span<const uint8_t> Bytes(uint64_t length) {
    Require(length, SnapshotDefect::RecordCutShort);
    const auto span = bytes_.Span(position_, length);
    position_ += length;
    return span;
  }
  // A record count, bounded by how many of the smallest record the bytes left hold.
  uint32_t Count(uint64_t minRecordBytes) {
    // With 100 bytes left and a smallest record of 20, a count of 5 passes and 6 fails. This also
    // limits the memory that ReadList reserves on the word of the file.
    const uint32_t count = U32();
    if (count > Left() / minRecordBytes) throw DecodeFailure{SnapshotDefect::CountBeyondFile};
    return count;
  }

 private:
  LeBytes bytes_;
  uint64_t position_ = 0;
};

// UTF-16LE text of a name field, up to its first terminator.
std::u16string UnitsUpToTerminator(std::span<const uint8_t> field) {
  std::u16string text;
  // Testing i + 1 leaves out a single last byte of an odd field.
  for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(field[i] | (field[i + 1] << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

// Reads the 16-bit value in front of a record or text and returns the byte count
// of the name field it announces: value − bias, even and at least minField.
uint64_t NameFieldBytes(Cursor& in, uint16_t bias, uint64_t minField) {
  const uint16_t value = in.U16();
  // Must precede the subtraction, which would wrap for a value below the bias. With a bias of 15
  // and a minimum of 2, a value of 21 gives a 6-byte field, 20 fails as odd and 16 as too small.
  if (value < bias + minField) throw DecodeFailure{SnapshotDefect::BadNameLength};
  const uint64_t field = value - bias;
  if (field % 2 != 0) throw DecodeFailure{SnapshotDefect::BadNameLength};
  if (field > in.Left()) throw DecodeFailure{SnapshotDefect::RecordCutShort};
  return field;
}

std::u16string ReadName(Cursor& in, uint64_t fieldBytes) { return UnitsUpToTerminator(in.Bytes(fieldBytes)); }

FatFolderEntry ReadFatFolder(Cursor& in, uint16_t& flags) {
  const uint64_t field = NameFieldBytes(in, kFatFolderFixedBytes, 2);
  // Checks the name and the fixed fields together, so a record cut short fails before its name is
  // copied.
  in.Require(field + kFatFolderFixedBytes, SnapshotDefect::RecordCutShort);
  FatFolderEntry folder;
  folder.Name = ReadName(in, field);
  folder.FirstCluster = in.U32();
  folder.ParentCluster = in.U32();
  folder.WriteDate = in.U16();
  folder.AccessDate = in.U16();
  folder.Deleted = static_cast<uint32_t>(in.Take(1));
  // The flags have no place in the folder entry; they go back to ReadBody, which keeps the marked
  // folders in a list of their own.
  flags = in.U16();
  folder.TimesKnown = false;  // the entry's times of day: the ownership map reads them from the entry
  return folder;
}

FatFileEntry ReadFatFile(Cursor& in) {
  const uint64_t field = NameFieldBytes(in, kFatFileFixedBytes, 4);
  in.Require(field + kFatFileFixedBytes, SnapshotDefect::RecordCutShort);
  FatFileEntry file;
  file.Name = ReadName(in, field);
  file.FirstCluster = in.U32();
  file.ParentCluster = in.U32();
  file.WriteDate = in.U16();
  file.AccessDate = in.U16();
  file.Size = in.U32();
  file.Deleted = static_cast<uint32_t>(in.Take(1));
  in.U32();  // file index: loading numbers the files afresh
  file.TimesKnown = false;  // the entry's times of day: a save reads them from the entry
  return file;
}

TreeFolderNode ReadNtfsFolder(Cursor& in) {
  const uint64_t field = NameFieldBytes(in, kNtfsFolderFixedBytes, 4);
  in.Require(field + kNtfsFolderFixedBytes, SnapshotDefect::RecordCutShort);
  TreeFolderNode folder;
  folder.Name = ReadName(in, field);
  folder.Id = in.U32();
  folder.ParentId = in.U32();
  folder.Time1 = in.Take(8);
  folder.Time2 = in.Take(8);
  folder.Deleted = static_cast<uint32_t>(in.Take(1));
  in.U16();  // spare
  return folder;
}

TreeFileNode ReadNtfsFile(Cursor& in) {
  const uint16_t value = in.U16();
  // The record sector stands before the name; the value covers both.
  if (value < kNtfsFileFixedBytes + 4 || (value - kNtfsFileFixedBytes) % 2 != 0) {
    throw DecodeFailure{SnapshotDefect::BadNameLength};
  }
  // The value counts everything after itself, so this one check covers the sector, the name and
  // the fixed fields behind it.
  in.Require(value, SnapshotDefect::RecordCutShort);
  const uint64_t field = value - kNtfsFileFixedBytes;
  TreeFileNode file;
  file.DataRecordSector = in.U32();
  file.Name = ReadName(in, field);
  file.Id = in.U32();
  file.ParentId = in.U32();
  file.Time1 = in.Take(8);
  file.Time2 = in.Take(8);
  file.Deleted = static_cast<uint32_t>(in.Take(1));
  file.Size = in.Take(8);
  return file;
}

SelectedSignature ReadSignature(Cursor& in) {
  SelectedSignature signature;
  signature.Extension = ReadName(in, NameFieldBytes(in, kSignatureTextBias, 2));
  signature.TypeName = ReadName(in, NameFieldBytes(in, kSignatureTextBias, 2));
  // k narrow characters, then k + 2 zero bytes.
  const auto textField = in.Bytes(NameFieldBytes(in, kSignatureTextBias, 2));
  // A field of 18 bytes gives k = 8: eight characters and ten bytes of padding. The minimum of 2
  // passed above keeps the subtraction from wrapping.
  const std::size_t k = (textField.size() - 2) / 2;
  const auto narrow = textField.first(k);
  // A zero among the k characters ends the text early.
  const auto end = std::find(narrow.begin(), narrow.end(), uint8_t{0});
  signature.SignatureText.assign(narrow.begin(), end);
  signature.SignatureLength = in.U32();
  signature.FifthValue = in.U32();
  return signature;
}

// The hit size in the two bytes after the extension's terminator; 0 when it
// holds none (an earlier writer's zeros, or a name that does not end there).
uint16_t HitSizeAfter(std::span<const uint8_t> field, const std::u16string& name) {
  // For ".doc" the field must be 12 bytes: 8 of text, 2 of terminator and 2 of size. Any other
  // length means that the last two bytes are not a size that directly follows the terminator.
  if (field.size() != 2 * name.size() + 4) return 0;
  const uint16_t value = static_cast<uint16_t>(field[field.size() - 2] | (field[field.size() - 1] << 8));
  return value <= kMaxHitSizeMB ? value : 0;
}

CarvedFile ReadHit(Cursor& in, uint16_t& hitSizeMB) {
  CarvedFile hit;
  // The whole field is kept instead of calling ReadName, which would discard the size behind the
  // terminator.
  const auto extension = in.Bytes(NameFieldBytes(in, kHitTextBias, 4));
  hit.Extension = UnitsUpToTerminator(extension);
  hitSizeMB = HitSizeAfter(extension, hit.Extension);
  hit.DisplayName = ReadName(in, NameFieldBytes(in, kHitTextBias, 4));
  hit.TypeName = ReadName(in, NameFieldBytes(in, kHitTextBias, 4));
  hit.RunningNumber = in.U32();
  hit.StartSector = in.U32();
  return hit;
}

template <class Record, class ReadRecord>
void ReadList(Cursor& in, uint64_t minRecordBytes, std::vector<Record>& list, ReadRecord read) {
  // Count has to vet the number before reserve uses it.
  const uint32_t count = in.Count(minRecordBytes);
  list.reserve(count);
  for (uint32_t i = 0; i < count; ++i) list.push_back(read(in));
}

SnapshotHeader ReadHeader(Cursor& in) {
  // Asking for the whole header at once reports a short file as ShortHeader; the single reads
  // below would call it RecordCutShort.
  in.Require(kHeaderSize, SnapshotDefect::ShortHeader);
  SnapshotHeader header;
  header.Marker = in.U16();
  in.Bytes(kTagBytes.size() + kVersionBytes.size());  // checked by the caller
  SourceSelectionRecord& selection = header.Selection;
  selection.FileSystemCode = in.U16();
  selection.StartSector = in.U32();
  selection.SectorCount = in.U32();
  selection.EndSector = in.U32();
  selection.EntryIndex = in.U16();
  VolumeParameters& volume = header.Volume;
  volume.FileSystemCode = in.U16();
  // The list follows the order of the fields in the file. Moving an entry would put values into
  // the wrong members without any error.
  for (uint32_t* field : {&volume.SectorsPerFat, &volume.SectorsPerCluster, &volume.RootDirSectors,
                          &volume.ReservedSectors, &volume.ClusterBase, &volume.Fat1Start, &volume.Fat2Start,
                          &volume.MftStart, &volume.MftMirrorStart, &volume.SectorsPerMftRecord,
                          &volume.SectorsPerIndexRecord, &volume.EndSector}) {
    *field = in.U32();
  }
  header.VolumeNumber = in.U16();
  return header;
}

void ReadBody(Cursor& in, SnapshotContents& contents) {
  // The code comes from the volume parameters, not from the selection, which carries one of its
  // own. If it is neither FAT nor NTFS and the marker is not File Trace, no list is read and the
  // trailer must follow the header directly.
  const uint16_t code = contents.Header.Volume.FileSystemCode;
  // Tested before the file system code, because a File Trace snapshot holds signatures and hits
  // whatever that code is.
  if (contents.Header.Marker == kMarkerFileTrace) {
    ReadList(in, kMinSignatureRecord, contents.Signatures, ReadSignature);
    // One size for all hits, as the scan had one.
    std::optional<uint16_t> agreed;
    ReadList(in, kMinHitRecord, contents.Hits, [&agreed](Cursor& c) {
      uint16_t size = 0;
      CarvedFile hit = ReadHit(c, size);
      // Sizes 5, 5 leave 5; sizes 5, 3 give 0. Once two hits differ the result stays 0, since a
      // later nonzero size no longer equals it.
      agreed = !agreed || *agreed == size ? size : 0;
      return hit;
    });
    contents.HitSizeMB = agreed.value_or(0);
  } else if (IsFatCode(code)) {
    ReadList(in, kMinFatFolderRecord, contents.FatFolders, [&contents](Cursor& c) {
      uint16_t flags = 0;
      FatFolderEntry folder = ReadFatFolder(c, flags);
      // Recorded by first cluster, as the entry itself does not carry the flag.
      if ((flags & kFatFolderJoinedBySeam) != 0) contents.FatFoldersJoinedBySeam.push_back(folder.FirstCluster);
      return folder;
    });
    ReadList(in, kMinFatFileRecord, contents.FatFiles, ReadFatFile);
  } else if (code == kFileSystemNtfs) {
    ReadList(in, kMinNtfsFolderRecord, contents.NtfsFolders, ReadNtfsFolder);
    ReadList(in, kMinNtfsFileRecord, contents.NtfsFiles, ReadNtfsFile);
  }
}

SnapshotTrailer ReadTrailer(Cursor& in, uint16_t entryIndex) {
  in.Require(kTrailerSize, SnapshotDefect::ShortTrailer);
  SnapshotTrailer trailer;
  trailer.DriveNumber = in.U16();
  trailer.SourceKind = in.U16();
  // The trailer must end the file exactly, which also catches a body whose lists ended too early.
  if (in.Left() != 0) throw DecodeFailure{SnapshotDefect::TrailingBytes};
  if (trailer.DriveNumber >= kMaxPhysicalDrives) throw DecodeFailure{SnapshotDefect::DriveNumberOutOfRange};
  // The source kind decides which table the entry index points into, and so its limit. The index
  // was read with the header but can be checked only now that the kind is known.
  switch (trailer.SourceKind) {
    case kSourceWholeDisk:
      if (entryIndex >= kPartitionTableSize) throw DecodeFailure{SnapshotDefect::EntryIndexOutOfRange};
      break;
    case kSourceLogicalDrive:
    case kSourceNone:
      if (entryIndex >= kMaxLogicalDrives) throw DecodeFailure{SnapshotDefect::EntryIndexOutOfRange};
      break;
    default:
      throw DecodeFailure{SnapshotDefect::UnknownSourceKind};
  }
  return trailer;
}

}  // namespace

// The switch has no default, so compilers can warn when a new defect lacks a text; the last return
// serves values outside the enumeration.
const char* DefectName(SnapshotDefect defect) {
  switch (defect) {
    case SnapshotDefect::None: return "none";
    case SnapshotDefect::UnknownMarker: return "unknown marker";
    case SnapshotDefect::BadTag: return "tag bytes differ";
    case SnapshotDefect::BadVersion: return "version bytes differ";
    case SnapshotDefect::ShortHeader: return "file ends inside the header";
    case SnapshotDefect::CountBeyondFile: return "record count beyond the file";
    case SnapshotDefect::RecordCutShort: return "file ends inside a record";
    case SnapshotDefect::BadNameLength: return "name length out of range";
    case SnapshotDefect::ShortTrailer: return "file ends inside the trailer";
    case SnapshotDefect::TrailingBytes: return "bytes after the trailer";
    case SnapshotDefect::DriveNumberOutOfRange: return "drive number beyond the device table";
    case SnapshotDefect::UnknownSourceKind: return "unknown source kind";
    case SnapshotDefect::EntryIndexOutOfRange: return "entry index beyond the drive table";
  }
  return "unknown";
}

std::optional<char16_t> SnapshotMarker(std::span<const uint8_t> bytes) {
  LeBytes view(bytes);
  const auto marker = static_cast<char16_t>(view.U16(0));
  // An input of fewer than two bytes ends here, before the value is compared.
  if (!view.ok()) return std::nullopt;
  if (marker == kMarkerExtensiveScan || marker == kMarkerQuickScan || marker == kMarkerFileTrace) return marker;
  return std::nullopt;
}

DecodedSnapshot DecodeSnapshot(std::span<const uint8_t> bytes) {
  if (!SnapshotMarker(bytes)) return {std::nullopt, SnapshotDefect::UnknownMarker};
  // The tag and version are told apart from a short file, as the user sees them.
  if (bytes.size() < kVersionOffset || !std::equal(kTagBytes.begin(), kTagBytes.end(), bytes.begin() + kTagOffset)) {
    return {std::nullopt, SnapshotDefect::BadTag};
  }
  // The size test comes first so that std::equal stays within the bytes.
  if (bytes.size() < kSelectionOffset ||
      !std::equal(kVersionBytes.begin(), kVersionBytes.end(), bytes.begin() + kVersionOffset)) {
    return {std::nullopt, SnapshotDefect::BadVersion};
  }
  try {
    // The cursor starts at byte 0 again, so ReadHeader reads the marker itself and steps over the
    // tag and version already compared.
    Cursor in(bytes);
    SnapshotContents contents;
    contents.Header = ReadHeader(in);
    ReadBody(in, contents);
    contents.Trailer = ReadTrailer(in, contents.Header.Selection.EntryIndex);
    return {std::move(contents), SnapshotDefect::None};
  } catch (const DecodeFailure& failure) {
    return {std::nullopt, failure.Defect};
  }
}

}  // namespace engine::snapshot
