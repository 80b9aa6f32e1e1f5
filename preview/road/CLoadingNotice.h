// The one place that says that a viewer is still loading its file: in the viewer's
// window text, for whoever reads the window from outside (a screen reader, the
// tests), and drawn where the content will come, until the content is in. Every
// viewer that reads its file on a worker, or waits for a decoder, says it here.
#pragma once

#include "Framework.h"

class CLoadingNotice
{
public:
    // What the viewer loads, as it is named to the user.
    enum class What { kText, kDocument, kPicture, kPage, kTable, kArchive, kDrawing };

    // The words said while `what` loads: "Loading the picture..." and the like.
    static LPCTSTR TextOf(What what);

    // Says it: the view's window text, and the view repainted so that it draws it.
    void Begin(CWnd& view, What what);
    // The content is in: the window text emptied, the view repainted.
    void End(CWnd& view);
    bool IsShown() const { return m_shown; }
    // Draws the words in grey (never taken for the content's own dark pixels),
    // centred in `place`, while they are said; false, with nothing drawn, once the
    // content is in.
    bool Draw(CDC& dc, const CRect& place) const;

private:
    bool m_shown = false;
    What m_what = What::kText;
};
