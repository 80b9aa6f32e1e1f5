// A list that holds only the count of its rows answers the user's typing itself: the
// control asks (LVN_ODFINDITEM) for the row whose first text begins with what was
// typed, as a list holding its texts finds it on its own.
#pragma once

#include "Framework.h"

#include <functional>

// The first row from the one the control names whose text begins with the typed
// characters (or equals them, when the control asks for a whole text), letter case
// aside, going round to the top when it asks so; -1 when none does.
inline int FindOwnerDataRow(const NMLVFINDITEMW& find, int rows, const std::function<CString(int)>& textOf)
{
    const LVFINDINFOW& info = find.lvfi;
    if ((info.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || info.psz == nullptr || rows <= 0)
        return -1;
    const CString wanted(info.psz);
    const bool partial = (info.flags & LVFI_PARTIAL) != 0;
    const int start = find.iStart >= 0 && find.iStart < rows ? find.iStart : 0;
    const int span = (info.flags & LVFI_WRAP) != 0 ? rows : rows - start;
    for (int step = 0; step < span; ++step)
    {
        const int row = (start + step) % rows;
        const CString text = textOf(row);
        const CString compared = partial ? text.Left(wanted.GetLength()) : text;
        if (compared.CompareNoCase(wanted) == 0)
            return row;
    }
    return -1;
}
