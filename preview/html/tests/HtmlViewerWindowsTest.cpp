// The HTML views on a real display: a recovered page with text, a table, a local
// picture, a remote picture, a link and a form, shown by the own renderer in the
// custom viewer; hit testing over the link, a click that navigates, pixels sampled,
// and screenshots written beside the test results.
// Winsock 2 before the framework pulls in <windows.h>.
#include <winsock2.h>

#include "Framework.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CCustomHTMLViewer.h"
#include "CHtml_View.h"
#include "BrowserWndProc.h"
#include "CHtmlResourceLoader.h"
#include "HtmlFetch.h"
#include "HtmlFormFields.h"
#include "HtmlRendererPane.h"
#include "PreviewGallery.h"
#include "PreviewSession.h"
#include "ThreadCpuTime.h"
#include "WindowCapture.h"
#include "WineMountManager.h"

namespace {

class CTestPreviewDocument : public CDocument, public IPreviewSessionOwner
{
public:
    // The test owns its documents; closing the last view must not delete them.
    CTestPreviewDocument() { m_bAutoDelete = FALSE; }
    CPreviewSession& GetPreviewSession() override { return m_session; }
    CPreviewSession m_session;
};

// The test's folder as the drive being recovered: a page's files are read from it by
// their names from its root, as the program reads the files the scan found.
class FolderDrive : public preview::RecoveredDriveFiles
{
public:
    FolderDrive(std::wstring folder, std::u16string page) : folder_(std::move(folder)), page_(std::move(page)) {}
    std::u16string PageUrl() const override { return preview::RecoveredUrlOf({page_}, 0); }
    preview::RecoveredFileBytes Read(const std::vector<std::u16string>& names,
                                     const std::shared_ptr<preview::PreviewBudget>& budget,
                                     const std::atomic<bool>&) override
    {
        std::wstring path = folder_;
        for (const std::u16string& name : names)
            path += L"\\" + std::wstring(name.begin(), name.end());
        preview::RecoveredFileBytes read;
        std::optional<preview::LocalFileBytes> file = preview::ReadPreviewCopy(path, budget);
        if (!file)
        {
            read.leftOut = preview::LeftOutReason::kNotFound;
            return read;
        }
        read.bytes = std::move(file->bytes);
        read.charge = std::move(file->charge);
        return read;
    }
    void Withdraw() override {}

private:
    const std::wstring folder_;
    const std::u16string page_;
};

std::wstring Folder()
{
    wchar_t path[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, path);
    return path;
}

void WriteBytes(const std::wstring& path, const void* bytes, std::size_t size)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr);
    ::CloseHandle(file);
}

void WriteText(const std::wstring& path, const std::string& text) { WriteBytes(path, text.data(), text.size()); }

// A 24-bit picture of one colour.
void WriteBmp(const std::wstring& path, int width, int height, COLORREF colour)
{
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            unsigned char* p = &pixels[static_cast<std::size_t>(y * stride + x * 3)];
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    std::vector<unsigned char> bytes(sizeof(file) + sizeof(info));
    std::memcpy(bytes.data(), &file, sizeof(file));
    std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    WriteBytes(path, bytes.data(), bytes.size());
}

void Pump(DWORD milliseconds)
{
    const DWORD end = ::GetTickCount() + milliseconds;
    do
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    } while (static_cast<LONG>(::GetTickCount() - end) < 0);
}

std::wstring TextOf(HWND window)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

std::wstring StatusText(HWND status)
{
    wchar_t text[512] = {};
    ::SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

// Waits while the condition is false, pumping messages; true when it became true.
template <typename Condition>
bool WaitFor(Condition condition, DWORD milliseconds = 10000)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 50)
    {
        if (condition())
            return true;
        Pump(50);
    }
    return condition();
}

const preview::BrowserElement* FindRun(const preview::BrowserElementList& list, std::u16string_view text)
{
    for (const auto& e : list)
    {
        if (e->kind == preview::kElementText && e->text == text)
            return e.get();
        if (const preview::BrowserElement* inner = FindRun(e->children, text))
            return inner;
    }
    return nullptr;
}

// The element of the page's text field `index`.
const preview::BrowserElement* FindField(const preview::BrowserElementList& list, int index)
{
    for (const auto& e : list)
    {
        if (e->field == index)
            return e.get();
        if (const preview::BrowserElement* inner = FindField(e->children, index))
            return inner;
    }
    return nullptr;
}

// A click of the page's canvas on the element, as the mouse gives it.
void ClickOn(HWND canvas, const preview::BrowserElement& e)
{
    const LPARAM at = MAKELPARAM(e.x + 3, e.y + 3);
    ::SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(canvas, WM_LBUTTONUP, 0, at);
}

std::wstring WholeText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The window's children.
int ChildWindows(HWND window)
{
    int windows = 0;
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        ++windows;
    return windows;
}

const preview::BrowserElement* FindKind(const preview::BrowserElementList& list, int kind, int n = 0)
{
    for (const auto& e : list)
        if (e->kind == kind && n-- == 0)
            return e.get();
    return nullptr;
}

COLORREF PixelAt(HWND window, int x, int y)
{
    HDC dc = ::GetDC(window);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return colour;
}

bool AnyPixelOf(HWND window, const preview::BrowserElement& e, COLORREF colour)
{
    HDC dc = ::GetDC(window);
    bool found = false;
    for (int y = e.y; y < e.y + e.height && !found; ++y)
        for (int x = e.x; x < e.x + e.width && !found; ++x)
            found = ::GetPixel(dc, x, y) == colour;
    ::ReleaseDC(window, dc);
    return found;
}

class HtmlViewerWindowsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&controls);
        ::OleInitialize(nullptr);
        // The real pointer stays off the page: only the test's own messages move over it.
        ::SetCursorPos(1270, 1010);
        s_folder = Folder();
        WriteBmp(s_folder + L"\\pic.bmp", 40, 30, RGB(255, 0, 0));
        WriteText(s_folder + L"\\page.html",
                  "<html><head><title>Recovered page</title><script>alert(1)</script></head>\n"
                  "<body bgcolor=#FFFFFF>\n<h1>Holiday notes</h1>\n"
                  "<p>Some <b>bold</b> text and a <a href=\"second.html\">second page</a>.\n"
                  "<table border=1 bgcolor=#00FF00 cellpadding=4><tr><td>Cell one<td>Cell two"
                  "<tr><td colspan=2>Wide cell</table>\n"
                  "<img src=\"pic.bmp\"> <img src=\"http://192.0.2.1/track.gif\">\n"
                  "<form action=\"find\" method=get>Search <input name=q value=\"abc\"> "
                  "<input type=checkbox name=c value=on> <input type=submit value=Go></form>\n"
                  "<ul><li>first<li>second</ul></body></html>\n");
        WriteText(s_folder + L"\\second.html", "<title>Second page</title><font color=red>Arrived</font>");

        s_parent = new CWnd;
        ASSERT_TRUE(s_parent->CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                                       L"HTML preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 640, 520, nullptr,
                                       nullptr));
        s_document = new CTestPreviewDocument;
        s_document->m_session.PreviewFilePath = (s_folder + L"\\page.html").c_str();
        s_document->m_session.PageFiles = std::make_shared<FolderDrive>(s_folder, u"page.html");
        CCreateContext context;
        context.m_pCurrentDoc = s_document;
        s_viewer = new CCustomHTMLViewer;
        CRect client;
        s_parent->GetClientRect(&client);
        ASSERT_TRUE(s_viewer->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, s_parent, 0xE900, &context));
        s_viewer->SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
        Pump(200);
        WaitFor([] { return !Browser().LoadingPage(); });
    }

    static void TearDownTestSuite()
    {
        if (s_parent != nullptr)
            s_parent->DestroyWindow();
        delete s_parent;
        delete s_document;
        s_parent = nullptr;
        s_document = nullptr;
    }

    static preview::CMiniBrowser& Browser() { return *s_viewer->GetBrowser(); }
    static HWND Canvas() { return ::GetWindow(s_viewer->GetSafeHwnd(), GW_CHILD); }
    // Follows the address as a link, and waits until the page it leads to is
    // fetched and parsed (on the browser's worker) and shown, or given up.
    static void Follow(const std::wstring& url)
    {
        Browser().OnLinkClicked(std::u16string(url.begin(), url.end()));
        EXPECT_TRUE(WaitFor([] { return !Browser().LoadingPage(); })) << "the page did not come";
    }

    static std::wstring s_folder;
    static CWnd* s_parent;
    static CTestPreviewDocument* s_document;
    static CCustomHTMLViewer* s_viewer;
};

