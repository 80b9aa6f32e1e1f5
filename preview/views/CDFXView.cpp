#include "CDFXView.h"

#include "CProgressDlg.h"
#include "DxfDrawing.h"
#include "PreviewSession.h"
#include "ReaderFile.h"
#include "ViewerText.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNCREATE(CDFXView, CView)

BEGIN_MESSAGE_MAP(CDFXView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

// Whether the file's first bytes name a header section (a text DXF); FALSE also
// when the file cannot be read.
BOOL LooksLikeDxf(const CString& path, BOOL& opened)
{
    HANDLE hFile = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    opened = hFile != INVALID_HANDLE_VALUE;
    if (!opened)
        return FALSE;
    uint8_t bytes[CDFXView::kHeaderBytes] = {};
    DWORD read = 0;
    const BOOL ok = ::ReadFile(hFile, bytes, sizeof(bytes), &read, nullptr);
    ::CloseHandle(hFile);
    return ok && preview::LooksLikeDxfWithHeader(bytes, read);
}

}  // namespace

int CDFXView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    m_canvas.SetLibrary(&m_library);
    m_canvas.Create(L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT | SS_NOTIFY, CRect(100, 0, 700, 200), this, kCanvasId);
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    const CString path = pSession->PreviewFilePath;

    if (m_library.HasDrawing())
        m_library.DestroyDrawing();
    if (!m_library.CreateDrawing())
    {
        if (!m_library.IsLoaded())
            pSession->ReportMissingComponent(L"DXF drawings are shown through DXF.dll, which is not installed.");
        else
            pSession->ReportFailure(L"The DXF library could not make a drawing.");
        return 0;
    }

    CProgressDlg progress;
    progress.Create(this);
    progress.SetRange(0, 100);
    progress.ShowWindow(SW_SHOW);
    BOOL opened = FALSE;
    const BOOL candidate = LooksLikeDxf(path, opened) && !pSession->FileTraceMode;
    if (!opened)
    {
        progress.DestroyWindow();
        return 0;
    }
    if (candidate)
    {
        pSession->PreviewOk = LoadWithinBudget(*pSession, progress.GetSafeHwnd());
        if (pSession->PreviewOk == 0)
            pSession->ReportFailure(L"The DXF library could not read the drawing.");
    }
    else
    {
        pSession->ReportFailure(pSession->FileTraceMode ? L"Drawings found by File Trace are not previewed."
                                                        : L"The file is no text DXF drawing with a header section.");
    }
    progress.DestroyWindow();
    if (pSession->PreviewOk != 0)
    {
        FitToCanvas();
        m_canvas.ShowWindow(SW_SHOW);
    }
    return 0;
}

BOOL CDFXView::LoadWithinBudget(CPreviewSession& session, HWND hProgress)
{
    const CString path = session.PreviewFilePath;
    preview::ReaderFile file(ToPath(path));
    if (!file.IsOpen())
        return FALSE;
    const uint64_t length = std::min(file.Length(), kLargestDrawingBytes);
    preview::BudgetCharge textCharge(session.Budget, length);
    if (!textCharge)
    {
        session.ReportBeyondBudget(L"The drawing is larger than the preview can hold.");
        return FALSE;
    }
    std::string text(static_cast<size_t>(length), '\0');
    text.resize(file.Read(text.data(), text.size()));
    file.Close();

    // What is kept here is what the library keeps of the same drawing: the charge
    // stays for the library's copy once this one is gone.
    preview::BudgetCharge drawingCharge(session.Budget, 0);
    preview::DxfLimits limits;
    limits.MaxEntities = kMostLaidOut;
    limits.MaxVertices = kMostVertices;
    limits.Charge = [&drawingCharge](uint64_t bytes) { return drawingCharge.Grow(bytes); };
    preview::DxfDrawing drawing;
    if (preview::ReadDxfDrawing(text, drawing, limits).Status != preview::DxfReadStatus::Ok)
        return FALSE;
    text = std::string();
    textCharge = preview::BudgetCharge();
    m_drawingCharge = std::move(drawingCharge);
    if (!drawing.LeftOut)
    {
        drawing = preview::DxfDrawing();
        return m_library.LoadFile(ToAnsi(path).c_str(), hProgress);
    }

    // The library is given the part that fits, written as a drawing of its own.
    wchar_t folder[MAX_PATH + 1] = {}, part[MAX_PATH + 1] = {};
    const DWORD folderLength = ::GetTempPathW(MAX_PATH - 14, folder);
    if (folderLength == 0 || folderLength > MAX_PATH - 14)
        return FALSE;
    // On the drive being recovered only after the yes the preview copies need.
    if (session.ConfirmWriteInto && !session.ConfirmWriteInto(folder))
    {
        session.ReportBeyondBudget(L"The drawing is more than the preview can hold.");
        return FALSE;
    }
    if (::GetTempFileNameW(folder, L"dxf", 0, part) == 0)
        return FALSE;
    const std::string kept = preview::WriteDxfDrawing(drawing);
    drawing = preview::DxfDrawing();
    BOOL loaded = FALSE;
    HANDLE hPart = ::CreateFileW(part, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (hPart != INVALID_HANDLE_VALUE)
    {
        DWORD written = 0;
        const BOOL wrote = ::WriteFile(hPart, kept.data(), static_cast<DWORD>(kept.size()), &written, nullptr) &&
                           written == kept.size();
        ::CloseHandle(hPart);
        loaded = wrote && m_library.LoadFile(ToAnsi(part).c_str(), hProgress);
    }
    ::DeleteFileW(part);
    if (loaded)
    {
        m_notice.Create(this);
        m_notice.Say(L"Part of the drawing is left out: it is more than the preview can hold.");
    }
    return loaded;
}

void CDFXView::FitToCanvas()
{
    CRect canvas;
    m_canvas.GetClientRect(&canvas);
    m_library.InitView(0, 0, canvas.Width(), canvas.Height());
    m_library.ZoomExtents();
    m_canvas.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDFXView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_canvas.GetSafeHwnd() == nullptr)
        return;
    m_notice.LayOut(*this, &m_canvas);
    FitToCanvas();  // a resize shows the whole drawing again
}

BOOL CDFXView::OnMouseWheel(UINT nFlags, short zDelta, CPoint point)
{
    if (m_library.HasDrawing())
    {
        m_library.SetZoom(preview::WheelZoom(m_library.GetZoom(), zDelta));
        m_canvas.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return CView::OnMouseWheel(nFlags, zDelta, point);
}
