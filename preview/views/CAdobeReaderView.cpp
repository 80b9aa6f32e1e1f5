#include "CAdobeReaderView.h"

#include "AnsiText.h"
#include "CTextFileReader.h"
#include "ConvertFile.h"
#include "DisplayLines.h"
#include "CWordDriver.h"
#include "DocumentPictures.h"
#include "PreviewSession.h"
#include "ProcessMemory.h"
#include "ReaderFile.h"
#include "ThreadCpuTime.h"
#include "RichEditTextCost.h"
#include "PreparedText.h"
#include "ViewerText.h"
#include "ViewerWindows.h"
#include "WordToRtf.h"

#include <richole.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

IMPLEMENT_DYNCREATE(CAdobeReaderView, CView)

BEGIN_MESSAGE_MAP(CAdobeReaderView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(CViewerWork::kEndedMessage, OnWorkEnded)
    ON_MESSAGE(kPictureReadyMessage, OnPictureReady)
END_MESSAGE_MAP()

namespace {

// Shows the wait cursor while a file is read.
class WaitCursor
{
public:
    WaitCursor() : m_hPrevious(::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)))) {}
    ~WaitCursor() { ::SetCursor(m_hPrevious); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_hPrevious;
};

void ReportFailure(CView* pView, LPCTSTR reason)
{
    if (CPreviewSession* pSession = FindPreviewSession(pView))
        pSession->ReportFailure(reason);
}

void ReportMissingComponent(CView* pView, LPCTSTR reason)
{
    if (CPreviewSession* pSession = FindPreviewSession(pView))
        pSession->ReportMissingComponent(reason);
}

}  // namespace

CAdobeReaderView::~CAdobeReaderView()
{
    StopReading();
    StopPictures();
    delete m_pFont;
}

void CAdobeReaderView::OnDestroy()
{
    // Leaving the preview abandons the worker's reading at once: it ends at its next look.
    StopReading();
    StopPictures();
    CView::OnDestroy();
}

int CAdobeReaderView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    const CString path = pSession->PreviewFilePath;
    // Before the file is read: what the view holds of a text counts with the text.
    m_viewStartWorkingSet = preview::ProcessWorkingSetBytes();

    m_pFont = new CFont;
    m_pFont->Attach(::CreateFontW(kFontHeightPixels, kFontHeightPixels, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 0, 0, 0,
                                  0, 0x20, CString(kFontFace)));

    const CString extension = PreviewPathExtension(path);
    pSession->PreviewOk = 1;
    if (extension == L".pdf")
        return ShowPdf(path);
    if (extension == L".rtf")
        ShowRtf(path);
    else if (extension == L".doc" || extension == L".docx")
        ShowWordDocument(path);
    else if (extension == L".xls" || extension == L".xlsx")
        ShowSpreadsheet(path, extension);
    else if (extension == L".gz")
        ShowCompressedFile(path);
    else
        return ShowText(path);
    return 0;
}

int CAdobeReaderView::ShowPdf(const CString& strPath)
{
    if (!m_pdfControl.CreateControl(kPdfControlClsid, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                                    kPdfControlId))
    {
        if (CPreviewSession* pSession = FindPreviewSession(this))
            pSession->ShowErrorMessage(L"Unable to open.");
        ReportMissingComponent(this, L"PDF files are shown through a PDF viewer control, which is not installed.");
        return -1;
    }
    try
    {
        COleDispatchDriver control;
        IUnknown* pUnknown = m_pdfControl.GetControlUnknown();
        LPDISPATCH pDispatch = nullptr;
        if (pUnknown != nullptr &&
            SUCCEEDED(pUnknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDispatch))))
        {
            control.AttachDispatch(pDispatch);
            static const BYTE params[] = VTS_BSTR;
            BOOL loaded = FALSE;
            control.InvokeHelper(207, DISPATCH_METHOD, VT_BOOL, &loaded, params, strPath.GetString());
        }
    }
    catch (CException* e)
    {
        e->Delete();
        ReportFailure(this, L"The PDF viewer control could not open the file.");
    }
    return 0;
}

BOOL CAdobeReaderView::CreateRichEdit()
{
    // Clipped by its siblings: the notice that the rest is left out lies over its
    // bottom rather than shrinking it, since a rich edit given a new size lays its
    // whole text out again (seconds, for a document of a million characters).
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_WANTRETURN | ES_AUTOVSCROLL |
                             ES_MULTILINE | WS_CLIPSIBLINGS;
    // The text arrives right after: the control wraps it to the width it has now.
    if (!m_richEdit.Create(kStyle, RichEditRect(), this, kRichEditId))
    {
        ReportFailure(this, L"The text window could not be created.");
        return FALSE;
    }
    // Files up to the preview's size limit, not the control's default 32,767 characters.
    m_richEdit.LimitText(0x7FFFFFFE);
    // Nothing is undone in a preview: the pieces added and their formatting keep no
    // copies for it.
    m_richEdit.SendMessage(EM_SETUNDOLIMIT, 0);
    return TRUE;
}

void CAdobeReaderView::FinishRichEdit()
{
    m_richEdit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pFont->GetSafeHandle()), TRUE);
    m_richEdit.SetReadOnly(TRUE);
}

void CAdobeReaderView::ShowRtf(const CString& strPath)
{
    if (!CreateRichEdit())
        return;
    if (!StreamInRtfFile(strPath))
        ReportFailure(this, L"The RTF document could not be read.");
    FinishRichEdit();
    ContinueAfterFirstPiece();
}