std::wstring HtmlViewerWindowsTest::s_folder;
CWnd* HtmlViewerWindowsTest::s_parent = nullptr;
CTestPreviewDocument* HtmlViewerWindowsTest::s_document = nullptr;
CCustomHTMLViewer* HtmlViewerWindowsTest::s_viewer = nullptr;

TEST_F(HtmlViewerWindowsTest, ShowsTheRecoveredPageWithItsPictureTableLinkAndForm)
{
    ASSERT_NE(s_viewer->GetBrowser(), nullptr);
    HWND status = ::FindWindowExW(s_viewer->GetSafeHwnd(), nullptr, STATUSCLASSNAMEW, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(TextOf(s_viewer->GetSafeHwnd()), L"Recovered page");
    EXPECT_TRUE(WaitFor([&] { return StatusText(status).rfind(L"Ready, items:", 0) == 0; })) << StatusText(status);
    EXPECT_NE(StatusText(status).find(L"images:2, links:"), std::wstring::npos) << StatusText(status);

    // The status bar is 20 pixels at the bottom; the canvas takes the rest.
    CRect viewClient, statusRect;
    s_viewer->GetClientRect(&viewClient);
    ::GetWindowRect(status, &statusRect);
    EXPECT_EQ(statusRect.Height(), 20);

    HWND canvas = Canvas();
    ::InvalidateRect(canvas, nullptr, FALSE);
    ::UpdateWindow(canvas);
    Pump(100);
    const preview::BrowserElementList& elements = Browser().Document().Elements();
    const preview::BrowserElement* cell = FindRun(elements, u"Cell");
    const preview::BrowserElement* picture = FindKind(elements, preview::kElementImage, 0);
    const preview::BrowserElement* remote = FindKind(elements, preview::kElementImage, 1);
    const preview::BrowserElement* link = FindRun(elements, u"second");
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(remote, nullptr);
    ASSERT_NE(link, nullptr);

    // Sampled pixels: the table's green beside its text, the local picture's red, the
    // link's blue text, and the white placeholder of the picture that was never fetched.
    EXPECT_EQ(PixelAt(canvas, cell->x - 2, cell->y + cell->height / 2), RGB(0, 255, 0));
    EXPECT_EQ(picture->width, 40);
    EXPECT_EQ(PixelAt(canvas, picture->x + 20, picture->y + 15), RGB(255, 0, 0));
    EXPECT_TRUE(AnyPixelOf(canvas, *link, RGB(0, 0, 255)));
    EXPECT_EQ(remote->width, preview::kPlaceholderWidth);
    preview::CBrowserImage* remoteImage = Browser().Document().Images().GetImage(remote->image);
    ASSERT_NE(remoteImage, nullptr);
    EXPECT_FALSE(remoteImage->MayFetch());
    EXPECT_TRUE(remoteImage->IsPlaceholder());

    // The form's fields are drawn, with no window until the focus reaches one; its
    // text field's text inside its frame.
    EXPECT_EQ(ChildWindows(canvas), 0);
    const preview::BrowserElement* field = FindField(elements, 0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text, u"abc");
    EXPECT_TRUE(AnyPixelOf(canvas, *field, RGB(0, 0, 0)));
    EXPECT_EQ(Browser().Controls().GetCount(), 3);
    EXPECT_EQ(Browser().Forms().GetCount(), 1);

    // The page text is written beside the program.
    wchar_t program[MAX_PATH];
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring dump(program);
    dump.replace(dump.rfind(L'.'), std::wstring::npos, L".txt");
    EXPECT_NE(::GetFileAttributesW(dump.c_str()), INVALID_FILE_ATTRIBUTES);

    Pump(100);  // lets the display catch up with the window

    CaptureWindowToBmp(s_parent->GetSafeHwnd(), L"html-preview.bmp");

    // A page that fits has no scroll bars; a pane too short for it scrolls 30 pixels a
    // wheel notch, and grown again it loses its bar and returns to the top.
    EXPECT_EQ(::SendMessageW(canvas, preview::SHM_GETVRANGE, 0, 0), 0);
    s_viewer->MoveWindow(0, 0, viewClient.Width(), 150);
    Pump(50);
    EXPECT_GT(::SendMessageW(canvas, preview::SHM_GETVRANGE, 0, 0), 0);
    EXPECT_TRUE(::GetWindowLongW(canvas, GWL_STYLE) & WS_VSCROLL);
    ::SendMessageW(canvas, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(::SendMessageW(canvas, preview::SHM_GETVPOS, 0, 0), 30);
    s_viewer->MoveWindow(0, 0, viewClient.Width(), viewClient.Height());
    Pump(50);
    EXPECT_EQ(::SendMessageW(canvas, preview::SHM_GETVRANGE, 0, 0), 0);
    EXPECT_EQ(::SendMessageW(canvas, preview::SHM_GETVPOS, 0, 0), 0);
}

TEST_F(HtmlViewerWindowsTest, HitTestingFindsTheLinkAndAClickNavigates)
{
    HWND canvas = Canvas();
    HWND status = ::FindWindowExW(s_viewer->GetSafeHwnd(), nullptr, STATUSCLASSNAMEW, nullptr);
    const preview::BrowserElement* link = FindRun(Browser().Document().Elements(), u"second");
    ASSERT_NE(link, nullptr);
    const LPARAM onLink = MAKELPARAM(link->x + 3, link->y + link->height / 2);
    ::SendMessageW(canvas, WM_MOUSEMOVE, 0, onLink);
    EXPECT_EQ(StatusText(status), L"recovered:///second.html");
    EXPECT_EQ(Browser().Document().HoveredLink(), link->link);
    ::UpdateWindow(canvas);
    EXPECT_TRUE(AnyPixelOf(canvas, *link, RGB(255, 0, 0)));  // the hovered link turns red
    ::SendMessageW(canvas, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Browser().Document().HoveredLink(), -1);

    // Dragging from the first words down to the table selects the lines in between.
    const preview::BrowserElement* some = FindRun(Browser().Document().Elements(), u"Some");
    const preview::BrowserElement* bold = FindRun(Browser().Document().Elements(), u"bold");
    ASSERT_NE(some, nullptr);
    ASSERT_NE(bold, nullptr);
    ::SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(some->x + 1, some->y + 1));
    EXPECT_EQ(::GetCapture(), canvas);
    ::SendMessageW(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(some->x + 1, some->y + some->height + 20));
    ::SendMessageW(canvas, WM_LBUTTONUP, 0, MAKELPARAM(some->x + 1, some->y + some->height + 20));
    EXPECT_NE(::GetCapture(), canvas);
    EXPECT_TRUE(some->selected);
    EXPECT_TRUE(bold->selected);
    ::UpdateWindow(canvas);
    EXPECT_TRUE(AnyPixelOf(canvas, *bold, RGB(0, 0, 0x80)));  // navy behind white text
    Pump(100);  // lets the display catch up with the window
    CaptureWindowToBmp(s_parent->GetSafeHwnd(), L"html-preview-selection.bmp");

    ::SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, onLink);
    ::SendMessageW(canvas, WM_LBUTTONUP, 0, onLink);
    EXPECT_TRUE(WaitFor([] { return !Browser().LoadingPage(); }));
    Pump(200);
    EXPECT_EQ(TextOf(s_viewer->GetSafeHwnd()), L"Second page");
    EXPECT_EQ(Browser().History().GetCount(), 2);
    EXPECT_EQ(Browser().CurrentUrl(), L"recovered:///second.html");
    EXPECT_EQ(Browser().Controls().GetCount(), 0);  // the first page's fields are gone
    const preview::BrowserElement* arrived = FindRun(Browser().Document().Elements(), u"Arrived");
    ASSERT_NE(arrived, nullptr);
    ::UpdateWindow(canvas);
    EXPECT_TRUE(AnyPixelOf(canvas, *arrived, RGB(255, 0, 0)));
    EXPECT_EQ(StatusText(status).rfind(L"Ready, items:", 0), 0u) << StatusText(status);
    Pump(100);  // lets the display catch up with the window
    CaptureWindowToBmp(s_parent->GetSafeHwnd(), L"html-preview-navigated.bmp");
}

