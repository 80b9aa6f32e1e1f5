// The copies the program writes for the preview: "tmp<n>.<ext>", straight in the
// user's temporary folder. A viewer changes its file only when it is such a copy
// (the Access preview deletes tables and queries from it); any other file, above
// all one on the drive being recovered, is only ever read.
#pragma once

#include "Framework.h"

// The name of copy number `number` of a file with `extension` (no dot).
CString PreviewCopyName(int number, const CString& extension);

// Whether `path` is a preview copy: a plain file named as PreviewCopyName names
// them, straight in the temporary folder.
bool IsPreviewCopy(const CString& path);
