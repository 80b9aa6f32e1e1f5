// Milestones of the program's start, written with the milliseconds since the
// process began into the file that PELMO_STARTUP_TRACE names; nothing when it is
// unset. The benchmark and a developer read it to see where the start goes.
#pragma once

void MarkStartupStep(const wchar_t* step);
