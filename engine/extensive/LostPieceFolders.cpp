#include "extensive/LostPieceFolders.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

// The folders that may go on weighed for one piece; past these the names tell
// none of them.
constexpr size_t kMostFoldersWeighed = 64;
// Each round places a piece or ends the search.
constexpr int kMostRounds = 16;

bool ShareAName(const ShortNameSet& a, const ShortNameSet& b) {
  const ShortNameSet& fewer = a.size() <= b.size() ? a : b;
  const ShortNameSet& more = &fewer == &a ? b : a;
  return std::any_of(fewer.begin(), fewer.end(), [&](const ShortName& name) { return more.contains(name); });
}

// The open ends of the clusters read that may be each folder's, kept as the
// pieces find their folders or rule folders out.
class FolderEnds {
 public:
  FolderEnds(const std::vector<NamedClusters>& folders, const std::vector<NamedClusters>& pieces)
      : known_(folders.size(), 0), maybe_(folders.size(), 0), ended_(folders.size(), Ending::None) {
    for (size_t f = 0; f < folders.size(); ++f) {
      known_[f] = folders[f].Open ? 1 : 0;
      if (!folders[f].Open) ended_[f] = Ending::Read;
    }
    for (const NamedClusters& piece : pieces) {
      if (piece.Open) ++ofAny_;
    }
  }

  // Whether an end other than the open piece's, whose candidates are
  // `candidates` (nothing: any folder), may be the folder `f`'s.
  bool MayGoOn(size_t f, bool open, const std::optional<std::vector<size_t>>& candidates) const {
    const bool own = open && (!candidates || std::find(candidates->begin(), candidates->end(), f) != candidates->end());
    const int any = ofAny_ - (open && !candidates ? 1 : 0);
    return known_[f] + maybe_[f] + any - (own && candidates ? 1 : 0) > 0;
  }
  // Whether the folder `f` goes on for certain: its own end, or a placed piece's.
  bool GoesOn(size_t f) const { return known_[f] > 0; }

  void Forget(const std::optional<std::vector<size_t>>& candidates) { Count(candidates, -1); }
  void Note(const std::optional<std::vector<size_t>>& candidates) { Count(candidates, 1); }
  // How the folder `f` is known to end: a folder's entries end once, in its
  // last cluster, so no second piece ending before its last entry is its.
  enum class Ending : uint8_t { None, Read, Placed };
  Ending EndOf(size_t f) const { return ended_[f]; }
  // A piece placed in the folder `f`: one still open goes on, one ended ends it.
  void Place(size_t f, bool open) {
    if (open) {
      ++known_[f];
    } else {
      ended_[f] = Ending::Placed;
    }
  }

 private:
  void Count(const std::optional<std::vector<size_t>>& candidates, int step) {
    if (!candidates) {
      ofAny_ += step;
      return;
    }
    for (const size_t f : *candidates) maybe_[f] += step;
  }

  std::vector<int> known_;  // its own end, and those of the pieces placed in it
  std::vector<int> maybe_;  // those of pieces still lost that may be its
  int ofAny_ = 0;           // those of pieces still lost that may be any folder's
  std::vector<Ending> ended_;
};

}  // namespace

std::unordered_map<uint32_t, uint32_t> FoldersOfLostPieces(std::vector<NamedClusters> folders,
                                                           const std::vector<NamedClusters>& pieces) {
  // The folders each piece still lost may be of, by their place in `folders`;
  // nothing while not known (any of them). They only grow fewer: the folders
  // gain names, and lose ends that may be theirs.
  std::vector<std::optional<std::vector<size_t>>> candidates(pieces.size());
  std::vector<std::optional<size_t>> folderOf(pieces.size());
  FolderEnds ends(folders, pieces);
  for (int round = 0; round < kMostRounds; ++round) {
    bool placed = false;
    for (size_t p = 0; p < pieces.size(); ++p) {
      if (folderOf[p] || pieces[p].Names.empty()) continue;
      const bool open = pieces[p].Open;
      std::optional<std::vector<size_t>> left(std::in_place);
      size_t weighed = 0;
      bool endTakenByPiece = false;  // a folder that fits but ends in a piece placed
      for (size_t f = 0; f < folders.size() && left; ++f) {
        if (!ends.MayGoOn(f, open, candidates[p])) continue;
        if (++weighed > kMostFoldersWeighed) {
          left.reset();
        } else if (!ShareAName(folders[f].Names, pieces[p].Names)) {
          if (open || ends.EndOf(f) == FolderEnds::Ending::None) {
            left->push_back(f);
          } else if (ends.EndOf(f) == FolderEnds::Ending::Placed) {
            endTakenByPiece = true;
          }
        }
      }
      // Two ended pieces that only one folder could hold: the names placed the
      // first by the same evidence that now places the second, and one is of
      // none of these folders; which one, nothing tells, so the names tell none.
      if (endTakenByPiece && left && left->empty()) return {};
      if (open) ends.Forget(candidates[p]);
      // The one folder left is the piece's where it goes on for certain: one
      // that goes on only through the pieces still lost may go on nowhere.
      if (left && left->size() == 1 && ends.GoesOn(left->front())) {
        const size_t f = left->front();
        folderOf[p] = f;
        folders[f].Names.insert(pieces[p].Names.begin(), pieces[p].Names.end());
        ends.Place(f, open);
        placed = true;
        continue;
      }
      candidates[p] = std::move(left);
      if (open) ends.Note(candidates[p]);
    }
    if (!placed) break;
  }
  std::unordered_map<uint32_t, uint32_t> found;
  for (size_t p = 0; p < pieces.size(); ++p) {
    if (folderOf[p]) found.emplace(pieces[p].Key, folders[*folderOf[p]].Key);
  }
  return found;
}

}  // namespace engine
