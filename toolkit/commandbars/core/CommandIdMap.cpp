/*
 * Keeps a flag for each id in hashed buckets and derives a control's hide bit from two such maps.
 * Lookup, Set and Remove search one bucket; m_count is kept in step with the buckets, because
 * Pairs reserves by it and HasSamePairs compares it first.
 */
#include "CommandIdMap.h"

#include <algorithm>

namespace kit::commandbars {

bool CommandIdMap::Contains(std::uint32_t id) const
{
    std::uint32_t flag = 0;
    return Lookup(id, flag);
}

bool CommandIdMap::Lookup(std::uint32_t id, std::uint32_t& flag) const
{
    for (const Pair& pair : m_buckets[BucketOf(id)])
    {
        if (pair.first == id)
        {
            flag = pair.second;
            return true;
        }
    }
    return false;
}

void CommandIdMap::Set(std::uint32_t id, std::uint32_t flag)
{
    std::vector<Pair>& bucket = m_buckets[BucketOf(id)];
    for (Pair& pair : bucket)
    {
        if (pair.first == id)
        {
            pair.second = flag;
            return;
        }
    }
    // Inserting at the front keeps the latest id first: 16 and then 288 both fall into bucket 1
    // (288 / 16 = 18, 18 mod 17 = 1) and are walked as 288, 16.
    bucket.insert(bucket.begin(), Pair(id, flag));
    ++m_count;
}

bool CommandIdMap::Remove(std::uint32_t id)
{
    std::vector<Pair>& bucket = m_buckets[BucketOf(id)];
    const auto it = std::find_if(bucket.begin(), bucket.end(), [id](const Pair& pair) { return pair.first == id; });
    if (it == bucket.end())
        return false;
    bucket.erase(it);
    --m_count;
    return true;
}

void CommandIdMap::Clear()
{
    for (std::vector<Pair>& bucket : m_buckets)
        bucket.clear();
    m_count = 0;
}

void CommandIdMap::CopyFrom(const CommandIdMap& other)
{
    // Taken before Clear, so that copying a map onto itself loses nothing. Ids sharing a bucket
    // end up reversed: 288, 16 becomes 16, 288.
    const std::vector<Pair> pairs = other.Pairs();
    Clear();
    for (const Pair& pair : pairs)
        Set(pair.first, pair.second);
}

std::vector<CommandIdMap::Pair> CommandIdMap::Pairs() const
{
    std::vector<Pair> pairs;
    pairs.reserve(m_count);
    for (const std::vector<Pair>& bucket : m_buckets)
        pairs.insert(pairs.end(), bucket.begin(), bucket.end());
    return pairs;
}

bool CommandIdMap::HasSamePairs(const CommandIdMap& other) const
{
    // Ids are unique, so with equal counts a one-way search is enough.
    if (m_count != other.m_count)
        return false;
    for (const std::vector<Pair>& bucket : m_buckets)
    {
        for (const Pair& pair : bucket)
        {
            std::uint32_t flag = 0;
            if (!other.Lookup(pair.first, flag) || flag != pair.second)
                return false;
        }
    }
    return true;
}

std::uint32_t HideFlagsForTemplate(std::uint32_t hideFlags, std::uint32_t activeId, const CommandIdMap& excluded,
                                   const CommandIdMap& assigned)
{
    // Exclusion wins over assignment for an id in both sets.
    const bool hidden = excluded.Contains(activeId) || (!assigned.IsEmpty() && !assigned.Contains(activeId));
    return hidden ? (hideFlags | kHideForDocumentTemplate) : (hideFlags & ~kHideForDocumentTemplate);
}

}  // namespace kit::commandbars
