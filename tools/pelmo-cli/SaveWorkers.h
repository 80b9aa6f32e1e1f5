#pragma once
// A save of a whole volume spends most of its time in the target's file system,
// making folders and files one after another. The folders at the top of the
// volume are saved in worker processes side by side: each worker has the
// engine's state as it was (its own reads, its own counts), saves a run of
// top folders through the same walk as ever, and hands back their tallies
// (SaveWorkerReport.h), merged here in the order of the walk; what the workers
// wrote to stdout and stderr is passed on in that order too. The report is
// then the one the walk in one process makes.
//
// Kept to one process where the order of the walk decides more than the
// report's order: the top folders are made here, in order, before the workers
// start (a name taken by an earlier one is known), and a top folder that cannot
// be made, or that two entries lead to, ends the run the workers take. A stop
// signal is passed on to every worker; a worker that stops (also at a full
// disk or a save that cannot go on) ends the save once the others are done,
// which may have saved folders the walk in one process would not have reached:
// the report tells what each did. Questions are answered by the console's fixed
// choice, so asking one in a worker changes nothing that follows. Only a
// process running one thread forks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "copyout/SaveSession.h"

namespace cli {

struct TopFolder {
  uint32_t Key = 0;       // the folder's key on the disk (CreateSaveFolder)
  std::u16string Name;
  uint64_t Weight = 0;    // what saving it costs, roughly (files and folders below it)
};

// Worker processes a save uses: PELMO_CLI_SAVE_WORKERS when set (1 saves in
// this process alone), else four, or one a core where there are fewer.
unsigned SaveWorkersWanted();

// Saves the first top folders of `folders` in up to `workers` worker processes,
// each with `saveFolder` (the walk that saves one top folder into `target`),
// after making them here. Gives how many it saved; the caller saves the rest
// itself, in order, when the save goes on. 0 when the workers are not worth
// starting or cannot be.
size_t SaveTopFoldersInWorkers(engine::EngineContext& ctx, engine::SaveSession& session, const std::u16string& target,
                               const std::vector<TopFolder>& folders,
                               const std::function<void(const TopFolder&)>& saveFolder, unsigned workers);

}  // namespace cli
