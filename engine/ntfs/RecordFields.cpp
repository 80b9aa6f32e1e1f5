/*
 * Decodes the values inside a FILE record's attributes: file names and their parents, the unnamed
 * data's extents and size, attribute lists, the first entries of a folder's index, and the cluster
 * size an allocation implies. Functions that take a whole record mostly list its attributes and
 * hand them to the overload or helper that searches them. Values are read through LeBytes, with
 * ok() or the length checked before a result is given out. The display name is chosen in three
 * places, by index, by parent and in a single walk, and these must keep the same order of
 * namespaces.
 */
#include "ntfs/RecordFields.h"

#include "ntfs/DataRuns.h"

namespace engine::ntfs {
namespace {

// $FILE_NAME value fields.
constexpr uint32_t kNameParent = 0;
constexpr uint32_t kNameCreation = 8;
constexpr uint32_t kNameModification = 16;
constexpr uint32_t kNameMftChange = 24;
constexpr uint32_t kNameAccess = 32;
constexpr uint32_t kNameFileFlags = 56;
constexpr uint32_t kNameLength = 64;
constexpr uint32_t kNameNamespace = 65;
// The fixed fields end here, so a name of n characters fills 66 + 2n bytes of the value.
constexpr uint32_t kNameChars = 66;

// $ATTRIBUTE_LIST entry fields.
constexpr uint32_t kListEntryLength = 4;
constexpr uint32_t kListNameLength = 6;
constexpr uint32_t kListStartingVcn = 8;
constexpr uint32_t kListSegment = 16;
constexpr uint32_t kListEntryMinimum = 26;

// $INDEX_ROOT value: the index header at 16, its first-entry offset counted from there.
constexpr uint32_t kRootIndexHeader = 16;
// Index entry: length at 8, flags at 12 (0x02 the last entry, which has no key), key at 16.
constexpr uint32_t kEntryLength = 8;
constexpr uint32_t kEntryFlags = 12;
constexpr uint32_t kEntryKey = 16;
constexpr uint16_t kEntryIsLast = 0x02;

// The name of a folder's index over file names; an index attribute under another name holds other
// keys and is passed over.
const std::u16string kI30 = u"$I30";

}  // namespace

std::optional<FileNameInfo> ParseFileName(std::span<const uint8_t> value) {
  LeBytes view(value);
  FileNameInfo info;
  // The low 32 bits of the parent's file reference; the rest of its record number and its sequence
  // number are not read.
  info.ParentRecord = view.U32(kNameParent);
  info.CreationTime = view.U64(kNameCreation);
  info.ModificationTime = view.U64(kNameModification);
  info.MftChangeTime = view.U64(kNameMftChange);
  info.AccessTime = view.U64(kNameAccess);
  info.FileFlags = view.U32(kNameFileFlags);
  const uint8_t length = view.U8(kNameLength);
  info.Namespace = view.U8(kNameNamespace);
  const auto chars = view.Span(kNameChars, uint64_t{length} * 2);
  // Must come before the loop, which indexes chars by the length the value claims rather than by
  // the bytes it got.
  if (!view.ok()) return std::nullopt;
  info.Name.resize(length);
  for (uint32_t i = 0; i < length; ++i) {
    info.Name[i] = static_cast<char16_t>(chars[i * 2] | (chars[i * 2 + 1] << 8));
  }
  return info;
}

// Leftover bytes are not vouched for by a live attribute, so the checks are stricter than
// ParseFileName's: the size must fit the name exactly and the fields must be plausible.
std::optional<FileNameInfo> LeftoverFileName(std::span<const uint8_t> record) {
  const auto value = LeftoverIndexedValue(record);
  // More than 66 bytes, so the length at 64 and the namespace at 65 can be indexed directly below.
  if (!value || value->size() <= kNameChars) return std::nullopt;
  const uint8_t length = (*value)[kNameLength];
  // A name of 5 characters must come in exactly 76 bytes; one byte more or less rejects it.
  if (length == 0 || value->size() != kNameChars + uint64_t{length} * 2) return std::nullopt;
  if ((*value)[kNameNamespace] > kNamespaceWin32AndDos) return std::nullopt;
  // Parent 0 is refused below because record 0 is $MFT itself, which is no folder.
  auto name = ParseFileName(*value);
  // NTFS keeps no NUL in a name: bytes that hold one were never a name.
  if (!name || name->ParentRecord == 0 || name->Name.find(u'\0') != std::u16string::npos) return std::nullopt;
  return name;
}

std::vector<FileNameInfo> AllFileNames(std::span<const uint8_t> record) { return AllFileNames(ListAttributes(record)); }

// Names come in the order of the attributes. One that does not parse is left out without ending
// the search, so the result may be empty or shorter than the number of $FILE_NAME attributes.
std::vector<FileNameInfo> AllFileNames(std::span<const Attribute> attributes) {
  std::vector<FileNameInfo> names;
  for (const Attribute& attribute : attributes) {
    if (attribute.Type != kAttrFileName || !attribute.Name.empty()) continue;
    const auto value = ResidentValue(attribute);
    if (!value) continue;
    if (auto name = ParseFileName(*value)) names.push_back(std::move(*name));
  }
  return names;
}

namespace {
// Asking for Win32 also takes a POSIX name; the other namespaces must match exactly.
bool NamespaceAccepted(uint8_t found, uint8_t wanted) {
  if (wanted == kNamespaceWin32) return found == kNamespacePosix || found == kNamespaceWin32;
  return found == wanted;
}
}  // namespace

// The namespace is the outer loop, so rank beats position: for a DOS name followed by a Win32 one
// the result is 1. Names whose namespace is none of the known ones are not chosen, so a list that
// is not empty can still give nothing.
std::optional<std::size_t> DisplayNameIndex(const std::vector<FileNameInfo>& names) {
  for (uint8_t wanted : {kNamespaceWin32, kNamespaceWin32AndDos, kNamespaceDos}) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (NamespaceAccepted(names[i].Namespace, wanted)) return i;
    }
  }
  return std::nullopt;
}

