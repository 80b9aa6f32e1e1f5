// Whether the program is at work on something of its own, as a decoder's start
// would slow it. Starting a decoder asks much of the program's processor and of
// the system's server (under Wine every step of a new process goes through it):
// a start kept in reserve, for a picture not yet clicked, waits until the program
// is quiet, so that it never holds up the file the user clicked (a large text goes
// into its window for seconds). A start a picture waits for goes at once.
#pragma once

#include <windows.h>

namespace preview {

class ProgramActivity {
 public:
  // How long one look lasts, and the share of one processor the program's other
  // threads may use over it and still be quiet.
  static constexpr DWORD kLookMilliseconds = 250;
  static constexpr ULONGLONG kQuietPercent = 15;

  // Looks for one period, waiting on `wake` meanwhile: true when the program's
  // threads but the calling one were quiet over it; false when they were not, or
  // `wake` cut the look short (whoever set it has news).
  bool Quiet(HANDLE wake) const;
};

}  // namespace preview