TEST_F(HtmlViewerWindowsTest, FormsAreSubmittedWithTheirEncodedFields)
{
    EXPECT_EQ(preview::CMiniBrowser::UrlEncode(L"a b&c"), L"a+b%26c");
    EXPECT_EQ(preview::CMiniBrowser::UrlEncode(L"\x20ac"), L"%20ac");

    Follow(L"recovered:///page.html");
    HWND canvas = Canvas();
    // The text field is given an edit control where it is clicked.
    const preview::BrowserElement* field = FindField(Browser().Document().Elements(), 0);
    ASSERT_NE(field, nullptr);
    ClickOn(canvas, *field);
    HWND edit = ::FindWindowExW(canvas, nullptr, L"edit", nullptr);
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextW(edit, L"a b&c");
    // The tick box clicked is ticked.
    const preview::BrowserElement* box = FindField(Browser().Document().Elements(), 1);
    ASSERT_NE(box, nullptr);
    ClickOn(canvas, *box);
    EXPECT_EQ(box->checked, 1);
    // A recovered page's GET form leads to the file of its action, if the drive has
    // one; its query goes nowhere.
    HWND status = ::FindWindowExW(s_viewer->GetSafeHwnd(), nullptr, STATUSCLASSNAMEW, nullptr);
    EXPECT_TRUE(WaitFor([&] { return StatusText(status).rfind(L"Ready, items:", 0) == 0; })) << StatusText(status);
    Browser().SubmitForm(0);
    EXPECT_TRUE(WaitFor([] { return !Browser().LoadingPage(); }));
    EXPECT_EQ(Browser().CurrentUrl(), L"recovered:///find");
    EXPECT_EQ(StatusText(status), L"The page is left out: it is not found by the scan.");

    // A link to a picture shows it alone on a yellow page.
    const std::wstring picture = L"recovered:///photo.PNG";
    const int rows = Browser().History().GetCount();
    Follow(picture);
    ASSERT_EQ(Browser().History().GetCount(), rows + 1);
    EXPECT_EQ(std::u16string(Browser().History().GetRow(rows).Get(1)).rfind(u"<body bgcolor=ffff00><img src=\"", 0), 0u);
    ::UpdateWindow(canvas);
    CRect client;
    ::GetClientRect(canvas, &client);
    EXPECT_EQ(PixelAt(canvas, client.right - 5, client.bottom - 5), RGB(255, 255, 0));
}

// Text fields and text areas are drawn by the renderer, with the lines they show
// inside their frames, and no window; the one clicked into becomes an edit control
// over its field holding what the field holds, with the focus and its caret.
TEST_F(HtmlViewerWindowsTest, TextFieldsAreDrawnAndTheOneClickedIntoIsEdited)
{
    const std::string words = "First words of the area, and more words after them to wrap its lines";
    const std::string letters(3000, 'x');
    WriteText(s_folder + L"\\textfields.html",
              "<title>Text fields</title><form>Name <input name=n value=\"Ada Lovelace\" size=20><br>"
              "<textarea name=t cols=30 rows=4>" + words + "</textarea><br>"
              "<textarea name=w cols=20 rows=3>" + letters + "</textarea></form>");
    Follow(L"recovered:///textfields.html");
    HWND status = ::FindWindowExW(s_viewer->GetSafeHwnd(), nullptr, STATUSCLASSNAMEW, nullptr);
    EXPECT_TRUE(WaitFor([&] { return StatusText(status).rfind(L"Ready, items:", 0) == 0; })) << StatusText(status);
    HWND canvas = Canvas();
    EXPECT_EQ(ChildWindows(canvas), 0);
    ::InvalidateRect(canvas, nullptr, FALSE);
    ::UpdateWindow(canvas);
    const preview::BrowserElementList& elements = Browser().Document().Elements();
    const preview::BrowserElement* name = FindField(elements, 0);
    const preview::BrowserElement* area = FindField(elements, 1);
    const preview::BrowserElement* word = FindField(elements, 2);
    ASSERT_TRUE(name != nullptr && area != nullptr && word != nullptr);
    EXPECT_EQ(name->text, u"Ada Lovelace");
    // The area's words broken into its lines; the word wider than its area unbroken,
    // cut by the area's edge.
    EXPECT_EQ(area->text.rfind(u"First words", 0), 0u);
    const auto areaLines = std::count(area->text.begin(), area->text.end(), u'\n') + 1;
    EXPECT_TRUE(areaLines > 1 && areaLines <= 4) << areaLines << " lines";
    EXPECT_TRUE(word->text.size() > 10 && word->text.size() < 100) << word->text.size();
    EXPECT_EQ(word->text.find(u'\n'), std::u16string::npos);
    for (const preview::BrowserElement* field : {name, area, word})
        EXPECT_TRUE(AnyPixelOf(canvas, *field, RGB(0, 0, 0))) << "a field's text is not drawn";
    Pump(100);  // lets the display catch up with the window
    CaptureWindowToBmp(s_parent->GetSafeHwnd(), L"html-preview-text-fields.bmp");

    // A click into the area: an edit control over it, holding its words, with the focus.
    ::SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(area->x + 5, area->y + 5));
    ::SendMessageW(canvas, WM_LBUTTONUP, 0, MAKELPARAM(area->x + 5, area->y + 5));
    HWND edit = ::FindWindowExW(canvas, nullptr, L"edit", nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(WholeText(edit), std::wstring(words.begin(), words.end()));
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_TRUE(::IsWindowVisible(edit));
    RECT placed{};
    ::GetWindowRect(edit, &placed);
    ::MapWindowPoints(nullptr, canvas, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, area->x);
    EXPECT_EQ(placed.top, area->y);
    EXPECT_EQ(placed.right - placed.left, area->width);
    // What is typed goes into it.
    ::SendMessageW(edit, WM_CHAR, L'Z', 0);
    EXPECT_NE(WholeText(edit).find(L'Z'), std::wstring::npos);
    // The long word, cut where the page says part of it is left out, is given its
    // edit control in a short step of the window's thread (broken into lines it held
    // the thread seconds).
    const CThreadCpuStopwatch clickTime;
    ::SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(word->x + 5, word->y + 5));
    ::SendMessageW(canvas, WM_LBUTTONUP, 0, MAKELPARAM(word->x + 5, word->y + 5));
    EXPECT_LE(clickTime.ElapsedMilliseconds(), 250u) << "the click into the long word held the window's thread";
    // The area let its control go; it is drawn with what was typed into it.
    EXPECT_EQ(ChildWindows(canvas), 1);
    EXPECT_NE(area->text.find(u'Z'), std::u16string::npos);
    EXPECT_EQ(WholeText(::GetFocus()), std::wstring(preview::kMostTextAreaText, L'x'));
    EXPECT_NE(StatusText(status).find(L"Part of this page is left out"), std::wstring::npos) << StatusText(status);
    Pump(100);
    CaptureWindowToBmp(s_parent->GetSafeHwnd(), L"html-preview-text-field-edited.bmp");
}

