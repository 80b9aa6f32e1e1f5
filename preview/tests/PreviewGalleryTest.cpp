// The preview pane in its gallery frame on a real display, showing files made at
// test time: a viewer per kind, the large-file and no-preview views, and damaged
// files of each kind, which give the no-preview view with their reason. Windows
// are found by class and id, pixels sampled on the screen, and a screenshot of
// each preview written beside the results.
#include "CAdobeReaderView.h"
#include "CAviView.h"
#include "CColorTable.h"
#include "CCorrupted_NoPreview_View.h"
#include "CDBF_View.h"
#include "CDaoTreeView.h"
#include "CMDBListView.h"
#include "CMDB_View.h"
#include "CSplitterPanel.h"
#include "CDFXView.h"
#include "CCustomHTMLViewer.h"
#include "CHtml_View.h"
#include "CImage_View.h"
#include "CLargeFileView.h"
#include "CMyListCtrl.h"
#include "CMyMedia.h"
#include "CPSDViewView.h"
#include "CTextView.h"
#include "CThumbView.h"
#include "PdfViewerControlStandIn.h"
#include "PreviewGallery.h"
#include "RarTestWriter.h"
#include "ResourceIds.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <thread>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using preview::PreviewSlot;

namespace
{

class PreviewGalleryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // OLE as the program starts it: drop targets need more than COM.
        ::OleInitialize(nullptr);
        s_pGallery = new CPreviewGallery;
        ASSERT_TRUE(s_pGallery->Create(CRect(20, 20, 820, 560)));
        // Other programs may share the display: the frame stays above them while sampled.
        ::SetWindowPos(s_pGallery->GetFrame()->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Pump();
    }
    static void TearDownTestSuite()
    {
        delete s_pGallery;
        s_pGallery = nullptr;
        ::OleUninitialize();
    }
    static void Pump()
    {
        for (int i = 0; i < 10; ++i)
        {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            ::Sleep(10);
        }
    }
    // The document view's text once it has come: the view reads and proves its file
    // on a worker and puts it in when that is done. Empty when it did not come.
    static CString DocumentText()
    {
        CString text;
        for (int i = 0; i < 2000 && text.IsEmpty(); ++i)
        {
            Pump();
            CAdobeReaderView* pView = Viewer<CAdobeReaderView>(PreviewSlot::kDocument);
            CWnd* pEdit = pView != nullptr ? pView->GetDlgItem(CAdobeReaderView::kRichEditId) : nullptr;
            if (pEdit == nullptr)
                break;
            pEdit->GetWindowText(text);
        }
        return text;
    }
    static std::wstring File(const wchar_t* name)
    {
        return (std::filesystem::absolute(L"files") / name).wstring();
    }
    // Pumps until the image view's decoder has answered (it decodes in a process
    // of its own while the view says it is loading), for at most 30 s.
    static void WaitForPicture()
    {
        const ULONGLONG start = ::GetTickCount64();
        for (;;)
        {
            auto* pView = Viewer<CImage_View>(PreviewSlot::kImage);
            if (pView == nullptr || !pView->IsLoading() || ::GetTickCount64() - start > 30000)
                break;
            Pump();
        }
        Pump();
    }
    // Shows the file, lets it paint, and writes the screenshot.
    static void Show(const wchar_t* name, const wchar_t* screenshot = nullptr)
    {
        ::SetForegroundWindow(s_pGallery->GetFrame()->GetSafeHwnd());
        s_pGallery->Show(File(name));
        Pump();
        // Viewers that read their file on a worker: until it is in, and what it makes shown.
        for (int waited = 0; waited < 1000 && ViewerLoading(); ++waited)
            Pump();
        Pump();
        WaitForPicture();
        if (screenshot != nullptr)
        {
            EXPECT_TRUE(CaptureWindowToBmp(s_pGallery->GetFrame()->GetSafeHwnd(), screenshot));
        }
    }
    static bool ViewerLoading()
    {
        auto* pPicture = Viewer<CTextView>(PreviewSlot::kPicture);
        auto* pArchive = Viewer<CMyListCtrl>(PreviewSlot::kArchive);
        auto* pTable = Viewer<CDBF_View>(PreviewSlot::kDbf);
        auto* pPhotoshop = Viewer<CPSDViewView>(PreviewSlot::kPsd);
        auto* pDrawing = Viewer<CDFXView>(PreviewSlot::kDxf);
        return (pPicture != nullptr && pPicture->IsLoading()) || (pArchive != nullptr && pArchive->IsLoading()) ||
               (pTable != nullptr && pTable->IsLoading()) || (pPhotoshop != nullptr && pPhotoshop->IsLoading()) ||
               (pDrawing != nullptr && pDrawing->IsLoading());
    }
    static CMainPreviewView& Host() { return *s_pGallery->GetHost(); }
    template <class View>
    static View* Viewer(PreviewSlot slot)
    {
        return dynamic_cast<View*>(Host().GetViewer(slot));
    }
    static CCorrupted_NoPreview_View* NoPreview() { return Viewer<CCorrupted_NoPreview_View>(PreviewSlot::kNoPreview); }
    static COLORREF ScreenPixel(CWnd* pWnd, int x, int y)
    {
        POINT point{x, y};
        ::ClientToScreen(pWnd->GetSafeHwnd(), &point);
        HDC screen = ::GetDC(nullptr);
        const COLORREF color = ::GetPixel(screen, point.x, point.y);
        ::ReleaseDC(nullptr, screen);
        return color;
    }
    // Whether any pixel of the window on the screen has the colour: one copy of the
    // screen into memory, searched there.
    static bool ShowsColour(CWnd* pWnd, COLORREF color)
    {
        CRect client;
        pWnd->GetClientRect(&client);
        POINT origin{0, 0};
        ::ClientToScreen(pWnd->GetSafeHwnd(), &origin);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = client.Width();
        info.bmiHeader.biHeight = -client.Height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bool found = false;
        if (bitmap != nullptr && bits != nullptr)
        {
            HGDIOBJ old = ::SelectObject(memory, bitmap);
            ::BitBlt(memory, 0, 0, client.Width(), client.Height(), screen, origin.x, origin.y, SRCCOPY);
            ::GdiFlush();
            const auto* pixels = static_cast<const uint32_t*>(bits);
            const uint32_t wanted = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
            for (size_t i = 0, n = static_cast<size_t>(client.Width()) * client.Height(); i < n && !found; ++i)
                found = (pixels[i] & 0xFFFFFF) == wanted;
            ::SelectObject(memory, old);
            ::DeleteObject(bitmap);
        }
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
        return found;
    }
    // Where the pixels of the colour (each of red, green and blue within 8) lie in
    // the window on the screen: the rectangle around them all, empty when none.
    static CRect ColourBounds(CWnd* pWnd, COLORREF color)
    {
        CRect client;
        pWnd->GetClientRect(&client);
        CRect bounds(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        POINT origin{0, 0};
        ::ClientToScreen(pWnd->GetSafeHwnd(), &origin);
        ::BitBlt(memory, 0, 0, client.Width(), client.Height(), screen, origin.x, origin.y, SRCCOPY);
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
            {
                const COLORREF shown = ::GetPixel(memory, x, y);
                if (std::abs(GetRValue(shown) - GetRValue(color)) > 8 || std::abs(GetGValue(shown) - GetGValue(color)) > 8 ||
                    std::abs(GetBValue(shown) - GetBValue(color)) > 8)
                    continue;
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
        return bounds.left == INT_MAX ? CRect() : bounds;
    }
    static CString ListText(HWND hList, int item, int column)
    {
        wchar_t text[256] = {};
        LVITEMW lvItem{};
        lvItem.iSubItem = column;
        lvItem.pszText = text;
        lvItem.cchTextMax = 256;
        ::SendMessageW(hList, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&lvItem));
        return text;
    }
    static int ColumnCount(HWND hList)
    {
        HWND hHeader = reinterpret_cast<HWND>(::SendMessageW(hList, LVM_GETHEADER, 0, 0));
        return static_cast<int>(::SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0));
    }
    static CString ColumnHeading(HWND hList, int column)
    {
        wchar_t text[64] = {};
        LVCOLUMNW lvColumn{};
        lvColumn.mask = LVCF_TEXT;
        lvColumn.pszText = text;
        lvColumn.cchTextMax = 64;
        ::SendMessageW(hList, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&lvColumn));
        return text;
    }
    static int ItemCount(HWND hList) { return static_cast<int>(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)); }
    // The viewers live below the band's upper 35 pixels, over the rest of the pane.
    static void ExpectPlacedBelowTheBand(CWnd* pViewer)
    {
        CRect pane, viewer;
        Host().GetClientRect(&pane);
        pViewer->GetWindowRect(&viewer);
        Host().ScreenToClient(&viewer);
        EXPECT_EQ(viewer.top, CMainPreviewView::kViewerTop);
        EXPECT_EQ(viewer.Width(), pane.Width());
        EXPECT_EQ(viewer.bottom, pane.bottom);
    }

    static CPreviewGallery* s_pGallery;
};

CPreviewGallery* PreviewGalleryTest::s_pGallery = nullptr;

// A database of our own behind the Access preview's interface: a customer table,
// a system table, a query, a system query and a relation; the last record's
// second field cannot be read.
class CStandInDatabase : public IPreviewDatabase
{
public:
    std::vector<CString>* queriesRun = nullptr;
    std::vector<CString>* deleted = nullptr;

    std::vector<PreviewDatabaseObject> GetTableDefs() override
    {
        return {{L"MSysObjects", static_cast<long>(0x80000002), 0}, {L"Customers", 0, 0}, {L"Odd]Name", 0, 0}};
    }
    std::vector<PreviewDatabaseObject> GetQueryDefs() override
    {
        return {{L"~sq_hidden", 0, 5}, {L"Big spenders", 0, 0}};
    }
    std::vector<PreviewDatabaseObject> GetRelations() override
    {
        AfxThrowDaoException(3000, E_FAIL);  // a section that fails ends only itself
    }
    std::vector<CString> GetFieldNames(const CString&) override { return {L"Name", L"Paid", L"Since", L"Flag"}; }
    std::unique_ptr<IPreviewRecordset> OpenRecordset(const CString& sql) override
    {
        if (queriesRun != nullptr)
            queriesRun->push_back(sql);
        if (sql.Find(L"Odd") >= 0)
            AfxThrowDaoException(3078, E_FAIL);  // a table the engine cannot read
        return std::make_unique<Records>();
    }
    // "Odd]Name" is locked; the rest goes.
    void DeleteTableDef(const CString& name) override
    {
        if (name == L"Odd]Name")
            AfxThrowDaoException(3211, E_FAIL);
        if (deleted != nullptr)
            deleted->push_back(L"table " + name);
    }
    void DeleteQueryDef(const CString& name) override
    {
        if (deleted != nullptr)
            deleted->push_back(L"query " + name);
    }

private:
    class Records : public IPreviewRecordset
    {
    public:
        BOOL IsEOF() override { return m_row >= 3; }
        void MoveNext() override { ++m_row; }
        short GetFieldCount() override { return 4; }
        COleVariant GetFieldValue(int index) override
        {
            if (m_row == 2 && index == 1)
                AfxThrowDaoException(3021, E_FAIL);
            COleVariant value;
            switch (index)
            {
            case 0: return COleVariant(m_row == 0 ? L"Ada" : L"Brian");
            case 1: value.vt = VT_I4; value.lVal = 100 * (m_row + 1); return value;
            case 2: value.vt = VT_UI1; value.bVal = 10; return value;
            default: value.vt = VT_BOOL; value.boolVal = m_row == 0 ? VARIANT_TRUE : VARIANT_FALSE; return value;
            }
        }