BOOL CAdobeReaderView::StreamInRtfFile(const CString& strPath, bool temporary)
{
    // A copy the view made is removed once read, whatever becomes of the reading.
    const std::filesystem::path path = ToPath(strPath);
    auto file = std::make_unique<preview::ReaderFile>(path);
    const auto giveUp = [&] {
        file.reset();
        if (temporary)
            ::DeleteFileW(path.c_str());
        return FALSE;
    };
    if (!file->IsOpen())
        return giveUp();
    CPreviewSession* pSession = FindPreviewSession(this);
    const uint64_t length = std::min(file->Length(), kLargestDocumentBytes);
    m_heldCharge = preview::BudgetCharge(pSession != nullptr ? pSession->Budget : nullptr, length);
    if (!m_heldCharge)
    {
        if (pSession != nullptr)
            pSession->ReportBeyondBudget(L"The document is larger than the preview can hold.");
        return giveUp();
    }
    ReadDocumentOnWorker(std::move(file), length, temporary ? path : std::filesystem::path());
    return TRUE;
}

void CAdobeReaderView::ReadDocumentOnWorker(std::unique_ptr<preview::ReaderFile> file, uint64_t length,
                                            std::filesystem::path removeAfter)
{
    const CPreviewSession* pSession = FindPreviewSession(this);
    std::shared_ptr<preview::PreviewBudget> budget = pSession != nullptr ? pSession->Budget : nullptr;
    const uint64_t memoryMost = budget != nullptr ? budget->Limit() : preview::PreviewBudget::kDefaultMemoryBytes;
    // The document's pictures reach the rich edit only as bitmaps the decoder made,
    // after the words: the proof gives each a placeholder.
    const bool pictures = pSession != nullptr && pSession->Decoder != nullptr;
    auto pReading = std::make_shared<DocumentReading>();
    // What is no RTF goes the text road, measured in the rich edit's font, here:
    // the worker touches no window.
    pReading->text = std::make_shared<TextReading>();
    pReading->text->cost = TextCost();
    m_pPendingDocument = pReading;
    m_nextRtfPiece = 0;
    m_loading.Begin(*this, CLoadingNotice::What::kDocument);
    // The file is read there too: a document may be 64 MB.
    m_reading.Start(GetSafeHwnd(), "RTF document", kReadingTime, memoryMost,
                    [pReading, budget, pictures, file = std::shared_ptr<preview::ReaderFile>(
                         std::move(file)), length, removeAfter, limits = RtfPiecesInViewFont()](preview::WorkGate& gate) {
                        std::string bytes(static_cast<size_t>(length), '\0');
                        bytes.resize(file->Read(bytes.data(), bytes.size()));
                        file->Close();
                        if (!removeAfter.empty())
                            ::DeleteFileW(removeAfter.c_str());
                        if (!preview::IsRtfDocument(bytes))
                        {
                            // A rich edit reads what is no RTF as text of the ANSI code page:
                            // so does the text road, in pieces and with long lines broken.
                            pReading->isText = true;
                            pReading->text->ansiBytes = std::move(bytes);
                            PrepareTextReading(*pReading->text, gate);
                            return;
                        }
                        pReading->proof = std::make_shared<preview::RtfProof>(
                            preview::ProveRtf(bytes, limits, budget, gate, pictures));
                    });
}

void CAdobeReaderView::StopReading()
{
    m_reading.Abandon();
    m_pPendingDocument.reset();
    m_pPendingText.reset();
    m_pProof.reset();
}

bool CAdobeReaderView::RtfPiecesPending() const
{
    return m_pProof != nullptr && m_nextRtfPiece < m_pProof->pieces.size();
}

LRESULT CAdobeReaderView::OnWorkEnded(WPARAM wParam, LPARAM)
{
    if (std::shared_ptr<DocumentReading> pDocument = m_reading.TakeEnded(wParam, m_pPendingDocument))
    {
        if (pDocument->isText)
            ShowReadText(*pDocument->text);
        else if (pDocument->proof != nullptr)
            ShowProvenDocument(std::move(pDocument->proof));
        else
        {
            // A work that could not run, or ran out of memory, proved nothing: the
            // document is more than the preview could hold.
            auto pNothing = std::make_shared<preview::RtfProof>();
            pNothing->cutShort = true;
            pNothing->ended = preview::WorkEnd::kMemory;
            ShowProvenDocument(std::move(pNothing));
        }
    }
    else if (std::shared_ptr<TextReading> pText = m_reading.TakeEnded(wParam, m_pPendingText))
        ShowReadText(*pText);
    else if (m_pictureWork.IsEnd(wParam))
        m_pictureWork.Abandon();
    return 0;
}

void CAdobeReaderView::DecodePicturesOnWorker(std::vector<preview::RtfPendingPicture> pictures)
{
    const CPreviewSession* pSession = FindPreviewSession(this);
    std::shared_ptr<preview::PreviewBudget> budget = pSession != nullptr ? pSession->Budget : nullptr;
    const uint64_t memoryMost = budget != nullptr ? budget->Limit() : preview::PreviewBudget::kDefaultMemoryBytes;
    preview::RtfPictureDecoder decode = DocumentPictureDecoder(pSession != nullptr ? pSession->Decoder : nullptr);
    auto pArrivals = std::make_shared<PictureArrivals>();
    m_pArrivals = pArrivals;
    const HWND window = GetSafeHwnd();
    m_pictureWork.Start(window, "RTF pictures", kPicturesTime, memoryMost,
                        [pArrivals, budget, window, decode = std::move(decode),
                         pictures = std::move(pictures)](preview::WorkGate& gate) {
                            for (size_t index = 0; index < pictures.size(); ++index)
                            {
                                preview::RtfPlacedPicture placed;
                                if (gate.ContinueNow())
                                    placed = preview::DecodeProvenPicture(pictures[index], budget, gate, decode);
                                if (gate.Ended() == preview::WorkEnd::kStopped)
                                    return;
                                // Past the time or the memory: this one and the rest are left out.
                                if (gate.Ended() != preview::WorkEnd::kNone && !placed.group)
                                    placed.reason = gate.Ended() == preview::WorkEnd::kMemory
                                                        ? preview::RtfPictureLeftOut::kBeyondBudget
                                                        : preview::RtfPictureLeftOut::kTooLong;
                                bool post = false;
                                {
                                    std::lock_guard<std::mutex> hold(pArrivals->lock);
                                    pArrivals->ready.emplace_back(index, std::move(placed));
                                    post = !pArrivals->posted;
                                    pArrivals->posted = true;
                                }
                                if (post)
                                    ::PostMessageW(window, kPictureReadyMessage, 0, 0);
                            }
                        });
}

