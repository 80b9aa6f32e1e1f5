/*
 * Runs the preview pane: it picks a viewer by a file's extension, creates it as a child window
 * under a caption band, and lays a no-preview view over it when it fails. ShowFile resets the
 * session's result fields, asks DecidePreview for a group and creates that group's viewer through
 * CreateViewer. Failures come back through the session's PreviewOk and FailureReason. The windows
 * made are kept by slot in m_slotWindows, which sizing, late failures and closing go through.
 * ShowFile closes no viewer itself, so ClosePreviewWindows has to run between two files.
 */
#include "CMainPreviewView.h"

#include "CAdobeReaderView.h"
#include "CAviView.h"
#include "CCommandBarDrawer.h"
#include "CColorTable.h"
#include "CCustomHTMLViewer.h"
#include "CCorrupted_NoPreview_View.h"
#include "CDBF_View.h"
#include "CDFXView.h"
#include "CDrawTools.h"
#include "CHtml_View.h"
#include "CImage_View.h"
#include "CLargeFileView.h"
#include "CMDB_View.h"
#include "CMyListCtrl.h"
#include "CMyMedia.h"
#include "CPSDViewView.h"
#include "CSharedMetrics.h"
#include "CTextView.h"
#include "CThumbView.h"
#include "CPowerPointDriver.h"
#include "PreviewSession.h"
#include "ProcessMemory.h"

#include <algorithm>
#include <string>

using preview::PreviewSlot;

IMPLEMENT_DYNCREATE(CMainPreviewView, CView)

const UINT CMainPreviewView::kDecodesStartedMessage = ::RegisterWindowMessageW(L"PelmoPreviewDecodesStarted");

// WM_GETTEXT and WM_GETTEXTLENGTH are both answered from BandText, so that the length a caller
// sizes its buffer by fits the text it then gets.
BEGIN_MESSAGE_MAP(CMainPreviewView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_MESSAGE(kViewerFailedLateMessage, OnViewerFailedLate)
    ON_REGISTERED_MESSAGE(kDecodesStartedMessage, OnDecodesStarted)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

namespace {

// Copies by length, relying on wchar_t and char16_t both being 16 bits wide on Windows.
std::u16string ToU16(const CString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.GetString()), text.GetLength());
}

// A viewer that failed: the file is damaged, unless the viewer lacked a component
// or the file asked for more than a preview may take.
UINT FailureBitmap(const CPreviewSession& session)
{
    return session.ComponentMissing || session.BeyondBudget ? preview::kBitmapNotSupported
                                                            : preview::kBitmapCorrupted;
}

}  // namespace

CMainPreviewView::CMainPreviewView() : m_strCaption(L"Preview:") {}

// Looked up afresh at each call and possibly null, so callers test the result before using it.
CPreviewSession* CMainPreviewView::GetSession()
{
    return FindPreviewSession(GetDocument());
}

// The extension alone decides; the path is ignored.
int CMainPreviewView::IsPreviewableExtension(CString, CString strExtension)
{
    return preview::IsPreviewableExtension(ToU16(strExtension));
}

// Null means that a slot cannot be filled: ShowFile passes this on to DecidePreview, and
// CreateViewer refuses such a slot.
CRuntimeClass* CMainPreviewView::ViewerClassOf(PreviewSlot slot)
{
    switch (slot)
    {
    case PreviewSlot::kImage: return RUNTIME_CLASS(CImage_View);
    case PreviewSlot::kPicture: return RUNTIME_CLASS(CTextView);
    case PreviewSlot::kThumb: return RUNTIME_CLASS(CThumbView);
    case PreviewSlot::kHtml: return RUNTIME_CLASS(CHtml_View);
    case PreviewSlot::kCustomHtml: return RUNTIME_CLASS(CCustomHTMLViewer);
    case PreviewSlot::kDocument: return RUNTIME_CLASS(CAdobeReaderView);
    case PreviewSlot::kArchive: return RUNTIME_CLASS(CMyListCtrl);
    case PreviewSlot::kAvi: return RUNTIME_CLASS(CAviView);
    case PreviewSlot::kMedia: return RUNTIME_CLASS(CMyMedia);
    case PreviewSlot::kDbf: return RUNTIME_CLASS(CDBF_View);
    case PreviewSlot::kMdb: return RUNTIME_CLASS(CMDB_View);
    case PreviewSlot::kPsd: return RUNTIME_CLASS(CPSDViewView);
    case PreviewSlot::kDxf: return RUNTIME_CLASS(CDFXView);
    case PreviewSlot::kNoPreview: return RUNTIME_CLASS(CCorrupted_NoPreview_View);
    case PreviewSlot::kLargeFile: return RUNTIME_CLASS(CLargeFileView);
    default: return nullptr;  // viewers of components this program does not have
    }
}

