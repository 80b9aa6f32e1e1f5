// Which folder a piece below "Lost Dir" belongs to by the live 8.3 names alone:
// the one folder that may go on and holds none of the piece's names, or none.

#include "extensive/LostPieceFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using engine::NamedClusters;
using Placed = std::unordered_map<uint32_t, uint32_t>;

// Exactly bytes.size() bytes are copied from each literal, so none may be shorter than a
// ShortName; they are written as on disk, base and extension run together without a dot.
NamedClusters Named(uint32_t key, bool open, std::initializer_list<const char*> names) {
  NamedClusters named;
  named.Key = key;
  named.Open = open;
  for (const char* name : names) {
    engine::ShortName bytes{};
    std::memcpy(bytes.data(), name, bytes.size());
    named.Names.insert(bytes);
  }
  return named;
}

TEST(LostPieceFolders, TheOneFolderThatMayGoOnAndHoldsNoneOfItsNames) {
  // Expected maps a piece's key to the key of the folder it joins; a piece that stays lost has no
  // entry at all. Open is false for a folder already read to its end, and for a piece that itself
  // contains the end.
  struct Case {
    const char* Name;
    std::vector<NamedClusters> Folders;
    std::vector<NamedClusters> Pieces;
    Placed Expected;
  };
  // In the first row HOLIDA~1BIN rules out folders 4 and 5, since a folder cannot hold one name
  // twice, which leaves 3 for piece 90. In the row of two ended pieces, folder 4 is ruled out for
  // both; each could only be 3's, but 3 can end just once, so neither is placed.
  const Case cases[] = {
      {"the others hold one of its names",
       {Named(3, true, {"PICTUR~1BIN", "PICTUR~2BIN"}), Named(4, true, {"HOLIDA~1BIN", "HOLIDA~2BIN"}),
        Named(5, true, {"HOLIDA~1BIN", "PICTUR~1BIN"})},
       {Named(90, true, {"HOLIDA~1BIN", "HOLIDA~3BIN"})},
       {{90, 3}}},
      {"a base in every folder: two folders hold none of its names",
       {Named(3, true, {"HOLIDA~1BIN"}), Named(4, true, {"HOLIDA~1BIN"}), Named(5, true, {"HOLIDA~1BIN"})},
       {Named(90, true, {"HOLIDA~2BIN"})},
       {}},
      {"a folder read to its end goes on nowhere",
       {Named(3, false, {"PICTUR~1BIN"}), Named(4, true, {"HOLIDA~1BIN"})},
       {Named(90, false, {"HOLIDA~1BIN"})},
       {}},
      {"nor does a piece's own end let its folder go on",
       {Named(3, false, {"PICTUR~1BIN"}), Named(4, true, {"HOLIDA~1BIN"})},
       {Named(90, true, {"HOLIDA~1BIN"})},
       {}},
      {"nor one that goes on only through pieces still lost",
       {Named(3, false, {"PICTUR~1BIN"}), Named(4, true, {"HOLIDA~1BIN"})},
       {Named(90, true, {"HOLIDA~1BIN"}), Named(91, true, {"SUMMER~1BIN"})},
       {}},
      {"a piece placed rules its folder out for another",
       {Named(3, true, {"PICTUR~1BIN"}), Named(4, true, {"HOLIDA~1BIN"})},
       // 90 holds nothing 3 or 4 holds until 91, placed in 4, lends 4 its names.
       {Named(90, true, {"SUMMER~1BIN"}), Named(91, true, {"PICTUR~1BIN", "SUMMER~1BIN"})},
       {{91, 4}, {90, 3}}},
      {"a folder ends once: an ended piece goes on no folder ended by another",
       {Named(3, true, {"PICTUR~1BIN"}), Named(4, true, {"HOLIDA~1BIN", "SUMMER~1BIN"}),
        Named(5, false, {"PICTUR~2BIN"})},
       // 90 can only be 3's; 91 then only 4's, as 3 ends in 90 and 5 was read to its end.
       {Named(90, false, {"HOLIDA~1BIN"}), Named(91, false, {"SUMMER~2BIN"})},
       {{90, 3}, {91, 4}}},
      {"two ended pieces that only one folder can hold: neither",
       {Named(3, true, {"PICTUR~1BIN"}), Named(4, true, {"HOLIDA~1BIN", "HOLIDA~2BIN"})},
       {Named(90, false, {"HOLIDA~1BIN"}), Named(91, false, {"HOLIDA~2BIN"})},
       {}},
      {"a piece without a live name stays lost",
       {Named(3, true, {"PICTUR~1BIN"})},
       {Named(90, true, {})},
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::FoldersOfLostPieces(c.Folders, c.Pieces), c.Expected) << c.Name;
  }
}

TEST(LostPieceFolders, PastSixtyFourFoldersThatMayGoOnTheNamesTellNone) {
  std::vector<NamedClusters> folders;
  // Keys 3 to 67 make 65 open folders, one more than the limit.
  for (uint32_t key = 3; key < 3 + 65; ++key) folders.push_back(Named(key, true, {"HOLIDA~1BIN"}));
  folders.back().Names.clear();  // only the last holds none of the piece's names
  const std::vector<NamedClusters> pieces{Named(900, true, {"HOLIDA~1BIN"})};
  // By its names the piece could only belong to folder 67, so the empty result comes from the
  // number of folders and not from a tie.
  EXPECT_TRUE(engine::FoldersOfLostPieces(folders, pieces).empty());
  folders.erase(folders.begin());
  // With folder 3 erased, exactly 64 remain, and the same names now decide.
  EXPECT_EQ(engine::FoldersOfLostPieces(folders, pieces), (Placed{{900, 67}}));
}

}  // namespace
