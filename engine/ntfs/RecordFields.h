#pragma once
// What the result lists need from one FILE record: its names with parent and
// times, its unnamed data stream, its attribute list and, for a directory, its
// own record number and first index cluster. All of it read from the checked
// attributes of MftRecord.h.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ntfs/MftRecord.h"

namespace engine::ntfs {

// $FILE_NAME namespaces.
inline constexpr uint8_t kNamespacePosix = 0;
inline constexpr uint8_t kNamespaceWin32 = 1;
inline constexpr uint8_t kNamespaceDos = 2;
inline constexpr uint8_t kNamespaceWin32AndDos = 3;

// Record numbers NTFS gives its own files on every volume: the root directory,
// $Bitmap (a bit for each cluster, set while the cluster is allocated) and $Extend.
inline constexpr uint32_t kRootRecord = 5;
inline constexpr uint32_t kBitmapRecord = 6;
inline constexpr uint32_t kExtendRecord = 11;

// A $FILE_NAME value (also the key of an index entry).
struct FileNameInfo {
  uint32_t ParentRecord = 0;  // low 32 bits of the parent reference
  uint64_t CreationTime = 0;      // value offset 8
  uint64_t ModificationTime = 0;  // value offset 16
  uint64_t MftChangeTime = 0;     // value offset 24
  uint64_t AccessTime = 0;        // value offset 32
  uint32_t FileFlags = 0;         // value offset 56
  uint8_t Namespace = 0;
  std::u16string Name;
};

// Parses a $FILE_NAME value of 66 + 2n bytes; nothing when it is shorter.
std::optional<FileNameInfo> ParseFileName(std::span<const uint8_t> value);

// The $FILE_NAME left in a record after libntfs-3g took it out as the record's
// last attribute (LeftoverIndexedValue): deleting a file whose name it had moved
// into an extension record, it leaves the name there and frees the record. Only
// a value exactly as long as its name, in a namespace NTFS has.
std::optional<FileNameInfo> LeftoverFileName(std::span<const uint8_t> record);

// The record's $FILE_NAME of the wanted namespace: wanting Win32 (1) accepts POSIX
// (0) too; DOS (2) and Win32-and-DOS (3) are taken as they are.
std::optional<FileNameInfo> FindFileName(std::span<const uint8_t> record, uint8_t wantedNamespace);

// The name the lists show: the first found of namespace 1, then 3, then 2.
std::optional<FileNameInfo> FindDisplayName(std::span<const uint8_t> record);
// The same over the names of several records (a base record and its extensions).
std::optional<FileNameInfo> ChooseDisplayName(const std::vector<FileNameInfo>& names);
// Where in `names` that name is, so that it can be moved out.
std::optional<std::size_t> DisplayNameIndex(const std::vector<FileNameInfo>& names);
// The parent of the name ChooseDisplayName would pick among the attributes'
// $FILE_NAMEs, found without copying any name; nothing when none would be picked.
std::optional<uint32_t> DisplayNameParent(std::span<const Attribute> attributes);
// The same among the names of one namespace (Win32 accepting POSIX, as there).
std::optional<uint32_t> NameParentIn(std::span<const Attribute> attributes, uint8_t wantedNamespace);
// What counting a file needs of its record, read in one pass over its attributes
// (AttributeWalk) without listing or copying them: whether it has an attribute
// list, and the parents NameParentIn and DisplayNameParent would give.
struct NameParents {
  bool HasAttributeList = false;
  std::optional<uint32_t> Win32;    // NameParentIn(attributes, kNamespaceWin32)
  std::optional<uint32_t> Display;  // DisplayNameParent(attributes)
};
NameParents ReadNameParents(std::span<const uint8_t> record);
NameParents ReadNameParents(std::span<const uint8_t> record, const RecordHeader& header);
// Every $FILE_NAME of a record, or of its attributes already listed (ListAttributes):
// a walk over many records lists each record's attributes once.
std::vector<FileNameInfo> AllFileNames(std::span<const uint8_t> record);
std::vector<FileNameInfo> AllFileNames(std::span<const Attribute> attributes);

// The unnamed $DATA attribute of a record that starts the stream (lowest VCN 0;
// later extents of a long runlist hold no size).
std::optional<Attribute> FindDataAttribute(std::span<const uint8_t> record);
// Every unnamed $DATA attribute of a record, first extents and later ones.
std::vector<Attribute> DataAttributeExtents(std::span<const uint8_t> record);

// The size of the unnamed data stream: the real size of a non-resident one, the
// value length of a resident one.
std::optional<uint64_t> GetDataSize(std::span<const uint8_t> record);
// The cluster size, in 512-byte sectors (1 to 128), the record's non-resident
// unnamed $DATA was written with: its allocated size over the clusters its first
// extent maps (highest VCN + 1). Nothing for resident data, a later extent, or
// sizes that give no such cluster.
std::optional<uint32_t> RecordSectorsPerCluster(std::span<const uint8_t> record);
// The cluster size, in 512-byte sectors (1 to 128), a non-resident attribute's
// first extent tells: its allocated size over the clusters it maps.
std::optional<uint32_t> AllocationSectorsPerCluster(const NonResidentInfo& info);
std::optional<uint64_t> GetDataSize(std::span<const Attribute> attributes);

// One entry of an $ATTRIBUTE_LIST.
struct AttributeListEntry {
  uint32_t Type = 0;
  uint64_t StartingVcn = 0;
  uint32_t SegmentRecord = 0;  // low 32 bits of the segment reference
  bool Named = false;
};
std::vector<AttributeListEntry> ParseAttributeList(std::span<const uint8_t> list);

// The entries of a resident $ATTRIBUTE_LIST; nothing when the list is non-resident
// or absent (the caller reads a non-resident one from the volume).
std::optional<std::vector<AttributeListEntry>> ResidentAttributeList(std::span<const uint8_t> record);
std::optional<std::vector<AttributeListEntry>> ResidentAttributeList(std::span<const Attribute> attributes);

// A directory's own record number: the parent reference of the first entry of its
// $I30 index root; 0 when the root has no entry or cannot be read.
uint32_t FindIndexRootOwnId(std::span<const uint8_t> record);

// The first cluster (LCN) of the $I30 index allocation; 0 when it has none.
uint64_t FirstIndexAllocationCluster(std::span<const uint8_t> record);

}  // namespace engine::ntfs