TEST_F(HtmlViewerWindowsTest, WithoutTheBrowserControlHtmlFilesUseTheOwnRenderer)
{
    WriteText(s_folder + L"\\old.htm", "<title>Old page</title>text");
    CTestPreviewDocument document;
    document.m_session.PreviewFilePath = (s_folder + L"\\old.htm").c_str();
    CCreateContext context;
    context.m_pCurrentDoc = &document;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"htm", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    auto* view = new CHtml_View;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 160), &parent, 0xE900, &context));
    if (!view->IsBrowserAvailable())
    {
        ASSERT_NE(view->GetOwnRenderer(), nullptr);
        EXPECT_TRUE(WaitFor([&] { return !view->GetOwnRenderer()->LoadingPage(); }));
        EXPECT_EQ(TextOf(view->GetSafeHwnd()), L"Old page");
        EXPECT_EQ(document.m_session.PreviewOk, 1);
    }

    WriteText(s_folder + L"\\archive.mht", "MIME-Version: 1.0");
    CTestPreviewDocument mht;
    mht.m_session.PreviewFilePath = (s_folder + L"\\archive.mht").c_str();
    context.m_pCurrentDoc = &mht;
    auto* mhtView = new CHtml_View;
    ASSERT_TRUE(mhtView->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 280, 160), &parent, 0xE901, &context));
    if (!mhtView->IsBrowserAvailable())
    {
        EXPECT_EQ(mhtView->GetOwnRenderer(), nullptr);
        EXPECT_EQ(mht.m_session.PreviewOk, 0);
        EXPECT_EQ(mht.m_session.ComponentMissing, 1);
    }
    parent.DestroyWindow();

    // The default loader serves only the program's resources, and the program has none.
    EXPECT_FALSE(preview::DefaultHtmlResourceLoader().FetchPage(u"res://page.html").has_value());
    const std::atomic<bool> notLeft{false};
    EXPECT_FALSE(
        preview::DefaultHtmlResourceLoader().PictureFetcher()->FetchImage(u"file://C:\\x.gif", nullptr, notLeft).image);
}

TEST_F(HtmlViewerWindowsTest, ARecoveredPageWithRemoteResourcesLoadsNothingFromTheNetwork)
{
    // A server of our own on the loopback address: the page's picture, background
    // and table background point at it, and not one connection may arrive; a second
    // picture lies on a network share and is not fetched either.
    WSADATA wsa{};
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    SOCKET server = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(server, INVALID_SOCKET);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    int length = sizeof(address);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    const std::string host = "127.0.0.1:" + std::to_string(::ntohs(address.sin_port));
    WriteText(s_folder + L"\\remote.html",
              "<title>Remote parts</title><body background=\"http://" + host + "/bg.gif\">"
              "<img src=\"http://" + host + "/a.gif\"> <img src=\"file://\\\\127.0.0.1\\share\\b.png\">"
              "<table background=\"http://" + host + "/c.jpg\"><tr><td>cell</table>"
              "<a href=\"http://" + host + "/page.html\">away</a></body>");

    CTestPreviewDocument document;
    document.m_session.PreviewFilePath = (s_folder + L"\\remote.html").c_str();
    CCreateContext context;
    context.m_pCurrentDoc = &document;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"remote", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr));
    auto* viewer = new CCustomHTMLViewer;
    ASSERT_TRUE(viewer->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 260), &parent, 0xE900,
                               &context));
    HWND status = ::FindWindowExW(viewer->GetSafeHwnd(), nullptr, STATUSCLASSNAMEW, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(WaitFor([&] { return StatusText(status).rfind(L"Ready, items:", 0) == 0; })) << StatusText(status);
    Pump(500);  // time a loader would have had to connect

    preview::CMiniBrowser& browser = *viewer->GetBrowser();
    int images = 0;
    for (const auto& e : browser.Document().Elements())
        if (e->kind == preview::kElementImage)
        {
            ++images;
            preview::CBrowserImage* image = browser.Document().Images().GetImage(e->image);
            ASSERT_NE(image, nullptr);
            const std::u16string& url = image->GetUrl();
            EXPECT_FALSE(image->MayFetch()) << std::string(url.begin(), url.end());
            EXPECT_TRUE(image->IsPlaceholder());
        }
    EXPECT_EQ(images, 2);
    fd_set pending;
    FD_ZERO(&pending);
    FD_SET(server, &pending);
    timeval none{0, 0};
    EXPECT_EQ(::select(0, &pending, nullptr, nullptr, &none), 0) << "a connection reached the server";
    parent.DestroyWindow();
    ::closesocket(server);
    ::WSACleanup();
}

