/*
 * Shows a DXF drawing in three stages. OnCreate makes the canvas and the library's drawing, checks
 * the file's opening bytes and starts the worker. The worker runs Read, which parses the text
 * within the budget and leaves its result in a shared Reading. The end message brings that result
 * to OnWorkEnded on the window's thread, where LoadIntoLibrary hands over the file or a rewritten
 * part and FitToCanvas scales it. Budget charges travel with the data they stand for, from Read
 * through the Reading to the view.
 */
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
    ON_MESSAGE(CViewerWork::kEndedMessage, OnWorkEnded)
END_MESSAGE_MAP()

namespace {

// Whether the file's first bytes name a header section (a text DXF); FALSE also
// when the file cannot be read.
BOOL LooksLikeDxf(const CString& path, BOOL& opened)
{
    HANDLE hFile = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    // Told apart from a wrong format: OnCreate leaves without a report when the file did not open.
    opened = hFile != INVALID_HANDLE_VALUE;
    if (!opened)
        return FALSE;
    uint8_t bytes[CDFXView::kHeaderBytes] = {};
    DWORD read = 0;
    const BOOL ok = ::ReadFile(hFile, bytes, sizeof(bytes), &read, nullptr);
    ::CloseHandle(hFile);
    // Only the bytes that arrived are judged, so a 200-byte file is checked as 200 bytes and not
    // as the whole zero-filled buffer.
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
    // Returning 0 keeps the window; -1 would make its creation fail.
    if (pSession == nullptr)
        return 0;
    const CString path = pSession->PreviewFilePath;

    if (m_library.HasDrawing())
        m_library.DestroyDrawing();
    if (!m_library.CreateDrawing())
    {
        // CreateDrawing fails for two reasons, and only a library that is not loaded counts as a
        // missing component.
        if (!m_library.IsLoaded())
            pSession->ReportMissingComponent(L"DXF drawings are shown through DXF.dll, which is not installed.");
        else
            pSession->ReportFailure(L"The DXF library could not make a drawing.");
        return 0;
    }

    BOOL opened = FALSE;
    // LooksLikeDxf stands first in the condition so that `opened` is set even under File Trace.
    const BOOL candidate = LooksLikeDxf(path, opened) && !pSession->FileTraceMode;
    if (!opened)
        return 0;
    if (!candidate)
    {
        pSession->ReportFailure(pSession->FileTraceMode ? L"Drawings found by File Trace are not previewed."
                                                        : L"The file is no text DXF drawing with a header section.");
        return 0;
    }
    // Set before the worker starts, because OnWorkEnded later reads the flag to learn whether a
    // failure has already been reported.
    pSession->PreviewOk = 1;
    auto pReading = std::make_shared<Reading>();
    m_pReading = pReading;
    // The canvas comes once the library has the drawing; the view says meanwhile why it is empty.
    m_canvas.ShowWindow(SW_HIDE);
    m_loading.Begin(*this, CLoadingNotice::What::kDrawing);
    const std::filesystem::path file = ToPath(path);
    const std::shared_ptr<preview::PreviewBudget> budget = pSession->Budget;
    // The worker gets its own shared hold on the Reading and the budget and a copy of the path,
    // and Read is static, so an abandoned reading never reaches into the view.
    m_reading.Start(GetSafeHwnd(), "DXF drawing", std::chrono::milliseconds(kReadingMilliseconds), budget->Limit(),
                    [pReading, file, budget](preview::WorkGate& gate) { Read(file, budget, gate, *pReading); });
    return 0;
}

void CDFXView::Read(const std::filesystem::path& path, const std::shared_ptr<preview::PreviewBudget>& budget,
                    preview::WorkGate& gate, Reading& reading)
{
    preview::ReaderFile file(path);
    if (!file.IsOpen())
        return;
    // A 100 MB file is read up to its first 64 MB; being over kMostLibraryBytes as well, it is
    // then always treated as partly left out.
    const uint64_t length = std::min(file.Length(), kLargestDrawingBytes);
    // Charged before the buffer is allocated, so a refusal costs no memory.
    preview::BudgetCharge textCharge(budget, length);
    if (!textCharge)
    {
        reading.beyondBudget = true;
        return;
    }
    std::string text(static_cast<size_t>(length), '\0');
    // Cut to what was really read, or a short read would leave NUL characters at the end of the
    // text.
    text.resize(file.Read(text.data(), text.size()));
    file.Close();

    // What is kept here is what the library keeps of the same drawing: the charge
    // stays for the library's copy once this one is gone.
    preview::BudgetCharge drawingCharge(budget, 0);
    preview::DxfLimits limits;
    limits.MaxEntities = kMostLaidOut;
    limits.MaxVertices = kMostVertices;
    // Both callbacks refer to locals of this call and to the gate, so they must not be used after
    // Read returns.
    limits.Charge = [&drawingCharge](uint64_t bytes) { return drawingCharge.Grow(bytes); };
    limits.GoOn = [&gate] { return gate.Continue(); };
    preview::DxfDrawing drawing;
    const preview::DxfReadStatus status = preview::ReadDxfDrawing(text, drawing, limits).Status;
    // Kept before the status is looked at, since a reading stopped by the gate fails too and
    // OnWorkEnded has to tell the two apart.
    reading.ended = gate.Ended();
    if (status != preview::DxfReadStatus::Ok)
        return;
    // The text goes first and its charge second, so the budget never counts less than is held, and
    // both are gone before the part is written.
    text = std::string();
    textCharge = preview::BudgetCharge();
    reading.read = true;
    // A drawing whose text is more than the library may read here is given to it as
    // what was read of it, as is one past the bounds.
    reading.leftOut = drawing.LeftOut || length > kMostLibraryBytes;
    if (reading.leftOut)
    {
        // The part the library is given, written as a drawing of its own; the
        // drawing goes as it is written.
        std::string part = preview::WriteDxfDrawing(drawing);
        drawing = preview::DxfDrawing();
        // A refused charge is not handled here: OnWorkEnded finds leftOut set with an empty charge
        // and reports the drawing as too large.
        reading.partCharge = preview::BudgetCharge(budget, part.size());
        reading.part = std::move(part);
    }
    reading.drawingCharge = std::move(drawingCharge);
}

LRESULT CDFXView::OnWorkEnded(WPARAM wParam, LPARAM)
{
    const std::shared_ptr<Reading> pReading = m_reading.TakeEnded(wParam, m_pReading);
    if (pReading == nullptr)
        return 0;
    m_loading.End(*this);
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    Reading& reading = *pReading;
    // Asked first: a stopped reading also has `read` unset and would otherwise be reported as
    // unreadable.
    if (reading.ended != preview::WorkEnd::kNone)
    {
        pSession->ReportBeyondBudgetLate(this, reading.ended == preview::WorkEnd::kMemory
                                                   ? L"The drawing is larger than the preview can hold."
                                                   : L"The drawing would take too long to read for a preview.");
        return 0;
    }
    if (reading.beyondBudget || (reading.leftOut && !reading.partCharge))
    {
        pSession->ReportBeyondBudgetLate(this, L"The drawing is larger than the preview can hold.");
        return 0;
    }
    if (!reading.read)
    {
        pSession->ReportFailureLate(this, L"The DXF library could not read the drawing.");
        return 0;
    }
    // Moved to the view before the load, so the library's copy is counted from its first byte.
    m_drawingCharge = std::move(reading.drawingCharge);
    CProgressDlg progress;
    progress.Create(this);
    progress.SetRange(0, 100);
    progress.ShowWindow(SW_SHOW);
    const BOOL loaded = LoadIntoLibrary(*pSession, reading, progress.GetSafeHwnd());
    progress.DestroyWindow();
    if (!loaded)
    {
        // A question answered no has said why already.
        if (pSession->PreviewOk != 0)
            pSession->ReportFailureLate(this, L"The DXF library could not read the drawing.");
        return 0;
    }
    // Painted by a message of its own, not within the library's read.
    FitToCanvas(false);
    m_canvas.ShowWindow(SW_SHOW);
    return 0;
}

BOOL CDFXView::LoadIntoLibrary(CPreviewSession& session, Reading& reading, HWND hProgress)
{
    if (!reading.leftOut)
    {
        return m_library.LoadFile(ToAnsi(session.PreviewFilePath).c_str(), hProgress);
    }
    // The library is given the part that fits, written as a drawing of its own.
    wchar_t folder[MAX_PATH + 1] = {}, part[MAX_PATH + 1] = {};
    // GetTempFileNameW takes a folder of at most MAX_PATH - 14, that is 246 characters. A larger
    // return value is the size the buffer would have needed, and the path is then not usable.
    const DWORD folderLength = ::GetTempPathW(MAX_PATH - 14, folder);
    if (folderLength == 0 || folderLength > MAX_PATH - 14)
        return FALSE;
    // On the drive being recovered only after the yes the preview copies need.
    if (session.ConfirmWriteInto && !session.ConfirmWriteInto(folder))
    {
        session.ReportBeyondBudgetLate(this, L"The drawing is more than the preview can hold.");
        return FALSE;
    }
    // With 0 as the number the system picks a free name and creates the empty file, which is why
    // the next call opens it with CREATE_ALWAYS.
    if (::GetTempFileNameW(folder, L"dxf", 0, part) == 0)
        return FALSE;
    BOOL loaded = FALSE;
    HANDLE hPart = ::CreateFileW(part, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (hPart != INVALID_HANDLE_VALUE)
    {
        DWORD written = 0;
        // A full disk can end in a short write, so the count is compared too; the handle is closed
        // before the library opens the file, as it shares with nobody.
        const BOOL wrote = ::WriteFile(hPart, reading.part.data(), static_cast<DWORD>(reading.part.size()), &written,
                                       nullptr) &&
                           written == reading.part.size();
        ::CloseHandle(hPart);
        loaded = wrote && m_library.LoadFile(ToAnsi(part).c_str(), hProgress);
    }
    ::DeleteFileW(part);
    reading.part = std::string();
    reading.partCharge = preview::BudgetCharge();
    if (loaded)
    {
        m_notice.Create(this);
        m_notice.Say(L"Part of the drawing is left out: it is more than the preview can hold.");
    }
    return loaded;
}

void CDFXView::OnDraw(CDC* pDC)
{
    // The view itself draws just the loading notice; the drawing appears in the canvas, a child
    // window.
    CRect client;
    GetClientRect(&client);
    m_loading.Draw(*pDC, client);
}

void CDFXView::FitToCanvas(bool paintNow)
{
    CRect canvas;
    m_canvas.GetClientRect(&canvas);
    // The view size has to be set before ZoomExtents, which fits the drawing to it.
    m_library.InitView(0, 0, canvas.Width(), canvas.Height());
    m_library.ZoomExtents();
    m_canvas.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (paintNow ? RDW_UPDATENOW : 0));
}

void CDFXView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // A size message may come before OnCreate has made the canvas.
    if (m_canvas.GetSafeHwnd() == nullptr)
        return;
    // The layout comes first because FitToCanvas measures the canvas as it then stands.
    m_notice.LayOut(*this, &m_canvas);
    FitToCanvas();  // a resize shows the whole drawing again
}

BOOL CDFXView::OnMouseWheel(UINT nFlags, short zDelta, CPoint point)
{
    if (m_library.HasDrawing())
    {
        // The new factor builds on the current one, so turns of the wheel add up until a resize
        // fits the drawing again.
        m_library.SetZoom(preview::WheelZoom(m_library.GetZoom(), zDelta));
        m_canvas.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return CView::OnMouseWheel(nFlags, zDelta, point);
}
