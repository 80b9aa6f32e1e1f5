// The viewer of raster images: the picture, decoded once by the preview's decoder
// service when the view is made, drawn 200 pixels wide in the middle of the view's
// top. Until the decoder answers the view says that the picture is loading, and
// answers every input; leaving the preview cancels the job.
#pragma once

#include <string>

#include "Framework.h"

#include <memory>

#include "CLoadingNotice.h"
#include "CxImage.h"
#include "DecoderService.h"

class CImage_View : public CView
{
    DECLARE_DYNCREATE(CImage_View)
public:
    // Posted by the decoder service when the job's result is in (its id in wParam).
    static constexpr UINT kDecodedMessage = WM_APP + 0x2F1;
    const CxImage& GetImage() const { return m_image; }
    // True while the decoder has not answered.
    bool IsLoading() const { return m_job != 0; }
    // Where the picture of w x h pixels is drawn in a view w wide.
    static CRect PictureRect(int clientWidth, uint32_t width, uint32_t height);

    void OnUpdate(CView*, LPARAM, CObject*) override {}
    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnDecoded(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Says why the picture is not shown; `detail` is the decoder service's words, if any.
    void ReportFailure(const std::string& detail = {});
    CxImage m_image;
    std::shared_ptr<preview::DecoderService> m_decoder;
    preview::DecodeJobId m_job = 0;
    CLoadingNotice m_loading;
};