// A stored handle can outlive its window, since viewers delete themselves, so it is tested first.
// FromHandlePermanent finds only windows that have a lasting MFC object, where FromHandle would
// make a temporary wrapper. An empty slot, a dead handle and a window that is no CView all give
// null.
CView* CMainPreviewView::GetViewer(PreviewSlot slot) const
{
    HWND hWnd = m_slotWindows[static_cast<int>(slot)];
    if (hWnd == nullptr || !::IsWindow(hWnd))
        return nullptr;
    return dynamic_cast<CView*>(CWnd::FromHandlePermanent(hWnd));
}

int CMainPreviewView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    if (CPreviewSession* pSession = GetSession())
    {
        pSession->PreviewView = this;
        // The picture decoder starts with the preview, so that the first picture
        // clicked finds it ready.
        if (pSession->Decoder != nullptr)
            pSession->Decoder->Warm();
        // Reached through the pane's window, which may go before the session.
        const HWND hPane = GetSafeHwnd();
        // The closure holds the handle alone and looks up the pane and its session when it is
        // called; once the window is gone the lookup gives null and the call does nothing.
        pSession->ShowViewerFailure = [hPane] {
            auto* pPane = dynamic_cast<CMainPreviewView*>(CWnd::FromHandlePermanent(hPane));
            CPreviewSession* pNow = pPane != nullptr ? pPane->GetSession() : nullptr;
            if (pNow != nullptr)
                pPane->ShowNoPreview(FailureBitmap(*pNow), pNow->FailureReason);
        };
    }
    // The pane starts with the no-preview view: the placeholder is no previewable file.
    ShowFile(L"fileName", L"fileType");
    return 0;
}

