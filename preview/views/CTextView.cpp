#include "CTextView.h"

#include "BoundedMetafile.h"
#include "MetafilePlayTrial.h"
#include "MetafileStructure.h"
#include "PictureHeader.h"
#include "PreviewSession.h"
#include "ReaderFile.h"
#include "ViewerText.h"

#include <olectl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

IMPLEMENT_DYNCREATE(CTextView, CView)

BEGIN_MESSAGE_MAP(CTextView, CView)
    ON_WM_CREATE()
    ON_MESSAGE(CViewerWork::kEndedMessage, OnWorkEnded)
END_MESSAGE_MAP()

CTextView::~CTextView()
{
    if (m_pPicture != nullptr)
        m_pPicture->Release();
}

int CTextView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    const CString& path = pSession->PreviewFilePath;
    const bool metafile = PreviewPathExtension(path) == L".emf";
    m_budget = pSession->Budget;
    if (metafile)
    {
        StartMetafile(path, CSize(lpcs->cx, lpcs->cy));
        return 0;
    }
    // The picture loader reads the whole file and decodes it before it answers: the
    // file is read here first, to measure what loading it will take. The picture
    // object keeps the file's bytes besides what it makes of them.
    preview::ReaderFile file(ToPath(path));
    if (!file.IsOpen())
    {
        pSession->ReportFailure(L"The picture could not be loaded.");
        return 0;
    }
    const uint64_t length = std::min(file.Length(), kLargestMetafile);
    m_pictureCharge = preview::BudgetCharge(m_budget, 2 * length);
    if (!m_pictureCharge)
    {
        pSession->ReportBeyondBudget(L"The picture is larger than the preview can hold.");
        return 0;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    file.Close();
    const std::optional<preview::PictureHeader> header = preview::ReadPictureHeader(bytes);
    if (!header)
        pSession->ReportFailure(L"The picture could not be loaded.");
    else if (!m_pictureCharge.Grow(header->PictureLoaderBytes()))
        pSession->ReportBeyondBudget(L"The picture is larger than the preview can hold.");
    else if (LoadPicture(path) == 0)
        pSession->ReportFailure(L"The picture could not be loaded.");
    else if (m_nPixelWidth <= 0 || m_nPixelHeight <= 0)
        pSession->ReportFailure(L"The picture has no size to show.");
    return 0;
}

void CTextView::StartMetafile(const CString& path, CSize client)
{
    // Where the picture will be drawn: the rectangle of OnDraw, at the screen's resolution.
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX), dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    const CRect target(200, 10, client.cx - 200, client.cy - 10);
    auto pRead = std::make_shared<MetafileRead>();
    m_pRead = pRead;
    // Tells whoever looks at the window from outside that it has not shown its file yet.
    SetWindowText(L"Loading");
    const std::filesystem::path file = ToPath(path);
    const std::shared_ptr<preview::PreviewBudget> budget = m_budget;
    const uint64_t most = budget != nullptr ? budget->Limit() : preview::PreviewBudget::kDefaultMemoryBytes;
    m_metafile.Start(GetSafeHwnd(), "metafile", std::chrono::milliseconds(kMetafileMilliseconds), most,
                     [pRead, file, budget, target, dpiX, dpiY](preview::WorkGate& gate) {
                         preview::ReaderFile reader(file);
                         if (!reader.IsOpen())
                         {
                             pRead->failure = L"The metafile could not be opened.";
                             return;
                         }
                         const uint64_t length = std::min(reader.Length(), kLargestMetafile);
                         // The file's bytes and their copy, then the copy three times
                         // over: here, in the picture and in the metafile the system makes.
                         preview::BudgetCharge charge(budget, 2 * length);
                         if (!charge)
                         {
                             pRead->failure = L"The picture is larger than the preview can hold.";
                             pRead->beyondBudget = true;
                             return;
                         }
                         std::vector<uint8_t> bytes(static_cast<size_t>(length));
                         bytes.resize(reader.Read(bytes.data(), bytes.size()));
                         reader.Close();
                         // A damaged metafile may still load as a picture that draws nothing.
                         const std::string defect = preview::EnhancedMetafileDefect(bytes);
                         if (!defect.empty())
                         {
                             pRead->failure = L"The metafile is damaged: " + std::wstring(defect.begin(), defect.end()) + L".";
                             return;
                         }
                         // The frame, in HIMETRIC units, gives the picture's size in pixels.
                         const auto field = [&bytes](size_t at) {
                             int32_t value = 0;
                             std::memcpy(&value, bytes.data() + at, sizeof value);
                             return value;
                         };
                         const CSize picture(HimetricToPixels(field(32) - field(24), dpiX),
                                             HimetricToPixels(field(36) - field(28), dpiY));
                         preview::BoundedMetafile bounded = preview::BoundMetafile(bytes, gate);
                         bytes = {};
                         // Played on this thread first, against the time a paint may take:
                         // the records that do not fit in it are left out.
                         bool whole = false;
                         const CSize drawn = DrawingSize(picture, target);
                         const uint64_t played =
                             bounded.ended == preview::WorkEnd::kNone
                                 ? RecordsPlayedWithin(bounded.bytes, SIZE{drawn.cx, drawn.cy},
                                                       std::chrono::milliseconds(kPlayMilliseconds), gate, whole)
                                 : 0;
                         if (!whole && played > 0 && gate.Ended() == preview::WorkEnd::kNone)
                         {
                             preview::MetafileLimits limits;
                             limits.records = played;
                             const preview::BoundedMetafile all = std::move(bounded);
                             bounded = preview::BoundMetafile(all.bytes, gate, limits);
                             bounded.recordsCut = true;
                         }
                         if (gate.Ended() != preview::WorkEnd::kNone)
                         {
                             pRead->failure = gate.Ended() == preview::WorkEnd::kMemory
                                                  ? L"The picture is larger than the preview can hold."
                                                  : L"The metafile would take too long to read for a preview.";
                             pRead->beyondBudget = true;
                             return;
                         }
                         charge = preview::BudgetCharge(budget, 3 * bounded.bytes.size());
                         if (!charge)
                         {
                             pRead->failure = L"The picture is larger than the preview can hold.";
                             pRead->beyondBudget = true;
                             return;
                         }
                         pRead->leftOut = bounded.Bounded();
                         pRead->copy = std::move(bounded.bytes);
                         pRead->charge = std::move(charge);
                     });
}

