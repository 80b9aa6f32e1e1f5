#include "CImage_View.h"

#include "ImageFormat.h"
#include "PreviewSession.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNCREATE(CImage_View, CView)

BEGIN_MESSAGE_MAP(CImage_View, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(CImage_View::kDecodedMessage, OnDecoded)
END_MESSAGE_MAP()

int CImage_View::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr || pSession->Budget == nullptr)
        return 0;
    const CString& path = pSession->PreviewFilePath;
    const int format = preview::ImageFormatOfName(
        std::u16string_view(reinterpret_cast<const char16_t*>(path.GetString()), path.GetLength()));
    if (format == preview::kImageUnknown)
        return 0;
    // Decoded once, by the decoder's process; painting only draws.
    preview::DecodeJob job;
    job.mode = preview::DecodeMode::kImage;
    job.imageType = format;
    job.path = path.GetString();
    job.limits = CxImage::DecodeLimits(*pSession->Budget);
    m_decoder = pSession->Decoder;
    m_job = m_decoder->Submit(std::move(job), GetSafeHwnd(), kDecodedMessage);
    m_loading.Begin(*this, CLoadingNotice::What::kPicture);
    return 0;
}

void CImage_View::OnDestroy()
{
    // Leaving the preview drops the job, and ends its decoder should it run on.
    if (m_job != 0)
        m_decoder->Cancel(m_job);
    m_job = 0;
    m_image.Destroy();
    CView::OnDestroy();
}

LRESULT CImage_View::OnDecoded(WPARAM wParam, LPARAM)
{
    if (m_job == 0 || wParam != m_job)
        return 0;
    std::optional<preview::DecodeResult> taken = m_decoder->Take(m_job);
    if (!taken)
        return 0;
    preview::DecodeResult result = std::move(*taken);
    m_job = 0;
    m_loading.End(*this);
    CPreviewSession* pSession = FindPreviewSession(this);
    if (result.stopped || pSession == nullptr)
        return 0;
    if (result.failure == CxImage::Failure::kNone)
        m_image.Adopt(std::move(result.pixels), pSession->Budget);
    else
        m_image.Fail(result.failure);
    if (!m_image.IsValid())
        ReportFailure(result.detail);
    Invalidate(TRUE);
    return 0;
}

void CImage_View::ReportFailure(const std::string& detail)
{
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return;
    switch (m_image.LastFailure())
    {
    case CxImage::Failure::kNoDecoder:
        pSession->ReportMissingComponent(L"This machine has no decoder for pictures of this format.");
        break;
    case CxImage::Failure::kTooLarge:
        pSession->ReportBeyondBudget(L"The picture is larger than the preview can hold.");
        break;
    case CxImage::Failure::kTooMuchWork:
        pSession->ReportBeyondBudget(L"The picture would take too long to decode for a preview.");
        break;
    case CxImage::Failure::kEndedDecoders:
        // Proven of the picture: it made a decoder started for it alone fall too.
        pSession->ReportFailure((L"The image is damaged: " + std::wstring(detail.begin(), detail.end()) + L".").c_str());
        break;
    case CxImage::Failure::kNoDecoderRunning:
        // Nothing is known of the picture: no decoder could be had for it.
        pSession->ReportMissingComponent(
            (L"The preview could not start a decoder for the picture: " + std::wstring(detail.begin(), detail.end()) +
             L".").c_str());
        break;
    default:
        pSession->ReportFailure(L"The image could not be decoded.");
        break;
    }
    // The pane shows why in place of this view, as for a file refused at once.
    if (pSession->ShowViewerFailure)
        pSession->ShowViewerFailure();
}

CRect CImage_View::PictureRect(int clientWidth, uint32_t width, uint32_t height)
{
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    // A picture a million times taller than wide is drawn as one that is 10,000 times.
    const int k = static_cast<int>(std::min(ratio * 100, 1.0e6f));
    const int left = clientWidth / 2 - 100;
    const int top = (120 - k) / 2;
    return CRect(left, top, left + 200, top + k + 100);
}

void CImage_View::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // Loading: said where the picture will be.
    if (m_loading.Draw(*pDC, CRect(client.left, 10, client.right, 40)))
        return;
    if (!m_image.IsValid())
        return;
    const CRect target = PictureRect(client.Width(), m_image.GetWidth(), m_image.GetHeight());
    m_image.Stretch(pDC->GetSafeHdc(), target.left, target.top, target.Width(), target.Height(), SRCCOPY);
}