std::optional<FileNameInfo> ChooseDisplayName(const std::vector<FileNameInfo>& names) {
  const std::optional<std::size_t> index = DisplayNameIndex(names);
  if (!index) return std::nullopt;
  return names[*index];
}

namespace {
// The value of an unnamed $FILE_NAME that ParseFileName would read; nothing for
// any other attribute.
template <class AnyAttribute>
std::optional<std::span<const uint8_t>> FileNameValue(const AnyAttribute& attribute, bool named) {
  // The caller says whether the attribute is named because Attribute and AttributeView keep the
  // name in different members.
  if (attribute.Type != kAttrFileName || named) return std::nullopt;
  const auto value = ResidentValue(attribute);
  // The checks of ParseFileName: the fixed fields and every character present.
  if (!value || value->size() < kNameChars || value->size() - kNameChars < uint64_t{(*value)[kNameLength]} * 2) {
    return std::nullopt;
  }
  return value;
}
}  // namespace

// Reads the parent straight from the value of the first matching name, without building the name's
// string.
std::optional<uint32_t> NameParentIn(std::span<const Attribute> attributes, uint8_t wantedNamespace) {
  for (const Attribute& attribute : attributes) {
    const auto value = FileNameValue(attribute, !attribute.Name.empty());
    if (value && NamespaceAccepted((*value)[kNameNamespace], wantedNamespace)) return LeBytes(*value).U32(kNameParent);
  }
  return std::nullopt;
}

NameParents ReadNameParents(std::span<const uint8_t> record) {
  const auto header = ReadRecordHeader(record);
  if (!header) return {};
  return ReadNameParents(record, *header);
}

// Finds in one walk what NameParentIn would need a search per namespace for. The first name of
// each namespace is kept and later ones are ignored, so the outcome agrees with DisplayNameParent.
NameParents ReadNameParents(std::span<const uint8_t> record, const RecordHeader& header) {
  NameParents parents;
  // The first name of each namespace DisplayNameParent tries, in its order.
  std::optional<uint32_t> win32AndDos;
  std::optional<uint32_t> dos;
  AttributeWalk walk(record, header);
  AttributeView attribute;
  while (walk.Next(attribute)) {
    if (attribute.Type == kAttrAttributeList) parents.HasAttributeList = true;
    const auto value = FileNameValue(attribute, !attribute.NameBytes.empty());
    if (!value) continue;
    const uint8_t space = (*value)[kNameNamespace];
    const uint32_t parent = LeBytes(*value).U32(kNameParent);
    if (!parents.Win32 && NamespaceAccepted(space, kNamespaceWin32)) parents.Win32 = parent;
    if (!win32AndDos && NamespaceAccepted(space, kNamespaceWin32AndDos)) win32AndDos = parent;
    if (!dos && NamespaceAccepted(space, kNamespaceDos)) dos = parent;
  }
  parents.Display = parents.Win32 ? parents.Win32 : win32AndDos ? win32AndDos : dos;
  return parents;
}

