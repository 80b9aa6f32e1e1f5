#pragma once
// A live file and a deleted file of one name saved into one folder: the live
// file keeps its name, whichever of the two the save comes to first, and the
// deleted one is written as "Copy ( n ) of" it (ChooseSaveTarget).

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "EngineContext.h"
#include "copyout/NameFolding.h"
#include "copyout/SavePaths.h"
#include "copyout/SaveSession.h"

namespace engine {

// Keeps, while it lives, the names of the live files among `files` (all to be
// saved into `folder`) that a deleted file of the batch also has: whichever
// comes first, the live file keeps its own name and the deleted one is written
// under a new one. `describe(file)` gives {name on the disk, deleted} as a
// std::pair<std::u16string_view, bool>.
class LiveNamesKept {
 public:
  template <class Files, class Describe>
  LiveNamesKept(const EngineContext& ctx, SaveSession& session, const std::u16string& folder, const Files& files,
                Describe describe)
      : session_(session) {
    // Only a save that takes both kinds of file can give a name to the wrong one.
    if (ctx.RecoverySettings.DeletedFilesPolicy == 2 || ctx.RecoverySettings.DeletedFilesPolicy == 3) return;
    std::unordered_set<std::u16string> deletedNames;
    for (const auto& file : files) {
      const auto [name, deleted] = describe(file);
      if (deleted) deletedNames.insert(FoldedSafeName(name));
    }
    if (deletedNames.empty()) return;
    for (const auto& file : files) {
      const auto [name, deleted] = describe(file);
      if (deleted) continue;
      std::u16string folded = FoldedSafeName(name);
      if (deletedNames.count(folded) != 0) session.KeptNames.insert(std::move(folded));
    }
    if (!session.KeptNames.empty()) session.KeptNamesFolder = folder;
  }
  ~LiveNamesKept() {
    session_.KeptNames.clear();
    session_.KeptNamesFolder.clear();
  }
  LiveNamesKept(const LiveNamesKept&) = delete;
  LiveNamesKept& operator=(const LiveNamesKept&) = delete;

  // The name as the target compares it, once made safe.
  static std::u16string FoldedSafeName(std::u16string_view diskName) {
    return FoldedName(SanitizeFileName(diskName));
  }

 private:
  SaveSession& session_;
};

}  // namespace engine
