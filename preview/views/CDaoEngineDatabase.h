// The Access preview's database through the DAO database engine itself, created
// by its automation name where the machine has it registered ("DAO.DBEngine.120"
// of the Access database engine, else "DAO.DBEngine.36" of Jet 4). Everything is
// reached by member name, as a script reaches DAO.
#pragma once

#include "PreviewDatabase.h"

// The automation names tried, in order.
inline constexpr LPCTSTR kDaoEngineProgIds[] = {L"DAO.DBEngine.120", L"DAO.DBEngine.36"};

// The engine's database at the path, shared, for reading and writing when
// `writable` is set, else read-only. Null, with why in `missingEngine`, when no
// engine could be created; a file the engine cannot open raises its error.
std::unique_ptr<IPreviewDatabase> OpenDaoEngineDatabase(const CString& path, bool writable, CString& missingEngine);
