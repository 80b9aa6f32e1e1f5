// The members of a cabinet, listed through the FDI functions of the system's
// "Cabinet.dll" (loaded for one listing). Every member is skipped: nothing is
// written anywhere.
#pragma once

#include <windows.h>

#include <string>

#include "ArchiveMembers.h"

// The members in reverse order of the cabinet (the last member first), as the list
// shows them: the name after the last "\" of the member's path, the folder up to
// and including it ("Directory"), the uncompressed size and the time. FALSE when
// the library or one of its functions is missing or the cabinet cannot be read.
// The gate, when given, is asked before each member; the members read before it
// ended the listing are kept (and the list says why it ended).
BOOL ListCabinet(const std::wstring& cabinetPath, preview::ArchiveMemberList& members,
                 preview::WorkGate* gate = nullptr);
