#include "extensive/OrphanedDirectoryClusters.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "SectorReader.h"
#include "extensive/FoundFatTree.h"
#include "extensive/FoundVolumeStructures.h"
#include "extensive/ScanText.h"
#include "fat/DirectorySeam.h"
#include "fat/FatAllocationHint.h"
#include "fat/FatDirectoryEntry.h"
#include "fat/FatDirectoryReader.h"
#include "fat/FatTable.h"
#include "fat/LiveDirectoryEntries.h"
#include "fat/LongNameSets.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

// The folders and clusters weighed at one seam's set; past these a set that
// common tells none of them.
constexpr size_t kMostAtOneSet = 32;
// The sectors on either side of a seam a long name's set can take: 20 entries
// and its short entry.
constexpr uint32_t kSeamSectors = 2;
constexpr uint32_t kNone = 0xFFFFFFFF;

// A directory cluster a seam may join: an orphan, or the last cluster read of an
// open folder.
struct SeamNode {
  uint32_t Cluster = 0;
  std::optional<uint32_t> Folder;  // the open folder whose last cluster it is
  uint32_t BeforeLast = 0;         // of a folder: the cluster read before it, 0 when none
  SeamStart Start;                 // of an orphan
  SeamEnd End;
  std::optional<uint32_t> Parent;  // of an orphan: the one folder its live subfolder entries name
  uint32_t Previous = kNone;       // the node whose long name runs on into it
  uint32_t Next = kNone;           // the node its long name runs on into
};

// Nodes joined by seams: the first (a folder's, or a piece's first cluster) and
// the last, the live 8.3 names they hold and the folder the records name, if any.
struct Chain {
  uint32_t Head = 0;
  uint32_t Tail = 0;
  ShortNameSet Names;
  std::optional<uint32_t> Owner;
};

// The first clusters of the directory sectors the raw scan found that no walk
// read, in cluster order: a sector anywhere in a cluster names it (a long name's
// entries may fill the cluster's first sectors).
std::vector<uint32_t> UnreadDirectoryClusters(const EngineContext& ctx, const FatLayout& layout,
                                              const DirectoryClusterOwners& owners) {
  std::vector<uint32_t> orphans;
  for (const uint32_t sector : ctx.Results.DirEntrySectors) {
    if (sector < layout.ClusterBase) continue;
    const uint64_t cluster = (sector - layout.ClusterBase) / layout.SectorsPerCluster;
    if (cluster > layout.MaxCluster || !IsDataCluster(layout, static_cast<uint32_t>(cluster))) continue;
    if (!owners.WasRead(static_cast<uint32_t>(cluster))) orphans.push_back(static_cast<uint32_t>(cluster));
  }
  std::sort(orphans.begin(), orphans.end());
  orphans.erase(std::unique(orphans.begin(), orphans.end()), orphans.end());
  return orphans;
}

bool Disjoint(const ShortNameSet& a, const ShortNameSet& b) {
  const ShortNameSet& small = a.size() <= b.size() ? a : b;
  const ShortNameSet& large = a.size() <= b.size() ? b : a;
  return std::none_of(small.begin(), small.end(), [&](const ShortName& name) { return large.contains(name); });
}

class OrphanAttachment {
 public:
  OrphanAttachment(EngineContext& ctx, const FatLayout& layout, DirectoryClusterOwners& owners,
                   const OrphanWalk& walk)
      : ctx_(ctx), layout_(layout), owners_(owners), walk_(walk), lastGivenOut_(LastClusterGivenOut(ctx, layout)) {}

  void Run() {
    NoteOpenFolders();
    ReadOrphans();
    if (StopRequested(ctx_)) return;
    JoinSeams();
    if (StopRequested(ctx_)) return;
    WalkFolders();
    WalkOrphans();
  }

 private:
  uint32_t ClusterBytes() const { return layout_.SectorsPerCluster * static_cast<uint32_t>(kSectorSize); }

  uint32_t AddNode(SeamNode node, ShortNameSet names, std::optional<uint32_t> owner) {
    const auto index = static_cast<uint32_t>(nodes_.size());
    if (const std::optional<uint32_t> key = SetKeyOf(node.End)) ends_[*key].push_back(index);
    if (const std::optional<uint32_t> key = SetKeyOf(node.Start)) starts_[*key].push_back(index);
    nodes_.push_back(node);
    chainOf_.push_back(index);
    chains_.push_back(Chain{index, index, std::move(names), owner});
    return index;
  }