void CAdobeReaderView::StopPictures()
{
    m_pictureWork.Abandon();
    m_pArrivals.reset();
    if (GetSafeHwnd() != nullptr)
        KillTimer(kPlacePicturesTimer);
}

LRESULT CAdobeReaderView::OnPictureReady(WPARAM, LPARAM)
{
    if (m_pArrivals != nullptr)
    {
        std::lock_guard<std::mutex> hold(m_pArrivals->lock);
        m_pArrivals->posted = false;
    }
    ResumePictures();
    return 0;
}

bool CAdobeReaderView::WordsPending() const
{
    return m_pPendingDocument != nullptr || m_pProof != nullptr;
}

void CAdobeReaderView::ResumePictures()
{
    if (m_pArrivals == nullptr || WordsPending() || m_richEdit.GetSafeHwnd() == nullptr)
        return;
    SetTimer(kPlacePicturesTimer, USER_TIMER_MINIMUM, nullptr);
}

void CAdobeReaderView::FindPlaceholders()
{
    m_placeholdersFound = true;
    // A picture is one character of the text, which reads as a blank: the rich
    // edit's objects say where they stand.
    IRichEditOle* pOle = nullptr;
    m_richEdit.SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&pOle));
    if (pOle == nullptr)
        return;
    const LONG count = pOle->GetObjectCount();
    m_placeholderAt.reserve(static_cast<size_t>(std::max<LONG>(count, 0)));
    for (LONG index = 0; index < count; ++index)
    {
        REOBJECT object{};
        object.cbStruct = sizeof(object);
        if (SUCCEEDED(pOle->GetObject(index, &object, REO_GETOBJ_NO_INTERFACES)) && object.cp >= 0)
            m_placeholderAt.push_back(object.cp);
    }
    pOle->Release();
    std::sort(m_placeholderAt.begin(), m_placeholderAt.end());
    m_placeholderAt.erase(std::unique(m_placeholderAt.begin(), m_placeholderAt.end()), m_placeholderAt.end());
}

BOOL CAdobeReaderView::PlaceReadyPictures()
{
    if (m_pArrivals == nullptr || m_richEdit.GetSafeHwnd() == nullptr)
        return FALSE;
    if (!m_placeholdersFound)
        FindPlaceholders();
    const CThreadCpuStopwatch took;
    const uint64_t leftOutBefore = m_picturesLeftOut.Total();
    bool more = true;
    ChangeKeepingView([&] {
        for (size_t placed = 0; placed < kPicturesPerTick && took.ElapsedMilliseconds() < kPicturesTickMilliseconds;
             ++placed)
        {
            std::pair<size_t, preview::RtfPlacedPicture> picture;
            {
                std::lock_guard<std::mutex> hold(m_pArrivals->lock);
                if (m_pArrivals->ready.empty())
                {
                    more = false;
                    return;
                }
                picture = std::move(m_pArrivals->ready.front());
                m_pArrivals->ready.pop_front();
            }
            // A placeholder past what the window holds of the document is not shown.
            if (picture.first >= m_placeholderAt.size())
                continue;
            const LONG at = m_placeholderAt[picture.first] + m_placeholderShift;
            GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
            const LONG before = static_cast<LONG>(m_richEdit.SendMessage(EM_GETTEXTLENGTHEX,
                                                                         reinterpret_cast<WPARAM>(&length)));
            m_richEdit.SendMessage(EM_SETSEL, at, at + 1);
            if (picture.second.group)
            {
                const std::string given = "{\\rtf1\\ansi " + *picture.second.group + "}";
                m_richEdit.StreamInBytes(given.data(), given.size(), SF_RTF | SFF_SELECTION);
            }
            else
            {
                m_richEdit.SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
                m_picturesLeftOut.Add(picture.second.reason);
            }
            const LONG after = static_cast<LONG>(m_richEdit.SendMessage(EM_GETTEXTLENGTHEX,
                                                                        reinterpret_cast<WPARAM>(&length)));
            m_placeholderShift += after - before;
        }
    });
    if (m_picturesLeftOut.Total() != leftOutBefore)
        SayPicturesLeftOut();
    if (!more && !m_pictureWork.Running())
    {
        std::lock_guard<std::mutex> hold(m_pArrivals->lock);
        if (m_pArrivals->ready.empty())
            m_pArrivals.reset();
    }
    return more;
}

void CAdobeReaderView::ShowProvenDocument(std::shared_ptr<preview::RtfProof> proof)
{
    m_loading.End(*this);
    if (m_richEdit.GetSafeHwnd() == nullptr)
        return;
    m_pProof = std::move(proof);
    m_nextRtfPiece = 0;
    m_picturesLeftOut = m_pProof->picturesLeftOut;
    if (!m_pProof->pictures.empty())
        DecodePicturesOnWorker(std::move(m_pProof->pictures));
    if (m_picturesLeftOut.Total() > 0)
        SayPicturesLeftOut();
    else if (m_pProof->simplified)
        SaySimplified();
    // Nothing shown says why: a document cut short before its first piece is no
    // damaged document.
    const bool cutShort = m_pProof->cutShort;
    const preview::WorkEnd ended = m_pProof->ended;
    if (!StreamInFirstPiece())
    {
        CPreviewSession* pSession = FindPreviewSession(this);
        const CString reason = !cutShort ? CString(L"The RTF document could not be read.")
                               : ended == preview::WorkEnd::kDeadline
                                   ? CString(L"The document would take too long to read for a preview.")
                                   : CString(L"The document is larger than the preview can hold.");
        if (cutShort && pSession != nullptr)
            pSession->ReportBeyondBudget(reason);
        else
            ReportFailure(this, reason);
        EndWithNotice(reason);
        return;
    }
    // The view's font was given to the rich edit before the document was read, and
    // to the pieces in the document.
    m_richEdit.SetReadOnly(TRUE);
    ContinueAfterFirstPiece();
}