    private:
        int m_row = 0;
    };
};

TEST_F(PreviewGalleryTest, ThePaneStartsWithThePreviewNotSupportedPicture)
{
    // The pane's own first file is a placeholder of no previewable kind.
    ASSERT_NE(NoPreview(), nullptr);
    EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_UNSUPPORTED));
    EXPECT_EQ(NoPreview()->GetDlgCtrlID(), static_cast<int>(CMainPreviewView::kViewerId));
    EXPECT_EQ(s_pGallery->GetSession().PreviewView, &Host());
}

TEST_F(PreviewGalleryTest, TextFileIsShownReadOnlyInItsEncoding)
{
    Show(L"notes.txt", L"preview-text.bmp");
    auto* pView = Viewer<CAdobeReaderView>(PreviewSlot::kDocument);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(NoPreview(), nullptr);
    EXPECT_EQ(s_pGallery->GetSession().PreviewOk, 1);
    CWnd* pEdit = pView->GetDlgItem(CAdobeReaderView::kRichEditId);
    ASSERT_NE(pEdit, nullptr);
    const CString text = DocumentText();
    EXPECT_STREQ(text.GetString(), L"Gr\u00fc\u00dfe aus der Vorschau\r\nline two\r\n");
    EXPECT_TRUE(pEdit->GetStyle() & ES_READONLY);
    ExpectPlacedBelowTheBand(pView);
    // Below the band's drawn part the pane is its light blue only where no viewer covers it.
    EXPECT_EQ(ScreenPixel(&Host(), 300, CMainPreviewView::kViewerTop - 1), GetColorTable()->GetColor(13));
}

TEST_F(PreviewGalleryTest, RtfDocumentIsStreamedIn)
{
    Show(L"letter.rtf");
    auto* pView = Viewer<CAdobeReaderView>(PreviewSlot::kDocument);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(NoPreview(), nullptr);
    const CString text = DocumentText();
    EXPECT_STREQ(text.GetString(), L"Hello bold world");
}

TEST_F(PreviewGalleryTest, WordDocumentWithoutWordGoesThroughTheTextConverters)
{
    // Word cannot be driven here: the view takes the converters of WORDCNV_DIR.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"WORDCNV_DIR", L"" PREVIEW_CONVERTER_DIR));
    Show(L"report.doc", L"preview-word-converted.bmp");
    ::SetEnvironmentVariableW(L"WORDCNV_DIR", nullptr);
    auto* pView = Viewer<CAdobeReaderView>(PreviewSlot::kDocument);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    const CString text = DocumentText();
    EXPECT_STREQ(text.GetString(), L"not a real Word document");
    // The temporary RTF copy is gone once the preview is built.
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / L"New.rtf"));
}

// The document view's roads the pane never routes to it: it takes them when it is
// given such a file.
void OpenInDocumentView(CMainPreviewView& host, const std::wstring& path)
{
    host.ShowFile(L"thing.xyz", L".xyz");
    host.ClosePreviewWindows();
    host.CreateDocumentView(path.c_str());
}

TEST_F(PreviewGalleryTest, WorkbookInTheDocumentViewGoesThroughTheTextConverters)
{
    ASSERT_TRUE(::SetEnvironmentVariableW(L"WORDCNV_DIR", L"" PREVIEW_CONVERTER_DIR));
    OpenInDocumentView(Host(), File(L"book.xls"));
    ::SetEnvironmentVariableW(L"WORDCNV_DIR", nullptr);
    Pump();
    auto* pView = Viewer<CAdobeReaderView>(PreviewSlot::kDocument);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(s_pGallery->GetSession().PreviewOk, 1) << s_pGallery->GetSession().FailureReason.GetString();
    const CString text = DocumentText();
    EXPECT_STREQ(text.GetString(), L"not a real workbook");
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / L"New.xls"));

    // Without converters the view names what is missing.
    OpenInDocumentView(Host(), File(L"book.xlsx"));
    Pump();
    ASSERT_NE(Viewer<CAdobeReaderView>(PreviewSlot::kDocument), nullptr);
    EXPECT_EQ(s_pGallery->GetSession().PreviewOk, 0);
    EXPECT_EQ(s_pGallery->GetSession().ComponentMissing, 1);
    EXPECT_GE(s_pGallery->GetSession().FailureReason.Find(L"text converters"), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / L"New.xlsx"));
}

TEST_F(PreviewGalleryTest, CompressedFileInTheDocumentViewShowsItsContentAsText)
{
    OpenInDocumentView(Host(), File(L"packed.txt.gz"));
    Pump();
    auto* pView = Viewer<CAdobeReaderView>(PreviewSlot::kDocument);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(s_pGallery->GetSession().PreviewOk, 1) << s_pGallery->GetSession().FailureReason.GetString();
    CString text;
    pView->GetDlgItem(CAdobeReaderView::kRichEditId)->GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"Gr\u00FC\u00DFe aus dem Archiv");
    EXPECT_TRUE(CaptureWindowToBmp(s_pGallery->GetFrame()->GetSafeHwnd(), L"preview-gzip.bmp"));

    OpenInDocumentView(Host(), File(L"empty.gz"));
    Pump();
    EXPECT_EQ(s_pGallery->GetSession().PreviewOk, 0);
    EXPECT_GE(s_pGallery->GetSession().FailureReason.Find(L"compressed file"), 0)
        << s_pGallery->GetSession().FailureReason.GetString();
}

TEST_F(PreviewGalleryTest, WorkbooksInTheBrowserViewAreGivenAPauseAfterTheViewIsMade)
{
    // What the pane waits for, and whether the browser view existed by then.
    std::vector<std::pair<DWORD, bool>> pauses;
    s_pGallery->GetSession().Pause = [&pauses](DWORD milliseconds) {
        pauses.emplace_back(milliseconds, Host().GetViewer(PreviewSlot::kHtml) != nullptr);
    };
    Show(L"book.xlsx");
    Show(L"page.htm");
    Show(L"book.xls");
    s_pGallery->GetSession().Pause = nullptr;
    EXPECT_EQ(pauses, (std::vector<std::pair<DWORD, bool>>{{100, true}, {100, true}}));
}

TEST_F(PreviewGalleryTest, DbaseTableFillsOneColumnPerField)
{
    Show(L"people.dbf", L"preview-dbase.bmp");
    auto* pView = Viewer<CDBF_View>(PreviewSlot::kDbf);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(NoPreview(), nullptr);
    HWND hList = pView->GetList().GetSafeHwnd();
    ASSERT_EQ(::GetDlgCtrlID(hList), static_cast<int>(CDBF_View::kListId));
    ASSERT_EQ(ColumnCount(hList), 7);
    EXPECT_STREQ(ColumnHeading(hList, 0).GetString(), L"Index");
    EXPECT_STREQ(ColumnHeading(hList, 1).GetString(), L"NAME");
    ASSERT_EQ(ItemCount(hList), 3);
    EXPECT_STREQ(ListText(hList, 0, 0).GetString(), L"1");
    EXPECT_STREQ(ListText(hList, 0, 1).GetString(), L"Alice     ");
    EXPECT_STREQ(ListText(hList, 0, 2).GetString(), L"12.500000");
    EXPECT_STREQ(ListText(hList, 0, 3).GetString(), L"1980/01/02");
    EXPECT_STREQ(ListText(hList, 0, 4).GetString(), L"TRUE");
    EXPECT_STREQ(ListText(hList, 2, 0).GetString(), L"3");
    EXPECT_STREQ(ListText(hList, 0, 6).GetString(), L"Memo");
}

TEST_F(PreviewGalleryTest, PhotoshopImageIsStretchedOverTheView)
{
    Show(L"picture.psd", L"preview-photoshop.bmp");
    auto* pView = Viewer<CPSDViewView>(PreviewSlot::kPsd);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(NoPreview(), nullptr);
    EXPECT_EQ(pView->GetResult(), 0);
    CRect client;
    pView->GetClientRect(&client);
    EXPECT_EQ(ScreenPixel(pView, client.Width() / 4, client.Height() / 2), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(pView, client.Width() * 3 / 4, client.Height() / 2), RGB(0, 0, 255));
}