TEST_F(HtmlViewerWindowsTest, ThePreviewPaneShowsHtmlPagesInTheOwnRenderer)
{
    CPreviewGallery gallery;
    ASSERT_TRUE(gallery.Create(CRect(700, 20, 1240, 460)));
    gallery.Show(s_folder + L"\\page.html");
    Pump(300);
    CMainPreviewView* host = gallery.GetHost();
    auto* viewer = dynamic_cast<CCustomHTMLViewer*>(host->GetViewer(preview::PreviewSlot::kCustomHtml));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(host->GetViewer(preview::PreviewSlot::kNoPreview), nullptr);
    EXPECT_EQ(gallery.GetSession().PreviewOk, 1);
    EXPECT_EQ(TextOf(viewer->GetSafeHwnd()), L"Recovered page");
    ASSERT_NE(viewer->GetBrowser(), nullptr);
    EXPECT_NE(FindRun(viewer->GetBrowser()->Document().Elements(), u"Holiday"), nullptr);
    Pump(100);  // lets the display catch up with the window
    CaptureWindowToBmp(gallery.GetFrame()->GetSafeHwnd(), L"html-preview-pane.bmp");

    // A page in the browser group is shown by the own renderer here; a web archive
    // needs the control and gets the no-preview view with the reason.
    WriteText(s_folder + L"\\old.htm", "<title>Old page</title>text");
    gallery.Show(s_folder + L"\\old.htm");
    Pump(200);
    auto* browserView = dynamic_cast<CHtml_View*>(host->GetViewer(preview::PreviewSlot::kHtml));
    ASSERT_NE(browserView, nullptr);
    const bool browserControl = browserView->IsBrowserAvailable() != FALSE;
    if (!browserControl)
        EXPECT_NE(browserView->GetOwnRenderer(), nullptr);
    WriteText(s_folder + L"\\archive.mht", "MIME-Version: 1.0");
    gallery.Show(s_folder + L"\\archive.mht");
    Pump(200);
    if (!browserControl)
        EXPECT_NE(host->GetViewer(preview::PreviewSlot::kNoPreview), nullptr);
}

// A web server of our own on the loopback address, one request a connection: a path
// given an answer gets it, "/loop" answers with a redirect to itself, anything else
// with a small page. It keeps each request (its head, and the body a POST sends) for
// the test to read.
class LoopbackServer {
 public:
  LoopbackServer() {
    WSADATA wsa{};
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(socket_, 8) != 0)
      return;
    port_ = ::ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::closesocket(socket_);
    ::WSACleanup();
  }
  std::wstring Url(const char* path) const {
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    return std::wstring(url.begin(), url.end());
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // `path` is answered with a page (status 200) or, from `location`, a redirect.
  void AnswerWithPage(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body;
  }
  void AnswerWithRedirect(const std::string& path, const std::string& location) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }

 private:
  void Serve() {
    while (!stop_) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(socket_, &ready);
      timeval wait{0, 50000};
      if (::select(0, &ready, nullptr, nullptr, &wait) != 1) continue;
      SOCKET client = ::accept(socket_, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      std::string head;
      char buffer[1024];
      DWORD timeout = 2000;
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
        const int got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
      }
      // A POST's body, as long as its Content-Length says.
      std::string lower(head);
      for (char& c : lower) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
      const std::size_t lengthAt = lower.find("\r\ncontent-length:");
      const std::size_t headEnd = head.find("\r\n\r\n");
      if (lengthAt != std::string::npos && headEnd != std::string::npos) {
        const std::size_t wanted = headEnd + 4 + std::strtoul(head.c_str() + lengthAt + 17, nullptr, 10);
        while (head.size() < wanted && head.size() < 65536) {
          const int got = ::recv(client, buffer, sizeof(buffer), 0);
          if (got <= 0) break;
          head.append(buffer, static_cast<std::size_t>(got));
        }
      }
      const std::string path = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
      std::string reply;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(head);
        if (answers_.count(path) != 0) reply = answers_[path];
      }
      const std::string body = "<title>Web page</title>Served";
      if (reply.empty())
        reply = head.rfind("GET /loop", 0) == 0
                    ? "HTTP/1.0 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                    : "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body;
      ::send(client, reply.data(), static_cast<int>(reply.size()), 0);
      ::shutdown(client, SD_SEND);
      ::closesocket(client);
    }
  }

  SOCKET socket_ = INVALID_SOCKET;
  unsigned short port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::map<std::string, std::string> answers_;
};

bool HasReferer(const std::string& head) {
  std::string lower(head);
  for (char& c : lower) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
  return lower.find("\r\nreferer:") != std::string::npos;
}

// A browser of its own opened on the web, as no preview opens one: its pages may
// load from the web. Waits for each page it follows.
class WebBrowser
{
public:
    WebBrowser()
    {
        host_.CreateEx(0, AfxRegisterWndClass(0), L"web", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300, nullptr,
                       nullptr);
        pane_.Create(host_.GetSafeHwnd());
        pane_.Resize(380, 260);
    }
    ~WebBrowser()
    {
        pane_.Close();
        host_.DestroyWindow();
    }
    preview::CMiniBrowser& Browser() { return *pane_.Browser(); }
    HWND Canvas() const { return pane_.Canvas(); }
    std::wstring Title() const { return TextOf(host_.GetSafeHwnd()); }
    std::wstring Status() const { return StatusText(pane_.StatusBar()); }
    void Follow(const std::wstring& url)
    {
        Browser().OnLinkClicked(std::u16string(url.begin(), url.end()));
        EXPECT_TRUE(WaitFor([&] { return !Browser().LoadingPage(); })) << "the page did not come";
    }

private:
    CWnd host_;
    preview::HtmlRendererPane pane_;
};

TEST_F(HtmlViewerWindowsTest, ARecoveredPageNeverLeadsToTheWebAndWebPagesBoundTheirRedirects)
{
    LoopbackServer server;
    ASSERT_FALSE(server.Url("").empty());
    // From the recovered file to the web: the link is left out, the server learns nothing.
    Follow(L"recovered:///page.html");
    HWND status = ::FindWindowExW(s_viewer->GetSafeHwnd(), nullptr, STATUSCLASSNAMEW, nullptr);
    EXPECT_TRUE(WaitFor([&] { return StatusText(status).rfind(L"Ready, items:", 0) == 0; })) << StatusText(status);
    const std::wstring web = server.Url("/page.html");
    Follow(web);
    EXPECT_EQ(StatusText(status), L"The link is left out: it is on the web.");
    Pump(100);
    EXPECT_EQ(TextOf(s_viewer->GetSafeHwnd()), L"Recovered page");
    EXPECT_TRUE(server.Requests().empty());

    // A browser opened on the web fetches its first page without a Referer.
    WebBrowser browser;
    browser.Follow(web);
    Pump(100);
    EXPECT_EQ(browser.Title(), L"Web page");
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /page.html ", 0), 0u) << requests[0];
    EXPECT_FALSE(HasReferer(requests[0])) << requests[0];

    // A redirect that leads to itself is followed a bounded number of times, then given up.
    browser.Follow(server.Url("/loop"));
    Pump(100);
    requests = server.Requests();
    EXPECT_EQ(requests.size(), 1u + preview::kMaxRedirects + 1);
    // From a web page, the next server is told where the user came from.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_TRUE(HasReferer(requests[1])) << requests[1];
    EXPECT_EQ(browser.Title(), L"Web page");  // the page shown stays
}

// Wine maps the network namespace (\??\UNC\host\share, \\host\share) to the
// prefix's dosdevices/unc/host/share. A share of our own lies there, and a second
// one under the test's folder where "file://host/share/..." used to lead: their
// files must never be opened. Each file's last access is set back to 2001 (before
// its last write, so that any read moves it on) and checked afterwards.
class UntouchedShares {
 public:
  static constexpr const wchar_t* kHost = L"pelmohost";

