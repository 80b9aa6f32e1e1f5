// The viewer of documents: PDF in the PDF viewer control, RTF in a read-only rich
// edit, Word documents as RTF made by Word (or by the Office text converters), Excel
// workbooks as RTF made by the converters, the first member of a gzip file as text,
// and every other file as plain text read in its own encoding.
#pragma once

#include "Framework.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CArchiveFile.h"
#include "CLeftOutNotice.h"
#include "CLoadingNotice.h"
#include "CPreviewRichEdit.h"
#include "CTextFileReader.h"
#include "MeasuredCost.h"
#include "PreviewBudget.h"
#include "RichEditTextCost.h"
#include "RtfPieces.h"
#include "ReaderFile.h"
#include "RtfProof.h"
#include "CViewerWork.h"

class CAdobeReaderView : public CView
{
    DECLARE_DYNCREATE(CAdobeReaderView)
public:
    static constexpr UINT kPdfControlId = 182;
    static constexpr UINT kRichEditId = 183;
    static constexpr LPCTSTR kPdfControlClsid = L"{D8D3A8F6-46EF-4424-AE49-4376F1FE1EB4}";
    // The narrowest width the text is wrapped to, in pixels.
    static constexpr int kMinimumTextWidth = 200;
    // A plain text goes into the rich edit in pieces of about this many characters,
    // on the ticks of a timer, so that the window answers while a large file
    // arrives: given whole, a rich edit lays out a text of megabytes for minutes.
    // Timer ticks come only when no input or painting waits (a chain of posted
    // messages would go before both, and hold the reader's clicks until the end).
    static constexpr size_t kTextPieceChars = 65536;
    // A piece holds at most this many lines: the rich edit takes longer for each
    // line the more lines one insertion holds (32,768 empty lines took 27 s).
    static constexpr size_t kTextPieceLines = 1024;
    // The rich edit lays out a paragraph whole at every change to it, in a time that
    // grows faster than the paragraph's length: a line of megabytes (minified XML or
    // JSON, an embedded blob, a log) held the window for minutes. Longer lines are
    // shown broken into lines of at most this many characters, or, where the text
    // measured so far says the rest would not fit the budget so and would fit
    // better so, of the shorter length: what the rich edit holds for a paragraph
    // grows with its length times its rows (Wine's held three times as much a
    // character for lines of 1,024 as for lines of 256).
    static constexpr size_t kLongestDisplayLine = 1024;
    static constexpr size_t kShorterDisplayLine = 256;
    static constexpr UINT_PTR kAppendTextTimer = 0x183;
    // Kept free of the budget while text goes in: what the rich edit takes beyond the
    // private bytes a piece is measured by (the pages its heap touches as it grows,
    // its share of the system's drawing memory) showed as up to 30 MB more in use.
    static constexpr uint64_t kUnmeasuredHeadroom = uint64_t{32} << 20;
    // How long one tick may go on adding pieces before the window's other work.
    static constexpr DWORD kTextTickMilliseconds = 100;
    // The pieces are judged by the processor time the window's thread spent on them
    // (ThreadCpuTime.h), not by the wall clock, which beside a busy program reads each
    // piece twice as long or longer and would show a fraction of the text.
    // A piece of text that took longer than this makes the next ones smaller: its
    // long lines broken at the shorter length (Wine's rich edit took 250 ms for 64
    // lines of 1,024 letters with no space among them, 140 ms for their characters
    // in lines of 256), then fewer characters and lines a piece, down to the least;
    // one that took less than a third of it makes the next ones larger, up to the
    // most. The first piece, which goes in before the view is first shown, is small.
    static constexpr ULONGLONG kSlowPieceMilliseconds = 150;
    static constexpr size_t kLeastTextPieceChars = 4096;
    static constexpr size_t kLeastTextPieceLines = 16;
    static constexpr size_t kFirstTextPieceChars = 8192;
    static constexpr size_t kFirstTextPieceLines = 128;
    // A piece that took longer than this, once pieces are as small as they get (an
    // RTF document's after its first), ends the adding: a rich edit takes longer for
    // each piece the more it holds of some documents (Wine's, of tables in tables),
    // and the window must answer within a second.
    static constexpr ULONGLONG kSlowestPieceMilliseconds = 600;
    // A plain text may take the process's working set this far above what it was when
    // the view was made (before the file was read), measured before and after each piece: Wine's rich edit
    // holds some 124 bytes a character of ordinary lines (a text of 5 MB took 630 MB:
    // each line a paragraph of runs split where letters, digits and punctuation meet),
    // more for lines of many runs, so the first lines that fit are shown and
    // the notice says how many. Well under the 300 MB a preview may take above the
    // idle program, for what grows after the last piece (painting, the system's caches).
    static constexpr uint64_t kTextWorkingSetBytes = uint64_t{240} << 20;
    // A piece is expected to take at most this share of what the budget has left,
    // so that a piece that takes more than expected stays within the budget's margin.
    static constexpr uint64_t kPieceShareOfRoom = 4;
    // A model of what the rich edit holds for each character of an RTF document it is
    // given, the estimate a piece is charged at before it goes in (what it really
    // took is measured as it goes in): its runs, rows and glyphs besides the text,
    // some 60 bytes a character in lines of 80 and 100 in lines of 256 (Wine's; more
    // the longer the paragraph), and for each run of characters in one formatting
    // (a document of a bold word in every second one held 290 bytes a character).
    static constexpr uint64_t kRichEditBytesPerCharacter = 100;
    static constexpr uint64_t kRichEditBytesPerRun = 1024;
    // The view's font: every text is shown in it, an RTF document's pieces given in
    // it (RtfPiecesInViewFont).
    static constexpr char kFontFace[] = "Arial";
    static constexpr int kFontHeightPixels = 15;
    // An RTF document goes in as pieces of some 16,000 characters (a rich edit reads
    // RTF ten times slower than text), or of some 1,000 runs of formatting (a line
    // of a word a run took the window's thread most of a second a piece of 16,000),
    // with paragraphs broken at 256 characters: the rich edit holds more for each
    // character of a longer paragraph.
    static constexpr preview::RtfPieceLimits kRtfPieces{256, 16384, 256, 64 * 1024, preview::kLargestFontHalfPoints,
                                                        1024};
    // The most of a document's file that is read.
    static constexpr uint64_t kLargestDocumentBytes = 64ull * 1024 * 1024;
    // How long the worker may take to prove a document before the rich edit gets the
    // part proven by then, or to make a text ready before the preview gives it up (a
    // file of the preview's size limit takes a small part of it).
    static constexpr std::chrono::milliseconds kReadingTime{10000};
    // A document's pictures come after its words: each is decoded on a worker of
    // its own, one after another, while its placeholder holds its place, and put
    // in on timer ticks once every word is in, a few a tick, so that the window
    // answers between them (Wine's rich edit lays out the paragraph of each picture
    // put in). The worker says that pictures wait with one message at a time.
    static constexpr UINT kPictureReadyMessage = WM_APP + 0x2E8;
    static constexpr UINT_PTR kPlacePicturesTimer = 0x184;
    static constexpr size_t kPicturesPerTick = 8;
    static constexpr ULONGLONG kPicturesTickMilliseconds = 50;
    // How long the pictures may take in all before those not yet decoded are left out.
    static constexpr std::chrono::milliseconds kPicturesTime{120000};

