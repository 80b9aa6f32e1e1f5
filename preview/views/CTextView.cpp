/*
 * Shows a picture that the decoder service draws on request. OnCreate takes the path and the
 * decoder from the preview session and submits a job; the service posts kDrawnMessage, and OnDrawn
 * takes over the pixels and repaints, so OnDraw only copies what is held. m_job links these steps:
 * it is nonzero while an answer is awaited, and a newer request or the window's end cancels it.
 * Once a picture is shown, a later failure leaves it in place.
 */
#include "CTextView.h"

#include "FittedSize.h"
#include "PreviewSession.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNCREATE(CTextView, CView)

BEGIN_MESSAGE_MAP(CTextView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_MESSAGE(CTextView::kDrawnMessage, OnDrawn)
END_MESSAGE_MAP()

CRect CTextView::TransparentTarget(const CRect& client)
{
    // A 1000 x 600 client gives a room of 600 x 580. Below 400 pixels the width comes out
    // negative, so RequestDrawing raises it to 1.
    return CRect(client.left + 200, client.top + 10, client.right - 200, client.bottom - 10);
}

int CTextView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CPreviewSession* pSession = FindPreviewSession(this);
    // The window still opens without these, but nothing is requested and m_job stays 0.
    if (pSession == nullptr || pSession->Budget == nullptr || pSession->Decoder == nullptr)
        return 0;
    m_path = pSession->PreviewFilePath;
    m_decoder = pSession->Decoder;
    m_notice.Create(this);
    RequestDrawing(CSize(lpcs->cx, lpcs->cy));
    return 0;
}

void CTextView::RequestDrawing(CSize client)
{
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr || pSession->Budget == nullptr)
        return;
    // The job under way was sized for an older client area. Should its message be posted already,
    // OnDrawn drops it because the id no longer matches.
    if (m_job != 0)
        m_decoder->Cancel(m_job);
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX), dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    const CRect target = TransparentTarget(CRect(CPoint(0, 0), client));
    preview::DecodeJob job;
    job.mode = preview::DecodeMode::kDrawnPicture;
    job.path = m_path.GetString();
    // Whether the picture is transparent is known only from the answer, so both sizes are sent:
    // for a 1000 x 600 client, 600 x 580 to fit in and 1000 x 600 to clip to.
    job.drawn.fit = SIZE{std::max<LONG>(target.Width(), 1), std::max<LONG>(target.Height(), 1)};
    job.drawn.clip = SIZE{std::max<LONG>(client.cx, 1), std::max<LONG>(client.cy, 1)};
    job.drawn.dpiX = dpiX;
    job.drawn.dpiY = dpiY;
    // The pixels held now go back to the budget when the new ones come.
    job.limits = CxImage::DecodeLimits(*pSession->Budget, kDrawMilliseconds);
    m_job = m_decoder->Submit(std::move(job), GetSafeHwnd(), kDrawnMessage);
    // Later drawings keep the old pixels on screen until the new ones come, so only the first one
    // needs the notice.
    if (!m_shown)
        m_loading.Begin(*this, CLoadingNotice::What::kPicture);
}

// Has to agree with the size the decoder gives its pixels: OnSize compares the two, and a lasting
// difference would submit a new job at every resize.
CSize CTextView::DrawnSize(CSize client) const
{
    if (m_transparent)
        return ShownRect(CRect(CPoint(0, 0), client)).Size();
    // An opaque 1200 x 300 picture in a 1000 x 600 client counts as 1000 x 300, so a taller window
    // alone needs no new drawing.
    return CSize(std::clamp<LONG>(m_pictureSize.cx, 1, std::max<LONG>(client.cx, 1)),
                 std::clamp<LONG>(m_pictureSize.cy, 1, std::max<LONG>(client.cy, 1)));
}

CRect CTextView::ShownRect(const CRect& client) const
{
    const CRect target = TransparentTarget(client);
    const preview::FittedSize shown = preview::FitInRoom({m_pictureSize.cx, m_pictureSize.cy},
                                                         {target.Width(), target.Height()});
    // A 300 x 200 picture in a 1000 x 600 client lands at 200 + (600 - 300) / 2 = 350 across and
    // 10 + (580 - 200) / 2 = 200 down.
    const CPoint corner(target.left + (target.Width() - static_cast<int>(shown.width)) / 2,
                        target.top + (target.Height() - static_cast<int>(shown.height)) / 2);
    return CRect(corner, CSize(static_cast<int>(shown.width), static_cast<int>(shown.height)));
}

// A minimized window reports a size of 0 x 0; it keeps its pixels and asks for nothing.
void CTextView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    m_notice.LayOut(*this, nullptr);
    // Drawn anew where the new size needs other pixels than those held.
    if (m_shown && m_image.IsValid() && cx > 0 && cy > 0 &&
        DrawnSize(CSize(cx, cy)) != CSize(static_cast<int>(m_image.GetWidth()), static_cast<int>(m_image.GetHeight())))
        RequestDrawing(CSize(cx, cy));
}

void CTextView::OnDestroy()
{
    // A nonzero m_job implies that m_decoder is set, so a view that found no session does not
    // reach the pointer.
    if (m_job != 0)
        m_decoder->Cancel(m_job);
    m_job = 0;
    m_image.Destroy();
    CView::OnDestroy();
}