TEST_F(PreviewGalleryTest, ZipArchiveListsItsMembers)
{
    Show(L"bundle.zip", L"preview-zip.bmp");
    auto* pView = Viewer<CMyListCtrl>(PreviewSlot::kArchive);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(NoPreview(), nullptr);
    HWND hList = pView->GetList()->GetSafeHwnd();
    ASSERT_EQ(ColumnCount(hList), 7);
    EXPECT_STREQ(ColumnHeading(hList, 5).GetString(), L"modify Time");
    ASSERT_EQ(ItemCount(hList), 3);
    // "Directory" says whether the row is a folder, not whether it lies in one.
    EXPECT_STREQ(ListText(hList, 0, 0).GetString(), L"readme.txt");
    EXPECT_STREQ(ListText(hList, 0, 1).GetString(), L"No");
    EXPECT_STREQ(ListText(hList, 1, 0).GetString(), L"docs/");
    EXPECT_STREQ(ListText(hList, 1, 1).GetString(), L"Yes");
    EXPECT_STREQ(ListText(hList, 2, 0).GetString(), L"docs/guide.txt");
    EXPECT_STREQ(ListText(hList, 2, 1).GetString(), L"No");
    // The compressed size: 10,000 zero bytes deflate to far fewer.
    EXPECT_LT(_wtoi(ListText(hList, 2, 2)), 1000);
    EXPECT_FALSE(ListText(hList, 2, 5).IsEmpty());
    // Typing a name's beginning finds its row, as in a list that holds its texts.
    LVFINDINFOW find{};
    find.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    find.psz = L"DOCS";
    EXPECT_EQ(::SendMessageW(hList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);
    find.psz = L"nothing";
    EXPECT_EQ(::SendMessageW(hList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), -1);
}

TEST_F(PreviewGalleryTest, CabinetListsItsMembersLastFirst)
{
    Show(L"files.cab");
    auto* pView = Viewer<CMyListCtrl>(PreviewSlot::kArchive);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(NoPreview(), nullptr);
    HWND hList = pView->GetList()->GetSafeHwnd();
    ASSERT_EQ(ColumnCount(hList), 5);
    ASSERT_EQ(ItemCount(hList), 2);
    EXPECT_STREQ(ListText(hList, 0, 0).GetString(), L"b.txt");
    EXPECT_STREQ(ListText(hList, 0, 2).GetString(), L"7");
    EXPECT_STREQ(ListText(hList, 1, 0).GetString(), L"a.txt");
    EXPECT_STREQ(ListText(hList, 1, 4).GetString(), L"-a--");
}

TEST_F(PreviewGalleryTest, RarArchiveIsListedThroughUnrar)
{
    rartest::Member folder = rartest::File("photos", 0, 0);
    folder.Directory = true;
    folder.Attributes = 0x10;
    rartest::Member member = rartest::File("photos\\beach.jpg", 10, 123456);
    member.DosTime = (46u << 25) | (7u << 21) | (14u << 16) | (9u << 11) | (30u << 5);  // 14 Jul 2026 09:30
    member.Attributes = 0x21;
    const rartest::Bytes archive = rartest::Rar4Archive({folder, member});
    FILE* out = _wfopen(File(L"holiday.rar").c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    fwrite(archive.data(), 1, archive.size(), out);
    fclose(out);

    Show(L"holiday.rar", L"preview-rar.bmp");
    auto* pView = Viewer<CMyListCtrl>(PreviewSlot::kArchive);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    HWND hList = pView->GetList()->GetSafeHwnd();
    ASSERT_EQ(ItemCount(hList), 2);
    EXPECT_STREQ(ListText(hList, 1, 0).GetString(), L"photos\\beach.jpg");
    EXPECT_STREQ(ListText(hList, 1, 2).GetString(), L"123456");
    EXPECT_STREQ(ListText(hList, 1, 3).GetString(), L"14 Jul 2026, 09:30:00");
    EXPECT_STREQ(ListText(hList, 1, 4).GetString(), L"ra--");
}

TEST_F(PreviewGalleryTest, ImageIsDecodedOnceAndDrawnTwoHundredPixelsWide)
{
    Show(L"photo.png", L"preview-image.bmp");
    auto* pView = Viewer<CImage_View>(PreviewSlot::kImage);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(NoPreview(), nullptr);
    ASSERT_TRUE(pView->GetImage().IsValid());
    EXPECT_EQ(pView->GetImage().GetWidth(), 100u);
    CRect client;
    pView->GetClientRect(&client);
    // Twice as wide as high: 200 x 150 at top 35.
    const CRect picture = CImage_View::PictureRect(client.Width(), 100, 50);
    EXPECT_EQ(picture.top, 35);
    EXPECT_EQ(picture.Height(), 150);
    EXPECT_EQ(ScreenPixel(pView, picture.CenterPoint().x, picture.CenterPoint().y), RGB(0, 0xC0, 0));
}

TEST_F(PreviewGalleryTest, DrawingIsFittedZoomedByTheWheelAndDraggedByTheMouse)
{
    Show(L"plan.dxf", L"preview-dxf.bmp");
    auto* pView = Viewer<CDFXView>(PreviewSlot::kDxf);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    CDxfLibrary& library = pView->GetLibrary();
    ASSERT_TRUE(library.HasDrawing());
    CDxfCanvas& canvas = pView->GetCanvas();
    CRect client;
    canvas.GetClientRect(&client);
    // The 100 x 100 square fills the canvas's height, centred: its left edge is a black line.
    preview::DxfViewProperties view{};
    ASSERT_TRUE(library.GetViewProperties(view));
    const double scale = view.PixelsPerUnit;
    EXPECT_NEAR(scale, client.Height() / 100.0, 1e-9);
    const int leftEdge = static_cast<int>((0 - view.OriginX) * scale);
    EXPECT_EQ(ScreenPixel(&canvas, leftEdge, client.Height() / 2), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(&canvas, leftEdge + 5, client.Height() / 2), RGB(255, 255, 255));

    // Three steps of the wheel up: 1.5 cubed, the centre staying where it is.
    const CPoint centre = client.CenterPoint();
    for (int i = 0; i < 3; ++i)
        pView->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
    EXPECT_NEAR(library.GetZoom(), 3.375, 1e-12);
    pView->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_NEAR(library.GetZoom(), 2.25, 1e-12);

    // Dragging 10 pixels to the right moves the origin 10 pixels' worth of units left.
    ASSERT_TRUE(library.GetViewProperties(view));
    const double before = view.OriginX;
    canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    canvas.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 100));
    canvas.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(110, 100));
    ASSERT_TRUE(library.GetViewProperties(view));
    EXPECT_NEAR(before - view.OriginX, 10 / (view.PixelsPerUnit * view.ZoomLevel), 1e-9);
    Pump();
    EXPECT_TRUE(CaptureWindowToBmp(s_pGallery->GetFrame()->GetSafeHwnd(), L"preview-dxf-zoomed.bmp"));
}

TEST_F(PreviewGalleryTest, DrawingWithoutHeaderOrLibraryIsNotShown)
{
    Show(L"noheader.dxf");
    ASSERT_NE(NoPreview(), nullptr);
    EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_CORRUPTED));
    EXPECT_GE(NoPreview()->GetReason().Find(L"header"), 0);

    // Without the library the drawing has no preview here; the file is not to blame.
    Show(L"thing.xyz");
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::filesystem::path library = std::filesystem::path(exe).parent_path() / L"DXF.dll";
    const std::filesystem::path parked = library.wstring() + L".parked";
    std::filesystem::rename(library, parked);
    Show(L"plan.dxf");
    std::filesystem::rename(parked, library);
    ASSERT_NE(NoPreview(), nullptr);
    EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_UNSUPPORTED));
    EXPECT_GE(NoPreview()->GetReason().Find(L"DXF.dll"), 0);
}

TEST_F(PreviewGalleryTest, DrawingFoundByFileTraceGetsNoPreview)
{
    s_pGallery->GetSession().FileTraceMode = 1;
    Show(L"plan.dxf");
    s_pGallery->GetSession().FileTraceMode = 0;
    ASSERT_NE(NoPreview(), nullptr);
    EXPECT_GE(NoPreview()->GetReason().Find(L"File Trace"), 0) << NoPreview()->GetReason().GetString();
    // The no-preview view lies over whatever the drawing view made.
    EXPECT_EQ(::GetWindow(Host().GetSafeHwnd(), GW_CHILD), NoPreview()->GetSafeHwnd());
    // The same file from a scan of the file system is drawn.
    Show(L"plan.dxf");
    EXPECT_EQ(NoPreview(), nullptr);
}

TEST_F(PreviewGalleryTest, ImageFormatsOfTheImagingComponentAreDecoded)
{
    // PCX and the any-maps (binary and text) come from the view's own readers.
    for (const wchar_t* name : {L"photo.jpg", L"photo.bmp", L"photo.tif", L"photo.pcx", L"photo.ppm", L"photo.pnm",
                                L"plain.ppm"})
    {
        SCOPED_TRACE(testing::Message() << std::string(name, name + wcslen(name)));
        Show(name);
        auto* pView = Viewer<CImage_View>(PreviewSlot::kImage);
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(NoPreview(), nullptr);
        ASSERT_TRUE(pView->GetImage().IsValid());
        const COLORREF centre = pView->GetImage().GetPixelColor(50, 25);
        // JPEG is lossy: near the green it was made from.
        EXPECT_NEAR(GetGValue(centre), 0xC0, 6);
        EXPECT_LE(GetRValue(centre), 6);
    }
}

TEST_F(PreviewGalleryTest, GreyMapAndJpeg2000AreDecodedAndADamagedCodestreamIsCorrupted)
{
    Show(L"photo.pgm", L"preview-pnm.bmp");
    auto* pView = Viewer<CImage_View>(PreviewSlot::kImage);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    ASSERT_TRUE(pView->GetImage().IsValid());
    const COLORREF grey = pView->GetImage().GetPixelColor(50, 25);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    EXPECT_GT(GetGValue(grey), 0x40);  // the green's brightness, not black
    // JPEG 2000 in the file format and as a bare codestream: the green picture, drawn.
    for (const wchar_t* name : {L"photo.jp2", L"photo.j2k"})
    {
        SCOPED_TRACE(testing::Message() << std::string(name, name + wcslen(name)));
        Show(name, wcscmp(name, L"photo.jp2") == 0 ? L"preview-jpeg2000.bmp" : nullptr);
        pView = Viewer<CImage_View>(PreviewSlot::kImage);
        ASSERT_NE(pView, nullptr);
        ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
        ASSERT_TRUE(pView->GetImage().IsValid());
        EXPECT_EQ(pView->GetImage().GetWidth(), 100u);
        const COLORREF centre = pView->GetImage().GetPixelColor(50, 25);
        EXPECT_NEAR(GetGValue(centre), 0xC0, 6);
        EXPECT_LE(GetRValue(centre), 6);
        CRect client;
        pView->GetClientRect(&client);
        const CRect picture = CImage_View::PictureRect(client.Width(), 100, 50);
        const COLORREF shown = ScreenPixel(pView, picture.CenterPoint().x, picture.CenterPoint().y);
        EXPECT_NEAR(GetGValue(shown), 0xC0, 6);
        EXPECT_LE(GetRValue(shown), 6);
    }
    // A codestream cut short is damaged: the file is to blame.
    Show(L"broken.j2k", L"preview-jpeg2000-broken.bmp");
    ASSERT_NE(NoPreview(), nullptr);
    EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_CORRUPTED));
}

TEST_F(PreviewGalleryTest, IconIsShownAtItsOwnSizeInTheMiddleBetweenTheMargins)
{
    Show(L"badge.ico", L"preview-icon.bmp");
    auto* pView = Viewer<CTextView>(PreviewSlot::kPicture);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    EXPECT_EQ(pView->GetPixelSize(), CSize(32, 32));
    CRect client;
    pView->GetClientRect(&client);
    EXPECT_EQ(ScreenPixel(pView, client.Width() / 2, client.Height() / 2), RGB(0xFF, 0x80, 0));
    EXPECT_EQ(ScreenPixel(pView, 100, client.Height() / 2), RGB(255, 255, 255));
    EXPECT_EQ(ColourBounds(pView, RGB(0xFF, 0x80, 0)).Size(), CSize(32, 32));
}