    CAdobeReaderView() = default;
    ~CAdobeReaderView() override;

    CPreviewRichEdit& GetRichEdit() { return m_richEdit; }
    const CLeftOutNotice& GetNotice() const { return m_notice; }
    // 1 when Word wrote the temporary RTF file.
    int ConvertWordToRtf(const CString& strPath);
    // The first member of a gzip, tar-in-gzip or ZIP file as text of the ANSI code
    // page; empty, with the preview marked failed, when it cannot be read.
    CString ReadFirstArchiveEntry(const CString& strPath);

    void OnDraw(CDC*) override {}
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnWorkEnded(WPARAM wParam, LPARAM);
    afx_msg LRESULT OnPictureReady(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    int ShowPdf(const CString& strPath);
    void ShowRtf(const CString& strPath);
    void ShowWordDocument(const CString& strPath);
    void ShowThroughConverters(const CString& strPath, const CString& rtfPath);
    void ShowSpreadsheet(const CString& strPath, const CString& extension);
    void ShowCompressedFile(const CString& strPath);
    int ShowText(const CString& strPath);
    // Has a worker read an RTF file (charged to the budget) and prove it; its first
    // piece goes in when it is proven, the rest on timer ticks after. A file that is
    // no RTF goes in as text. FALSE when the file cannot be opened or the budget
    // cannot take it. A `temporary` file (a copy a converter made) is removed once read.
    BOOL StreamInRtfFile(const CString& strPath, bool temporary = false);
    // The first proven piece in; FALSE when it gives nothing.
    BOOL StreamInFirstPiece();
    // Starts adding the rest of an RTF document or a plain text on timer ticks.
    void ContinueAfterFirstPiece();
    // Adds the next piece of the RTF document or of the plain text; FALSE once the
    // whole is in, or the budget holds no more.
    BOOL AppendPendingPiece();
    BOOL AppendPendingText();
    BOOL AppendPendingRtf();
    // Inserts at the end of the text while the reader keeps the selection and the
    // lines in view.
    void InsertAtEnd(const std::function<void()>& insert);
    // Changes the text while the reader keeps the selection and the lines in view.
    void ChangeKeepingView(const std::function<void()>& change);
    // Inserts a piece the model puts at `modelled` bytes, when what it is expected to
    // take fits the budget (FALSE, nothing inserted, when it does not), and charges
    // what the rich edit really took, measured; `charged` is false when the budget
    // could not take that. The milliseconds the piece took are kept.
    BOOL InsertMeasured(uint64_t modelled, const std::function<void()>& insert, bool& charged);
    // What the budget has left for the text: for a plain text, what the working set
    // may still grow by.
    uint64_t Room();
    // Takes a plain text, broken for display and modelled whole (as it is and broken
    // shorter), to be shown piece by piece, charging what the view holds of it;
    // FALSE when the budget cannot hold even that.
    BOOL BeginText(std::wstring shown, uint64_t modelled, uint64_t modelledShorter);
    // After the first piece: breaks the rest of the text's long lines shorter when,
    // at the cost measured, it would not fit the budget as it is and would fit better so.
    void WeighDisplayLineLength();
    // Breaks the long lines of the text still to go in at the shorter length; FALSE
    // when they are already, or none is longer.
    BOOL BreakRestShorter();
    // After a piece of text that held the window: the next ones smaller. FALSE when
    // they are as small as they get and this one held it too long to go on.
    BOOL AfterSlowPiece();
    // What the rich edit holds for a plain text at its width and in the view's font.
    preview::RichEditTextCost TextCost();
    // The pieces of an RTF document given in the view's font, in place of the
    // document's: the rich edit lays each piece out once, as it is shown. (Set in the
    // view's font after it went in, each piece was laid out twice, and Wine's rich
    // edit took longer for each piece the more the document held, its heap's free
    // blocks searched through at every allocation: a third of a second of the
    // window's thread a piece of 1,000 formatted words, 5 MB into a document.)
    preview::RtfPieceLimits RtfPiecesInViewFont();
    // Says under the text what is left out, and ends the adding.
    void EndWithNotice(const CString& text);
    void SayLeftOut();
    void SayLinesLeftOut();
    // Says a sentence for each reason pictures of the document are left out.
    void SayPicturesLeftOut();
    // Says that cells past a row's most, or tables nested past the deepest, are
    // shown otherwise than the document has them.
    void SaySimplified();
    // After the last proven piece: ends the adding, saying the rest is left out
    // when the proof did not reach the document's end. FALSE.
    BOOL EndOfRtfPieces();
    // Puts the caret back at the reader's empty selection after a piece was added.
    void PlaceCaretAtSelection(const CHARRANGE& selection);
    BOOL CreateRichEdit();
    // The rich edit's place: the client area, never narrower than the minimum text width.
    CRect RichEditRect() const;
    // The place, or one as wide as the rich edit is now when the plain text's
    // paragraphs would take more rows there than the budget holds.
    CRect WithinChargedRows(CRect place);
    void FinishRichEdit();
    static CString TemporaryPath(LPCTSTR name);
    static CString TemporaryRtfPath();

    CWnd m_pdfControl;
    CPreviewRichEdit m_richEdit;
    preview::CArchiveFile m_archive;
    CFont* m_pFont = nullptr;
    // The plain text, broken for display from the offset on, that goes in piece by
    // piece; the display lines shown so far; the length its long lines are broken at.
    std::wstring m_pendingText;
    size_t m_pendingOffset = 0;
    size_t m_linesShown = 0;
    size_t m_displayLineLength = kLongestDisplayLine;
    size_t m_textPieceChars = kFirstTextPieceChars;
    size_t m_textPieceLines = kFirstTextPieceLines;
    // The working set when the plain text began to go in (0 on the RTF road, whose
    // pieces are charged to the budget).
    uint64_t m_textStartWorkingSet = 0;
    uint64_t m_viewStartWorkingSet = 0;
    // The window thread's processor time the last piece took.
    ULONGLONG m_lastPieceMilliseconds = 0;
    preview::RichEditTextCost m_textCost;
    // What the rich edit was measured to hold for the pieces given so far.
    preview::MeasuredCost m_pieceCost;
    // The file read on the viewers' worker road (CViewerWork) while the view says
    // that it is loading: an RTF document proven, or a plain text read, decoded,
    // broken for display and modelled, from the file's reader or from bytes of the
    // ANSI code page. What the work makes waits in the pending record until its end.
    struct TextReading
    {
        std::unique_ptr<preview::CTextFileReader> reader;
        std::string ansiBytes;
        preview::RichEditTextCost cost;
        std::wstring shown;
        uint64_t modelled = 0;
        uint64_t modelledShorter = 0;
        preview::WorkEnd ended = preview::WorkEnd::kNone;
        bool read = false;  // the work ran to its end
    };
    // A document file read, then proven as RTF, or, when it is no RTF, read as text.
    struct DocumentReading
    {
        std::shared_ptr<preview::RtfProof> proof;
        std::shared_ptr<TextReading> text;
        bool isText = false;  // no RTF: read as text
    };
    void ReadDocumentOnWorker(std::unique_ptr<preview::ReaderFile> file, uint64_t length,
                              std::filesystem::path removeAfter);
    void ReadTextOnWorker(std::shared_ptr<TextReading> reading);
    // On the worker: the text read, decoded, broken for display and modelled.
    static void PrepareTextReading(TextReading& reading, preview::WorkGate& gate);
    void ShowProvenDocument(std::shared_ptr<preview::RtfProof> proof);
    void ShowReadText(TextReading& reading);
    // Leaves the reading and whatever of the document is still to go in.
    void StopReading();
    // Whether proven pieces wait to go in.
    bool RtfPiecesPending() const;
    // The document's pictures decoded on the worker, in the document's order, each
    // with its number among the placeholders, waiting for the window's thread.
    struct PictureArrivals
    {
        std::mutex lock;
        std::deque<std::pair<size_t, preview::RtfPlacedPicture>> ready;
        bool posted = false;  // a message says that pictures wait
    };
    void DecodePicturesOnWorker(std::vector<preview::RtfPendingPicture> pictures);
    // Starts putting pictures in, once every word is in and pictures wait.
    void ResumePictures();
    // Puts in the pictures that wait, a few a tick; FALSE once none waits.
    BOOL PlaceReadyPictures();
    // Where the placeholders stand in the text, found once every word is in.
    void FindPlaceholders();
    // Whether words of the document are still to go in.
    bool WordsPending() const;
    void StopPictures();
    CViewerWork m_pictureWork;
    std::shared_ptr<PictureArrivals> m_pArrivals;
    std::vector<LONG> m_placeholderAt;
    bool m_placeholdersFound = false;
    // What the pictures put in or left out so far changed the text's length by,
    // before the next placeholder.
    LONG m_placeholderShift = 0;
    preview::RtfPicturesLeftOut m_picturesLeftOut;
    // The notice says that the rest of the file is left out: it says nothing else.
    bool m_restLeftOut = false;
    CViewerWork m_reading;
    CLoadingNotice m_loading;
    std::shared_ptr<DocumentReading> m_pPendingDocument;
    std::shared_ptr<TextReading> m_pPendingText;
    // The proven document whose pieces go in on timer ticks.
    std::shared_ptr<preview::RtfProof> m_pProof;
    // What the model put the whole text at, as it is and broken shorter.
    uint64_t m_modelledText = 0;
    uint64_t m_modelledShorterText = 0;
    size_t m_nextRtfPiece = 0;
    // What the view holds of the file and what the rich edit holds of it.
    preview::BudgetCharge m_heldCharge;
    CLeftOutNotice m_notice;
    // A plain text's paragraphs shown (their characters, width on one row and runs
    // of script), the width they were charged as wrapped to and what they were charged.
    struct ShownParagraph
    {
        uint32_t characters;
        uint32_t width;
        uint32_t runs;
    };
    static_assert(sizeof(ShownParagraph) <= preview::RichEditTextCost::kViewBytesPerParagraph,
                  "each paragraph's record is charged with it");
    std::vector<ShownParagraph> m_shownParagraphs;
    int m_chargedWrapWidth = 0;
    uint64_t m_chargedLayoutBytes = 0;
    // The notice lies below a plain text that may not fit (room is made before any
    // line goes in: a rich edit given a new size lays its whole text out again);
    // over the bottom of a document, which it comes to while the rich edit holds
    // most of it.
    bool m_noticeBelowText = false;
};
