/*
 * Builds a sorted lookup from a packed cluster size and base to member positions, held in two
 * parallel arrays. The constructor and Group share GroupKey and IsIndexedSize, so a change to the
 * packing reaches both.
 */
#include "extensive/ClusterBaseIndex.h"

#include <algorithm>
#include <bit>

namespace engine {
namespace {

constexpr int kSizeBits = 4;  // the exponent of a cluster size

// The size's exponent fills the low four bits and the base lies above them: size 8 and base 63
// give 63 x 16 + 3 = 1011.
uint64_t GroupKey(uint32_t sectorsPerCluster, uint32_t base) {
  return uint64_t{base} << kSizeBits | static_cast<uint64_t>(std::countr_zero(sectorsPerCluster));
}

bool IsIndexedSize(uint32_t sectorsPerCluster) {
  return std::has_single_bit(sectorsPerCluster) && std::countr_zero(sectorsPerCluster) < (1 << kSizeBits);
}

}  // namespace

std::optional<uint32_t> ClusterZeroSector(uint64_t sector, uint64_t cluster, uint32_t sectorsPerCluster) {
  // Dividing avoids an overflow of the product and keeps the subtraction below from wrapping.
  // Sector 1000, cluster 10 and size 8 give base 920.
  if (cluster > sector / sectorsPerCluster) return std::nullopt;  // S x cluster > sector
  const uint64_t base = sector - cluster * sectorsPerCluster;
  if (base > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(base);
}

ClusterBaseIndex::ClusterBaseIndex(const std::vector<Member>& members, std::span<const uint32_t> clusterSizes) {
  std::vector<std::pair<uint64_t, uint32_t>> entries;
  entries.reserve(members.size() * clusterSizes.size());
  for (const Member& member : members) {
    if (member.Sector == 0 || member.Cluster == 0) continue;
    for (uint32_t size : clusterSizes) {
      if (!IsIndexedSize(size)) continue;
      if (auto base = ClusterZeroSector(member.Sector, member.Cluster, size)) {
        entries.emplace_back(GroupKey(size, *base), member.Position);
      }
    }
  }
  // Pairs sort by key, then position, which makes each group one contiguous stretch with its
  // positions ascending.
  std::sort(entries.begin(), entries.end());
  keys_.reserve(entries.size());
  positions_.reserve(entries.size());
  for (const auto& [key, position] : entries) {
    keys_.push_back(key);
    positions_.push_back(position);
  }
}

std::span<const uint32_t> ClusterBaseIndex::Group(uint32_t sectorsPerCluster, uint32_t base) const {
  if (!IsIndexedSize(sectorsPerCluster)) return {};
  const uint64_t key = GroupKey(sectorsPerCluster, base);
  const auto [first, last] = std::equal_range(keys_.begin(), keys_.end(), key);
  return std::span<const uint32_t>(positions_).subspan(static_cast<size_t>(first - keys_.begin()),
                                                       static_cast<size_t>(last - first));
}

}  // namespace engine
