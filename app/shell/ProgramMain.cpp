// The program's entry point: the framework runs the application object.
#include "Framework.h"
#include "StartupTrace.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  MarkStartupStep(L"wWinMain");
  return AfxWinMain(instance, previous, commandLine, showCommand);
}
