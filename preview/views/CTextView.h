// The viewer of icons, cursors and metafiles. Nothing of the picture is loaded or
// played in this process: the preview's decoder draws it in its own, into pixels
// of the size this view draws it (DrawnPicture.h), and the view only shows them:
// a transparent picture in the middle between 200-pixel margins, at its own size
// or, where that does not fit, as large as fits in its own proportions; an opaque
// one at its own size from the top left. Until the decoder answers the view says that the
// picture is loading, and answers every input; a new size is drawn anew. A picture
// drawn without part of it says so on a line under it; one not drawn says why.
#pragma once

#include "Framework.h"

#include <memory>

#include "CLeftOutNotice.h"
#include "CLoadingNotice.h"
#include "CxImage.h"
#include "DecoderService.h"

class CTextView : public CView
{
    DECLARE_DYNCREATE(CTextView)
public:
    // Posted by the decoder service when the drawing is in (the job's id in wParam).
    static constexpr UINT kDrawnMessage = WM_APP + 0x2F3;
    // How long the decoder may take to draw the picture (a metafile's records that
    // would take longer are left out before that).
    static constexpr uint32_t kDrawMilliseconds = 8000;

    // While the decoder has not answered.
    bool IsLoading() const { return m_job != 0; }
    // The picture's own size in pixels, once drawn.
    CSize GetPixelSize() const { return m_pictureSize; }
    // The room a transparent picture is shown in, in a client area: 200 pixels in
    // from each side, 10 from the top and the bottom.
    static CRect TransparentTarget(const CRect& client);

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnDrawn(WPARAM wParam, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Asks the decoder to draw the picture for a client area of that size.
    void RequestDrawing(CSize client);
    // The size of the pixels the decoder makes of the picture for that client area.
    CSize DrawnSize(CSize client) const;
    // Where a transparent picture is shown in a client area.
    CRect ShownRect(const CRect& client) const;
    void ReportFailure(const preview::DecodeResult& result);

    CxImage m_image;
    CSize m_pictureSize{0, 0};
    bool m_transparent = false;
    bool m_shown = false;  // the first drawing came: later ones only change its size
    std::shared_ptr<preview::DecoderService> m_decoder;
    preview::DecodeJobId m_job = 0;
    CString m_path;
    CLoadingNotice m_loading;
    // Says that part of the picture is left out (a metafile's records, bounded or
    // past the clock), under it.
    CLeftOutNotice m_notice;
};
