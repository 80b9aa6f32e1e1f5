/*
 * Decodes a Photoshop document on a worker and paints its picture stretched over the view.
 * OnCreate calls LoadFile, which starts Decode with a shared Decoded to fill. OnWorkEnded takes
 * that result on the window's thread and either moves the bitmap and its budget charge into the
 * view, where OnDraw finds them, or reports why there is none. The bitmap has one owner at a time:
 * Decoded deletes it unless the view took it over.
 */
#include "CPSDViewView.h"

#include "PreviewSession.h"
#include "ViewerText.h"
#include "ViewerWindows.h"

#include <algorithm>
#include <utility>

IMPLEMENT_DYNCREATE(CPSDViewView, CView)

BEGIN_MESSAGE_MAP(CPSDViewView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_MESSAGE(CViewerWork::kEndedMessage, OnWorkEnded)
END_MESSAGE_MAP()

namespace {

// The default also serves kPsdOk: a document that loads but has no picture reaches OnWorkEnded
// with that result and a null bitmap.
LPCTSTR ReasonOf(int result)
{
    switch (result)
    {
    case preview::kPsdCannotOpen: return L"The Photoshop document could not be opened.";
    case preview::kPsdBadHeader: return L"The file has no valid Photoshop header.";
    case preview::kPsdBadColourData: return L"The Photoshop document's colour data is damaged.";
    case preview::kPsdBadResources: return L"The Photoshop document's image resources are damaged.";
    case preview::kPsdBadImageData: return L"The Photoshop document's image data is damaged.";
    case preview::kPsdNoBitmap: return L"The Photoshop document's sample depth cannot be shown.";
    case preview::kPsdZipCompression:
    case preview::kPsdZipPredictionCompression: return L"The Photoshop document's image data is ZIP-compressed.";
    case preview::kPsdUnknownCompression: return L"The Photoshop document's image data uses an unknown compression.";
    case preview::kPsdTooLarge: return L"The Photoshop document's picture is larger than the preview can hold.";
    case preview::kPsdEnded: return L"The Photoshop document's picture would take too long to decode for a preview.";
    default: return L"The Photoshop document holds no composite image that can be shown.";
    }
}

}  // namespace

CPSDViewView::Decoded::~Decoded()
{
    if (bitmap != nullptr)
        ::DeleteObject(bitmap);
}

CPSDViewView::~CPSDViewView()
{
    if (m_hBitmap != nullptr)
        ::DeleteObject(m_hBitmap);
}

int CPSDViewView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    m_frame.Create(L"", WS_CHILD | SS_BLACKFRAME | SS_CENTERIMAGE, client, this, kFrameId);
    if (CPreviewSession* pSession = FindPreviewSession(this))
    {
        // Set before the outcome is known; a decode that fails is reported later, from
        // OnWorkEnded.
        pSession->PreviewOk = 1;
        LoadFile(pSession->PreviewFilePath);
    }
    m_frame.ShowWindow(SW_SHOW);
    return 0;
}

// The return value says nothing of the decode, which has only been started here: its outcome
// arrives in OnWorkEnded.
int CPSDViewView::LoadFile(const CString& strPath)
{
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    auto pDecoded = std::make_shared<Decoded>();
    m_pDecoded = pDecoded;
    m_loading.Begin(*this, CLoadingNotice::What::kPicture);
    const std::filesystem::path path = ToPath(strPath);
    const std::shared_ptr<preview::PreviewBudget> budget = pSession->Budget;
    const uint64_t most = budget != nullptr ? budget->Limit() : preview::PreviewBudget::kDefaultMemoryBytes;
    m_decoding.Start(GetSafeHwnd(), "Photoshop document", std::chrono::milliseconds(kDecodeMilliseconds), most,
                     [pDecoded, path, budget](preview::WorkGate& gate) { Decode(path, budget, gate, *pDecoded); });
    return 0;
}

void CPSDViewView::Decode(const std::filesystem::path& path, const std::shared_ptr<preview::PreviewBudget>& budget,
                          preview::WorkGate& gate, Decoded& decoded)
{
    preview::CPsdDecoder decoder;
    {
        // The decode may hold what the budget has left while it runs, and no more.
        const uint64_t left = budget != nullptr ? budget->Remaining() : preview::CPsdDecoder::kMaxDecodeBytes;
        // This charge takes all that is left, so it has to end with the block: otherwise the
        // charges for the pixels and the bitmap below would find nothing left.
        const preview::BudgetCharge decoding(budget, left);
        decoder.SetLimits(std::min(left, preview::CPsdDecoder::kMaxDecodeBytes), preview::CPsdDecoder::kMaxDecodeWork);
        decoded.result = decoder.Load(path, &gate);
    }
    // Kept for a failed load too, because OnWorkEnded uses it to tell a decode stopped for memory
    // from one stopped for time.
    decoded.ended = gate.Ended();
    if (decoded.result != preview::kPsdOk || !decoder.HasPicture())
        return;
    // The pixels and the bitmap made from them, side by side; the bitmap stays.
    const preview::BudgetCharge pixels(budget, decoder.Pixels().size() * sizeof(preview::PsdRgb));
    decoded.bitmapCharge = preview::BudgetCharge(budget, BitmapBytes(decoder.Width(), decoder.Height()));
    if (!pixels || !decoded.bitmapCharge)
    {
        // The bitmap's charge may have been granted while the pixels' was not; it is given back
        // now, as no bitmap will be made.
        decoded.bitmapCharge = preview::BudgetCharge();
        decoded.result = preview::kPsdTooLarge;
        return;
    }
    decoded.bitmap = CreateBitmap(decoder, gate);
    decoded.ended = gate.Ended();
    // The gate may end after the last row was copied. The finished bitmap is then not shown
    // either, and Decoded frees it.
    if (decoded.ended != preview::WorkEnd::kNone)
        decoded.result = preview::kPsdEnded;
    decoded.size = CSize(static_cast<int>(decoder.Width()), static_cast<int>(decoder.Height()));
    // The decoded pixels go with the decoder: the bitmap holds them from here on.
}

