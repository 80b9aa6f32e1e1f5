// The line a viewer shows under what it shows of a file when the rest is left out:
// past the preview's budget, or past a cap on rows, cells or pieces. Hidden until
// the viewer has something to say.
#pragma once

#include "Framework.h"

class CLeftOutNotice : public CStatic
{
public:
    static constexpr UINT kId = 0xE9F0;
    static constexpr int kHeight = 22;

    // Made hidden, as a child of the viewer.
    BOOL Create(CWnd* pParent);
    // Shows the text; the viewer lays itself out again.
    void Say(const CString& text);
    // By its own style: the viewer lays itself out while it is created, before it
    // is shown.
    bool IsSaying() const { return GetSafeHwnd() != nullptr && (GetStyle() & WS_VISIBLE) != 0; }
    // Gives the content the parent's client area, less a line at the bottom for the
    // notice while it is shown.
    void LayOut(CWnd& parent, CWnd* pContent);
};
