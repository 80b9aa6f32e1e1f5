#pragma once
// How many processors this process may run on: those its affinity allows where
// the system tells it (a program started under `taskset`, a job limited to a
// few), else all the machine has.

namespace engine {

unsigned UsableProcessors();

}  // namespace engine