  void NoteOpenFolders() {
    for (const uint32_t folder : owners_.OpenFolders()) {
      SeamNode node;
      node.Cluster = owners_.LastDirectoryCluster(folder);
      node.Folder = folder;
      node.BeforeLast = owners_.DirectoryClusterBeforeLast(folder);
      node.End = *owners_.EndOf(folder);
      const ShortNameSet* names = owners_.NamesOf(folder);
      const uint32_t index = AddNode(node, names != nullptr ? *names : ShortNameSet{}, folder);
      folderNodes_.emplace(folder, index);
    }
  }

  void ReadOrphans() {
    std::vector<uint8_t> cluster(ClusterBytes());
    for (const uint32_t number : UnreadDirectoryClusters(ctx_, layout_, owners_)) {
      if (StopRequested(ctx_)) return;
      const uint64_t sector = ClusterFirstSector(layout_, number);
      // Another found volume's root or folder, read in this volume's clusters.
      if (OtherFoundVolumeStructureAt(ctx_, sector)) continue;
      ReadSectors(ctx_, sector, layout_.SectorsPerCluster, cluster);
      // The raw scan judged one sector; a cluster that does not hold entries
      // throughout is file data, and must neither become a folder nor join one.
      // One that begins with "." is a folder's first, whose walk read nothing.
      if (!LooksLikeDirectoryEntries(cluster.data(), cluster.size()) || StartsDirectory(cluster.data())) continue;
      // Today's FAT gives the cluster to a live file (today's folders were read
      // by their chains): bytes that look like entries, which are no folder of
      // the old tree, and neither place nor join one.
      if (ClusterInUse(ctx_, layout_, number)) continue;
      const std::span<const uint8_t> bytes(cluster);
      SeamNode node;
      node.Cluster = number;
      node.Start = StartOfDirectoryCluster(bytes.first(kSectorSize));
      node.End = EndOfDirectoryCluster(bytes.last(kSectorSize));
      LiveDirectoryEntries live;
      AppendLiveEntries(bytes, layout_.Is32, live);
      node.Parent = OpenParent(ParentOfSubfolders(live.Subfolders));
      AddNode(node, ShortNameSet(live.Names.begin(), live.Names.end()), node.Parent);
    }
  }

  // The folder that the found subfolders a cluster's live entries name all name
  // as their parent (their ".."): nothing when none is named or two are. An entry
  // names only a cluster that is still its subfolder.
  std::optional<uint32_t> ParentOfSubfolders(std::span<const LiveSubfolder> subfolders) {
    std::optional<uint32_t> parent;
    for (const LiveSubfolder& entry : subfolders) {
      const FatFolderEntry* subfolder = ctx_.Results.FindFatFolder(entry.FirstCluster);
      if (subfolder == nullptr || subfolder->FirstCluster == kLostDirKey || subfolder->ParentCluster == kLostDirKey ||
          !IsStillSubfolder(entry)) {
        continue;
      }
      const uint32_t named = subfolder->ParentCluster;
      if (named != 0 && ctx_.Results.FindFatFolder(named) == nullptr) continue;
      if (parent && *parent != named) return std::nullopt;
      parent = named;
    }
    return parent;
  }

  // Whether the cluster a live subfolder entry names is still that subfolder:
  // today's FAT does not hold it, today's file system neither gave it out since
  // the format (fat/FatAllocationHint.h) nor names it in a folder entry (a
  // folder made there since and deleted, whose "." may bear the same stamps),
  // and its "." may be the subfolder's own. A folder made after a format takes
  // the lowest clusters, where the old tree's first folders were, and its ".."
  // names its own parent.
  bool IsStillSubfolder(const LiveSubfolder& entry) {
    const uint32_t cluster = entry.FirstCluster;
    if (!IsDataCluster(layout_, cluster) || ClusterInUse(ctx_, layout_, cluster) ||
        (lastGivenOut_ && cluster <= *lastGivenOut_) || owners_.IsTodaysFolderCluster(cluster)) {
      return false;
    }
    std::array<uint8_t, kSectorSize> first{};
    ReadSectors(ctx_, ClusterFirstSector(layout_, cluster), 1, first);
    const std::optional<FatShortEntry> dot = DecodeShortEntry(first, 0, layout_.Is32);
    return dot && MayBeDotEntryOf(*dot, entry);
  }

