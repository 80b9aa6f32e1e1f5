#pragma once
// Names deleted files left in freed extension records. Deleting a file whose
// name it had moved into an extension record (a file with an attribute list),
// libntfs-3g takes the name out of that record, frees it and drops the name's
// entry from the list: the base record keeps the list and the data's runs but
// no name, and nothing in it leads to the record that still holds the name
// (ntfs/RecordFields.h, LeftoverFileName). That record names its base record
// as its own, so a walk over the MFT notes every freed extension record that
// holds a name, and a file left without one looks among those of its base.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "EngineContext.h"
#include "ntfs/MftRunMap.h"
#include "ntfs/RecordFields.h"

namespace engine::ntfs {

// Every name a record holds: its $FILE_NAME attributes, else the one left after
// the last was taken out.
std::vector<FileNameInfo> NamesLeftIn(std::span<const uint8_t> record);

class LeftoverNames {
 public:
  // Notes extension record `number` when it is free and holds a name. Only its
  // number is kept: a walk over a damaged volume may meet many such records.
  void Note(std::span<const uint8_t> record, const RecordHeader& header, uint32_t number);
  // The name to show for the file of base record `base` (its header `baseHeader`)
  // among the names of the records noted for it, read again through the map;
  // nothing when none has one. A record counts only while it names the base
  // record as it is now (ExtensionBelongs): a record number is used again, and a
  // freed extension of an earlier file there holds that file's name.
  std::optional<FileNameInfo> NameOf(EngineContext& ctx, const MftRunMap& map, uint32_t base,
                                     const RecordHeader& baseHeader);

 private:
  std::vector<std::pair<uint32_t, uint32_t>> notes_;  // (base record, extension record)
  bool sorted_ = false;
};

}  // namespace engine::ntfs
