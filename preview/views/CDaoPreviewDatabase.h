// The Access preview's database: through the machine's DAO engine where it is
// registered, through the DAO classes where a test gave them a stand-in engine.
// The preview's own copy of the found file is opened for reading and writing, so
// that the tree can delete a table or a query from it; any other file is opened
// read-only and never changes.
#pragma once

#include "PreviewDatabase.h"

// The opener the preview uses unless the program gives another (PreviewDatabaseOpener).
std::unique_ptr<IPreviewDatabase> OpenDaoPreviewDatabase(const CString& path, CString& missingEngine);