// Takes one file from reset to focus. How a failure is noticed depends on the group's fallback:
// kWhenNotOk reads PreviewOk after the viewer is made, kSlidesResult and kAccessResult go by the
// return value of their own method, and kNone does not look. Without a session nothing happens.
void CMainPreviewView::ShowFile(CString strPath, CString strExtension)
{
    CPreviewSession* pSession = GetSession();
    if (pSession == nullptr)
        return;
    pSession->PreviewOk = 0;
    // Lowered before use, so that a path ending in ".XLSX" reaches CreateHtmlView as ".xlsx", the
    // form it compares with.
    strPath.MakeLower();
    strExtension.MakeLower();
    pSession->LastPreviewable = IsPreviewableExtension(strPath, strExtension);
    // Has to be 1 before a viewer is made, because a failure is known by finding 0 here
    // afterwards; setting it later would wipe out the viewer's report.
    pSession->PreviewOk = 1;
    pSession->FailureReason.Empty();
    pSession->ComponentMissing = 0;
    pSession->BeyondBudget = 0;
    // What the last preview's viewer took, closed by now, is handed back to the system
    // before the next one: the heaps would keep it for allocations to come. Measured
    // as well as charged: what the system takes for a viewer (the saved states of a
    // device context, a font's glyphs) is never charged, and is freed into the heap
    // in blocks too small for it to give back by itself.
    const uint64_t privateBytes = preview::ProcessPrivateBytes();
    // Either the last budget's peak or the growth since the last file sets this off. A
    // m_privateBytesAtStart of 0 counts as no baseline and skips the growth test. The threshold is
    // added to the baseline rather than the baseline subtracted from the reading, as an unsigned
    // difference would wrap round when the process has shrunk.
    if ((pSession->Budget != nullptr && pSession->Budget->Peak() >= kGiveBackAfterBytes) ||
        (m_privateBytesAtStart != 0 && privateBytes >= m_privateBytesAtStart + kGiveBackAfterBytes))
        preview::GiveBackFreeHeapPages(kGiveBackMilliseconds);
    // Read again because giving pages back can lower the figure; the reading from before would set
    // the baseline too high and hide that much of the next viewer's growth.
    m_privateBytesAtStart = preview::ProcessPrivateBytes();
    // Each file gets a budget of its own, so its peak starts afresh. Work that still holds the
    // last budget keeps that one alive and does not charge this one.
    pSession->Budget = std::make_shared<preview::PreviewBudget>();

    const preview::PreviewDecision decision = preview::DecidePreview(
        ToU16(strExtension), [](PreviewSlot slot) { return ViewerClassOf(slot) != nullptr; });
    // Without a group there is no viewer to create. viewerMissing then leads to a reason naming
    // the extension; otherwise the session's flags choose the picture.
    if (decision.group == nullptr)
    {
        if (decision.viewerMissing)
        {
            CString reason;
            reason.Format(L"This program has no viewer for %s files.", strExtension.GetString());
            ShowNoPreview(preview::kBitmapNotSupported, reason);
        }
        else
        {
            // PreviewOk was set to 1 above, so the choice here turns on the other two flags.
            preview::PreviewFlags flags;
            flags.nothingToPreview = pSession->NothingToPreview != 0;
            flags.lastPreviewable = pSession->LastPreviewable != 0;
            flags.previewOk = pSession->PreviewOk != 0;
            const int bitmap = preview::ChooseNoPreviewBitmap(flags);
            // A file of a kind no viewer takes says so.
            const std::u16string reason =
                bitmap == preview::kBitmapNotSupported ? preview::NoViewerReason(ToU16(strExtension)) : u"";
            ShowNoPreview(static_cast<UINT>(bitmap),
                          CString(reinterpret_cast<const wchar_t*>(reason.c_str()), static_cast<int>(reason.size())));
        }
    }
    else
    {
        const preview::PreviewGroup& group = *decision.group;
        switch (group.fallback)
        {
        case preview::PreviewFallback::kWhenNotOk:
            // Returns nothing, so the outcome is read from PreviewOk; the no-preview view is then
            // laid over whatever the failed viewer left.
            CreateViewerForGroup(group.slot, strPath);
            if (pSession->PreviewOk == 0)
                ShowNoPreview(FailureBitmap(*pSession), pSession->FailureReason);
            break;
        case preview::PreviewFallback::kSlidesResult:
            // Assigned over anything the viewer's creation left in PreviewOk, so for slides, as
            // for kAccessResult below, the method's return value alone decides.
            pSession->PreviewOk = ExportSlidesAndShowThumbs(strPath);
            if (pSession->PreviewOk == 0)
            {
                // Without PowerPoint nothing is wrong with the file: it has no preview here.
                pSession->PreviewOk = 1;
                ShowNoPreview(preview::kBitmapNotSupported, pSession->FailureReason);
            }
            break;
        case preview::PreviewFallback::kAccessResult:
            pSession->PreviewOk = CreateMdbView(strPath);
            if (pSession->PreviewOk == 0)
                ShowNoPreview(FailureBitmap(*pSession), pSession->FailureReason);
            break;
        case preview::PreviewFallback::kNone:
            // PreviewOk is not looked at here; a failure the viewer reports later by message still
            // reaches OnViewerFailedLate.
            CreateViewerForGroup(group.slot, strPath);
            break;
        }
    }
    FinishShowing();
}

// Puts up the corrupted picture with the caller's reason without trying a viewer. The session is
// left as after a failed file, so that no result of the previous one lingers; the budget and
// NothingToPreview stay as they were.
void CMainPreviewView::ShowNothingShown(const CString& strReason)
{
    CPreviewSession* pSession = GetSession();
    if (pSession == nullptr)
        return;
    pSession->PreviewOk = 0;
    pSession->LastPreviewable = 0;
    pSession->FailureReason = strReason;
    pSession->ComponentMissing = 0;
    pSession->BeyondBudget = 0;
    ShowNoPreview(preview::kBitmapCorrupted, strReason);
    FinishShowing();
}

// The shared end of ShowFile and ShowNothingShown. Focus goes to the window the session names,
// after the viewers are made, since creating one may move it; the handle is tested because that
// window may be gone.
void CMainPreviewView::FinishShowing()
{
    Invalidate(TRUE);
    CPreviewSession* pSession = GetSession();
    if (pSession != nullptr && pSession->FocusAfterPreview != nullptr && ::IsWindow(pSession->FocusAfterPreview))
        ::SetFocus(pSession->FocusAfterPreview);
}