BOOL CAdobeReaderView::StreamInFirstPiece()
{
    CPreviewSession* pSession = FindPreviewSession(this);
    std::vector<preview::RtfProvenPiece>& pieces = m_pProof->pieces;
    m_nextRtfPiece = 1;
    if (pieces.empty())
    {
        // Nothing proven: the budget, the time or the memory could not take even the beginning.
        m_pProof.reset();
        return FALSE;
    }
    preview::RtfProvenPiece& first = pieces.front();
    long read = 0;
    bool charged = true;
    if (!InsertMeasured(first.bytes.size() + first.characters * kRichEditBytesPerCharacter +
                            first.runs * kRichEditBytesPerRun,
                        [&] { read = m_richEdit.StreamInBytes(first.bytes.data(), first.bytes.size(), SF_RTF); },
                        charged) &&
        pSession != nullptr)
        pSession->ReportBeyondBudget(L"The document is larger than the preview can hold.");
    std::string().swap(first.bytes);
    // A beginning of text or pictures of which the rich edit took nothing was not
    // read, and the rest is not read on. One of nothing but paragraph marks gives
    // nothing (the rich edit drops a document's last one), or nothing at all (a
    // document that begins with a picture left out, or is one): what follows goes on.
    if (read <= 0 && first.characters > first.paragraphMarks)
    {
        m_pProof.reset();
        return FALSE;
    }
    if (!charged)
        SayLeftOut();
    return TRUE;
}

void CAdobeReaderView::ContinueAfterFirstPiece()
{
    if (m_richEdit.GetSafeHwnd() == nullptr)
        return;
    // An RTF document's first piece comes once it is proven.
    if (m_pPendingDocument != nullptr)
        return;
    if (RtfPiecesPending() || m_pendingOffset < m_pendingText.size())
        SetTimer(kAppendTextTimer, USER_TIMER_MINIMUM, nullptr);
    else if (m_pProof != nullptr)
        EndOfRtfPieces();
}

BOOL CAdobeReaderView::EndOfRtfPieces()
{
    const bool cut = m_pProof != nullptr && m_pProof->cutShort;
    m_pProof.reset();
    if (cut)
        SayLeftOut();
    // Every word is in: the pictures that wait come.
    ResumePictures();
    return FALSE;
}

uint64_t CAdobeReaderView::Room()
{
    if (m_textStartWorkingSet != 0)
    {
        const uint64_t now = preview::ProcessWorkingSetBytes();
        const uint64_t grown = now > m_textStartWorkingSet ? now - m_textStartWorkingSet : 0;
        return grown < kTextWorkingSetBytes ? kTextWorkingSetBytes - grown : 0;
    }
    const CPreviewSession* pSession = FindPreviewSession(this);
    return pSession != nullptr && pSession->Budget != nullptr ? pSession->Budget->Remaining() : UINT64_MAX;
}

void CAdobeReaderView::SaySimplified()
{
    if (m_notice.GetSafeHwnd() == nullptr)
        m_notice.Create(this);
    m_notice.Say(L"Tables of the document are shown simplified: they are more than the preview can hold.");
}

void CAdobeReaderView::SayPicturesLeftOut()
{
    if (m_restLeftOut)
        return;
    CString said;
    for (const std::string& sentence : preview::RtfPicturesLeftOutSentences(m_picturesLeftOut))
        said += (said.IsEmpty() ? L"" : L" ") + CString(sentence.c_str());
    if (said.IsEmpty())
        return;
    if (m_notice.GetSafeHwnd() == nullptr)
        m_notice.Create(this);
    m_notice.Say(said);
}

BOOL CAdobeReaderView::InsertMeasured(uint64_t modelled, const std::function<void()>& insert, bool& charged)
{
    charged = true;
    const uint64_t room = Room();
    if (room < kUnmeasuredHeadroom || m_pieceCost.Expected(modelled) > room - kUnmeasuredHeadroom)
        return FALSE;
    // A plain text is measured by the working set, the RTF road by the private bytes
    // charged to the budget.
    const bool text = m_textStartWorkingSet != 0;
    const auto memory = text ? &preview::ProcessWorkingSetBytes : &preview::ProcessPrivateBytes;
    const CThreadCpuStopwatch took;
    const uint64_t before = memory();
    InsertAtEnd(insert);
    const uint64_t after = memory();
    m_lastPieceMilliseconds = took.ElapsedMilliseconds();
    const uint64_t measured = after > before ? after - before : 0;
    m_pieceCost.Record(modelled, measured);
    charged = text || m_heldCharge.Grow(measured);
    return TRUE;
}

void CAdobeReaderView::EndWithNotice(const CString& text)
{
    if (CPreviewSession* pSession = FindPreviewSession(this))
    {
        if (pSession->Budget != nullptr)
            pSession->Budget->MarkLeftOut();
    }
    KillTimer(kAppendTextTimer);
    StopReading();
    m_pendingText = std::wstring();
    m_pendingOffset = 0;
    m_restLeftOut = true;
    // What of the document is in may still hold placeholders.
    ResumePictures();
    if (m_notice.GetSafeHwnd() == nullptr)
        m_notice.Create(this);
    m_notice.Say(text);
}

void CAdobeReaderView::SayLeftOut()
{
    EndWithNotice(L"The rest of the document is left out: it is more than the preview can hold.");
}

void CAdobeReaderView::SayLinesLeftOut()
{
    const std::u16string_view rest(reinterpret_cast<const char16_t*>(m_pendingText.data()) + m_pendingOffset,
                                   m_pendingText.size() - m_pendingOffset);
    CString said;
    said.Format(L"Lines 1 to %llu of %llu are shown: the rest of the text is left out, as it is more than the "
                L"preview can hold.",
                static_cast<unsigned long long>(m_linesShown),
                static_cast<unsigned long long>(m_linesShown + preview::CountLines(rest)));
    EndWithNotice(said);
}

