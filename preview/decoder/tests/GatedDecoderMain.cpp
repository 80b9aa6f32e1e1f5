// A stand-in for PelmoPictureDecoder.exe in the service's tests: the decoder
// itself, except that it ends as it starts, before it is ready, when the file that
// PELMO_DECODER_GATE names is there, and takes the file with it: the test makes
// the file for each start it wants lost. It ends with the status the system's task
// list gives a process it ends.
#include <windows.h>

#include "DecoderServing.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  wchar_t gate[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"PELMO_DECODER_GATE", gate, MAX_PATH);
  if (length > 0 && length < MAX_PATH && ::DeleteFileW(gate)) ::ExitProcess(1);
  ::ExitProcess(static_cast<UINT>(preview::ServeProgram(preview::DecodeRequested)));
}
