#pragma once
// What a worker that could not go on tells the user about the exception that
// stopped it: the one wording for a save's report and a worker's end message.

#include <string>

namespace engine {

// Names the exception being handled; call it only inside a catch block.
// "there is not enough memory" for an exhausted heap, "an unexpected error (WHAT)"
// for anything else.
std::u16string CurrentFailureText();

struct EngineContext;

// Tells the user that `work` ("The scan") could not go on, and why (a worker's
// end told of a failure); nothing when `failure` is empty.
void ReportWorkerFailure(EngineContext& ctx, const std::u16string& work, const std::u16string& failure);

}  // namespace engine