CString CAdobeReaderView::TemporaryPath(LPCTSTR name)
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(255, folder);
    if (length == 0 || length > 255)
        return CString();
    return CString(folder) + name;
}

CString CAdobeReaderView::TemporaryRtfPath()
{
    return TemporaryPath(L"New.rtf");
}

int CAdobeReaderView::ConvertWordToRtf(const CString& strPath)
{
    const CString rtfPath = TemporaryRtfPath();
    if (rtfPath.IsEmpty())
        return 0;
    CWordDriver application;
    if (!application.CreateDispatch(L"Word.Application"))
        return 0;
    return ConvertWordDocumentToRtf(application, strPath, rtfPath) ? 1 : 0;
}

void CAdobeReaderView::ShowWordDocument(const CString& strPath)
{
    const CString rtfPath = TemporaryRtfPath();
    if (ConvertWordToRtf(strPath) == 1)
    {
        if (CreateRichEdit())
        {
            if (!StreamInRtfFile(rtfPath, true))
                ReportFailure(this, L"Word's RTF copy of the document could not be read.");
            FinishRichEdit();
            ContinueAfterFirstPiece();
        }
        else if (!rtfPath.IsEmpty())
        {
            ::DeleteFileW(rtfPath);
        }
    }
    else
    {
        ShowThroughConverters(strPath, rtfPath);
    }
}

void CAdobeReaderView::ShowThroughConverters(const CString& strPath, const CString& rtfPath)
{
    const std::string input = ToAnsi(strPath), output = ToAnsi(rtfPath);
    ConverterOutcome outcome;
    if (!input.empty() && !output.empty())
    {
        CConverterContext context;
        ConvertFile(context, "MSWord8", "MSWord6RTFExp", input.c_str(), output.c_str(), &outcome);
    }
    if (!CreateRichEdit())
    {
        if (!rtfPath.IsEmpty())
            ::DeleteFileW(rtfPath);
        return;
    }
    if (!StreamInRtfFile(rtfPath, true))
    {
        if (!outcome.convertersFound)
            ReportMissingComponent(this, L"Word documents are shown through Word or the Office text converters; "
                                         L"neither is available.");
        else
            ReportFailure(this, L"The Office text converter could not read the document.");
    }
    FinishRichEdit();
    ContinueAfterFirstPiece();
}

void CAdobeReaderView::ShowSpreadsheet(const CString& strPath, const CString& extension)
{
    // The converter writes the workbook as RTF into a file named like a workbook.
    const CString rtfPath = TemporaryPath(L"New" + extension);
    const std::string input = ToAnsi(strPath), output = ToAnsi(rtfPath);
    ConverterOutcome outcome;
    if (!input.empty() && !output.empty())
    {
        CConverterContext context;
        ConvertFile(context, "MSBiff", "MSWord6RTFExp", input.c_str(), output.c_str(), &outcome);
    }
    if (CreateRichEdit())
    {
        if (!StreamInRtfFile(rtfPath, true))
        {
            if (!outcome.convertersFound)
                ReportMissingComponent(this, L"Excel workbooks are shown here through the Office text converters, "
                                             L"which are not installed.");
            else
                ReportFailure(this, L"The Office text converter could not read the workbook.");
        }
        FinishRichEdit();
        ContinueAfterFirstPiece();
    }
    else if (!rtfPath.IsEmpty())
    {
        ::DeleteFileW(rtfPath);
    }
}

void CAdobeReaderView::ShowCompressedFile(const CString& strPath)
{
    if (!CreateRichEdit())
        return;
    WaitCursor wait;
    m_richEdit.SetWindowText(ReadFirstArchiveEntry(strPath));
    FinishRichEdit();
}

CString CAdobeReaderView::ReadFirstArchiveEntry(const CString& strPath)
{
    if (m_archive.Open(ToPath(strPath)) == 0)
    {
        ReportFailure(this, L"The compressed file could not be opened.");
        return CString();
    }
    preview::ArchiveEntry entry;
    if (m_archive.GetEntry(0, entry) == 0 || (entry.data == nullptr && entry.size != 0))
    {
        ReportFailure(this, L"The compressed file could not be read.");
        return CString();
    }
    const std::string_view bytes(reinterpret_cast<const char*>(entry.data), static_cast<size_t>(entry.size));
    return ToCString(preview::AnsiToWide(bytes));
}

int CAdobeReaderView::ShowText(const CString& strPath)
{
    if (!CreateRichEdit())
        return 0;
    auto reading = std::make_shared<TextReading>();
    reading->reader = std::make_unique<preview::CTextFileReader>(ToPath(strPath));
    if (!reading->reader->IsOpen())
    {
        ReportFailure(this, L"The text file could not be opened.");
        return 1;
    }
    // The font first: given after the text, it would lay the whole text out again.
    FinishRichEdit();
    ReadTextOnWorker(std::move(reading));
    return 0;
}

void CAdobeReaderView::ReadTextOnWorker(std::shared_ptr<TextReading> reading)
{
    // Measured in the rich edit's font, here: the worker touches no window.
    reading->cost = TextCost();
    const CPreviewSession* pSession = FindPreviewSession(this);
    const uint64_t memoryMost = pSession != nullptr && pSession->Budget != nullptr
                                    ? pSession->Budget->Limit()
                                    : preview::PreviewBudget::kDefaultMemoryBytes;
    m_pPendingText = reading;
    m_loading.Begin(*this, CLoadingNotice::What::kText);
    m_reading.Start(GetSafeHwnd(), "text", kReadingTime, memoryMost,
                    [reading](preview::WorkGate& gate) { PrepareTextReading(*reading, gate); });
}