// An icon of 256 x 256 (its directory says 0 x 0), of a PNG or of a bitmap, is
// shown square: at its own size where the room between the margins holds it, else
// as large as fits; never stretched over the room, as the tester saw it (329 x 161).
TEST_F(PreviewGalleryTest, ALargeIconIsShownInItsOwnProportions)
{
    const struct
    {
        const wchar_t* name;
        COLORREF colour;
        const wchar_t* screenshot;
    } icons[] = {{L"large.ico", RGB(0, 0x80, 0xFF), L"preview-large-icon.bmp"},
                 {L"largebitmap.ico", RGB(0, 0x80, 0xFF), L"preview-large-bitmap-icon.bmp"}};
    for (const auto& icon : icons)
    {
        SCOPED_TRACE(std::string(icon.name, icon.name + wcslen(icon.name)));
        Show(icon.name, icon.screenshot);
        auto* pView = Viewer<CTextView>(PreviewSlot::kPicture);
        ASSERT_NE(pView, nullptr);
        ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
        EXPECT_EQ(pView->GetPixelSize(), CSize(256, 256));
        CRect client;
        pView->GetClientRect(&client);
        const CRect room = CTextView::TransparentTarget(client);
        const int side = std::min({256, room.Width(), room.Height()});
        const CRect shown = ColourBounds(pView, icon.colour);
        EXPECT_EQ(shown.Size(), CSize(side, side)) << "in a room of " << room.Width() << " x " << room.Height();
        EXPECT_NEAR(shown.CenterPoint().x, room.CenterPoint().x, 1);
    }
}

// An enhanced metafile drawn by GDI: a blue square on its own.
bool WriteBlueSquareMetafile(const std::wstring& path)
{
    HDC hMeta = ::CreateEnhMetaFileW(nullptr, path.c_str(), nullptr, nullptr);
    if (hMeta == nullptr)
        return false;
    const RECT square{0, 0, 100, 100};
    HBRUSH hBlue = ::CreateSolidBrush(RGB(0, 0, 255));
    ::FillRect(hMeta, &square, hBlue);
    ::DeleteObject(hBlue);
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(hMeta));
    return true;
}

TEST_F(PreviewGalleryTest, MetafileIsShownByThePictureView)
{
    ASSERT_TRUE(WriteBlueSquareMetafile(File(L"shape.emf")));
    Show(L"shape.emf", L"preview-metafile.bmp");
    auto* pView = Viewer<CTextView>(PreviewSlot::kPicture);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    EXPECT_GT(pView->GetPixelSize().cx, 0);
}

TEST_F(PreviewGalleryTest, DamagedMetafileIsCalledCorruptedAndNotShownBlank)
{
    ASSERT_TRUE(WriteBlueSquareMetafile(File(L"whole.emf")));
    std::vector<char> whole(std::filesystem::file_size(File(L"whole.emf")));
    FILE* in = _wfopen(File(L"whole.emf").c_str(), L"rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(fread(whole.data(), 1, whole.size(), in), whole.size());
    fclose(in);
    struct Case
    {
        const wchar_t* name;
        std::function<void(std::vector<char>&)> damage;
    };
    const Case cases[] = {
        // The last records lost: cut where the header does not say it ends.
        {L"cut.emf", [](std::vector<char>& bytes) { bytes.resize(bytes.size() - 24); }},
        // A frame of no size: the picture would be drawn nowhere.
        {L"flat.emf", [](std::vector<char>& bytes) { std::memset(bytes.data() + 24, 0, 16); }},
        // A record in the middle claiming no size.
        {L"knotted.emf", [](std::vector<char>& bytes) {
             const uint32_t headerSize = *reinterpret_cast<const uint32_t*>(bytes.data() + 4);
             std::memset(bytes.data() + headerSize + 4, 0, 4);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        std::vector<char> bytes = whole;
        c.damage(bytes);
        FILE* out = _wfopen(File(c.name).c_str(), L"wb");
        ASSERT_NE(out, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
        Show(c.name, std::wstring(c.name) == L"cut.emf" ? L"preview-damaged-metafile.bmp" : nullptr);
        ASSERT_NE(NoPreview(), nullptr) << "the damaged metafile left the pane blank";
        EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_CORRUPTED));
        EXPECT_GE(NoPreview()->GetReason().Find(L"metafile is damaged"), 0) << NoPreview()->GetReason().GetString();
    }
}

TEST_F(PreviewGalleryTest, WindowsMetafileIsShownByThePictureView)
{
    // A placeable Windows metafile drawn here: a blue 100 x 100 square at 96 units an inch.
    HDC hMeta = ::CreateMetaFileW(nullptr);
    ASSERT_NE(hMeta, nullptr);
    ::SetWindowOrgEx(hMeta, 0, 0, nullptr);
    ::SetWindowExtEx(hMeta, 100, 100, nullptr);
    HBRUSH hBlue = ::CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ hOldBrush = ::SelectObject(hMeta, hBlue);
    ::SelectObject(hMeta, ::GetStockObject(NULL_PEN));
    ::Rectangle(hMeta, 0, 0, 101, 101);
    ::SelectObject(hMeta, hOldBrush);
    HMETAFILE hMetafile = ::CloseMetaFile(hMeta);
    ::DeleteObject(hBlue);
    ASSERT_NE(hMetafile, nullptr);
    std::vector<BYTE> records(::GetMetaFileBitsEx(hMetafile, 0, nullptr));
    ::GetMetaFileBitsEx(hMetafile, static_cast<UINT>(records.size()), records.data());
    ::DeleteMetaFile(hMetafile);
    const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 100, 96, 0, 0};
    uint16_t checksum = 0;
    for (uint16_t word : words)
        checksum ^= word;
    FILE* out = _wfopen(File(L"shape.wmf").c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    fwrite(words, sizeof(words), 1, out);
    fwrite(&checksum, sizeof(checksum), 1, out);
    fwrite(records.data(), 1, records.size(), out);
    fclose(out);

    // The extension table leaves .wmf out; the picture view shows it when asked.
    Show(L"thing.xyz");
    Host().ClosePreviewWindows();
    Host().CreatePictureView(File(L"shape.wmf").c_str());
    Pump();
    for (int waited = 0; waited < 1000 && ViewerLoading(); ++waited)
        Pump();
    EXPECT_TRUE(CaptureWindowToBmp(s_pGallery->GetFrame()->GetSafeHwnd(), L"preview-wmf.bmp"));
    auto* pView = Viewer<CTextView>(PreviewSlot::kPicture);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    EXPECT_GT(pView->GetPixelSize().cx, 0);
    CRect client;
    pView->GetClientRect(&client);
    EXPECT_EQ(ScreenPixel(pView, client.Width() / 2, client.Height() / 2), RGB(0, 0, 255));
}

TEST_F(PreviewGalleryTest, WirelessBitmapIsDecodedByTheOwnReader)
{
    // Not in the extension table either; the image view reads it by its own reader.
    Show(L"thing.xyz");
    Host().ClosePreviewWindows();
    Host().CreateImageView(File(L"mark.wbmp").c_str());
    Pump();
    WaitForPicture();
    auto* pView = Viewer<CImage_View>(PreviewSlot::kImage);
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(pView->GetImage().IsValid());
    EXPECT_EQ(pView->GetImage().GetWidth(), 16u);
    EXPECT_EQ(pView->GetImage().GetHeight(), 8u);
    // Rows are counted from the top: the black band, then white.
    EXPECT_EQ(pView->GetImage().GetPixelColor(3, 1), RGB(0, 0, 0));
    EXPECT_EQ(pView->GetImage().GetPixelColor(3, 6), RGB(255, 255, 255));
}

TEST_F(PreviewGalleryTest, GifGoesToTheBrowserGroupAndIsShownByTheOwnRenderer)
{
    Show(L"photo.gif");
    auto* pView = Viewer<CHtml_View>(PreviewSlot::kHtml);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    // The browser control is used wherever it can draw; here its HTML engine is
    // absent, so the own renderer shows the picture.
    ASSERT_EQ(pView->IsBrowserAvailable() != FALSE, CHtmlView::IsBrowserEngineAvailable());
    ASSERT_FALSE(CHtmlView::IsBrowserEngineAvailable()) << "this test expects Wine without its HTML engine";
    preview::CMiniBrowser* pBrowser = pView->GetOwnRenderer();
    HWND hCanvas = ::FindWindowExW(pView->GetSafeHwnd(), nullptr, L"#32770", nullptr);
    ASSERT_NE(pBrowser, nullptr);
    ASSERT_NE(hCanvas, nullptr);
    // The picture alone on a yellow page, decoded by a loader: waited for, bounded.
    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i)
    {
        Pump();
        for (const auto& element : pBrowser->Document().Elements())
        {
            if (element->kind != preview::kElementImage || element->width != 100)
                continue;
            ::UpdateWindow(hCanvas);
            POINT centre{element->x + 50, element->y + 25};
            ::ClientToScreen(hCanvas, &centre);
            HDC screen = ::GetDC(nullptr);
            shown = ::GetPixel(screen, centre.x, centre.y) == RGB(0, 0xC0, 0);
            ::ReleaseDC(nullptr, screen);
        }
    }
    EXPECT_TRUE(shown);
    CRect canvas;
    ::GetClientRect(hCanvas, &canvas);
    POINT corner{canvas.right - 5, canvas.bottom - 5};
    ::ClientToScreen(hCanvas, &corner);
    HDC screen = ::GetDC(nullptr);
    EXPECT_EQ(::GetPixel(screen, corner.x, corner.y), RGB(255, 255, 0));
    ::ReleaseDC(nullptr, screen);
    EXPECT_TRUE(CaptureWindowToBmp(s_pGallery->GetFrame()->GetSafeHwnd(), L"preview-gif.bmp"));
}

TEST_F(PreviewGalleryTest, TwoFilesOfOneKindInARowGetTheSameView)
{
    // Hosted controls are set up once for the process: the second file of a kind
    // is shown like the first, never blank or "corrupted" after it.
    struct Case { const wchar_t* file; PreviewSlot slot; };
    const Case cases[] = {{L"page.htm", PreviewSlot::kHtml}, {L"photo.gif", PreviewSlot::kHtml},
                          {L"photo.ppm", PreviewSlot::kImage}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.file, c.file + wcslen(c.file)));
        for (int time = 0; time < 2; ++time)
        {
            Show(c.file, std::wstring(c.file) == L"page.htm" && time == 1 ? L"preview-second-html.bmp" : nullptr);
            EXPECT_NE(Host().GetViewer(c.slot), nullptr);
            EXPECT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
            if (auto* pHtml = Viewer<CHtml_View>(PreviewSlot::kHtml))
            {
                EXPECT_EQ(pHtml->IsBrowserAvailable() != FALSE, CHtmlView::IsBrowserEngineAvailable());
                if (!pHtml->IsBrowserAvailable())
                {
                    EXPECT_NE(pHtml->GetOwnRenderer(), nullptr);
                }
            }
        }
    }

    // A hosted control, through the real hosting road: a stand-in PDF viewer is
    // registered for the viewer's class id. Each of three documents in a row gets
    // a control of its own, shows its own file, and the previous control is gone.
    CPdfViewerControlStandIn viewer;
    ASSERT_TRUE(viewer.IsRegistered());
    struct Document { const wchar_t* file; COLORREF colour; };
    const Document documents[] = {{L"hosted-1.pdf", RGB(200, 40, 40)}, {L"hosted-2.pdf", RGB(40, 160, 40)},
                                  {L"hosted-3.pdf", RGB(40, 40, 200)}};
    for (const Document& d : documents)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%%PDF-1.4\n%%Colour %d %d %d\n%%%%EOF\n", GetRValue(d.colour),
                      GetGValue(d.colour), GetBValue(d.colour));
        FILE* file = _wfopen(File(d.file).c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    }
    for (size_t i = 0; i < std::size(documents); ++i)
    {
        const Document& d = documents[i];
        SCOPED_TRACE(testing::Message() << std::string(d.file, d.file + wcslen(d.file)));
        Show(d.file, i == 2 ? L"preview-third-hosted-pdf.bmp" : nullptr);
        ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
        auto* pView = Viewer<CAdobeReaderView>(PreviewSlot::kDocument);
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(viewer.GetRecord().made, static_cast<int>(i + 1)) << "the control of the file before was reused";
        EXPECT_EQ(viewer.GetRecord().alive, 1) << "the control of the file before was not released";
        ASSERT_EQ(viewer.GetRecord().loaded.size(), i + 1);
        EXPECT_EQ(_wcsicmp(viewer.GetRecord().loaded.back().c_str(), File(d.file).c_str()), 0)
            << "loaded " << std::string(viewer.GetRecord().loaded.back().begin(), viewer.GetRecord().loaded.back().end());
        // The stand-in's window inside the host window, over the whole view.
        HWND hHost = ::GetDlgItem(pView->GetSafeHwnd(), CAdobeReaderView::kPdfControlId);
        HWND hControl = ::FindWindowExW(hHost, nullptr, CPdfViewerControlStandIn::kWindowClass, nullptr);
        ASSERT_NE(hControl, nullptr) << "the control is not shown in place";
        wchar_t shown[MAX_PATH] = {};
        ::GetWindowTextW(hControl, shown, MAX_PATH);
        EXPECT_EQ(_wcsicmp(shown, File(d.file).c_str()), 0);
        CRect view, control;
        pView->GetClientRect(&view);
        pView->ClientToScreen(&view);
        ::GetWindowRect(hControl, &control);
        EXPECT_TRUE(control == view) << "the control does not fill the view: " << control.left << "," << control.top
                                     << "," << control.right << "," << control.bottom << " in " << view.left << ","
                                     << view.top << "," << view.right << "," << view.bottom;
        ::UpdateWindow(hControl);
        EXPECT_EQ(ScreenPixel(pView, view.Width() / 2, view.Height() / 2), d.colour);
    }
}