std::optional<uint32_t> DisplayNameParent(std::span<const Attribute> attributes) {
  for (uint8_t wanted : {kNamespaceWin32, kNamespaceWin32AndDos, kNamespaceDos}) {
    if (const auto parent = NameParentIn(attributes, wanted)) return parent;
  }
  return std::nullopt;
}

std::optional<FileNameInfo> FindFileName(std::span<const uint8_t> record, uint8_t wantedNamespace) {
  for (FileNameInfo& name : AllFileNames(record)) {
    if (NamespaceAccepted(name.Namespace, wantedNamespace)) return std::move(name);
  }
  return std::nullopt;
}

std::optional<FileNameInfo> FindDisplayName(std::span<const uint8_t> record) {
  return ChooseDisplayName(AllFileNames(record));
}

// Takes every unnamed $DATA attribute in the record, extents that begin past VCN 0 included, where
// FindDataAttribute gives only the start of the stream.
std::vector<Attribute> DataAttributeExtents(std::span<const uint8_t> record) {
  std::vector<Attribute> extents;
  for (Attribute& attribute : ListAttributes(record)) {
    if (attribute.Type == kAttrData && attribute.Name.empty()) extents.push_back(std::move(attribute));
  }
  return extents;
}

namespace {
// The attribute FindDataAttribute would give, in place.
const Attribute* FirstDataAttribute(std::span<const Attribute> attributes) {
  // The pointer given back leads into the caller's attributes and is good only as long as they
  // are.
  for (const Attribute& attribute : attributes) {
    if (attribute.Type != kAttrData || !attribute.Name.empty()) continue;
    if (!attribute.NonResident) return &attribute;
    const auto info = ReadNonResident(attribute);
    // An extent that begins later continues a stream started in another place and does not hold
    // its size, so the search goes on.
    if (info && info->LowestVcn == 0) return &attribute;
  }
  return nullptr;
}
}  // namespace

std::optional<Attribute> FindDataAttribute(std::span<const uint8_t> record) {
  const std::vector<Attribute> attributes = ListAttributes(record);
  const Attribute* data = FirstDataAttribute(attributes);
  if (data == nullptr) return std::nullopt;
  return *data;
}

std::optional<uint64_t> GetDataSize(std::span<const uint8_t> record) { return GetDataSize(ListAttributes(record)); }

// A size of 0 means a stream that is there but empty; nothing means no start of the stream was
// found or its value could not be read.
std::optional<uint64_t> GetDataSize(std::span<const Attribute> attributes) {
  const Attribute* data = FirstDataAttribute(attributes);
  if (data == nullptr) return std::nullopt;
  if (!data->NonResident) {
    const auto value = ResidentValue(*data);
    if (!value) return std::nullopt;
    return value->size();
  }
  const auto info = ReadNonResident(*data);
  if (!info) return std::nullopt;
  return info->RealSize;
}

std::vector<AttributeListEntry> ParseAttributeList(std::span<const uint8_t> list) {
  std::vector<AttributeListEntry> entries;
  LeBytes view(list);
  uint64_t offset = 0;
  // The 26 bytes cover every fixed field read below. As no shorter entry is accepted, each round
  // also moves the offset on and the loop must end.
  while (view.Has(offset, kListEntryMinimum)) {
    LeBytes entry(list.subspan(static_cast<std::size_t>(offset)));
    AttributeListEntry parsed;
    parsed.Type = entry.U32(0);
    const uint16_t length = entry.U16(kListEntryLength);
    // A zero type or the end mark stops the walk, which matters when a list is read past its size
    // into the rest of its clusters. Entries gathered before a stop are kept.
    if (parsed.Type == 0 || parsed.Type == kAttrEnd) break;
    if (length < kListEntryMinimum || !view.Has(offset, length)) break;
    parsed.Named = entry.U8(kListNameLength) != 0;
    parsed.StartingVcn = entry.U64(kListStartingVcn);
    parsed.SegmentRecord = entry.U32(kListSegment);
    entries.push_back(parsed);
    offset += length;
  }
  return entries;
}