void CAdobeReaderView::PrepareTextReading(TextReading& reading, preview::WorkGate& gate)
{
    std::u16string text;
    if (reading.reader != nullptr)
        reading.reader->ReadAll(text, u"\r\n");
    else
        text = preview::AnsiToWide(reading.ansiBytes);
    reading.reader.reset();
    reading.ansiBytes = std::string();
    preview::PreparedText prepared =
        preview::PrepareText(text, reading.cost, kLongestDisplayLine, kShorterDisplayLine, gate);
    text = std::u16string();
    reading.ended = gate.Ended();
    if (prepared.stopped)
        return;
    reading.shown.assign(prepared.shown.begin(), prepared.shown.end());
    reading.modelled = prepared.modelled;
    reading.modelledShorter = prepared.modelledShorter;
    reading.read = true;
}

void CAdobeReaderView::ShowReadText(TextReading& reading)
{
    m_loading.End(*this);
    if (m_richEdit.GetSafeHwnd() == nullptr)
        return;
    if (reading.ended != preview::WorkEnd::kNone)
    {
        const LPCTSTR reason = reading.ended == preview::WorkEnd::kMemory
                                   ? L"The text is larger than the preview can hold."
                                   : L"The text would take too long to read for a preview.";
        EndWithNotice(reason);
        if (CPreviewSession* pSession = FindPreviewSession(this))
            pSession->ReportBeyondBudgetLate(this, reason);
        return;
    }
    if (!reading.read)
    {
        // The work could not run (no thread to be had) or ran out of memory.
        if (CPreviewSession* pSession = FindPreviewSession(this))
            pSession->ReportFailureLate(this, L"The text file could not be read.");
        return;
    }
    m_textCost = reading.cost;
    if (!BeginText(std::move(reading.shown), reading.modelled, reading.modelledShorter))
        return;
    // The first lines at once, the rest while the reader can already act.
    if (AppendPendingText())
        SetTimer(kAppendTextTimer, USER_TIMER_MINIMUM, nullptr);
}

preview::RichEditTextCost CAdobeReaderView::TextCost()
{
    preview::RichEditTextCost cost;
    CRect format;
    m_richEdit.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    cost.wrapWidth = std::max<int>(1, format.Width());
    // Measured in the font the rich edit shows the text in: it takes the face, size
    // and weight of the font it is given, not its width.
    CHARFORMAT2W shown{};
    shown.cbSize = sizeof(shown);
    m_richEdit.SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&shown));
    HDC hDC = ::GetDC(m_richEdit.GetSafeHwnd());
    const int height = -::MulDiv(shown.yHeight, ::GetDeviceCaps(hDC, LOGPIXELSY), 1440);
    HFONT hFont = ::CreateFontW(height, 0, 0, 0, (shown.dwEffects & CFE_BOLD) != 0 ? FW_BOLD : FW_NORMAL,
                                (shown.dwEffects & CFE_ITALIC) != 0, FALSE, FALSE, shown.bCharSet, 0, 0, 0,
                                shown.bPitchAndFamily, shown.szFaceName);
    HGDIOBJ hOld = ::SelectObject(hDC, hFont != nullptr ? hFont : m_pFont->GetSafeHandle());
    INT widths[256] = {};
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(hDC, &metrics);
    if (!::GetCharWidth32W(hDC, 0, 255, widths))
        std::fill(std::begin(widths), std::end(widths), metrics.tmMaxCharWidth);
    ::SelectObject(hDC, hOld);
    if (hFont != nullptr)
        ::DeleteObject(hFont);
    // The rich edit's default tab stops: every half inch.
    cost.tabStop = static_cast<uint16_t>(std::clamp(::MulDiv(720, ::GetDeviceCaps(hDC, LOGPIXELSX), 1440), 1, 0xFFFF));
    ::ReleaseDC(m_richEdit.GetSafeHwnd(), hDC);
    for (size_t c = 0; c < cost.latinWidths.size(); ++c)
        cost.latinWidths[c] = static_cast<uint16_t>(std::clamp<INT>(widths[c], 0, 0xFFFF));
    cost.otherWidth = static_cast<uint16_t>(std::clamp<LONG>(metrics.tmMaxCharWidth, 1, 0xFFFF));
    return cost;
}

preview::RtfPieceLimits CAdobeReaderView::RtfPiecesInViewFont()
{
    preview::RtfPieceLimits limits = kRtfPieces;
    limits.givenFace = kFontFace;
    // The height of the font's letters in half points, as RTF gives sizes (its
    // height of 15 pixels is its cells', letters and the room above them).
    HDC hDC = ::GetDC(m_richEdit.GetSafeHwnd());
    HGDIOBJ hOld = ::SelectObject(hDC, m_pFont->GetSafeHandle());
    TEXTMETRICW metrics{};
    const int letters = ::GetTextMetricsW(hDC, &metrics) ? metrics.tmHeight - metrics.tmInternalLeading
                                                         : kFontHeightPixels;
    const int pixelsPerInch = std::max(1, ::GetDeviceCaps(hDC, LOGPIXELSY));
    limits.givenFontHalfPoints = std::clamp<long>(::MulDiv(letters, 144, pixelsPerInch), 1, limits.largestFontHalfPoints);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(m_richEdit.GetSafeHwnd(), hDC);
    return limits;
}

BOOL CAdobeReaderView::BeginText(std::wstring shown, uint64_t modelled, uint64_t modelledShorter)
{
    CPreviewSession* pSession = FindPreviewSession(this);
    // The view holds the text as it is shown until all of it is in.
    m_heldCharge = preview::BudgetCharge(pSession != nullptr ? pSession->Budget : nullptr,
                                         shown.size() * sizeof(wchar_t));
    if (!m_heldCharge)
    {
        if (pSession != nullptr)
            pSession->ReportBeyondBudget(L"The text is larger than the preview can hold.");
        EndWithNotice(L"The text is larger than the preview can hold.");
        return FALSE;
    }
    m_pendingText = std::move(shown);
    m_textStartWorkingSet = std::max<uint64_t>(1, m_viewStartWorkingSet);
    m_pendingOffset = 0;
    m_linesShown = 0;
    m_displayLineLength = kLongestDisplayLine;
    m_modelledText = modelled;
    m_modelledShorterText = modelledShorter;
    m_chargedWrapWidth = m_textCost.wrapWidth;
    m_chargedLayoutBytes = 0;
    m_shownParagraphs.clear();
    // Room for the notice under a text the model says may not fit, made while the
    // rich edit is empty.
    m_noticeBelowText = m_pieceCost.Expected(modelled) > Room();
    if (m_noticeBelowText)
    {
        const CRect place = RichEditRect();
        m_richEdit.MoveWindow(&place, FALSE);
    }
    return !m_pendingText.empty();
}