TEST_F(PreviewGalleryTest, SlidePicturesBecomeNumberedThumbnailsAndAreDeleted)
{
    // PowerPoint is not here: a presentation has no preview, the file is not to blame.
    Show(L"slides.ppt");
    ASSERT_NE(NoPreview(), nullptr);
    EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_UNSUPPORTED));
    EXPECT_GE(NoPreview()->GetReason().Find(L"PowerPoint"), 0);

    // What PowerPoint's export leaves: one picture per slide in a folder.
    const std::filesystem::path folder = std::filesystem::absolute(L"files") / L"ssss";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(File(L"photo.png"), folder / L"Slide2.PNG");
    std::filesystem::copy_file(File(L"photo.bmp"), folder / L"Slide1.bmp");
    std::filesystem::copy_file(File(L"notes.txt"), folder / L"notes.txt");
    Host().ClosePreviewWindows();
    Host().CreateThumbView(folder.wstring().c_str());
    Pump();
    EXPECT_TRUE(CaptureWindowToBmp(s_pGallery->GetFrame()->GetSafeHwnd(), L"preview-thumbnails.bmp"));
    auto* pView = Viewer<CThumbView>(PreviewSlot::kThumb);
    ASSERT_NE(pView, nullptr);
    HWND hList = pView->GetSafeHwnd();
    ASSERT_EQ(ItemCount(hList), 2);
    EXPECT_STREQ(ListText(hList, 0, 0).GetString(), L"1");
    EXPECT_STREQ(ListText(hList, 1, 0).GetString(), L"2");
    EXPECT_EQ(::ImageList_GetImageCount(pView->GetImages()), 2);
    // The pictures are read by the decoder service, off the window's thread; the
    // export folder goes once both were read, with everything in it, pictures or not.
    const ULONGLONG shown = ::GetTickCount64();
    while (std::filesystem::exists(folder) && ::GetTickCount64() - shown < 30000)
        Pump();
    EXPECT_FALSE(std::filesystem::exists(folder / L"slide1.bmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / L"notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder));
    std::filesystem::remove_all(folder);
    // A 2:1 picture fills the width, centred; a 1:1 one the height.
    EXPECT_EQ(CThumbView::ThumbRect(100, 50), CRect(0, 20, 160, 100));
    EXPECT_EQ(CThumbView::ThumbRect(10, 10), CRect(20, 0, 140, 120));
    EXPECT_EQ(CThumbView::ThumbRect(4, 3), CRect(0, 0, 160, 120));
}

TEST_F(PreviewGalleryTest, AccessDatabaseShowsItsTreeAndTheRecordsOfTheChosenTable)
{
    std::vector<CString> queries;
    s_pGallery->GetSession().OpenDatabaseFile = [&queries](const CString&, CString&) {
        auto database = std::make_unique<CStandInDatabase>();
        database->queriesRun = &queries;
        return std::unique_ptr<IPreviewDatabase>(std::move(database));
    };
    Show(L"sales.mdb");
    s_pGallery->GetSession().OpenDatabaseFile = nullptr;
    auto* pView = Viewer<CMDB_View>(PreviewSlot::kMdb);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    CDaoTreeView* pTree = pView->GetTree();
    HWND hTree = pTree->GetSafeHwnd();
    auto childTexts = [hTree](HTREEITEM hParent) {
        std::vector<std::wstring> texts;
        for (auto hItem = reinterpret_cast<HTREEITEM>(::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                     reinterpret_cast<LPARAM>(hParent)));
             hItem != nullptr; hItem = reinterpret_cast<HTREEITEM>(::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                                  reinterpret_cast<LPARAM>(hItem))))
        {
            wchar_t text[64] = {};
            TVITEMW item{};
            item.mask = TVIF_TEXT;
            item.hItem = hItem;
            item.pszText = text;
            item.cchTextMax = 64;
            ::SendMessageW(hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            texts.push_back(text);
        }
        return texts;
    };
    // System tables and system queries are left out; the relations failed alone.
    EXPECT_EQ(childTexts(pTree->GetTablesItem()), (std::vector<std::wstring>{L"Customers", L"Odd]Name"}));
    EXPECT_EQ(childTexts(pTree->GetQueriesItem()), (std::vector<std::wstring>{L"Big spenders"}));
    EXPECT_TRUE(childTexts(pTree->GetRelationsItem()).empty());

    // Choosing a table, as a click does, fills the record list.
    const auto hCustomers = reinterpret_cast<HTREEITEM>(
        ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(pTree->GetTablesItem())));
    ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hCustomers));
    Pump();
    EXPECT_TRUE(CaptureWindowToBmp(s_pGallery->GetFrame()->GetSafeHwnd(), L"preview-access.bmp"));
    HWND hList = pView->GetRecordList()->GetList()->GetSafeHwnd();
    ASSERT_EQ(ColumnCount(hList), 5);
    EXPECT_STREQ(ColumnHeading(hList, 1).GetString(), L"Name");
    ASSERT_EQ(ItemCount(hList), 3);
    EXPECT_STREQ(ListText(hList, 0, 0).GetString(), L"0");
    EXPECT_STREQ(ListText(hList, 0, 2).GetString(), L"100");
    EXPECT_STREQ(ListText(hList, 0, 3).GetString(), L"0x0A");
    EXPECT_STREQ(ListText(hList, 0, 4).GetString(), L"TRUE");
    // The value that could not be read shows the one read before it.
    EXPECT_STREQ(ListText(hList, 2, 2).GetString(), L"Brian");
    EXPECT_STREQ(pView->GetRecordList()->GetStatusText().GetString(), L"Loaded 3 of 3 total records");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_STREQ(queries[0].GetString(), L"Select * From [Customers]");
    EXPECT_STREQ(CMDBListView::SelectAllFrom(L"Odd]Name").GetString(), L"Select * From [Odd]]Name]");
    // Choosing "Tables" leaves the list as it is.
    ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(pTree->GetTablesItem()));
    EXPECT_EQ(ItemCount(hList), 3);
}

// The tree's children of an item: text and image of each, in order.
std::vector<std::pair<std::wstring, int>> AccessTreeChildren(HWND hTree, HTREEITEM hParent)
{
    std::vector<std::pair<std::wstring, int>> children;
    for (auto hItem = reinterpret_cast<HTREEITEM>(
             ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(hParent)));
         hItem != nullptr;
         hItem = reinterpret_cast<HTREEITEM>(::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(hItem))))
    {
        wchar_t text[64] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_IMAGE;
        item.hItem = hItem;
        item.pszText = text;
        item.cchTextMax = 64;
        ::SendMessageW(hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        children.emplace_back(text, item.iImage);
    }
    return children;
}

// A fixture database served by the DAO classes' engine: what the program's own
// road through the DAO interface reads, with a system object of each kind.
CDaoStandInDatabaseFile SalesDatabaseFile()
{
    CDaoStandInDatabaseFile file;
    file.tableDefs = {{L"MSysObjects", CDaoTreeView::kSystemAttributes, 0}, {L"Customers", 0, 0}, {L"Orders", 0, 0}};
    CDaoQueryDefInfo spenders;
    spenders.m_strName = L"Big spenders";
    spenders.m_strSQL = L"SELECT * FROM Orders WHERE Total > 1000";
    CDaoQueryDefInfo formQuery;
    formQuery.m_strName = L"~sq_cOrders";
    formQuery.m_nType = CDaoTreeView::kSystemQueryType;
    file.queryDefs = {formQuery, spenders};
    CDaoRelationInfo customerOrders;
    customerOrders.m_strName = L"CustomersOrders";
    customerOrders.m_strTable = L"Customers";
    customerOrders.m_strForeignTable = L"Orders";
    CDaoRelationInfo systemRelation;
    systemRelation.m_strName = L"MSysAccessStorage";
    systemRelation.m_lAttributes = static_cast<long>(0x80000000);
    file.relations = {customerOrders, systemRelation};
    return file;
}