LRESULT CTextView::OnWorkEnded(WPARAM wParam, LPARAM)
{
    const std::shared_ptr<MetafileRead> pRead = m_metafile.TakeEnded(wParam, m_pRead);
    if (pRead == nullptr)
        return 0;
    SetWindowText(L"");
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    if (!pRead->failure.empty())
    {
        if (pRead->beyondBudget)
            pSession->ReportBeyondBudgetLate(this, pRead->failure.c_str());
        else
            pSession->ReportFailureLate(this, pRead->failure.c_str());
        return 0;
    }
    if (pRead->leftOut && m_budget != nullptr)
        m_budget->MarkLeftOut();
    m_pictureCharge = std::move(pRead->charge);
    if (LoadPicture(pRead->copy) == 0)
        pSession->ReportFailureLate(this, L"The picture could not be loaded.");
    else if (m_nPixelWidth <= 0 || m_nPixelHeight <= 0)
        pSession->ReportFailureLate(this, L"The picture has no size to show.");
    Invalidate(TRUE);
    return 0;
}

int CTextView::HimetricToPixels(int himetric, int pixelsPerInch)
{
    // 2540 HIMETRIC units are one inch; 64 bits so that no size can overflow.
    return static_cast<int>((static_cast<int64_t>(pixelsPerInch) * himetric + 1270) / 2540);
}

int CTextView::LoadPicture(const CString& strPath)
{
    IPicture* pPicture = nullptr;
    // OleLoadPicturePath takes a non-const path; it does not write to it.
    CString path = strPath;
    if (FAILED(::OleLoadPicturePath(const_cast<LPOLESTR>(path.GetString()), nullptr, 0, 0, IID_IPicture,
                                    reinterpret_cast<void**>(&pPicture))) ||
        pPicture == nullptr)
        return 0;
    return TakePicture(pPicture);
}

int CTextView::TakePicture(IPicture* pPicture)
{
    if (m_pPicture != nullptr)
        m_pPicture->Release();
    m_pPicture = pPicture;
    m_pPicture->get_Width(&m_nHimetricWidth);
    m_pPicture->get_Height(&m_nHimetricHeight);
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX), dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    m_nPixelWidth = HimetricToPixels(m_nHimetricWidth, dpiX);
    m_nPixelHeight = HimetricToPixels(m_nHimetricHeight, dpiY);
    return 1;
}