void CAdobeReaderView::WeighDisplayLineLength()
{
    if (m_displayLineLength == kShorterDisplayLine || m_pendingOffset >= m_pendingText.size())
        return;
    // The rest as the worker modelled it, as it is and broken shorter: what the
    // pieces in so far were modelled at is not the rest's.
    const auto rest = [&](uint64_t whole) {
        return m_pieceCost.Expected(whole > m_chargedLayoutBytes ? whole - m_chargedLayoutBytes : 0);
    };
    const uint64_t asItIs = rest(m_modelledText);
    if (asItIs <= Room())
        return;
    if (rest(m_modelledShorterText) < asItIs)
        BreakRestShorter();
}

BOOL CAdobeReaderView::BreakRestShorter()
{
    if (m_displayLineLength == kShorterDisplayLine || m_pendingOffset >= m_pendingText.size())
        return FALSE;
    const std::u16string_view rest(reinterpret_cast<const char16_t*>(m_pendingText.data()) + m_pendingOffset,
                                   m_pendingText.size() - m_pendingOffset);
    const std::u16string shorter = preview::BreakLongLines(rest, kShorterDisplayLine);
    m_displayLineLength = kShorterDisplayLine;
    if (shorter.size() == rest.size())
        return FALSE;
    m_pendingText.resize(m_pendingOffset);
    m_pendingText.append(shorter.begin(), shorter.end());
    return TRUE;
}

BOOL CAdobeReaderView::AfterSlowPiece()
{
    if (m_lastPieceMilliseconds < kSlowPieceMilliseconds / 3)
    {
        m_textPieceChars = std::min(kTextPieceChars, m_textPieceChars * 2);
        m_textPieceLines = std::min(kTextPieceLines, m_textPieceLines * 2);
        return TRUE;
    }
    if (m_lastPieceMilliseconds <= kSlowPieceMilliseconds)
        return TRUE;
    if (BreakRestShorter())
        return TRUE;
    if (m_textPieceChars > kLeastTextPieceChars || m_textPieceLines > kLeastTextPieceLines)
    {
        m_textPieceChars = std::max(kLeastTextPieceChars, m_textPieceChars / 2);
        m_textPieceLines = std::max(kLeastTextPieceLines, m_textPieceLines / 2);
        return TRUE;
    }
    return m_lastPieceMilliseconds <= kSlowestPieceMilliseconds;
}

void CAdobeReaderView::InsertAtEnd(const std::function<void()>& insert)
{
    ChangeKeepingView([&] {
        m_richEdit.SendMessage(EM_SETSEL, -1, -1);
        insert();
    });
}

void CAdobeReaderView::ChangeKeepingView(const std::function<void()>& change)
{
    CHARRANGE selection{};
    m_richEdit.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const LRESULT firstLine = m_richEdit.SendMessage(EM_GETFIRSTVISIBLELINE);
    m_richEdit.SendMessage(WM_SETREDRAW, FALSE);
    // A read-only rich edit may refuse to replace its selection, even for its owner.
    m_richEdit.SetReadOnly(FALSE);
    change();
    m_richEdit.SetReadOnly(TRUE);
    m_richEdit.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const LRESULT nowFirst = m_richEdit.SendMessage(EM_GETFIRSTVISIBLELINE);
    if (nowFirst != firstLine)
        m_richEdit.SendMessage(EM_LINESCROLL, 0, firstLine - nowFirst);
    m_richEdit.SendMessage(WM_SETREDRAW, TRUE);
    m_richEdit.Invalidate();
    PlaceCaretAtSelection(selection);
}

BOOL CAdobeReaderView::AppendPendingPiece()
{
    return m_pProof != nullptr ? AppendPendingRtf() : AppendPendingText();
}

BOOL CAdobeReaderView::AppendPendingText()
{
    if (m_richEdit.GetSafeHwnd() == nullptr || m_pendingOffset >= m_pendingText.size())
    {
        m_pendingText = std::wstring();
        return FALSE;
    }
    const std::u16string_view text(reinterpret_cast<const char16_t*>(m_pendingText.data()), m_pendingText.size());
    // A share of what is left, so that a piece that takes more than expected does
    // not take the budget's margin; or one line, when the line alone is more.
    const uint64_t room = Room();
    preview::TextPiece piece = preview::NextTextPiece(text, m_pendingOffset, m_textCost, m_textPieceLines,
                                                      m_textPieceChars,
                                                      m_pieceCost.MostModelled(room / kPieceShareOfRoom));
    if (piece.lines == 0)
        piece = preview::NextTextPiece(text, m_pendingOffset, m_textCost, 1, m_textPieceChars,
                                       m_pieceCost.MostModelled(room));
    bool charged = true;
    const std::wstring part = m_pendingText.substr(m_pendingOffset, piece.end - m_pendingOffset);
    if (piece.lines == 0 ||
        !InsertMeasured(piece.modelled,
                        [&] { m_richEdit.SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(part.c_str())); },
                        charged))
    {
        SayLinesLeftOut();
        return FALSE;
    }
    // Each paragraph's length, width and runs, to charge the rows it takes at another width.
    for (size_t at = m_pendingOffset; at < piece.end;)
    {
        size_t end = m_pendingText.find_first_of(L"\r\n", at);
        if (end == std::wstring::npos || end > piece.end)
            end = piece.end;
        const std::u16string_view paragraph = text.substr(at, end - at);
        m_shownParagraphs.push_back({static_cast<uint32_t>(paragraph.size()),
                                     static_cast<uint32_t>(std::min<uint64_t>(m_textCost.Width(paragraph), UINT32_MAX)),
                                     static_cast<uint32_t>(preview::RichEditTextCost::ScriptRuns(paragraph))});
        at = end + (m_pendingText.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
    }
    m_chargedLayoutBytes += piece.modelled;
    m_linesShown += piece.lines;
    const bool first = m_pendingOffset == 0;
    m_pendingOffset = piece.end;
    if (!charged || !AfterSlowPiece())
    {
        SayLinesLeftOut();
        return FALSE;
    }
    if (first)
        WeighDisplayLineLength();
    if (m_pendingOffset < m_pendingText.size())
        return TRUE;
    m_pendingText = std::wstring();
    return FALSE;
}