TEST_F(PreviewGalleryTest, AccessTreeListsTheQueriesAndRelationsOfTheDatabase)
{
    CDaoStandInEngine engine;
    engine.AddDatabase(File(L"sales.mdb").c_str(), SalesDatabaseFile());
    Show(L"sales.mdb");
    auto* pView = Viewer<CMDB_View>(PreviewSlot::kMdb);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(NoPreview(), nullptr) << NoPreview()->GetReason().GetString();
    CDaoTreeView* pTree = pView->GetTree();
    HWND hTree = pTree->GetSafeHwnd();
    using Children = std::vector<std::pair<std::wstring, int>>;
    EXPECT_EQ(AccessTreeChildren(hTree, nullptr), (Children{{L"Access DataBase", CDaoTreeView::kDatabase}}));
    EXPECT_EQ(AccessTreeChildren(hTree, reinterpret_cast<HTREEITEM>(::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0))),
              (Children{{L"Tables", CDaoTreeView::kTables},
                        {L"Relations", CDaoTreeView::kRelations},
                        {L"QueryDefs", CDaoTreeView::kQueries}}));
    // System objects of each kind stay out.
    EXPECT_EQ(AccessTreeChildren(hTree, pTree->GetTablesItem()),
              (Children{{L"Customers", CDaoTreeView::kTable}, {L"Orders", CDaoTreeView::kTable}}));
    EXPECT_EQ(AccessTreeChildren(hTree, pTree->GetQueriesItem()), (Children{{L"Big spenders", CDaoTreeView::kQuery}}));
    EXPECT_EQ(AccessTreeChildren(hTree, pTree->GetRelationsItem()),
              (Children{{L"CustomersOrders", CDaoTreeView::kRelation}}));
    // The four objects' items are held within the preview's budget.
    EXPECT_GE(s_pGallery->GetSession().Budget->Used(), 4 * CDaoTreeView::kBytesPerItem);

    // An empty table gives its "Index" column, no rows and the count of none.
    std::vector<CString> errors;
    s_pGallery->GetSession().ShowError = [&errors](const CString& text) { errors.push_back(text); };
    const auto hCustomers = reinterpret_cast<HTREEITEM>(
        ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(pTree->GetTablesItem())));
    ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hCustomers));
    for (HTREEITEM hSection : {pTree->GetRelationsItem(), pTree->GetQueriesItem()})
        ::SendMessageW(hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hSection));
    Pump();
    s_pGallery->GetSession().ShowError = nullptr;
    EXPECT_EQ(errors.size(), 0u) << "reading the empty table failed";
    HWND hList = pView->GetRecordList()->GetList()->GetSafeHwnd();
    EXPECT_EQ(ColumnCount(hList), 1);
    EXPECT_STREQ(ColumnHeading(hList, 0).GetString(), L"Index");
    EXPECT_EQ(ItemCount(hList), 0);
    EXPECT_STREQ(pView->GetRecordList()->GetStatusText().GetString(), L"Loaded 0 of 0 total records");
    EXPECT_TRUE(CaptureWindowToBmp(s_pGallery->GetFrame()->GetSafeHwnd(), L"preview-access-queries.bmp"));
}

// The document's road: the viewer's panes enter themselves in the session, and
// the document's OpenDatabase hands a database to both and refills them; one that
// does not open is told, and the database open before stays with the panes.
TEST_F(PreviewGalleryTest, TheDocumentOpensTheDatabaseAndRefillsBothPanes)
{
    CDaoStandInEngine engine;
    engine.AddDatabase(File(L"sales.mdb").c_str(), SalesDatabaseFile());
    CDaoStandInDatabaseFile stock;
    stock.tableDefs = {{L"Parts", 0, 0}};
    engine.AddDatabase(L"C:\\stock.mdb", stock);
    Show(L"sales.mdb");
    auto* pView = Viewer<CMDB_View>(PreviewSlot::kMdb);
    ASSERT_NE(pView, nullptr);
    CPreviewSession& session = s_pGallery->GetSession();
    EXPECT_EQ(session.DatabaseTree, pView->GetTree());
    EXPECT_EQ(session.DatabaseList, pView->GetRecordList());
    CDaoTreeView* pTree = pView->GetTree();
    const HWND hTree = pTree->GetSafeHwnd(), hList = pView->GetRecordList()->GetList()->GetSafeHwnd();
    using Children = std::vector<std::pair<std::wstring, int>>;
    EXPECT_EQ(AccessTreeChildren(hTree, pTree->GetTablesItem()),
              (Children{{L"Customers", CDaoTreeView::kTable}, {L"Orders", CDaoTreeView::kTable}}));
    ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET,
                   ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(pTree->GetTablesItem())));
    Pump();
    ASSERT_GT(ColumnCount(hList), 0) << "the chosen table was not listed";

    auto* pDocument = dynamic_cast<IPreviewSessionOwner*>(Host().GetDocument());
    ASSERT_NE(pDocument, nullptr);
    ASSERT_TRUE(pDocument->OpenDatabase(L"C:\\stock.mdb"));
    Pump();
    EXPECT_EQ(AccessTreeChildren(hTree, pTree->GetTablesItem()), (Children{{L"Parts", CDaoTreeView::kTable}}));
    EXPECT_EQ(ColumnCount(hList), 0) << "the record list still shows a table of the database before";

    std::vector<CString> errors;
    session.ShowError = [&errors](const CString& text) { errors.push_back(text); };
    EXPECT_FALSE(pDocument->OpenDatabase(L"C:\\no such database.mdb"));
    session.ShowError = nullptr;
    EXPECT_EQ(errors.size(), 1u) << "the database error was not told";
    ASSERT_NE(session.Database, nullptr);
    EXPECT_EQ(AccessTreeChildren(hTree, pTree->GetTablesItem()), (Children{{L"Parts", CDaoTreeView::kTable}}));
    Show(L"thing.xyz");
    EXPECT_EQ(session.DatabaseTree, nullptr) << "the closed viewer's tree stays in the session";
    EXPECT_EQ(session.DatabaseList, nullptr) << "the closed viewer's record list stays in the session";
}

// One mouse event at a screen point, as the user's hand makes it.
void SendMouseAt(POINT screen, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = screen.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = screen.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof(input));
}

// A pane's window rectangle in the client coordinates of the panel that holds it.
CRect PaneRectIn(CWnd* pPane, CWnd* pPanel)
{
    CRect rect;
    ::GetWindowRect(pPane->GetSafeHwnd(), &rect);
    ::MapWindowPoints(nullptr, pPanel->GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(PreviewGalleryTest, AccessTreeAndRecordListShareTheWidthByTheDraggedBar)
{
    CDaoStandInEngine engine;
    engine.AddDatabase(File(L"sales.mdb").c_str(), SalesDatabaseFile());
    Show(L"sales.mdb");
    auto* pView = Viewer<CMDB_View>(PreviewSlot::kMdb);
    ASSERT_NE(pView, nullptr);
    CSplitterPanel& splitter = pView->GetSplitter();
    ASSERT_NE(splitter.GetSafeHwnd(), nullptr);
    EXPECT_EQ(splitter.GetDlgCtrlID(), static_cast<int>(CMDB_View::kSplitterId));
    CWnd* pTree = pView->GetTree();
    CWnd* pList = pView->GetRecordList();
    ASSERT_EQ(::GetParent(pTree->GetSafeHwnd()), splitter.GetSafeHwnd());
    CRect client;
    splitter.GetClientRect(&client);
    ASSERT_GT(client.Width(), 600) << "the preview is too narrow to drag in";
    // The panel starts its tree 200 pixels wide with the 5-pixel bar after it.
    EXPECT_EQ(PaneRectIn(pTree, &splitter), CRect(0, 0, 200, client.bottom));
    EXPECT_EQ(PaneRectIn(pList, &splitter), CRect(205, 0, client.right, client.bottom));

    ::SetForegroundWindow(s_pGallery->GetFrame()->GetSafeHwnd());
    Pump();
    auto toScreen = [&splitter](int x, int y) {
        POINT point{x, y};
        ::ClientToScreen(splitter.GetSafeHwnd(), &point);
        return point;
    };
    auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i)
            Pump();
        return done();
    };
    auto cursorAt = [](POINT target) {
        return [target] {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            return cursor.x == target.x && cursor.y == target.y;
        };
    };
    // Press on the bar, move, release: the panes follow on release only.
    auto drag = [&](int fromX, int toX) {
        const int y = client.Height() / 2;
        const int treeRight = PaneRectIn(pTree, &splitter).right;
        const POINT start = toScreen(fromX, y);
        SendMouseAt(start, 0);
        EXPECT_TRUE(waitFor(cursorAt(start)));
        SendMouseAt(start, MOUSEEVENTF_LEFTDOWN);
        EXPECT_TRUE(waitFor([&splitter] { return splitter.IsDragging(); })) << "the press on the bar started no drag";
        const int step = (toX - fromX) / 4;
        for (int i = 1; i <= 4; ++i)
        {
            SendMouseAt(toScreen(fromX + (i == 4 ? toX - fromX : i * step), y), 0);
            Pump();
        }
        EXPECT_TRUE(waitFor(cursorAt(toScreen(toX, y))));
        EXPECT_EQ(PaneRectIn(pTree, &splitter).right, treeRight) << "the tree moved before the button was released";
        SendMouseAt(toScreen(toX, y), MOUSEEVENTF_LEFTUP);
        EXPECT_TRUE(waitFor([&splitter] { return !splitter.IsDragging(); }));
    };

    drag(202, 322);
    EXPECT_EQ(PaneRectIn(pTree, &splitter), CRect(0, 0, 320, client.bottom));
    EXPECT_EQ(PaneRectIn(pList, &splitter), CRect(325, 0, client.right, client.bottom));
    Pump();
    EXPECT_TRUE(CaptureWindowToBmp(s_pGallery->GetFrame()->GetSafeHwnd(), L"preview-access-dragged.bmp"));

    // Neither pane gets narrower than 170 pixels, however far the bar is dragged.
    drag(322, 40);
    EXPECT_EQ(PaneRectIn(pTree, &splitter), CRect(0, 0, 168, client.bottom));
    EXPECT_EQ(PaneRectIn(pList, &splitter).left, 173);
    drag(170, client.right - 10);
    EXPECT_EQ(PaneRectIn(pList, &splitter), CRect(client.right - 170 + 3, 0, client.right, client.bottom));
}