  explicit UntouchedShares(const std::wstring& testFolder) {
    wchar_t prefix[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH) == 0) return;
    std::wstring unc = std::wstring(L"Z:") + prefix + L"\\dosdevices\\unc";
    for (wchar_t& c : unc)
      if (c == L'/') c = L'\\';
    unixShare_ = std::string(prefix, prefix + wcslen(prefix)) + "/dosdevices/unc/pelmohost/share";
    for (const std::wstring& root : {unc, testFolder}) {
      const std::wstring share = root + L"\\" + kHost + L"\\share";
      ::CreateDirectoryW(root.c_str(), nullptr);
      ::CreateDirectoryW((root + L"\\" + kHost).c_str(), nullptr);
      ::CreateDirectoryW(share.c_str(), nullptr);
      WriteBmp(share + L"\\secret.bmp", 40, 30, RGB(255, 0, 0));
      WriteText(share + L"\\page.html", "<title>Leaked page</title>Leaked");
      for (const wchar_t* name : {L"\\secret.bmp", L"\\page.html"}) files_.push_back(share + name);
    }
    for (const std::wstring& file : files_) {
      HANDLE handle = ::CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
      const FILETIME accessed = Time(2001), written = Time(2002);
      ::SetFileTime(handle, nullptr, &accessed, &written);
      ::CloseHandle(handle);
    }
  }
  bool Ready() const { return files_.size() == 4 && !Touched(); }
  const std::string& UnixShare() const { return unixShare_; }

  // The files whose last access is no longer the one set.
  std::vector<std::wstring> TouchedFiles() const {
    std::vector<std::wstring> touched;
    for (const std::wstring& file : files_) {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      const FILETIME set = Time(2001);
      if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
          ::CompareFileTime(&data.ftLastAccessTime, &set) != 0)
        touched.push_back(file);
    }
    return touched;
  }
  bool Touched() const { return !TouchedFiles().empty(); }

 private:
  static FILETIME Time(WORD year) {
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = 1;
    time.wDay = 1;
    FILETIME file{};
    ::SystemTimeToFileTime(&time, &file);
    return file;
  }

  std::vector<std::wstring> files_;
  std::string unixShare_;
};

// A drive letter that Wine's mount manager reports as a network drive, backed by
// the share's folder; removed again when the object goes.
class NetworkDrive {
 public:
  NetworkDrive(wchar_t letter, const std::string& folder) : letter_(letter) {
    defined_ = Define(DRIVE_REMOTE, folder) && ::GetDriveTypeW(Root().c_str()) == DRIVE_REMOTE;
  }
  ~NetworkDrive() { Define(DRIVE_NO_ROOT_DIR, ""); }
  bool Defined() const { return defined_; }
  std::wstring Root() const { return std::wstring(1, letter_) + L":\\"; }

 private:
  bool Define(ULONG type, const std::string& folder) { return DefineWineDrive(letter_, type, folder); }

  wchar_t letter_;
  bool defined_ = false;
};

// The addresses of every form of the share's picture a page may write: the object
// namespace's UNC link, the device namespaces, the UNC form itself, an address whose
// host part was once read as a folder under the current one, a drive that is a
// network drive, and the share's folder in the prefix's dosdevices reached through
// Z: (the Unix root), in two spellings.
std::vector<std::string> ShareAddresses(const std::string& file, const std::string& networkDrive,
                                        const std::string& unixShare)
{
    const std::string host = "pelmohost";
    const std::size_t devices = unixShare.find("/dosdevices/");
    std::string prefix = unixShare.substr(0, devices);
    for (char& c : prefix)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {"file:///Z:" + unixShare + "/" + file,
            "file://Z:" + prefix + "/DOSDEVICES/unc/" + host + "/share/./" + file,
            "file://\\??\\UNC\\" + host + "\\share\\" + file,
            "file:///??/UNC/" + host + "/share/" + file,
            "file://\\\\?\\UNC\\" + host + "\\share\\" + file,
            "file://\\\\.\\UNC\\" + host + "\\share\\" + file,
            "file://\\\\" + host + "\\share\\" + file,
            "file://" + host + "/share/" + file,
            "file://C:\\..\\..\\??\\UNC\\" + host + "\\share\\" + file,
            "file://" + networkDrive + file};
}

// The pictures of the page's store whose address names the share (the store keeps
// the pictures of earlier pages too).
std::vector<preview::CBrowserImage*> SharePictures(preview::CBrowserImageCache& images)
{
    std::vector<preview::CBrowserImage*> found;
    for (int i = 0; i < images.GetCount(); ++i)
        if (preview::CBrowserImage* image = images.GetImage(i))
        {
            const std::u16string& url = image->GetUrl();
            if (url.find(u"pelmohost") != std::u16string::npos || url.rfind(u"file://W:", 0) == 0)
                found.push_back(image);
        }
    return found;
}

// Clicks a window's middle through SendInput, as the user's button press.
void ClickWithMouse(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::SetForegroundWindow(::GetAncestor(window, GA_ROOT));
    ::SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    Pump(50);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, input, sizeof(INPUT));
    Pump(100);
    ::SetCursorPos(1270, 1010);
}