  // The folder the subfolders name, unless it took no more clusters: its end
  // mark was read, or it is the fixed root of a FAT16 volume. A FAT32 root is
  // the volume's one root however often a format wrote its first cluster
  // afresh: the end mark read there is the format's, and rules out none of the
  // old root's clusters that its subfolders' ".." name.
  std::optional<uint32_t> OpenParent(std::optional<uint32_t> parent) const {
    if (!parent || (*parent == 0 && !layout_.Is32) || (*parent != 0 && owners_.IsClosed(*parent))) {
      return std::nullopt;
    }
    return parent;
  }

  uint32_t ChainOf(uint32_t node) {
    uint32_t root = node;
    while (chainOf_[root] != root) root = chainOf_[root];
    while (chainOf_[node] != root) node = std::exchange(chainOf_[node], root);
    return root;
  }

  // Whether the records leave the end `e` and the start `s` free to be one
  // seam: not one chain (a folder never runs on into itself), not two folders
  // the records name, no live 8.3 name both hold.
  bool MayJoin(uint32_t e, uint32_t s) {
    const uint32_t a = ChainOf(e);
    const uint32_t b = ChainOf(s);
    if (a == b) return false;
    if (chains_[a].Owner && chains_[b].Owner && *chains_[a].Owner != *chains_[b].Owner) return false;
    return Disjoint(chains_[a].Names, chains_[b].Names);
  }

  // Every set is weighed, and weighed again when a join it depends on was made:
  // the chains it weighs hold more names then, which may rule more out.
  void JoinSeams() {
    std::deque<uint32_t> keys;
    std::unordered_set<uint32_t> queued;
    const auto queue = [&](std::optional<uint32_t> key) {
      if (key && ends_.contains(*key) && starts_.contains(*key) && queued.insert(*key).second) keys.push_back(*key);
    };
    std::vector<uint32_t> all;
    for (const auto& [key, ends] : ends_) all.push_back(key);
    std::sort(all.begin(), all.end());
    for (const uint32_t key : all) queue(key);
    while (!keys.empty() && !StopRequested(ctx_)) {
      const uint32_t key = keys.front();
      keys.pop_front();
      queued.erase(key);
      for (const uint32_t chain : WeighSet(key)) {
        queue(SetKeyOf(nodes_[chains_[chain].Tail].End));
        queue(SetKeyOf(nodes_[chains_[chain].Head].Start));
      }
    }
  }

  // Joins each end awaiting the set `key` to the one start of it the records
  // leave it, where that start is left no other end and the set agrees across
  // the seam. Returns the chains joined.
  std::vector<uint32_t> WeighSet(uint32_t key) {
    const std::vector<uint32_t>& ends = ends_.at(key);
    const std::vector<uint32_t>& starts = starts_.at(key);
    std::vector<uint32_t> joined;
    if (ends.size() > kMostAtOneSet || starts.size() > kMostAtOneSet) return joined;
    for (const uint32_t e : ends) {
      if (nodes_[e].Next != kNone) continue;
      const std::optional<uint32_t> s = Only(starts, [&](uint32_t start) { return MayJoin(e, start); });
      if (!s || nodes_[*s].Previous != kNone) continue;
      if (Only(ends, [&](uint32_t end) { return MayJoin(end, *s); }) != e) continue;
      if (!LongNameAcrossSeam(TailOf(e), HeadOf(*s))) continue;
      joined.push_back(Join(e, *s));
    }
    return joined;
  }

  template <typename Fits>
  static std::optional<uint32_t> Only(const std::vector<uint32_t>& nodes, Fits fits) {
    std::optional<uint32_t> only;
    for (const uint32_t node : nodes) {
      if (!fits(node)) continue;
      if (only) return std::nullopt;
      only = node;
    }
    return only;
  }