// The drag loop's source: the mouse button ends the drag with a drop, Escape with
// a cancel; the effect each feedback gives while the cursor is over the watched
// window is kept.
class CRecordingDropSource : public IDropSource
{
public:
    explicit CRecordingDropSource(HWND hWatched) : m_hWatched(hWatched) {}
    std::vector<DWORD> effectsOverWatched;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDropSource)
        {
            *ppv = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keyState) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keyState & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    STDMETHODIMP GiveFeedback(DWORD effect) override
    {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        if (::WindowFromPoint(cursor) == m_hWatched)
            effectsOverWatched.push_back(effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

private:
    HWND m_hWatched;
};

// Data offered in one clipboard format, as a drag source of another program offers it.
COleDataSource* DataInFormat(CLIPFORMAT format, const char* text)
{
    auto* pSource = new COleDataSource;
    const size_t bytes = std::strlen(text) + 1;
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(hData), text, bytes);
    ::GlobalUnlock(hData);
    pSource->CacheGlobalData(format, hData);
    return pSource;
}

TEST_F(PreviewGalleryTest, AccessTreeTakesDataOfItsOwnFormatAsACopyAndDropsNothing)
{
    s_pGallery->GetSession().OpenDatabaseFile = [](const CString&, CString&) {
        return std::unique_ptr<IPreviewDatabase>(std::make_unique<CStandInDatabase>());
    };
    Show(L"sales.mdb");
    s_pGallery->GetSession().OpenDatabaseFile = nullptr;
    auto* pView = Viewer<CMDB_View>(PreviewSlot::kMdb);
    ASSERT_NE(pView, nullptr);
    CDaoTreeView* pTree = pView->GetTree();
    ASSERT_TRUE(pTree->IsDropTargetRegistered());
    const HWND hTree = pTree->GetSafeHwnd();
    const HWND hList = pView->GetRecordList()->GetList()->GetSafeHwnd();
    ::SetForegroundWindow(s_pGallery->GetFrame()->GetSafeHwnd());
    Pump();

    // From the record list onto the tree, pressed, moved and released by the hand.
    auto dragOntoTree = [&](COleDataSource* pSource, CRecordingDropSource& dropSource) {
        CRect from, to;
        ::GetWindowRect(hList, &from);
        ::GetWindowRect(hTree, &to);
        const POINT start = from.CenterPoint(), end = to.CenterPoint();
        std::atomic<bool> pressed{false};
        std::thread input([&] {
            SendMouseAt(start, 0);
            ::Sleep(150);
            SendMouseAt(start, MOUSEEVENTF_LEFTDOWN);
            pressed = true;
            ::Sleep(300);
            for (int i = 1; i <= 8; ++i)
            {
                SendMouseAt({start.x + (end.x - start.x) * i / 8, start.y + (end.y - start.y) * i / 8}, 0);
                ::Sleep(80);
            }
            SendMouseAt({end.x + 1, end.y}, 0);
            ::Sleep(400);
            SendMouseAt({end.x + 1, end.y}, MOUSEEVENTF_LEFTUP);
        });
        while (!pressed)
            ::Sleep(5);
        // The press is read before the drag starts, as a real drag source sees it.
        Pump();
        DWORD effect = DROPEFFECT_NONE;
        ::DoDragDrop(static_cast<IDataObject*>(pSource), &dropSource, DROPEFFECT_COPY, &effect);
        input.join();
        Pump();
        return effect;
    };

    // Data of the tree's own format is offered a copy while over it; the drop takes nothing.
    const auto daoView = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"DaoView"));
    COleDataSource* pOwn = DataInFormat(daoView, "Customers");
    CRecordingDropSource ownDrag(hTree);
    EXPECT_EQ(dragOntoTree(pOwn, ownDrag), static_cast<DWORD>(DROPEFFECT_NONE)) << "the tree took the drop";
    ASSERT_FALSE(ownDrag.effectsOverWatched.empty()) << "the drag never reached the tree";
    for (DWORD effect : ownDrag.effectsOverWatched)
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));

    // Other data gets no effect.
    COleDataSource* pText = DataInFormat(CF_TEXT, "Customers");
    CRecordingDropSource textDrag(hTree);
    dragOntoTree(pText, textDrag);
    ASSERT_FALSE(textDrag.effectsOverWatched.empty()) << "the drag never reached the tree";
    for (DWORD effect : textDrag.effectsOverWatched)
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    pText->InternalRelease();

    // Without an open database the tree's own data gets no effect either.
    COleDataObject offered;
    offered.Attach(static_cast<IDataObject*>(pOwn), FALSE);
    EXPECT_EQ(pTree->DropEffectFor(&offered), static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    pTree->SetDatabase(nullptr);
    EXPECT_EQ(pTree->DropEffectFor(&offered), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    offered.Release();
    pOwn->InternalRelease();
}

// Answers the message boxes captioned "DaoView - Warning" that the Access tree
// shows, in turn with the given buttons, and keeps their texts.
class CDaoWarningAnswerer
{
public:
    explicit CDaoWarningAnswerer(std::vector<int> buttons) : m_buttons(std::move(buttons))
    {
        m_thread = std::thread([this] {
            for (int button : m_buttons)
            {
                HWND box = nullptr;
                for (int i = 0; i < 500 && box == nullptr; ++i, ::Sleep(10))
                {
                    HWND found = ::FindWindowW(L"#32770", L"DaoView - Warning");
                    if (found != nullptr && found != m_last && ::IsWindowVisible(found))
                        box = found;
                }
                if (box == nullptr)
                    break;
                m_last = box;
                wchar_t text[512] = {};
                ::GetWindowTextW(::GetDlgItem(box, 0xFFFF), text, 512);
                m_texts.push_back(text);
                ::PostMessageW(::GetDlgItem(box, button), BM_CLICK, 0, 0);
                for (int i = 0; i < 500 && ::IsWindow(box); ++i)
                    ::Sleep(10);
            }
            m_done = true;
        });
    }
    // Pumps the caller's messages (the boxes run there) until every box was answered.
    std::vector<std::wstring> Finish(const std::function<void()>& pump)
    {
        while (!m_done)
            pump();
        m_thread.join();
        return m_texts;
    }

private:
    std::vector<int> m_buttons;
    std::vector<std::wstring> m_texts;
    HWND m_last = nullptr;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST_F(PreviewGalleryTest, AccessTreeAsksBeforeDeleteAndReportsTheErrorsOfTheDatabase)
{
    std::vector<CString> deleted;
    s_pGallery->GetSession().OpenDatabaseFile = [&deleted](const CString&, CString&) {
        auto database = std::make_unique<CStandInDatabase>();
        database->deleted = &deleted;
        return std::unique_ptr<IPreviewDatabase>(std::move(database));
    };
    Show(L"sales.mdb");
    s_pGallery->GetSession().OpenDatabaseFile = nullptr;
    auto* pView = Viewer<CMDB_View>(PreviewSlot::kMdb);
    ASSERT_NE(pView, nullptr);
    CDaoTreeView* pTree = pView->GetTree();
    HWND hTree = pTree->GetSafeHwnd();
    auto child = [hTree](HTREEITEM hParent, int index) {
        auto hItem = reinterpret_cast<HTREEITEM>(
            ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(hParent)));
        while (hItem != nullptr && index-- > 0)
            hItem = reinterpret_cast<HTREEITEM>(
                ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(hItem)));
        return hItem;
    };
    auto pressDelete = [hTree] {
        ::SetForegroundWindow(::GetAncestor(hTree, GA_ROOT));
        ::SetFocus(hTree);
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = VK_DELETE;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, keys, sizeof(INPUT));
    };

    // A table the engine cannot read: its error reaches the user.
    std::vector<CString> errors;
    s_pGallery->GetSession().ShowError = [&errors](const CString& text) { errors.push_back(text); };
    ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child(pTree->GetTablesItem(), 1)));
    Pump();
    EXPECT_EQ(errors.size(), 1u) << "the read error of the table was swallowed";

    // Delete on a table asks, and Yes deletes it from the database and the tree.
    ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child(pTree->GetTablesItem(), 0)));
    Pump();
    {
        CDaoWarningAnswerer answerer({IDYES});
        pressDelete();
        const std::vector<std::wstring> texts = answerer.Finish([] { Pump(); });
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"Are you sure you want to delete this item ?"}));
    }
    Pump();
    EXPECT_EQ(deleted, (std::vector<CString>{L"table Customers"}));
    wchar_t text[64] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = child(pTree->GetTablesItem(), 0);
    item.pszText = text;
    item.cchTextMax = 64;
    ASSERT_NE(item.hItem, nullptr);
    ::SendMessageW(hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, L"Odd]Name") << "the deleted table is still in the tree";
    EXPECT_EQ(child(pTree->GetTablesItem(), 1), nullptr);

    // No to the question keeps the query; a table the database refuses to delete
    // gives its error under the same caption, and stays.
    ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child(pTree->GetQueriesItem(), 0)));
    Pump();
    {
        CDaoWarningAnswerer answerer({IDNO});
        pressDelete();
        EXPECT_EQ(answerer.Finish([] { Pump(); }).size(), 1u);
    }
    EXPECT_NE(child(pTree->GetQueriesItem(), 0), nullptr);
    ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child(pTree->GetTablesItem(), 0)));
    Pump();
    {
        CDaoWarningAnswerer answerer({IDYES, IDOK});
        pressDelete();
        const std::vector<std::wstring> texts = answerer.Finish([] { Pump(); });
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_FALSE(texts[1].empty()) << "the refusal says nothing";
    }
    EXPECT_NE(child(pTree->GetTablesItem(), 0), nullptr);
    EXPECT_EQ(deleted.size(), 1u);
    s_pGallery->GetSession().ShowError = nullptr;
}

