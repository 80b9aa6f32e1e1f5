// PelmoPictureDecoder.exe: decodes pictures for the program that started it, one
// job at a time, for as long as the program keeps it (DecodeProtocol.h). It shows
// no window and inherits nothing; its channel is posted to its main thread, and it
// ends with the program: the program's job object ends it, and it watches the
// program itself from its first step.
#include <windows.h>

#include "DecoderServing.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  const int result = preview::ServeProgram(preview::DecodeRequested);
  // Ended here, without the teardown of the libraries a hostile picture went through.
  ::ExitProcess(static_cast<UINT>(result));
}