LRESULT CTextView::OnDrawn(WPARAM wParam, LPARAM)
{
    if (m_job == 0 || wParam != m_job)
        return 0;
    std::optional<preview::DecodeResult> taken = m_decoder->Take(m_job);
    // Cleared before the result is looked at, so IsLoading is false on every path below and a
    // later request does not cancel a finished job.
    m_job = 0;
    CPreviewSession* pSession = FindPreviewSession(this);
    if (!taken || taken->stopped || pSession == nullptr)
        return 0;
    preview::DecodeResult& result = *taken;
    if (result.failure != preview::DecodeFailure::kNone)
    {
        // A new size that could not be drawn keeps the picture shown.
        if (!m_shown)
        {
            m_loading.End(*this);
            ReportFailure(result);
        }
        return 0;
    }
    if (!m_image.Adopt(std::move(result.pixels), pSession->Budget))
    {
        if (!m_shown)
        {
            m_loading.End(*this);
            pSession->ReportBeyondBudgetLate(this, L"The picture is larger than the preview can hold.");
        }
        return 0;
    }
    // Set only after the pixels were adopted: DrawnSize and ShownRect would otherwise combine a
    // new picture size with old pixels.
    m_pictureSize = CSize(result.pictureWidth, result.pictureHeight);
    m_transparent = result.transparent;
    if (result.leftOut)
    {
        if (pSession->Budget != nullptr)
            pSession->Budget->MarkLeftOut();
        // Said once; redrawing at another size does not repeat it, and nothing here takes it back.
        if (!m_notice.IsSaying())
            m_notice.Say(L"Part of the picture is left out: it is more than the preview can hold.");
    }
    m_loading.End(*this);
    m_shown = true;
    Invalidate(TRUE);
    return 0;
}

void CTextView::ReportFailure(const preview::DecodeResult& result)
{
    // Not checked for null: OnDrawn has already made sure of the session before it calls this.
    CPreviewSession* pSession = FindPreviewSession(this);
    const bool metafile = PreviewPathExtension(m_path) == L".emf";
    const std::wstring detail(result.detail.begin(), result.detail.end());
    switch (result.failure)
    {
    case preview::DecodeFailure::kTooLarge:
        pSession->ReportBeyondBudgetLate(this, L"The picture is larger than the preview can hold.");
        break;
    case preview::DecodeFailure::kTooMuchWork:
        pSession->ReportBeyondBudgetLate(this, metafile ? L"The metafile would take too long to read for a preview."
                                                        : L"The picture would take too long to decode for a preview.");
        break;
    case preview::DecodeFailure::kNoDecoder:
        pSession->ComponentMissing = 1;
        pSession->ReportFailureLate(this, L"This machine has no decoder for pictures of this format.");
        break;
    case preview::DecodeFailure::kNoDecoderRunning:
        // Nothing is known of the picture: no decoder could be had for it.
        pSession->ComponentMissing = 1;
        pSession->ReportFailureLate(
            this, ((metafile ? L"The preview could not start a decoder for the metafile: "
                             : L"The preview could not start a decoder for the picture: ") +
                   detail + L".").c_str());
        break;
    default:
    {
        // Every failure says why: the decoder's words when it could tell, else the
        // view's own.
        const bool damaged = metafile || result.failure == preview::DecodeFailure::kEndedDecoders;
        const std::wstring what = metafile ? L"The metafile" : L"The picture";
        const std::wstring why = !detail.empty() ? detail : std::wstring(L"the system could not read it");
        // An .emf without detail reads "The metafile is damaged: the system could not read it.";
        // other pictures are called damaged only for kEndedDecoders.
        pSession->ReportFailureLate(
            this, (what + (damaged ? L" is damaged: " : L" could not be loaded: ") + why + L".").c_str());
        break;
    }
    }
}

void CTextView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    if (!pDC->IsPrinting())
        return;
    // Screen pixels keep their physical size on paper.
    HDC display = ::CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    const int screenX = ::GetDeviceCaps(display, LOGPIXELSX), screenY = ::GetDeviceCaps(display, LOGPIXELSY);
    ::DeleteDC(display);
    // The mapping mode comes first, because the extents set below are ignored in a fixed mode such
    // as MM_TEXT.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(screenX, screenY);
    // With a 96 dpi screen and a 600 dpi printer, 96 logical units cover 600 device pixels, so 96
    // picture pixels print one inch wide.
    pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    pDC->SetWindowOrg(0, 0);
    pDC->SetViewportOrg(0, 0);
}

void CTextView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // The notice's line is not the picture's.
    if (m_notice.IsSaying())
        client.bottom = std::max(client.top, client.bottom - CLeftOutNotice::kHeight);
    // This also holds after a first drawing that failed, when OnDrawn has already ended the
    // loading notice.
    if (!m_image.IsValid())
    {
        // The window answers while the decoder draws the picture; it says so meanwhile.
        m_loading.Draw(*pDC, client);
        return;
    }
    // These are the dimensions of the pixels held, not m_pictureSize, so an opaque picture clipped
    // by the decoder is copied without scaling.
    const long width = static_cast<long>(m_image.GetWidth()), height = static_cast<long>(m_image.GetHeight());
    if (!m_transparent)
    {
        // At its own size from the top left, as far as the pixels drawn reach.
        m_image.Stretch(pDC->GetSafeHdc(), 0, 0, width, height, SRCCOPY);
        return;
    }
    // In its own proportions, in the middle between the margins.
    const CRect shown = ShownRect(client);
    // A client too small for the margins may leave an empty rectangle, and then nothing is drawn.
    if (shown.Width() > 0 && shown.Height() > 0)
        m_image.Stretch(pDC->GetSafeHdc(), shown.left, shown.top, shown.Width(), shown.Height(), SRCCOPY);
}
