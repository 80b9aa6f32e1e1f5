/*
 * Turns the exception that stopped a worker into words, and puts those words into an error message
 * for the user.
 */
#include "WorkerFailure.h"

#include <exception>
#include <new>

#include "EngineContext.h"
#include "Utf8Text.h"

namespace engine {

std::u16string CurrentFailureText() {
  try {
    // Rethrows the exception being handled to sort it by type; with none in flight this ends the
    // program.
    throw;
  } catch (const std::bad_alloc&) {
    return u"there is not enough memory";
  } catch (const std::exception& failure) {
    const std::u16string what = Utf8ToUtf16(failure.what());
    return what.empty() ? u"an unexpected error" : u"an unexpected error (" + what + u")";
  } catch (...) {
    return u"an unexpected error";
  }
}

void ReportWorkerFailure(EngineContext& ctx, const std::u16string& work, const std::u16string& failure) {
  if (failure.empty()) return;
  ReportMessage(ctx, work + u" could not go on: " + failure + u".", kMessageError);
}

}  // namespace engine