// The DAO classes' road: the preview's own copy (a "tmp<n>.mdb" in the temporary
// folder) is opened for writing and Delete takes the table from it; the same
// database anywhere else is opened read-only, and the engine refuses.
TEST_F(PreviewGalleryTest, AccessTreeDeletesFromThePreviewsCopyOnly)
{
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::wstring copy = std::wstring(temp) + L"tmp4242.mdb";
    ASSERT_TRUE(std::filesystem::copy_file(File(L"sales.mdb"), copy, std::filesystem::copy_options::overwrite_existing));
    CDaoStandInEngine engine;
    engine.AddDatabase(copy.c_str(), SalesDatabaseFile());
    engine.AddDatabase(File(L"sales.mdb").c_str(), SalesDatabaseFile());
    auto deleteFirstTable = [](CDaoTreeView* pTree) {
        HWND hTree = pTree->GetSafeHwnd();
        ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET,
                       ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(pTree->GetTablesItem())));
        Pump();
        ::SetForegroundWindow(::GetAncestor(hTree, GA_ROOT));
        ::SetFocus(hTree);
        CDaoWarningAnswerer answerer({IDYES, IDOK});
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = VK_DELETE;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, keys, sizeof(INPUT));
        return answerer.Finish([] { Pump(); });
    };
    auto tableNames = [](const CDaoStandInDatabaseFile* pFile) {
        std::vector<std::wstring> names;
        for (const CDaoTableDefInfo& table : pFile->tableDefs)
            names.push_back(table.m_strName.GetString());
        return names;
    };

    s_pGallery->Show(copy.c_str());
    Pump();
    auto* pView = Viewer<CMDB_View>(PreviewSlot::kMdb);
    ASSERT_NE(pView, nullptr);
    // A refusal, should one come, is answered too: the test fails rather than waits.
    EXPECT_EQ(deleteFirstTable(pView->GetTree()),
              (std::vector<std::wstring>{L"Are you sure you want to delete this item ?"}));
    EXPECT_EQ(tableNames(engine.Find(copy.c_str())), (std::vector<std::wstring>{L"MSysObjects", L"Orders"}));
    EXPECT_EQ(AccessTreeChildren(pView->GetTree()->GetSafeHwnd(), pView->GetTree()->GetTablesItem()),
              (std::vector<std::pair<std::wstring, int>>{{L"Orders", CDaoTreeView::kTable}}));

    Show(L"sales.mdb");
    pView = Viewer<CMDB_View>(PreviewSlot::kMdb);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(deleteFirstTable(pView->GetTree()),
              (std::vector<std::wstring>{L"Are you sure you want to delete this item ?",
                                         L"Cannot update. Database or object is read-only."}));
    EXPECT_EQ(tableNames(engine.Find(File(L"sales.mdb").c_str())),
              (std::vector<std::wstring>{L"MSysObjects", L"Customers", L"Orders"}));
    EXPECT_EQ(AccessTreeChildren(pView->GetTree()->GetSafeHwnd(), pView->GetTree()->GetTablesItem()).size(), 2u);
    Show(L"thing.xyz");
    std::filesystem::remove(copy);
}

TEST_F(PreviewGalleryTest, FileAboveTheLimitGetsTheLargeFileView)
{
    Show(L"huge.bin", L"preview-large.bmp");
    EXPECT_NE(Viewer<CLargeFileView>(PreviewSlot::kLargeFile), nullptr);
    EXPECT_EQ(NoPreview(), nullptr);
}

TEST_F(PreviewGalleryTest, UnknownKindGetsPreviewNotSupported)
{
    Show(L"thing.xyz", L"preview-unknown.bmp");
    ASSERT_NE(NoPreview(), nullptr);
    EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_UNSUPPORTED));
    // The pane says why, not "not supported" alone.
    EXPECT_EQ(NoPreview()->GetReason(), CString(L"This program shows no preview of .xyz files."));
    EXPECT_EQ(s_pGallery->GetSession().LastPreviewable, 0);
}

TEST_F(PreviewGalleryTest, MissingComponentsGivePreviewNotSupportedWithTheReason)
{
    struct Case { const wchar_t* file; PreviewSlot failedSlot; const wchar_t* reasonPart; };
    const Case cases[] = {
        {L"manual.pdf", PreviewSlot::kNoPreview, L"PDF viewer control"},  // the viewer refuses to exist
        {L"report.doc", PreviewSlot::kDocument, L"Word"},
    };
    std::vector<CString> errors;
    s_pGallery->GetSession().ShowError = [&errors](const CString& text) { errors.push_back(text); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.file, c.file + wcslen(c.file)));
        errors.clear();
        Show(c.file, c.failedSlot == PreviewSlot::kDocument ? L"preview-no-word.bmp" : nullptr);
        // Without its control a PDF file says "Unable to open." before the no-preview view.
        if (c.failedSlot == PreviewSlot::kNoPreview)
            EXPECT_EQ(errors, std::vector<CString>{L"Unable to open."});
        else
            EXPECT_TRUE(errors.empty());
        ASSERT_NE(NoPreview(), nullptr);
        EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_UNSUPPORTED));
        EXPECT_GE(NoPreview()->GetReason().Find(c.reasonPart), 0);
        EXPECT_NE(Host().GetViewer(c.failedSlot), nullptr);
    }
    s_pGallery->GetSession().ShowError = nullptr;
    // A kind whose viewer this program does not have.
    Show(L"thing.xyz");
    Show(L"sales.mdb");
    ASSERT_NE(NoPreview(), nullptr);
    EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_UNSUPPORTED));
    EXPECT_GE(NoPreview()->GetReason().Find(L"DAO"), 0);
    // Wine's media player control is hosted: a valid sound gets the player, never
    // the corrupted picture, however many came before it.
    for (int time = 0; time < 2; ++time)
    {
        Show(L"sound.wav", time == 1 ? L"preview-player.bmp" : nullptr);
        CView* pMedia = Host().GetViewer(PreviewSlot::kMedia);
        ASSERT_NE(pMedia, nullptr);
        EXPECT_NE(::GetDlgItem(pMedia->GetSafeHwnd(), CMyMedia::kPlayerId), nullptr) << "the player is not hosted";
        if (NoPreview() != nullptr)
        {
            // A player that cannot play here names what the machine lacks, never the kind of file.
            const CString reason = NoPreview()->GetReason();
            EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_UNSUPPORTED)) << reason.GetString();
            EXPECT_GE(reason.Find(L"this machine lacks"), 0) << reason.GetString();
            if (::waveOutGetNumDevs() == 0)
                EXPECT_GE(reason.Find(L"a sound output device"), 0) << reason.GetString();
        }
    }
}

TEST_F(PreviewGalleryTest, FilmGetsAnMciWindowThatNeverStopsTheProgram)
{
    Show(L"clip.avi");
    auto* pView = Viewer<CAviView>(PreviewSlot::kAvi);
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->GetPlayer(), nullptr);
    EXPECT_EQ(::GetParent(pView->GetPlayer()), pView->GetSafeHwnd());
    // No error box of the MCI window waits for the user. Only this program's own
    // windows count: others may share the display.
    bool box = false;
    for (HWND hWnd = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr); hWnd != nullptr;
         hWnd = ::FindWindowExW(nullptr, hWnd, L"#32770", nullptr))
    {
        DWORD process = 0;
        ::GetWindowThreadProcessId(hWnd, &process);
        box = box || (process == ::GetCurrentProcessId() && ::IsWindowVisible(hWnd));
    }
    EXPECT_FALSE(box);
}

TEST_F(PreviewGalleryTest, DamagedFilesGiveTheCorruptedPictureWithTheirReason)
{
    struct Case { const wchar_t* file; PreviewSlot viewerSlot; const wchar_t* reasonPart; };
    const Case cases[] = {
        {L"broken.dbf", PreviewSlot::kDbf, L"no field descriptors"},
        {L"broken.psd", PreviewSlot::kPsd, L"Photoshop header"},
        {L"broken.zip", PreviewSlot::kArchive, L"ZIP archive"},
        {L"broken.png", PreviewSlot::kImage, L"could not be decoded"},
        {L"broken.cab", PreviewSlot::kArchive, L"cabinet"},
        {L"broken.ico", PreviewSlot::kPicture, L"picture"},
        {L"broken.pcx", PreviewSlot::kImage, L"could not be decoded"},
        {L"missing.c", PreviewSlot::kDocument, L"could not be opened"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.file, c.file + wcslen(c.file)));
        Show(c.file, std::wstring(c.file) == L"broken.zip" ? L"preview-damaged-zip.bmp" : nullptr);
        ASSERT_NE(NoPreview(), nullptr);
        EXPECT_EQ(NoPreview()->GetBitmapId(), static_cast<UINT>(IDB_PREVIEW_CORRUPTED));
        EXPECT_GE(NoPreview()->GetReason().Find(c.reasonPart), 0) << NoPreview()->GetReason().GetString();
        // The failed viewer stays in its slot, covered, until the next file.
        CView* pFailed = Host().GetViewer(c.viewerSlot);
        ASSERT_NE(pFailed, nullptr);
        HWND hAbove = ::GetWindow(pFailed->GetSafeHwnd(), GW_HWNDPREV);
        EXPECT_EQ(hAbove, NoPreview()->GetSafeHwnd());
    }
}

TEST_F(PreviewGalleryTest, PlainTextThatCannotBeOpenedGetsTheNoPreviewViewWithItsReason)
{
    // Like source text: no empty read-only box without a word of why.
    for (const wchar_t* name : {L"missing.txt", L"missing.ini", L"missing.c"})
    {
        SCOPED_TRACE(testing::Message() << std::string(name, name + wcslen(name)));
        Show(name);
        EXPECT_NE(Viewer<CAdobeReaderView>(PreviewSlot::kDocument), nullptr);
        ASSERT_NE(NoPreview(), nullptr);
        EXPECT_GE(NoPreview()->GetReason().Find(L"could not be opened"), 0) << NoPreview()->GetReason().GetString();
        EXPECT_EQ(s_pGallery->GetSession().PreviewOk, 0);
    }
}

TEST_F(PreviewGalleryTest, EachPreviewClosesTheViewersOfTheLastOne)
{
    Show(L"broken.dbf");
    const HWND hFailed = Host().GetViewer(PreviewSlot::kDbf)->GetSafeHwnd();
    const HWND hCover = NoPreview()->GetSafeHwnd();
    Show(L"notes.txt");
    EXPECT_FALSE(::IsWindow(hFailed));
    EXPECT_FALSE(::IsWindow(hCover));
    EXPECT_EQ(Host().GetViewer(PreviewSlot::kDbf), nullptr);
    int viewers = 0;
    for (HWND hChild = ::GetWindow(Host().GetSafeHwnd(), GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        ++viewers;
    EXPECT_EQ(viewers, 1);
}

TEST_F(PreviewGalleryTest, ResizingThePaneMovesEveryViewerBelowTheBand)
{
    Show(L"broken.psd");
    CFrameWnd* pFrame = s_pGallery->GetFrame();
    pFrame->SetWindowPos(nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    ExpectPlacedBelowTheBand(Host().GetViewer(PreviewSlot::kPsd));
    ExpectPlacedBelowTheBand(NoPreview());
    pFrame->SetWindowPos(nullptr, 0, 0, 800, 540, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
}

}  // namespace