// Slots without a case are passed over. kThumb and kMdb are among them because CreateThumbView and
// CreateMdbView make those viewers as part of longer work, and kNoPreview because it goes through
// ShowNoPreview.
void CMainPreviewView::CreateViewerForGroup(PreviewSlot slot, const CString& strPath)
{
    switch (slot)
    {
    case PreviewSlot::kImage: CreateImageView(strPath); break;
    case PreviewSlot::kPicture: CreatePictureView(strPath); break;
    case PreviewSlot::kHtml: CreateHtmlView(strPath); break;
    case PreviewSlot::kCustomHtml: CreateCustomHtmlView(strPath); break;
    case PreviewSlot::kDocument: CreateDocumentView(strPath); break;
    case PreviewSlot::kArchive: CreateArchiveView(strPath); break;
    case PreviewSlot::kPsd: CreatePsdView(strPath); break;
    case PreviewSlot::kAvi: CreateAviView(strPath); break;
    case PreviewSlot::kMedia: CreateMediaView(strPath); break;
    case PreviewSlot::kDbf: CreateDbfView(strPath); break;
    case PreviewSlot::kDxf: CreateDxfView(strPath); break;
    case PreviewSlot::kLargeFile: CreateLargeFileView(); break;
    default: break;
    }
}

// Makes the slot's view from its runtime class, records its window and shows it on top. Gives null
// without a session, for a slot without a class, or when creation fails. The view belongs to its
// window, so callers must not delete it. A null pPath leaves the session's PreviewFilePath as it
// was.
CView* CMainPreviewView::CreateViewer(PreviewSlot slot, const CString* pPath, DWORD pauseBeforeShowing)
{
    CPreviewSession* pSession = GetSession();
    CRuntimeClass* pClass = ViewerClassOf(slot);
    if (pSession == nullptr || pClass == nullptr)
        return nullptr;
    // Set before the view is created, because a viewer loads its file during creation and is
    // handed no path in any other way.
    if (pPath != nullptr)
        pSession->PreviewFilePath = *pPath;

    // CView::OnCreate joins the view to the document named here; without it the viewer's
    // GetDocument would give null.
    CCreateContext context;
    context.m_pNewViewClass = pClass;
    context.m_pCurrentDoc = GetDocument();
    CObject* pObject = pClass->CreateObject();
    auto* pView = dynamic_cast<CView*>(pObject);
    if (pView == nullptr)
    {
        // Reached when the object is no CView or was not made at all; deleting null does nothing.
        delete pObject;
        return nullptr;
    }
    // The viewer is created where it will lie, so that what it lays out while it
    // loads (a text wrapped to its width) has its real size from the start.
    // A viewer whose OnCreate fails destroys its window and deletes itself.
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, ViewerRect(), this, kViewerId, &context))
    {
        // pView has deleted itself by now, so it must be neither used nor deleted, and no handle
        // is stored for it.
        pSession->ReportFailure(L"The viewer could not be created for this file.");
        return nullptr;
    }
    // Stored before the pause, so that sizing and closing can find the window from here on. A slot
    // holds one handle: a viewer still open in the same slot would drop out of reach of
    // ClosePreviewWindows.
    m_slotWindows[static_cast<int>(slot)] = pView->GetSafeHwnd();
    if (pauseBeforeShowing != 0)
        pSession->Wait(pauseBeforeShowing);
    // A later viewer (the no-preview view over a failed one) lies on top.
    ::SetWindowPos(pView->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    pView->ShowWindow(SW_SHOW);
    // Makes OnSize lay the viewers out; the zeros do no harm, since it measures the pane itself.
    SendMessage(WM_SIZE, 0, 0);
    return pView;
}

void CMainPreviewView::CreateImageView(CString strPath) { CreateViewer(PreviewSlot::kImage, &strPath); }
void CMainPreviewView::CreatePictureView(CString strPath) { CreateViewer(PreviewSlot::kPicture, &strPath); }
void CMainPreviewView::CreateHtmlView(CString strPath)
{
    // The browser control is given a moment to open a workbook it was sent to.
    const CString extension = PreviewPathExtension(strPath);
    const bool workbook = extension == L".xls" || extension == L".xlsx";
    CreateViewer(PreviewSlot::kHtml, &strPath, workbook ? kWorkbookPause : 0);
}
void CMainPreviewView::CreateCustomHtmlView(CString strPath) { CreateViewer(PreviewSlot::kCustomHtml, &strPath); }
void CMainPreviewView::CreateDocumentView(CString strPath) { CreateViewer(PreviewSlot::kDocument, &strPath); }
void CMainPreviewView::CreateArchiveView(CString strPath) { CreateViewer(PreviewSlot::kArchive, &strPath); }
void CMainPreviewView::CreatePsdView(CString strPath) { CreateViewer(PreviewSlot::kPsd, &strPath); }
void CMainPreviewView::CreateAviView(CString strPath) { CreateViewer(PreviewSlot::kAvi, &strPath); }
void CMainPreviewView::CreateMediaView(CString strPath) { CreateViewer(PreviewSlot::kMedia, &strPath); }
void CMainPreviewView::CreateDbfView(CString strPath) { CreateViewer(PreviewSlot::kDbf, &strPath); }
void CMainPreviewView::CreateDxfView(CString strPath) { CreateViewer(PreviewSlot::kDxf, &strPath); }
void CMainPreviewView::CreateLargeFileView() { CreateViewer(PreviewSlot::kLargeFile, nullptr); }