  uint32_t Join(uint32_t e, uint32_t s) {
    nodes_[e].Next = s;
    nodes_[s].Previous = e;
    uint32_t a = ChainOf(e);
    uint32_t b = ChainOf(s);
    const uint32_t head = chains_[a].Head;
    const uint32_t tail = chains_[b].Tail;
    const std::optional<uint32_t> owner = chains_[a].Owner ? chains_[a].Owner : chains_[b].Owner;
    if (chains_[a].Names.size() < chains_[b].Names.size()) std::swap(a, b);
    chains_[a].Names.insert(chains_[b].Names.begin(), chains_[b].Names.end());
    ShortNameSet().swap(chains_[b].Names);
    chainOf_[b] = a;
    chains_[a].Head = head;
    chains_[a].Tail = tail;
    chains_[a].Owner = owner;
    return a;
  }

  // The node on the other side of the seam at the set `key`, where one node
  // alone ends with it and one alone begins with it.
  std::optional<uint32_t> OnlyAcross(std::optional<uint32_t> key, bool wantEnd) const {
    if (!key) return std::nullopt;
    const auto ends = ends_.find(*key);
    const auto starts = starts_.find(*key);
    if (ends == ends_.end() || starts == starts_.end() || ends->second.size() != 1 || starts->second.size() != 1) {
      return std::nullopt;
    }
    return wantEnd ? ends->second.front() : starts->second.front();
  }

  void AppendSectors(uint32_t cluster, uint32_t offset, uint32_t count, std::vector<uint8_t>& bytes) {
    const size_t at = bytes.size();
    bytes.resize(at + size_t{count} * kSectorSize);
    ReadSectors(ctx_, ClusterFirstSector(layout_, cluster) + offset, count, std::span<uint8_t>(bytes).subspan(at));
  }

  // The entries before the seam at the end of the node `e`: its cluster's last
  // sectors, after the last one of the cluster before it where its clusters are
  // of one sector.
  std::vector<uint8_t> TailOf(uint32_t e) {
    std::vector<uint8_t> bytes;
    const SeamNode& node = nodes_[e];
    const uint32_t own = std::min(layout_.SectorsPerCluster, kSeamSectors);
    if (own < kSeamSectors) {
      uint32_t before = node.BeforeLast;
      if (node.Previous != kNone) {
        before = nodes_[node.Previous].Cluster;
      } else if (const std::optional<uint32_t> other = OnlyAcross(SetKeyOf(node.Start), true)) {
        before = nodes_[*other].Cluster;
      }
      if (IsDataCluster(layout_, before)) AppendSectors(before, layout_.SectorsPerCluster - 1, 1, bytes);
    }
    AppendSectors(node.Cluster, layout_.SectorsPerCluster - own, own, bytes);
    return bytes;
  }

  // The entries after the seam at the start of the node `s`: its cluster's
  // first sectors, and the first one of the cluster after it where its clusters
  // are of one sector.
  std::vector<uint8_t> HeadOf(uint32_t s) {
    std::vector<uint8_t> bytes;
    const SeamNode& node = nodes_[s];
    const uint32_t own = std::min(layout_.SectorsPerCluster, kSeamSectors);
    AppendSectors(node.Cluster, 0, own, bytes);
    if (own < kSeamSectors) {
      std::optional<uint32_t> after;
      if (node.Next != kNone) {
        after = node.Next;
      } else {
        after = OnlyAcross(SetKeyOf(node.End), false);
      }
      if (after) AppendSectors(nodes_[*after].Cluster, 0, 1, bytes);
    }
    return bytes;
  }

  // The last sectors of the directory before the node `node` (a long name may
  // run on from them into it): those of the node before it, and of the one
  // before that where clusters are of one sector.
  std::vector<uint64_t> SectorsBefore(uint32_t node) const {
    std::vector<uint64_t> sectors;
    const SeamNode& previous = nodes_[nodes_[node].Previous];
    const uint64_t last = ClusterFirstSector(layout_, previous.Cluster) + layout_.SectorsPerCluster - 1;
    if (layout_.SectorsPerCluster >= kSeamSectors) {
      sectors = {last - 1, last};
    } else {
      const uint32_t before = previous.Previous != kNone ? nodes_[previous.Previous].Cluster : previous.BeforeLast;
      if (IsDataCluster(layout_, before)) sectors.push_back(ClusterFirstSector(layout_, before));
      sectors.push_back(last);
    }
    return sectors;
  }