TEST_F(HtmlViewerWindowsTest, NoRoadOfARecoveredPageReachesANetworkShare)
{
    UntouchedShares shares(s_folder);
    ASSERT_TRUE(shares.Ready()) << "the shares could not be laid out in the prefix";
    NetworkDrive drive(L'W', shares.UnixShare());
    ASSERT_TRUE(drive.Defined()) << "drive W: could not be made a network drive";
    const std::string networkDrive = "W:\\";

    // Pictures: every form of the share's address, as an image, a page background,
    // a table background and an image button of a form whose action is the share.
    std::string page = "<title>Roads</title><body background=\"file://\\??\\UNC\\pelmohost\\share\\secret.bmp\">";
    for (const std::string& address : ShareAddresses("secret.bmp", networkDrive, shares.UnixShare()))
        page += "<img src=\"" + address + "\"> ";
    page += "<table background=\"file://\\??\\UNC\\pelmohost\\share\\secret.bmp\"><tr><td>cell</table>"
            "<form action=\"file://\\??\\UNC\\pelmohost\\share\\page.html\" method=get>"
            "<input type=image src=\"file://\\??\\UNC\\pelmohost\\share\\secret.bmp\"></form>"
            "<form action=\"file://\\??\\UNC\\pelmohost\\share\\page.html\" method=post>"
            "<input name=q value=x><input type=submit value=Post></form>"
            "<a href=\"file://\\??\\UNC\\pelmohost\\share\\page.html\">away</a>";
    WriteText(s_folder + L"\\roads.html", page);
    Follow(L"recovered:///roads.html");
    HWND status = ::FindWindowExW(s_viewer->GetSafeHwnd(), nullptr, STATUSCLASSNAMEW, nullptr);
    EXPECT_TRUE(WaitFor([&] { return StatusText(status).rfind(L"Ready, items:", 0) == 0; })) << StatusText(status);
    EXPECT_EQ(TextOf(s_viewer->GetSafeHwnd()), L"Roads");
    const std::vector<preview::CBrowserImage*> pictures = SharePictures(Browser().Document().Images());
    EXPECT_EQ(pictures.size(), ShareAddresses("secret.bmp", networkDrive, shares.UnixShare()).size() + 1);
    for (preview::CBrowserImage* image : pictures)
    {
        const std::u16string& url = image->GetUrl();
        EXPECT_TRUE(WaitFor([&] { return image->IsFinished(); })) << "the picture's loader did not end";
        EXPECT_TRUE(image->IsPlaceholder()) << "the picture at " << std::string(url.begin(), url.end()) << " was read";
    }

    // Links, the image button's GET form, the POST form's button and a click on
    // the link itself: the page stays.
    const int rows = Browser().History().GetCount();
    for (const std::string& address : ShareAddresses("page.html", networkDrive, shares.UnixShare()))
        Follow(std::wstring(address.begin(), address.end()));
    HWND canvas = Canvas();
    const preview::BrowserElement* imageButton = nullptr;
    for (const auto& e : Browser().Document().Elements())
        if (e->kind == preview::kElementImage && e->link >= 0)
            imageButton = e.get();
    ASSERT_NE(imageButton, nullptr);
    const LPARAM onButton = MAKELPARAM(imageButton->x + 1, imageButton->y + 1);
    ::SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, onButton);
    ::SendMessageW(canvas, WM_LBUTTONUP, 0, onButton);
    EXPECT_TRUE(WaitFor([] { return !Browser().LoadingPage(); }));
    const preview::BrowserElement* post = FindRun(Browser().Document().Elements(), u"Post");
    ASSERT_NE(post, nullptr);
    ClickOn(canvas, *post);
    Pump(200);
    const preview::BrowserElement* away = FindRun(Browser().Document().Elements(), u"away");
    ASSERT_NE(away, nullptr);
    const LPARAM onLink = MAKELPARAM(away->x + 2, away->y + away->height / 2);
    ::SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, onLink);
    ::SendMessageW(canvas, WM_LBUTTONUP, 0, onLink);
    EXPECT_TRUE(WaitFor([] { return !Browser().LoadingPage(); }));
    Pump(200);
    EXPECT_EQ(TextOf(s_viewer->GetSafeHwnd()), L"Roads");
    EXPECT_EQ(Browser().History().GetCount(), rows);

    // A web page that redirects to the share, and one whose picture lies on it: a
    // page from the web may load pictures from the web, never a file.
    LoopbackServer server;
    server.AnswerWithRedirect("/toshare", "file://\\??\\UNC\\pelmohost\\share\\page.html");
    server.AnswerWithPage("/shared-picture.html",
                          "<title>Web page with a shared picture</title>"
                          "<img src=\"file://\\??\\UNC\\pelmohost\\share\\.\\secret.bmp\">");
    WebBrowser web;
    web.Follow(server.Url("/toshare"));
    Pump(100);
    EXPECT_NE(web.Title(), L"Leaked page");
    web.Follow(server.Url("/shared-picture.html"));
    EXPECT_TRUE(WaitFor([&] { return web.Status().rfind(L"Ready, items:", 0) == 0; })) << web.Status();
    EXPECT_EQ(web.Title(), L"Web page with a shared picture");
    int webPictures = 0;
    for (preview::CBrowserImage* image : SharePictures(web.Browser().Document().Images()))
        if (image->GetUrl().find(u"share\\.\\secret") != std::u16string::npos)
        {
            ++webPictures;
            EXPECT_TRUE(image->MayFetch());
            // Its loader may still be at work when the page says it is ready: the
            // picture is judged once the page has taken what its loader made.
            EXPECT_TRUE(WaitFor([&] { return image->IsFinished(); })) << "the picture's loader did not end";
                EXPECT_TRUE(image->IsPlaceholder()) << "the web page's picture on the share was read";
        }
    EXPECT_EQ(webPictures, 1);

    // A page whose own address is on the share, as the base of its parts.
    CTestPreviewDocument document;
    document.m_session.PreviewFilePath = L"\\??\\UNC\\pelmohost\\share\\page.html";
    CCreateContext context;
    context.m_pCurrentDoc = &document;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"share", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                nullptr));
    auto* viewer = new CCustomHTMLViewer;
    ASSERT_TRUE(viewer->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 160), &parent, 0xE900,
                               &context));
    Pump(200);
    EXPECT_NE(TextOf(viewer->GetSafeHwnd()), L"Leaked page");
    parent.DestroyWindow();

    for (const std::wstring& file : shares.TouchedFiles())
        ADD_FAILURE() << "a share's file was opened: " << std::string(file.begin(), file.end());
}

TEST_F(HtmlViewerWindowsTest, ASubmitButtonPostsItsFormToAnAddressWithAPort)
{
    LoopbackServer server;
    ASSERT_FALSE(server.Url("").empty());
    const std::wstring action = server.Url("/post");
    const std::string form = "<title>Post form</title><form action=\"" + std::string(action.begin(), action.end()) +
                             "\" method=post>Words <input name=q value=\"a b\"> <input type=button value=Nothing> "
                             "<input type=submit value=Send></form>";
    // A recovered page's form posts nowhere: its button leads only to files of the drive.
    WriteText(s_folder + L"\\post.html", form);
    Follow(L"recovered:///post.html");
    EXPECT_EQ(TextOf(s_viewer->GetSafeHwnd()), L"Post form");
    const preview::BrowserElement* recoveredSend = FindRun(Browser().Document().Elements(), u"Send");
    ASSERT_NE(recoveredSend, nullptr);
    ClickOn(Canvas(), *recoveredSend);
    EXPECT_TRUE(WaitFor([] { return !Browser().LoadingPage(); }));
    Pump(200);
    EXPECT_TRUE(server.Requests().empty()) << "a recovered page's form was posted";

    // The same form on a page of the web.
    server.AnswerWithPage("/form.html", form);
    WebBrowser web;
    web.Follow(server.Url("/form.html"));
    EXPECT_EQ(web.Title(), L"Post form");
    HWND canvas = web.Canvas();

    // A plain button belongs to no form: its click sends nothing.
    const preview::BrowserElement* nothing = FindRun(web.Browser().Document().Elements(), u"Nothing");
    ASSERT_NE(nothing, nullptr);
    ClickOn(canvas, *nothing);
    Pump(200);
    EXPECT_EQ(server.Requests().size(), 1u);  // the form's page

    const preview::BrowserElement* send = FindRun(web.Browser().Document().Elements(), u"Send");
    ASSERT_NE(send, nullptr);
    ClickOn(canvas, *send);
    EXPECT_TRUE(WaitFor([&] { return web.Title() == L"Web page"; })) << "the form was not posted";
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("POST /post ", 0), 0u) << requests[1];
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), "q=a+b") << requests[1];
}