// Gives 1 only when the viewer exists and the document has opened the database. The viewer comes
// first because opening fills its panes. After a failed opening it is hidden, not destroyed, and
// keeps its slot until ClosePreviewWindows.
int CMainPreviewView::CreateMdbView(CString strPath)
{
    auto* pOwner = dynamic_cast<IPreviewSessionOwner*>(GetDocument());
    CView* pView = CreateViewer(PreviewSlot::kMdb, &strPath);
    if (pOwner == nullptr || pView == nullptr)
        return 0;
    // The document opens the database and fills the viewer's panes.
    if (!pOwner->OpenDatabase(strPath))
    {
        pView->ShowWindow(SW_HIDE);
        return 0;
    }
    // Lays out once more now that the panes are filled; the layout in CreateViewer came before
    // that.
    SendMessage(WM_SIZE, 0, 0);
    return 1;
}

// Has PowerPoint open the file and save its slides as pictures under the temporary folder, then
// shows that folder as thumbnails. Gives 0, with FailureReason set when there is a session, if
// PowerPoint cannot be started or a step throws an MFC exception.
int CMainPreviewView::ExportSlidesAndShowThumbs(CString strPath)
{
    CPreviewSession* pSession = GetSession();
    CPowerPointDriver application;
    if (!application.CreateDispatch(L"Powerpoint.Application"))
    {
        if (pSession != nullptr)
            pSession->FailureReason = L"Slides are shown through PowerPoint, which is not available.";
        return 0;
    }
    try
    {
        CPowerPointDriver presentations;
        presentations.AttachDispatch(application.GetPresentations());
        CPowerPointDriver presentation;
        presentation.AttachDispatch(presentations.Open(strPath, 1, 1, 0));
        wchar_t folder[MAX_PATH + 1] = {};
        const DWORD length = ::GetTempPathW(255, folder);
        // GetTempPathW gives 0 when it fails and the size it needs when the buffer is too small.
        // Both are thrown, so that the catch below also quits PowerPoint for them.
        if (length == 0 || length > 255)
            AfxThrowOleException(E_FAIL);
        // PowerPoint writes one picture per slide into the folder named like the file.
        presentation.SaveAs(CString(folder) + L"ssss.gif", 16, 0);
        // Nothing more is asked of PowerPoint once the slides are saved. An MFC exception from
        // CreateThumbView still lands in the catch below and calls Quit a second time; the inner
        // catch takes the error that may bring.
        application.Quit();
        CreateThumbView(CString(folder) + L"ssss");
        return 1;
    }
    catch (CException* e)
    {
        // MFC exceptions are caught as pointers, and whoever handles one frees it with Delete.
        e->Delete();
        // The PowerPoint this preview started ends here too.
        try
        {
            // An MFC exception from Quit is stopped here; if it left the handler, the reason would
            // stay unset and the caller would get an exception instead of 0.
            application.Quit();
        }
        catch (CException* inner)
        {
            inner->Delete();
        }
        if (pSession != nullptr)
            pSession->FailureReason = L"PowerPoint could not export the slides.";
        return 0;
    }
}

// Takes over the export folder, which also becomes the session's PreviewFilePath. When no view
// could be made, nobody else would remove the folder, so it is removed here.
void CMainPreviewView::CreateThumbView(CString strFolder)
{
    auto* pView = dynamic_cast<CThumbView*>(CreateViewer(PreviewSlot::kThumb, &strFolder));
    const std::vector<CString> names = CThumbView::ListImageFolder(strFolder);
    // The export folder lives only until its pictures are read: the view removes it.
    if (pView != nullptr)
        pView->BuildThumbnails(strFolder, names);
    else
        CThumbView::RemoveExportFolder(strFolder);
}

