// The document-template (menu) ids a control is shown for or hidden for,
// and the rule that turns the active one into the control's hide bit.
// Stored layouts hold these sets as the framework's count followed by each
// pair (a 4-byte id, a 4-byte flag) in the order the map walks them, so the
// walk order is part of the format: 17 buckets chosen by (id / 16) mod 17,
// walked in bucket order, the latest insertion first within a bucket.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kit::commandbars {

class CommandIdMap
{
public:
    static constexpr std::size_t kBucketCount = 17;
    using Pair = std::pair<std::uint32_t, std::uint32_t>;

    CommandIdMap() = default;
    // A copy inserts the source's pairs one by one in walk order, as every
    // copy of a stored set always did.
    CommandIdMap(const CommandIdMap& other) { CopyFrom(other); }
    CommandIdMap& operator=(const CommandIdMap& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    bool IsEmpty() const { return m_count == 0; }
    std::size_t Count() const { return m_count; }
    bool Contains(std::uint32_t id) const;
    // The flag stored with the id; false when the id is not in the map.
    bool Lookup(std::uint32_t id, std::uint32_t& flag) const;
    // Adds the id, or replaces the flag of an id already there in its place.
    void Set(std::uint32_t id, std::uint32_t flag);
    bool Remove(std::uint32_t id);
    void Clear();
    void CopyFrom(const CommandIdMap& other);
    // Every pair in walk order.
    std::vector<Pair> Pairs() const;
    // The same ids with the same flags, whatever their order.
    bool HasSamePairs(const CommandIdMap& other) const;

    static std::size_t BucketOf(std::uint32_t id) { return (id / 16) % kBucketCount; }

private:
    // Each bucket lists its ids latest first.
    std::array<std::vector<Pair>, kBucketCount> m_buckets;
    std::size_t m_count = 0;
};

// The stored form, over any stream that offers the framework's counts and
// 4-byte values. A reader reports false when the stream ends early; a count
// the remaining bytes cannot hold is refused before anything is read.
template <class Writer>
void WriteCommandIdMap(const CommandIdMap& map, Writer& writer)
{
    writer.WriteCount(map.Count());
    for (const CommandIdMap::Pair& pair : map.Pairs())
    {
        writer.WriteUint32(pair.first);
        writer.WriteUint32(pair.second);
    }
}

template <class Reader>
bool ReadCommandIdMap(Reader& reader, CommandIdMap& map)
{
    std::uint64_t count = 0;
    if (!reader.ReadCount(count) || count > UINT64_MAX / 8 || !reader.HasBytes(count * 8))
        return false;
    CommandIdMap read;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        std::uint32_t id = 0;
        std::uint32_t flag = 0;
        if (!reader.ReadUint32(id) || !reader.ReadUint32(flag))
            return false;
        read.Set(id, flag);
    }
    map = read;
    return true;
}

// The hide bit a control carries while a document template is active.
constexpr std::uint32_t kHideForDocumentTemplate = 0x40;

// The control's hide flags for the active template (menu) id: hidden while
// the id is in the excluded set; hidden while an assigned set exists and
// does not hold the id (an empty assigned set restricts nothing). Every
// other hide bit stays as it is.
std::uint32_t HideFlagsForTemplate(std::uint32_t hideFlags, std::uint32_t activeId, const CommandIdMap& excluded,
                                   const CommandIdMap& assigned);

}  // namespace kit::commandbars