std::optional<std::vector<AttributeListEntry>> ResidentAttributeList(std::span<const uint8_t> record) {
  return ResidentAttributeList(ListAttributes(record));
}

// The first $ATTRIBUTE_LIST decides. A readable but empty one gives an empty vector, which is not
// the same as nothing.
std::optional<std::vector<AttributeListEntry>> ResidentAttributeList(std::span<const Attribute> attributes) {
  for (const Attribute& attribute : attributes) {
    if (attribute.Type != kAttrAttributeList) continue;
    const auto value = ResidentValue(attribute);
    if (!value) return std::nullopt;
    return ParseAttributeList(*value);
  }
  return std::nullopt;
}

// Learns a folder's own record number from its index: the key of the first entry is a child's
// $FILE_NAME, whose parent is this folder. 0 stands for unknown.
uint32_t FindIndexRootOwnId(std::span<const uint8_t> record) {
  for (const Attribute& attribute : ListAttributes(record)) {
    if (attribute.Type != kAttrIndexRoot || attribute.Name != kI30) continue;
    const auto value = ResidentValue(attribute);
    if (!value) return 0;
    LeBytes root(*value);
    // With an offset of 16 in the header the first entry is at 32, its length at 40, its flags at
    // 44 and its key at 48. The 64-bit sum keeps a huge offset from wrapping back into the value.
    const uint64_t firstEntry = uint64_t{kRootIndexHeader} + root.U32(kRootIndexHeader);
    const uint16_t entryLength = root.U16(firstEntry + kEntryLength);
    const uint16_t entryFlags = root.U16(firstEntry + kEntryFlags);
    // An index root whose first entry is also its last has no key to learn from. A length above 16
    // is needed for the subspan below.
    if (!root.ok() || (entryFlags & kEntryIsLast) != 0 || entryLength <= kEntryKey) return 0;
    const auto entry = root.Span(firstEntry, entryLength);
    if (!root.ok()) return 0;
    const auto key = ParseFileName(entry.subspan(kEntryKey));
    if (!key || key->Name.empty() || key->ParentRecord == 0xFFFFFFFF) return 0;
    return key->ParentRecord;
  }
  return 0;
}

// 0 can stand for none because cluster 0 holds the boot sector, so no index block lies there.
uint64_t FirstIndexAllocationCluster(std::span<const uint8_t> record) {
  for (const Attribute& attribute : ListAttributes(record)) {
    if (attribute.Type != kAttrIndexAllocation || attribute.Name != kI30) continue;
    const auto info = ReadNonResident(attribute);
    if (!info) return 0;
    return FirstRunCluster(info->Runlist).value_or(0);
  }
  return 0;
}

// Divides the allocated size by the clusters the extent maps: a highest VCN of 9 with 40,960 bytes
// allocated is 10 clusters of 4,096 bytes, so 8 sectors. Anything that does not come out as a
// whole power of two up to 128 gives nothing.
std::optional<uint32_t> AllocationSectorsPerCluster(const NonResidentInfo& info) {
  constexpr uint64_t kMostSectorsPerCluster = 128;
  // Also refuses an allocated size of 0 and a highest VCN of all ones, so the addition below
  // cannot wrap to 0 and be divided by.
  if (info.LowestVcn != 0 || info.HighestVcn >= info.AllocatedSize) return std::nullopt;
  const uint64_t clusters = info.HighestVcn + 1;
  if (info.AllocatedSize % clusters != 0) return std::nullopt;
  const uint64_t bytes = info.AllocatedSize / clusters;
  constexpr uint64_t kBytesPerSector = 512;
  const uint64_t sectors = bytes / kBytesPerSector;
  // The mask test passes 8 (8 & 7 is 0) and refuses 6 (6 & 5 is 4); it would pass 0 too, hence the
  // separate check.
  if (bytes % kBytesPerSector != 0 || sectors == 0 || sectors > kMostSectorsPerCluster || (sectors & (sectors - 1)) != 0) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(sectors);
}

// Goes by the unnamed data alone, where ReadRecordClaims falls back on other attributes.
std::optional<uint32_t> RecordSectorsPerCluster(std::span<const uint8_t> record) {
  const std::optional<Attribute> data = FindDataAttribute(record);
  if (!data) return std::nullopt;
  const std::optional<NonResidentInfo> info = ReadNonResident(*data);
  if (!info) return std::nullopt;
  return AllocationSectorsPerCluster(*info);
}

}  // namespace engine::ntfs