// For a viewer that finds out after its creation that it cannot show the file. lParam carries its
// window, which is only compared with the stored handles.
LRESULT CMainPreviewView::OnViewerFailedLate(WPARAM, LPARAM lParam)
{
    // Only the viewer shown now: one of a file left since says nothing more.
    CPreviewSession* pSession = GetSession();
    const HWND hViewer = reinterpret_cast<HWND>(lParam);
    bool shown = false;
    for (HWND hWnd : m_slotWindows)
        shown = shown || (hWnd != nullptr && hWnd == hViewer);
    // The failure must be on record as PreviewOk 0, and no no-preview view may be up yet, so that
    // a repeated message, or one for a failure ShowFile has already covered, adds no second
    // placeholder.
    if (pSession == nullptr || !shown || pSession->PreviewOk != 0 ||
        m_slotWindows[static_cast<int>(PreviewSlot::kNoPreview)] != nullptr)
        return 0;
    ShowNoPreview(FailureBitmap(*pSession), pSession->FailureReason);
    Invalidate(TRUE);
    return 0;
}

// Answers with a count from the decoder service: wParam 1 gives the decoders started, 2 those
// fallen, any other value the jobs started, and 0 comes back without a service. The message is
// registered by name, so another program that registers the same string gets the same number and
// can ask.
LRESULT CMainPreviewView::OnDecodesStarted(WPARAM wParam, LPARAM)
{
    CPreviewSession* pSession = GetSession();
    if (pSession == nullptr || pSession->Decoder == nullptr)
        return 0;
    const preview::DecoderService& decoder = *pSession->Decoder;
    return static_cast<LRESULT>(wParam == 1   ? decoder.DecodersStarted()
                                : wParam == 2 ? decoder.DecodersFallen()
                                              : decoder.JobsStarted());
}

// The pane's text is what its band says, so that a screen reader reads the path
// of the file in preview as the band shows it.
CString CMainPreviewView::BandText()
{
    CPreviewSession* pSession = GetSession();
    // An empty path, as CreateNoPreviewView leaves it, gives the caption without a trailing space.
    if (pSession == nullptr || pSession->PreviewItemPath.IsEmpty())
        return m_strCaption;
    return m_strCaption + L" " + pSession->PreviewItemPath;
}

// wParam is the buffer's size in characters with the terminator, the result the count without it.
// A size of 5 with the text "Preview:" copies "Prev" and a null and returns 4.
LRESULT CMainPreviewView::OnGetText(WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    // A size of 0 has no room even for the null, and wParam - 1 below would wrap round to a huge
    // count.
    if (wParam == 0 || buffer == nullptr)
        return 0;
    const CString text = BandText();
    const size_t copied = std::min<size_t>(static_cast<size_t>(text.GetLength()), wParam - 1);
    std::copy_n(text.GetString(), copied, buffer);
    buffer[copied] = L'\0';
    return static_cast<LRESULT>(copied);
}

LRESULT CMainPreviewView::OnGetTextLength(WPARAM, LPARAM)
{
    return BandText().GetLength();
}

// Both fields are set before the view is made, because its OnCreate asks the pane for them and
// keeps what it gets.
void CMainPreviewView::ShowNoPreview(UINT nBitmapId, const CString& strReason)
{
    m_nNoPreviewBitmap = nBitmapId;
    m_strNoPreviewReason = strReason;
    CreateNoPreviewView();
}

// The item's path is emptied so that the band names no file over a placeholder. PreviewFilePath
// stays, as no path is passed on.
void CMainPreviewView::CreateNoPreviewView()
{
    if (CPreviewSession* pSession = GetSession())
        pSession->PreviewItemPath.Empty();
    CreateViewer(PreviewSlot::kNoPreview, nullptr);
}

// The close is sent, not posted, so each viewer has handled it before the next one is closed and
// before the database is let go.
void CMainPreviewView::ClosePreviewWindows()
{
    for (HWND& hWnd : m_slotWindows)
    {
        // The viewer deletes itself with its window; only its handle is kept here.
        if (hWnd != nullptr && ::IsWindow(hWnd))
            ::SendMessageW(hWnd, WM_CLOSE, 0, 0);
        // Cleared through the reference, so that OnViewerFailedLate no longer knows the closed
        // viewer and ignores a message still on its way from it.
        hWnd = nullptr;
    }
    // The Access preview's database goes with its views.
    if (CPreviewSession* pSession = GetSession())
        pSession->Database.reset();
}

