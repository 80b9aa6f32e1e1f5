// What the document does for the Access preview, on the session it owns: it opens
// the database the preview shows, hands it to the tree and the record list that
// entered themselves in the session, and has them refill. The program's document
// and the preview gallery's both do it through these.
#pragma once

#include "PreviewSession.h"

// Opens the database at the path as the session's one database and refills the
// views. FALSE when it does not open, once that was told: an error of the engine
// to the user, and to the preview that the file could not be opened or that the
// engine is missing. The database open before then stays.
BOOL OpenSessionDatabase(CPreviewSession& session, const CString& path);

// Clears the record list and fills the tree again from the open database.
void RefreshSessionDatabaseViews(CPreviewSession& session);