LRESULT CPSDViewView::OnWorkEnded(WPARAM wParam, LPARAM)
{
    const std::shared_ptr<Decoded> pDecoded = m_decoding.TakeEnded(wParam, m_pDecoded);
    if (pDecoded == nullptr)
        return 0;
    m_loading.End(*this);
    m_nResult = pDecoded->result;
    if (m_nResult == preview::kPsdOk && pDecoded->bitmap != nullptr)
    {
        // The exchange leaves null behind, so Decoded's destructor cannot delete the bitmap the
        // view now owns. The charge moves along and lasts as long as the view holds it.
        m_hBitmap = std::exchange(pDecoded->bitmap, nullptr);
        m_bitmapCharge = std::move(pDecoded->bitmapCharge);
        m_size = pDecoded->size;
        Invalidate(TRUE);
        return 0;
    }
    Invalidate(TRUE);
    // Too large and stopped for memory share one text, and a stop for another reason has its own;
    // these are reported as beyond the budget, the rest as failures.
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    // A document that gives no picture is reported, not shown as an empty view.
    if (m_nResult == preview::kPsdTooLarge ||
        (m_nResult == preview::kPsdEnded && pDecoded->ended == preview::WorkEnd::kMemory))
        pSession->ReportBeyondBudgetLate(this, ReasonOf(preview::kPsdTooLarge));
    else if (m_nResult == preview::kPsdEnded)
        pSession->ReportBeyondBudgetLate(this, ReasonOf(m_nResult));
    else
        pSession->ReportFailureLate(this, ReasonOf(m_nResult));
    return 0;
}

// A row of 5 pixels takes 15 bytes, rounded up to 16. The product is taken in 64 bits: 40000 by
// 40000 pixels need 4,800,000,000 bytes, more than 32 bits hold. The rounding must match the
// stride in CreateBitmap, or the charge would be wrong.
uint64_t CPSDViewView::BitmapBytes(uint32_t width, uint32_t height)
{
    return ((uint64_t{width} * 3 + 3) & ~uint64_t{3}) * height;
}

HBITMAP CPSDViewView::CreateBitmap(const preview::CPsdDecoder& decoder, preview::WorkGate& gate)
{
    const uint32_t width = decoder.Width(), height = decoder.Height();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A positive height is what makes the bitmap bottom-up, and the row loop below relies on it.
    info.bmiHeader.biHeight = static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biXPelsPerMeter = decoder.PixelsPerMetreX();
    info.bmiHeader.biYPelsPerMeter = decoder.PixelsPerMetreY();
    void* pBits = nullptr;
    // A section of RGB colours needs no device context: none of a window is touched here.
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap == nullptr || pBits == nullptr)
    {
        if (hBitmap != nullptr)
            ::DeleteObject(hBitmap);
        return nullptr;
    }
    // Rows are stored bottom-up, each padded to four bytes, pixels as blue, green, red.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    const auto& pixels = decoder.Pixels();
    auto* pBytes = static_cast<BYTE*>(pBits);
    for (uint32_t y = 0; y < height; ++y)
    {
        // Asked once a row, so a stop takes effect before the next row; the half-filled bitmap is
        // not handed out.
        if (!gate.Continue())
        {
            ::DeleteObject(hBitmap);
            return nullptr;
        }
        // At a height of 3, source row 0 lands in stored row 2 and source row 2 in stored row 0.
        // The decoder's rows have no padding, so the source advances by width and the target by
        // stride.
        BYTE* pRow = pBytes + static_cast<size_t>(height - 1 - y) * stride;
        const preview::PsdRgb* pSource = pixels.data() + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x)
        {
            pRow[3 * x] = pSource[x].blue;
            pRow[3 * x + 1] = pSource[x].green;
            pRow[3 * x + 2] = pSource[x].red;
        }
    }
    return hBitmap;
}

void CPSDViewView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // The window answers while its document is decoded; it says so meanwhile.
    if (m_loading.Draw(*pDC, client))
        return;
    if (m_nResult != preview::kPsdOk || m_frame.GetSafeHwnd() == nullptr || m_hBitmap == nullptr)
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(pDC))
        return;
    HGDIOBJ hOld = memory.SelectObject(m_hBitmap);
    // The default mode combines the dropped rows and columns with those kept, which spoils colours
    // when shrinking; this one just drops them. The picture takes the client area's shape,
    // whatever its own proportions.
    pDC->SetStretchBltMode(COLORONCOLOR);
    pDC->StretchBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, m_size.cx, m_size.cy,
                    SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a context, so it is taken out
    // before the view may have to free it.
    memory.SelectObject(hOld);
}

void CPSDViewView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    FillClientWith(*this, &m_frame);
}

void CPSDViewView::OnUpdate(CView*, LPARAM, CObject*)
{
    // Repaints from the bitmap already held; the document is not decoded again.
    Invalidate(TRUE);
}