// The client area below kViewerTop. In a pane lower than that, bottom is raised to top, so the
// height is 0 and not negative.
CRect CMainPreviewView::ViewerRect() const
{
    CRect client;
    GetClientRect(&client);
    client.top += kViewerTop;
    if (client.bottom < client.top)
        client.bottom = client.top;
    return client;
}

// Every live viewer gets the same rectangle, including one that lies under the no-preview view. cx
// and cy are not used for it, since CreateViewer sends zeros.
void CMainPreviewView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    const CRect area = ViewerRect();
    for (HWND hWnd : m_slotWindows)
    {
        if (hWnd != nullptr && ::IsWindow(hWnd))
            ::MoveWindow(hWnd, area.left, area.top, area.Width(), area.Height(), TRUE);
    }
}

// Paints the band and the bare body; the viewers are child windows and paint themselves.
void CMainPreviewView::OnDraw(CDC* pDC)
{
    const int bandHeight = m_bBand ? kBandHeight : kThinBandHeight;
    CRect window;
    GetWindowRect(&window);
    // In client coordinates the window's corner lies at or before 0: a border 2 pixels wide gives
    // -2 for left and top.
    ScreenToClient(&window);
    m_rectBand = window;
    m_rectBand.bottom = m_rectBand.top + bandHeight;
    m_rectBody = window;
    m_rectBody.top = m_rectBand.bottom;

    DrawBand(pDC);

    if (m_bBand)
    {
        CPreviewSession* pSession = GetSession();
        const int oldMode = pDC->SetBkMode(TRANSPARENT);
        const COLORREF oldColor = pDC->SetTextColor(GetColorTable()->GetColor(5));
        CSharedMetrics* pMetrics = GetSharedMetrics();
        CFont* pOldFont = pDC->SelectObject(&pMetrics->m_fontBold);
        pDC->TextOut(4, 18, m_strCaption);
        // The font this returns is the bold one selected just before, so it is dropped; pOldFont,
        // from the first selection, is what has to go back, or a shared font would stay selected
        // in the device context.
        pDC->SelectObject(&pMetrics->m_fontNormal);
        if (pSession != nullptr)
            pDC->TextOut(75, 18, pSession->PreviewItemPath);
        pDC->SelectObject(pOldFont);
        pDC->SetTextColor(oldColor);
        pDC->SetBkMode(oldMode);
    }

    CRect client;
    GetClientRect(&client);
    client.top = bandHeight;
    // A pane no taller than the band leaves an empty rectangle and nothing to fill.
    if (!client.IsRectEmpty())
        pDC->FillSolidRect(&client, kBodyColor);
}

// Reads m_rectBand, so OnDraw has to set it first. Style 2 is finished by the gradient and a line
// one pixel high along the bottom; other styles get a flat fill and a 3D frame that varies with
// the base style.
void CMainPreviewView::DrawBand(CDC* pDC)
{
    CCommandBarDrawer* pDrawer = GetCommandBarDrawer();
    CColorTable* pColors = GetColorTable();
    if (pDrawer->GetStyleNumber() == 2)
    {
        const CStyleGradient& gradient = pColors->gradients[0];
        CDrawTools::GradientFill(pDC, &m_rectBand, gradient.dark.GetValue(), gradient.light.GetValue(), FALSE);
        pDC->FillSolidRect(m_rectBand.left, m_rectBand.bottom - 1, m_rectBand.Width(), 1, pColors->GetColor(54));
        return;
    }
    pDC->FillSolidRect(&m_rectBand, pColors->GetColor(13));
    const int baseStyle = pDrawer->GetBaseStyleNumber();
    CRect frame = m_rectBand;
    frame.left += 1;
    frame.top += 1;
    // For a band from 0 to 200 the frame runs from 1 to 200 under base style 3 and from 1 to 199
    // otherwise. The bottom is not moved, so the frame's lower edge falls on the band's last row.
    frame.right -= baseStyle == 3 ? 0 : 1;
    const int bottomRight = baseStyle == 3 ? 57 : baseStyle == 2 ? 54 : 16;
    pDC->Draw3dRect(&frame, pColors->GetColor(20), pColors->GetColor(bottomRight));
}
