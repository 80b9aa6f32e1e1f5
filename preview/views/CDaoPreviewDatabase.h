// The Access preview's database: through the machine's DAO engine where it is
// registered, through the DAO classes where a test gave them a stand-in engine;
// opened read-only, so that browsing never changes the recovered file.
#pragma once

#include "PreviewDatabase.h"

// The opener the preview uses unless the program gives another.
std::unique_ptr<IPreviewDatabase> OpenDaoPreviewDatabase(const CString& path, CString& reason, bool& engineMissing);