int CTextView::LoadPicture(const std::vector<uint8_t>& bytes)
{
    HGLOBAL hMemory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (hMemory == nullptr)
        return 0;
    if (void* pTarget = ::GlobalLock(hMemory))
    {
        std::memcpy(pTarget, bytes.data(), bytes.size());
        ::GlobalUnlock(hMemory);
    }
    IStream* pStream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(hMemory, TRUE, &pStream)) || pStream == nullptr)
    {
        ::GlobalFree(hMemory);
        return 0;
    }
    IPicture* pPicture = nullptr;
    const HRESULT loaded = ::OleLoadPicture(pStream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                                            reinterpret_cast<void**>(&pPicture));
    pStream->Release();  // frees the memory too
    if (FAILED(loaded) || pPicture == nullptr)
        return 0;
    return TakePicture(pPicture);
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
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(screenX, screenY);
    pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    pDC->SetWindowOrg(0, 0);
    pDC->SetViewportOrg(0, 0);
}

void CTextView::OnDraw(CDC* pDC)
{
    if (m_pPicture == nullptr)
    {
        // The window answers while its metafile is read; it says so meanwhile.
        if (IsLoading())
        {
            CRect client;
            GetClientRect(&client);
            pDC->SetBkMode(TRANSPARENT);
            // Grey, so that nothing of it is taken for the picture's own dark pixels.
            pDC->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
            pDC->DrawText(L"Loading the picture...", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        return;
    }
    CRect client;
    GetClientRect(&client);
    // Used as right and bottom: the picture spans 200 pixels in from each side, 10 from top and bottom.
    CRect target(client.left + 200, client.top + 10, client.right - 200, client.bottom - 10);

    OLE_HANDLE hPalette = 0;
    HPALETTE hOldPalette = nullptr;
    if (SUCCEEDED(m_pPicture->get_hPal(&hPalette)) && hPalette != 0)
    {
        hOldPalette = ::SelectPalette(pDC->GetSafeHdc(), reinterpret_cast<HPALETTE>(static_cast<UINT_PTR>(hPalette)),
                                      FALSE);
        ::RealizePalette(pDC->GetSafeHdc());
    }
    DWORD attributes = 0;
    if (FAILED(m_pPicture->get_Attributes(&attributes)) || (attributes & PICTURE_TRANSPARENT) != 0)
    {
        DrawTransparent(pDC, target);
    }
    else
    {
        m_pPicture->Render(pDC->GetSafeHdc(), 0, 0, m_nPixelWidth, m_nPixelHeight, 0, m_nHimetricHeight,
                           m_nHimetricWidth, -m_nHimetricHeight, &client);
    }
    if (hOldPalette != nullptr)
        ::SelectPalette(pDC->GetSafeHdc(), hOldPalette, FALSE);
}

CSize CTextView::DrawingSize(CSize picture, const CRect& target)
{
    return CSize(std::min<LONG>(picture.cx, target.Width()), std::min<LONG>(picture.cy, target.Height()));
}

void CTextView::DrawTransparent(CDC* pDC, const CRect& target)
{
    if (m_nPixelWidth <= 0 || m_nPixelHeight <= 0 || target.Width() <= 0 || target.Height() <= 0)
        return;
    // Drawn through a bitmap no larger than the rectangle it is stretched onto: a
    // picture larger than that (a metafile's frame may claim metres) shows the same.
    const CSize size = DrawingSize(GetPixelSize(), target);
    const preview::BudgetCharge drawing(m_budget, static_cast<uint64_t>(size.cx) * size.cy * 4);
    if (!drawing)
        return;
    HDC hDC = pDC->GetSafeHdc();
    HDC hMemory = ::CreateCompatibleDC(hDC);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hDC, size.cx, size.cy);
    if (hMemory == nullptr || hBitmap == nullptr)
    {
        if (hBitmap != nullptr)
            ::DeleteObject(hBitmap);
        if (hMemory != nullptr)
            ::DeleteDC(hMemory);
        return;
    }
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    // The picture's transparent parts show the view's own white.
    const RECT whole{0, 0, size.cx, size.cy};
    ::FillRect(hMemory, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    m_pPicture->Render(hMemory, 0, 0, size.cx, size.cy, 0, m_nHimetricHeight, m_nHimetricWidth, -m_nHimetricHeight,
                       &target);
    ::SetStretchBltMode(hDC, HALFTONE);
    ::StretchBlt(hDC, target.left, target.top, target.Width(), target.Height(), hMemory, 0, 0, size.cx, size.cy,
                 SRCCOPY);
    ::SelectObject(hMemory, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
}