BOOL CAdobeReaderView::AppendPendingRtf()
{
    if (m_richEdit.GetSafeHwnd() == nullptr || !RtfPiecesPending())
        return EndOfRtfPieces();
    preview::RtfProvenPiece& piece = m_pProof->pieces[m_nextRtfPiece++];
    const uint64_t modelled =
        piece.bytes.size() + piece.characters * kRichEditBytesPerCharacter + piece.runs * kRichEditBytesPerRun;
    bool charged = true;
    // Given in the view's font: nothing is set on it after it went in.
    const BOOL inserted = InsertMeasured(modelled, [&] {
        m_richEdit.StreamInBytes(piece.bytes.data(), piece.bytes.size(), SF_RTF | SFF_SELECTION);
    }, charged);
    std::string().swap(piece.bytes);
    if (!inserted || !charged || m_lastPieceMilliseconds > kSlowestPieceMilliseconds)
    {
        SayLeftOut();
        return FALSE;
    }
    if (RtfPiecesPending())
        return TRUE;
    return EndOfRtfPieces();
}

void CAdobeReaderView::PlaceCaretAtSelection(const CHARRANGE& selection)
{
    // The control set its caret while the view stood elsewhere, and the view came
    // back with drawing off, which moves no caret. A selection shows none.
    if (::GetFocus() != m_richEdit.GetSafeHwnd() || selection.cpMin != selection.cpMax)
        return;
    POINTL at{};
    m_richEdit.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), selection.cpMin);
    ::SetCaretPos(at.x, at.y);
}

void CAdobeReaderView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kPlacePicturesTimer)
    {
        // As pieces, never while the reader holds the button in the text.
        if (::GetCapture() != m_richEdit.GetSafeHwnd() && !PlaceReadyPictures())
            KillTimer(kPlacePicturesTimer);
        return;
    }
    if (nIDEvent != kAppendTextTimer)
    {
        CView::OnTimer(nIDEvent);
        return;
    }
    // Nothing is added while the reader holds the button in the text (selecting, or
    // about to): a piece put in keeps the selection only by setting it again.
    if (::GetCapture() == m_richEdit.GetSafeHwnd())
        return;
    // A tick ends by the wall clock: it is the window's turn to answer input, which
    // waits by the wall clock. Each piece is judged by its processor time.
    const DWORD start = ::GetTickCount();
    BOOL more = TRUE;
    while (more && ::GetTickCount() - start < kTextTickMilliseconds)
        more = AppendPendingPiece();
    if (!more)
        KillTimer(kAppendTextTimer);
}

CRect CAdobeReaderView::RichEditRect() const
{
    CRect client;
    GetClientRect(&client);
    // A rich edit wraps its whole text at every change of width, one row per
    // character when it has no width at all: a large file then takes gigabytes
    // and minutes. However narrow the view, the text keeps a readable width
    // and the view clips the rest.
    if (client.Width() < kMinimumTextWidth)
        client.right = client.left + kMinimumTextWidth;
    if (m_noticeBelowText)
        client.bottom = std::max(client.top, client.bottom - CLeftOutNotice::kHeight);
    return client;
}

CRect CAdobeReaderView::WithinChargedRows(CRect place)
{
    if (m_chargedWrapWidth <= 0)
        return place;
    CRect now, format;
    m_richEdit.GetWindowRect(&now);
    m_richEdit.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int wrap = place.Width() - (now.Width() - format.Width());
    if (wrap >= m_chargedWrapWidth)
        return place;
    // Narrower, the paragraphs take more rows: charged, or the text keeps its width
    // and the view clips it.
    uint64_t bytes = 0;
    for (const ShownParagraph& paragraph : m_shownParagraphs)
        bytes += preview::RichEditTextCost::ParagraphBytes(
            paragraph.characters, preview::RichEditTextCost::Rows(paragraph.width, std::max(wrap, 1)), paragraph.runs);
    if (bytes > m_chargedLayoutBytes && !m_heldCharge.Grow(m_pieceCost.Expected(bytes - m_chargedLayoutBytes)))
    {
        place.right = place.left + now.Width();
        return place;
    }
    m_chargedLayoutBytes = std::max(bytes, m_chargedLayoutBytes);
    m_chargedWrapWidth = wrap;
    return place;
}

void CAdobeReaderView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    FillClientWith(*this, &m_pdfControl);
    if (m_richEdit.GetSafeHwnd() == nullptr)
        return;
    const CRect place = WithinChargedRows(RichEditRect());
    m_richEdit.MoveWindow(&place, TRUE);
    if (m_notice.IsSaying())
    {
        CRect line = place;
        if (m_noticeBelowText)
            line.bottom = place.bottom + CLeftOutNotice::kHeight;
        line.top = std::max(place.top, line.bottom - CLeftOutNotice::kHeight);
        ::SetWindowPos(m_notice.GetSafeHwnd(), HWND_TOP, line.left, line.top, line.Width(), line.Height(),
                       SWP_NOACTIVATE);
    }
}
