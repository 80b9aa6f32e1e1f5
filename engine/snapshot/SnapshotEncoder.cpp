/*
 * Serialises the engine's geometry, result lists and source device into one byte vector. Both
 * entry points write the 80-byte header to a SnapshotBytes buffer, then the lists with a 32-bit
 * count in front of each, and last the 4-byte trailer. The buffer is only ever appended to, so the
 * order of the calls is the file layout, and swapping two writes changes the stored format. Names
 * and texts are cut to the storable length before their length value is worked out, so the value
 * and the units written agree.
 */
#include "snapshot/SnapshotEncoder.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "snapshot/SnapshotFormat.h"

namespace engine::snapshot {
namespace {

// Appends little-endian values and names to the snapshot's bytes.
class SnapshotBytes {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) { Unsigned(value, 2); }
  void U32(uint32_t value) { Unsigned(value, 4); }
  void U64(uint64_t value) { Unsigned(value, 8); }
  void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  void Raw(const uint8_t* data, std::size_t count) { bytes_.insert(bytes_.end(), data, data + count); }
  void Units(std::u16string_view text) {
    for (char16_t unit : text) U16(unit);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  // Shifts out the lowest byte first, so the bytes do not depend on the byte order of the machine:
  // 0x1234 with width 2 gives 0x34, 0x12.
  void Unsigned(uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

std::u16string_view Stored(const std::u16string& name) {
  return std::u16string_view(name).substr(0, kMaxStoredNameUnits);
}

// The bias covers the zero bytes after the units plus the fixed size of the record. A FAT folder
// named DCIM gives 2 * 4 + 2 + 15 = 25, the number of bytes that follow the value in that record.
// Without the cut made by Stored the cast could wrap.
uint16_t NameValue(std::u16string_view name, uint16_t bias) {
  return static_cast<uint16_t>(2 * name.size() + bias);
}

void WriteHeader(SnapshotBytes& out, const EngineContext& ctx, char16_t marker) {
  out.U16(marker);
  out.Raw(kTagBytes.data(), kTagBytes.size());
  out.Raw(kVersionBytes.data(), kVersionBytes.size());
  const SourceSelectionRecord& selection = ctx.SourceSelection;
  out.U16(selection.FileSystemCode);
  out.U32(selection.StartSector);
  out.U32(selection.SectorCount);
  out.U32(selection.EndSector);
  out.U16(selection.EntryIndex);
  const VolumeParameters& volume = ctx.ActiveVolume;
  out.U16(volume.FileSystemCode);
  // Twelve 32-bit values in stored order; with the 16-bit code before them they fill the 50 bytes
  // from offset 28 to 78. One more field here would move the volume number and every list behind
  // it.
  for (uint32_t field : {volume.SectorsPerFat, volume.SectorsPerCluster, volume.RootDirSectors,
                         volume.ReservedSectors, volume.ClusterBase, volume.Fat1Start, volume.Fat2Start,
                         volume.MftStart, volume.MftMirrorStart, volume.SectorsPerMftRecord,
                         volume.SectorsPerIndexRecord, volume.EndSector}) {
    out.U32(field);
  }
  out.U16(ctx.ActiveVolumeNumber);
}

void WriteTrailer(SnapshotBytes& out, const EngineContext& ctx) {
  out.U16(ctx.SourceDevice.DriveNumber);
  out.U16(ctx.SourceDevice.SourceKind);
}

void WriteFatFolder(SnapshotBytes& out, const FatFolderEntry& folder, bool joinedBySeam) {
  const auto name = Stored(folder.Name);
  out.U16(NameValue(name, 2 + kFatFolderFixedBytes));
  out.Units(name);
  out.U16(0);
  out.U32(folder.FirstCluster);
  out.U32(folder.ParentCluster);
  out.U16(folder.WriteDate);
  out.U16(folder.AccessDate);
  out.U8(static_cast<uint8_t>(folder.Deleted));
  out.U16(joinedBySeam ? kFatFolderJoinedBySeam : 0);
}

void WriteFatFile(SnapshotBytes& out, const FatFileEntry& file) {
  const auto name = Stored(file.Name);
  out.U16(NameValue(name, 4 + kFatFileFixedBytes));
  out.Units(name);
  out.Zeros(4);
  out.U32(file.FirstCluster);
  out.U32(file.ParentCluster);
  out.U16(file.WriteDate);
  out.U16(file.AccessDate);
  out.U32(file.Size);
  out.U8(static_cast<uint8_t>(file.Deleted));
  out.U32(file.FileIndex);
}

void WriteNtfsFolder(SnapshotBytes& out, const TreeFolderNode& folder) {
  const auto name = Stored(folder.Name);
  out.U16(NameValue(name, 4 + kNtfsFolderFixedBytes));
  out.Units(name);
  out.Zeros(4);
  out.U32(folder.Id);
  out.U32(folder.ParentId);
  out.U64(folder.Time1);
  out.U64(folder.Time2);
  out.U8(static_cast<uint8_t>(folder.Deleted));
  out.U16(0);
}

// The common shape of the two kinds of NTFS file node, so that one function writes both. Name is a
// reference, so the object must not outlive the node it was built from.
struct NtfsFileFields {
  uint32_t Sector;
  const std::u16string& Name;
  uint32_t Id;
  uint32_t ParentId;
  uint64_t Time1;
  uint64_t Time2;
  uint32_t Deleted;
  uint64_t Size;
};

// Here a fixed field, the sector, comes ahead of the name. It still counts among the 37 fixed
// bytes: 4 + 4 + 4 + 8 + 8 + 1 + 8.
void WriteNtfsFile(SnapshotBytes& out, const NtfsFileFields& file) {
  const auto name = Stored(file.Name);
  out.U16(NameValue(name, 4 + kNtfsFileFixedBytes));
  out.U32(file.Sector);
  out.Units(name);
  out.Zeros(4);
  out.U32(file.Id);
  out.U32(file.ParentId);
  out.U64(file.Time1);
  out.U64(file.Time2);
  out.U8(static_cast<uint8_t>(file.Deleted));
  out.U64(file.Size);
}

void WriteFatBody(SnapshotBytes& out, const ResultStore& results) {
  out.U32(static_cast<uint32_t>(results.FatFolders.size()));
  const std::unordered_set<uint32_t> joined(results.FatFoldersJoinedBySeam.begin(),
                                            results.FatFoldersJoinedBySeam.end());
  for (const FatFolderEntry& folder : results.FatFolders) {
    WriteFatFolder(out, folder, joined.contains(folder.FirstCluster));
  }
  out.U32(static_cast<uint32_t>(results.FatFiles.size()));
  for (const FatFileEntry& file : results.FatFiles) WriteFatFile(out, file);
}

void WriteNtfsBody(SnapshotBytes& out, const EngineContext& ctx, char16_t marker) {
  const ResultStore& results = ctx.Results;
  out.U32(static_cast<uint32_t>(results.TreeFolders.size()));
  for (const TreeFolderNode& folder : results.TreeFolders) WriteNtfsFolder(out, folder);
  if (marker == kMarkerQuickScan) {
    out.U32(static_cast<uint32_t>(results.TreeFiles.size()));
    for (const TreeFileNode& f : results.TreeFiles) {
      WriteNtfsFile(out, {f.DataRecordSector, f.Name, f.Id, f.ParentId, f.Time1, f.Time2, f.Deleted, f.Size});
    }
    return;
  }
  // The count stands in front of the records, so the files are tested twice by the same function.
  // If the two tests differed, the count would not match the records and a reader would lose its
  // place.
  uint32_t inVolume = 0;
  for (const NtfsFileNode& f : results.NtfsFiles) inVolume += IsNtfsFileInActiveVolume(ctx, f) ? 1 : 0;
  out.U32(inVolume);
  for (const NtfsFileNode& f : results.NtfsFiles) {
    if (!IsNtfsFileInActiveVolume(ctx, f)) continue;
    WriteNtfsFile(out, {f.RecordSector, f.Name, 0, f.ParentId, f.Time1, f.Time2, f.Deleted, f.Size});
  }
}

void WriteSignature(SnapshotBytes& out, const SelectedSignature& signature) {
  const auto extension = Stored(signature.Extension);
  out.U16(NameValue(extension, 2 + kSignatureTextBias));
  out.Units(extension);
  out.U16(0);
  const auto typeName = Stored(signature.TypeName);
  out.U16(NameValue(typeName, 2 + kSignatureTextBias));
  out.Units(typeName);
  out.U16(0);
  const std::string_view text = std::string_view(signature.SignatureText).substr(0, kMaxStoredNameUnits);
  // The text is stored one byte per character with the padding behind it, yet takes the room of a
  // UTF-16 text. For 3 characters the value is 6 + 2 + 15 = 23, and 3 text bytes plus 5 zeros
  // follow, 8 bytes in all.
  out.U16(static_cast<uint16_t>(2 * text.size() + 2 + kSignatureTextBias));
  out.Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  out.Zeros(text.size() + 2);  // its terminator, then k + 1 zero bytes
  out.U32(signature.SignatureLength);
  out.U32(signature.FifthValue);
}

// A hit text: its value, the units, the terminator and two bytes that readers
// pass over (they read a name to its terminator): zeros, or a fact of the hit.
void WriteHitText(SnapshotBytes& out, const std::u16string& text, uint16_t afterTerminator = 0) {
  // The value exceeds the bytes that follow by kHitTextBias: a text of 3 units gives 6 + 4 + 21 =
  // 31, with 10 bytes after it.
  const auto stored = Stored(text);
  out.U16(NameValue(stored, 4 + kHitTextBias));
  out.Units(stored);
  out.U16(0);
  out.U16(afterTerminator);
}

void WriteHit(SnapshotBytes& out, const CarvedFile& hit, uint16_t hitSizeMB) {
  // The size the hits are saved with, after the extension's terminator.
  WriteHitText(out, hit.Extension, hitSizeMB);
  WriteHitText(out, hit.DisplayName);
  WriteHitText(out, hit.TypeName);
  out.U32(hit.RunningNumber);
  out.U32(hit.StartSector);
}

}  // namespace

// The lower bound is exclusive and the upper inclusive: with ClusterBase 2048 and EndSector 10000,
// sector 2048 is out, while 2049 and 10000 are in.
bool IsNtfsFileInActiveVolume(const EngineContext& ctx, const NtfsFileNode& file) {
  return file.RecordSector > ctx.ActiveVolume.ClusterBase && file.RecordSector <= ctx.ActiveVolume.EndSector;
}

// The file system of ActiveVolume chooses the body; beyond the header, the marker matters only for
// the NTFS file list. With any other code no count is written and the trailer follows the header
// directly.
std::vector<uint8_t> EncodeScanSnapshot(const EngineContext& ctx, char16_t marker) {
  SnapshotBytes out;
  WriteHeader(out, ctx, marker);
  const uint16_t code = ctx.ActiveVolume.FileSystemCode;
  if (IsFatCode(code)) {
    WriteFatBody(out, ctx.Results);
  } else if (code == kFileSystemNtfs) {
    WriteNtfsBody(out, ctx, marker);
  }
  WriteTrailer(out, ctx);
  return out.Take();
}

std::vector<uint8_t> EncodeFileTraceSnapshot(const EngineContext& ctx) {
  SnapshotBytes out;
  WriteHeader(out, ctx, kMarkerFileTrace);
  const ResultStore& results = ctx.Results;
  out.U32(static_cast<uint32_t>(results.SelectedSignatures.size()));
  for (const SelectedSignature& signature : results.SelectedSignatures) WriteSignature(out, signature);
  out.U32(static_cast<uint32_t>(results.CarvedFiles.size()));
  // Limited to 1 to 20, so 0 becomes 1 and 50 becomes 20; a stored 0 would tell a reader nothing
  // about the size.
  const auto hitSizeMB = static_cast<uint16_t>(std::clamp(ctx.CarvedFileSizeMB, 1, kMaxHitSizeMB));
  for (const CarvedFile& hit : results.CarvedFiles) WriteHit(out, hit, hitSizeMB);
  WriteTrailer(out, ctx);
  return out.Take();
}

}  // namespace engine::snapshot