// A page of many fields: every one drawn in its default state and none given a
// window until the focus reaches it; Tab goes from field to field in the page's
// order, each field's control made as it comes, and Shift+Tab back.
TEST_F(HtmlViewerWindowsTest, EveryFieldIsDrawnAndTabGoesFromFieldToField)
{
    constexpr int kTexts = 300, kTicks = 300;
    std::string fields = "<title>Many fields</title><form>";
    for (int i = 0; i < kTexts; ++i)
        fields += "<input name=t" + std::to_string(i) + " value=" + std::to_string(i) + ">";
    for (int i = 0; i < kTicks; ++i)
        fields += "<input type=checkbox name=f" + std::to_string(i) + (i % 2 == 0 ? " checked>" : ">");
    WriteText(s_folder + L"\\fields.html", fields + "<select name=s><option>one<option selected>two</select></form>");
    Follow(L"recovered:///fields.html");
    HWND status = ::FindWindowExW(s_viewer->GetSafeHwnd(), nullptr, STATUSCLASSNAMEW, nullptr);
    EXPECT_TRUE(WaitFor([&] { return StatusText(status).rfind(L"Ready, items:", 0) == 0; })) << StatusText(status);
    EXPECT_EQ(Browser().Controls().GetCount(), kTexts + kTicks + 1);
    HWND canvas = Canvas();
    EXPECT_EQ(ChildWindows(canvas), 0);
    const preview::BrowserElementList& elements = Browser().Document().Elements();
    int checked = 0;
    for (int i = 0; i < kTicks; ++i)
    {
        const preview::BrowserElement* tick = FindField(elements, kTexts + i);
        ASSERT_NE(tick, nullptr);
        EXPECT_EQ(tick->checked, i % 2 == 0 ? 1 : 0);
        checked += tick->checked;
    }
    EXPECT_EQ(checked, kTicks / 2);
    const preview::BrowserElement* list = FindField(elements, kTexts + kTicks);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text, u"two");

    // Into the first field, then Tab after Tab: each field in turn holds the focus.
    const preview::BrowserElement* first = FindField(elements, 0);
    ASSERT_NE(first, nullptr);
    ClickOn(canvas, *first);
    auto focusedRow = [&] { return ::GetParent(::GetFocus()) == canvas ? ::GetDlgCtrlID(::GetFocus()) - 1 : -1; };
    EXPECT_EQ(focusedRow(), 0);
    constexpr int kTabs = 320;
    for (int i = 1; i <= kTabs; ++i)
    {
        ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        EXPECT_TRUE(WaitFor([&] { return focusedRow() == i; }, 2000)) << "Tab " << i << ": the focus is in field "
                                                                     << focusedRow();
        EXPECT_LE(ChildWindows(canvas), 1);
    }
    // Space on a tick box with the focus ticks it; Shift+Tab goes back.
    const int tickRow = focusedRow();
    const preview::BrowserElement* tick = FindField(elements, tickRow);
    ASSERT_NE(tick, nullptr);
    const int before = tick->checked;
    ::SendMessageW(::GetFocus(), BM_CLICK, 0, 0);
    Pump(50);
    EXPECT_NE(tick->checked, before);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    for (int i = 1; i <= 3; ++i)
    {
        ::SendMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        EXPECT_TRUE(WaitFor([&] { return focusedRow() == tickRow - i; }, 2000)) << "Shift+Tab " << i;
    }
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(ChildWindows(canvas), 1);

    Follow(L"recovered:///page.html");
    EXPECT_EQ(Browser().Controls().GetCount(), 3);
    EXPECT_EQ(ChildWindows(Canvas()), 0);
}

} // namespace

// The key of a picture: a file of the drive being recovered by its address in the
// system's upper case (its names match as the file systems match them); other
// addresses are their own key.
TEST(HtmlPictureKeyTest, EverySpellingOfOneFileIsOneKey)
{
    const std::u16string key = preview::ImageKeyOfUrl(u"recovered:///D:/Windows/System32/mshtml.dll");
    EXPECT_EQ(preview::ImageKeyOfUrl(u"recovered:///d:/WINDOWS/system32/MSHTML.DLL"), key);
    EXPECT_NE(preview::ImageKeyOfUrl(u"recovered:///D:/Windows/System32/mshtml.dl"), key);
    EXPECT_EQ(preview::ImageKeyOfUrl(u"http://host.example/A.gif"), u"http://host.example/A.gif");
    EXPECT_NE(preview::ImageKeyOfUrl(u"http://host.example/a.gif"), preview::ImageKeyOfUrl(u"http://host.example/A.gif"));
}

// The page dump beside the program is written only when the preview may write into
// the program's folder (on the drive being recovered only with the user's yes).
TEST(HtmlPageDumpTest, ThePageTextIsWrittenBesideTheProgramOnlyWhenThePreviewMayWriteThere)
{
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring dump(program);
    dump.replace(dump.rfind(L'.'), std::wstring::npos, L".txt");
    const std::wstring folder(program, std::wcsrchr(program, L'\\') + 1);
    const std::wstring page = Folder() + L"\\dumped.html";
    WriteText(page, "<title>Dumped</title>The page's own text");

    for (const bool allowed : {false, true})
    {
        SCOPED_TRACE(allowed);
        ::DeleteFileW(dump.c_str());
        std::vector<std::wstring> asked;
        CWnd host;
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"dump", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                  nullptr));
        preview::BrowserPolicy policy;
        policy.mayWriteInto = [&](const std::wstring& into) {
            asked.push_back(into);
            return allowed;
        };
        preview::HtmlRendererPane pane;
        ASSERT_TRUE(pane.Open(host.GetSafeHwnd(), page, policy));
        EXPECT_TRUE(WaitFor([&] { return !pane.Browser()->LoadingPage(); }));
        Pump(100);
        EXPECT_EQ(TextOf(host.GetSafeHwnd()), L"Dumped");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(_wcsicmp(asked[0].c_str(), folder.c_str()), 0);
        EXPECT_EQ(::GetFileAttributesW(dump.c_str()) != INVALID_FILE_ATTRIBUTES, allowed);
        pane.Close();
        host.DestroyWindow();
    }
}

// A picture is decoded within the preview's budget: a header announcing more than
// the budget takes is not loaded at all, and a decoded picture holds its pixels'
// charge until it is freed.
TEST(HtmlPictureDecoderTest, PicturesAreDecodedWithinTheBudget)
{
    const std::wstring small = Folder() + L"\\small.bmp";
    WriteBmp(small, 40, 30, RGB(0, 0, 255));
    HANDLE file = ::CreateFileW(small.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<std::uint8_t> bytes(::GetFileSize(file, nullptr));
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);

    preview::PictureImageDecoder decoder(std::make_shared<preview::DecoderService>());
    auto budget = std::make_shared<preview::PreviewBudget>(1 << 20);
    const std::atomic<bool> abandoned{false};
    {
        std::shared_ptr<preview::HtmlBitmap> picture = decoder.Decode(bytes, budget, abandoned, true, {});
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 40);
        EXPECT_EQ(budget->Used(), 40u * 30u * 4u);
    }
    EXPECT_EQ(budget->Used(), 0u);
    // Shown in a box of 20 pixels' width: decoded at that size, and charged for it.
    {
        std::shared_ptr<preview::HtmlBitmap> picture = decoder.Decode(bytes, budget, abandoned, true, {20, 0});
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 20);
        EXPECT_EQ(picture->Height(), 15);
        EXPECT_EQ(budget->Used(), 20u * 15u * 4u);
    }
    EXPECT_EQ(budget->Used(), 0u);
    EXPECT_FALSE(budget->LeftOut());

    // The same file claiming 16000 x 16000 pixels: a gigabyte, past the budget.
    std::vector<std::uint8_t> bomb = bytes;
    for (int i = 0; i < 4; ++i)
    {
        bomb[18 + i] = static_cast<std::uint8_t>(16000 >> (8 * i));
        bomb[22 + i] = static_cast<std::uint8_t>(16000 >> (8 * i));
    }
    EXPECT_EQ(decoder.Decode(bomb, budget, abandoned, true, {}), nullptr);
    EXPECT_TRUE(budget->LeftOut());
    EXPECT_EQ(budget->Used(), 0u);
}