  // Walks the nodes joined after `from` into the folder `folder`.
  void WalkOn(uint32_t from, uint32_t folder, bool deleted) {
    for (uint32_t node = nodes_[from].Next; node != kNone && !StopRequested(ctx_); node = nodes_[node].Next) {
      walk_(nodes_[node].Cluster, folder, deleted, SectorsBefore(node));
    }
  }

  bool IsDeleted(uint32_t folder) const {
    const FatFolderEntry* entry = folder == 0 ? nullptr : ctx_.Results.FindFatFolder(folder);
    return entry != nullptr && entry->Deleted != 0;
  }

  // The clusters each open folder's long names joined to it.
  void WalkFolders() {
    for (const auto& [folder, node] : SortedFolderNodes()) {
      if (nodes_[node].Next == kNone) continue;
      WalkOn(node, folder, IsDeleted(folder));
      std::vector<uint32_t>& joined = ctx_.Results.FatFoldersJoinedBySeam;
      if (std::find(joined.begin(), joined.end(), folder) == joined.end()) joined.push_back(folder);
    }
  }

  std::vector<std::pair<uint32_t, uint32_t>> SortedFolderNodes() const {
    std::vector<std::pair<uint32_t, uint32_t>> sorted(folderNodes_.begin(), folderNodes_.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

  // Each chain of orphans no folder's long name led to, in cluster order: on the
  // folder its subfolders name, unless it holds a live 8.3 name that folder
  // holds; else a folder of its own below "Lost Dir".
  void WalkOrphans() {
    std::vector<uint32_t> pieces;
    for (uint32_t node = 0; node < nodes_.size() && !StopRequested(ctx_); ++node) {
      if (nodes_[node].Folder || nodes_[node].Previous != kNone) continue;
      const Chain& chain = chains_[ChainOf(node)];
      std::optional<uint32_t> folder = chain.Owner;
      if (folder) {
        const auto open = folderNodes_.find(*folder);
        const ShortNameSet* held =
            open != folderNodes_.end() ? &chains_[ChainOf(open->second)].Names : owners_.NamesOf(*folder);
        if (held != nullptr && !Disjoint(*held, chain.Names)) folder.reset();
      }
      const uint32_t key = folder.value_or(nodes_[node].Cluster);
      const bool deleted = folder && IsDeleted(*folder);
      walk_(nodes_[node].Cluster, key, deleted, {});
      WalkOn(node, key, deleted);
      if (!folder) pieces.push_back(nodes_[node].Cluster);
    }
    // Nothing showed whose these are.
    for (const uint32_t piece : pieces) {
      FatFolderEntry folder;
      folder.Name = u"Dir" + DecimalText(piece);
      folder.FirstCluster = piece;
      folder.ParentCluster = kLostDirKey;
      AddFatFolder(ctx_, std::move(folder));
    }
  }

  EngineContext& ctx_;
  const FatLayout& layout_;
  DirectoryClusterOwners& owners_;
  const OrphanWalk& walk_;
  const std::optional<uint32_t> lastGivenOut_;  // today's file system gave out every cluster up to it
  std::vector<SeamNode> nodes_;  // the open folders' ends, then the orphans in cluster order
  std::vector<uint32_t> chainOf_;  // a node's chain, by union
  std::vector<Chain> chains_;      // kept at each chain's root node
  std::unordered_map<uint32_t, uint32_t> folderNodes_;  // the open folders' nodes, by folder
  // The nodes that end inside each long name's set, and those that go on it, by the set's key.
  std::unordered_map<uint32_t, std::vector<uint32_t>> ends_;
  std::unordered_map<uint32_t, std::vector<uint32_t>> starts_;
};

}  // namespace

void AttachOrphanedDirectoryClusters(EngineContext& ctx, const FatLayout& layout, DirectoryClusterOwners& owners,
                                     const OrphanWalk& walk) {
  OrphanAttachment(ctx, layout, owners, walk).Run();
}

}  // namespace engine
