// The button-image editor on a gallery toolbar: opened for a button as the
// customize sheet opens it, driven with real mouse input from a second
// thread while its modal loop runs, and the button's icon sampled on screen
// afterwards. The edge cases of the drawing run on a modeless editor.
// Screenshots go beside the results.
#include "ButtonImageEditing.h"
#include "EditorPictureFiles.h"
#include "CButtonImageEditorDlg.h"
#include "CCommandBarDrawer.h"
#include "CCommandIcon.h"
#include "CCommandIconStore.h"
#include "CKitCommandBars.h"
#include "CKitControls.h"
#include "CKitFrameWnd.h"
#include "CKitToolBar.h"
#include "CMenuSoundPlayer.h"
#include "AlphaBitmaps.h"
#include "CToolkitResources.h"
#include "InputDriving.h"
#include "ResourceIds.h"
#include "ScreenPixels.h"
#include "WindowCapture.h"
#include "WindowLookup.h"
#include "window/CWinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <initializer_list>
#include <functional>
#include <thread>

namespace
{

constexpr UINT kGreenCommand = 0x8201;
constexpr UINT kBlueCommand = 0x8202;
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kRed = RGB(255, 0, 0);
// Swatch ids lie a fixed step apart, so this is the swatch at index 10, the eleventh. The tests
// count on its colour being kRed.
constexpr UINT kRedSwatch = ID_KIT_EDITOR_SWATCH_FIRST + 10 * ID_KIT_EDITOR_SWATCH_STEP;

// A fully opaque square icon of one colour.
HICON CreateSolidIcon(int nSize, COLORREF clr)
{
    // The screen's device context is used to get a bitmap in the screen's colour format; one made
    // for a fresh memory context would be monochrome.
    HDC hScreen = ::GetDC(nullptr);
    HBITMAP hColor = ::CreateCompatibleBitmap(hScreen, nSize, nSize);
    ::ReleaseDC(nullptr, hScreen);
    // A one-bit mask, filled black below. Black in an icon's mask means opaque, so the whole
    // square covers what is behind it.
    HBITMAP hMask = ::CreateBitmap(nSize, nSize, 1, 1, nullptr);
    HDC hDC = ::CreateCompatibleDC(nullptr);
    const RECT rc{0, 0, nSize, nSize};
    // Kept so that it can be put back before the context goes: a bitmap still selected into a
    // context cannot be deleted.
    HGDIOBJ hOld = ::SelectObject(hDC, hColor);
    HBRUSH hBrush = ::CreateSolidBrush(clr);
    ::FillRect(hDC, &rc, hBrush);
    ::DeleteObject(hBrush);
    ::SelectObject(hDC, hMask);
    ::FillRect(hDC, &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmColor = hColor;
    info.hbmMask = hMask;
    // CreateIconIndirect copies both bitmaps, so they are deleted right after. The caller owns the
    // icon and ends it with DestroyIcon.
    HICON hIcon = ::CreateIconIndirect(&info);
    ::DeleteObject(hColor);
    ::DeleteObject(hMask);
    return hIcon;
}

HWND WaitForEditor()
{
    // At most 100 tries 50 ms apart, about five seconds; after that the answer is nullptr.
    for (int i = 0; i < 100; ++i)
    {
        // #32770 is the window class of standard dialogs. The title narrows it down, and the
        // visibility check skips the moment when the dialog exists but is not yet shown and could
        // not be clicked.
        if (HWND hDialog = ::FindWindowW(L"#32770", L"Button Editor"))
            if (::IsWindowVisible(hDialog))
                return hDialog;
        ::Sleep(50);
    }
    return nullptr;
}

// The screen point in the middle of a canvas cell.
POINT CanvasCell(HWND hDialog, int x, int y)
{
    HWND hCanvas = ::GetDlgItem(hDialog, IDC_KIT_EDITOR_CANVAS);
    RECT rc = {};
    ::GetClientRect(hCanvas, &rc);
    // The canvas is taken as 16 cells each way after one pixel is left out. With a client width of
    // 161, cx is 160 / 16 = 10 and the middle of cell 5 lies at 5 * 10 + 5 = 55.
    const int cx = (rc.right - 1) / 16;
    const int cy = (rc.bottom - 1) / 16;
    POINT pt{x * cx + cx / 2, y * cy + cy / 2};
    ::ClientToScreen(hCanvas, &pt);
    return pt;
}

// Runs the user's part on a thread of its own while the editor's modal loop
// runs on the test thread. Whatever goes wrong, the editor is closed, so the
// loop cannot hang the test.
class CEditorDriver
{
public:
    // The thread starts at once and waits for the dialog, so a driver must be built before the
    // call that opens the editor; that call does not return until the editor closes. The steps are
    // copied into the thread's function.
    explicit CEditorDriver(std::function<bool(HWND)> steps)
        : m_thread([this, steps] {
              HWND hDialog = WaitForEditor();
              m_bFound = hDialog != nullptr;
              // The steps are skipped when no editor came up; m_bDone is true only when they ran
              // and returned true.
              m_bDone = hDialog != nullptr && steps(hDialog);
              // After steps that pressed OK or Cancel the window is normally gone and nothing is
              // sent. If it still stands, Cancel is posted and not sent, so this thread does not
              // wait for the other one.
              if (hDialog != nullptr && ::IsWindow(hDialog))
                  ::PostMessageW(hDialog, WM_COMMAND, IDCANCEL, 0);
          })
    {
    }
    // Destroying a std::thread that is still joinable ends the program, so the destructor joins,
    // also when a failed ASSERT leaves the test early.
    ~CEditorDriver() { Join(); }
    void Join()
    {
        // Lets Join run twice, once from the test and once from the destructor: after the first,
        // the thread is no longer joinable.
        if (m_thread.joinable())
            m_thread.join();
    }
    // Written by the driver thread and read by the test thread. Read them after Join, when both
    // have their final values.
    std::atomic<bool> m_bFound{false};
    std::atomic<bool> m_bDone{false};

private:
    // Must stay the last member. Members are initialised in the order they are declared, and the
    // thread starts running in its initialiser, so the two flags have to exist by then.
    std::thread m_thread;
};

class ButtonImageEditor : public testing::Test
{
protected:
    // One frame with a "Gallery" toolbar of two buttons serves every check.
    static void SetUpTestSuite()
    {
        // EditorDrawing inherits this function, so it runs once for each of the two suites. The
        // application object is made the first time and kept; the frame and its bar are made anew.
        if (s_pApp == nullptr)
        {
            s_pApp = new CWinApp(L"CommandBars Image Editor Gallery");
            s_pApp->SetRegistryKey(L"Pelmo Tests");
        }
        // The plain style draws the normal picture, neither faded nor shadowed.
        SelectCommandBarDrawingStyle(0);
        s_pFrame = new CKitFrameWnd;
        ASSERT_TRUE(s_pFrame->Create(nullptr, L"Pelmo image editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(20, 20, 520, 260)));
        // Has to come before GetCommandBars is used to create the toolbar below.
        ASSERT_TRUE(s_pFrame->InitCommandBars());
        s_pBar = s_pFrame->GetCommandBars()->CreateToolBar(L"Gallery", kBarTop);
        ASSERT_NE(s_pBar, nullptr);
        s_pGreen = s_pBar->GetControls()->Add(kControlButton, kGreenCommand);
        s_pBlue = s_pBar->GetControls()->Add(kControlButton, kBlueCommand);
    }
    static void TearDownTestSuite()
    {
        // Just the pointer is cleared afterwards, so that the next suite's setup starts from a
        // clean state; there is no delete here.
        if (s_pFrame != nullptr)
            s_pFrame->DestroyWindow();
        s_pFrame = nullptr;
        // Lets the messages left over from destroying the frame run while the icon store and the
        // drawer still exist. Both are emptied after it.
        PumpFor(50);
        GetCommandIconStore()->RemoveAll();
        ReleaseCommandBarDrawer();
        CMenuSoundPlayer::Instance().Stop();
    }

    void SetUp() override
    {
        // The setup of the suite can stop half-way; these checks then end the test here and not on
        // a null pointer later.
        ASSERT_NE(s_pFrame, nullptr);
        ASSERT_NE(s_pGreen, nullptr);
        ASSERT_NE(s_pBlue, nullptr);
        m_pFrame = s_pFrame;
        m_pBar = s_pBar;
        m_pGreen = s_pGreen;
        m_pBlue = s_pBlue;
        CCommandIconStore* pStore = GetCommandIconStore();
        // The store and the toolbar are shared by the tests, so everything a test may have changed
        // is set back: the icons, both custom icon ids and the bar's icon size, which one test
        // raises to 24.
        pStore->RemoveAll();
        m_hGreen = CreateSolidIcon(16, kGreen);
        m_hBlue = CreateSolidIcon(16, kBlue);
        ASSERT_TRUE(pStore->SetIcon(CIconImage(m_hGreen), kGreenCommand, 16, 16));
        ASSERT_TRUE(pStore->SetIcon(CIconImage(m_hBlue), kBlueCommand, 16, 16));
        m_pGreen->m_nCustomIconId = 0;
        m_pBlue->m_nCustomIconId = 0;
        m_pBar->m_szIcons = CSize(0, 0);
        // The checks read real screen pixels. The layout is redone, the messages are pumped and
        // the bar is repainted at once, so that the new icons are on screen before a test looks.
        m_pFrame->RecalcLayout();
        m_pBar->RecalcLayout();
        ::SetForegroundWindow(m_pFrame->m_hWnd);
        PumpFor(200);
        m_pBar->RecalcLayout();
        ::RedrawWindow(m_pBar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        PumpFor(100);
    }
    void TearDown() override
    {
        ::DestroyIcon(m_hGreen);
        ::DestroyIcon(m_hBlue);
    }

    // Where the control's icon starts on screen: the first pixel of one of
    // its colours in the button, row by row.
    POINT IconOrigin(CKitControl* pControl, std::initializer_list<COLORREF> colours)
    {
        // The rectangle is relative to the bar's window and is mapped to the screen, where the
        // pixels are read.
        CRect rc = pControl->GetRect();
        ::MapWindowPoints(m_pBar->m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
        HDC hScreen = ::GetDC(nullptr);
        // Stays {-1, -1} when no pixel matches; callers test x for that. The outer loop also uses
        // it to stop after the first hit.
        POINT found{-1, -1};
        // Going row by row, the first hit is the icon's top left corner, as long as the pixel
        // there has one of the given colours. That is why callers also pass red once an edit may
        // have reached the corner.
        for (int y = rc.top; y < rc.bottom && found.x < 0; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (std::find(colours.begin(), colours.end(), ::GetPixel(hScreen, x, y)) != colours.end())
                {
                    found = POINT{x, y};
                    break;
                }
        ::ReleaseDC(nullptr, hScreen);
        return found;
    }

    // Puts the pointer near the bottom left corner of the screen, so that no button is drawn as
    // hovered while its pixels are sampled, and gives the bar time to repaint.
    void MovePointerAway()
    {
        ::SetCursorPos(5, ::GetSystemMetrics(SM_CYSCREEN) - 5);
        PumpFor(200);
    }

    static CWinApp* s_pApp;
    static CKitFrameWnd* s_pFrame;
    static CKitCommandBar* s_pBar;
    static CKitControl* s_pGreen;
    static CKitControl* s_pBlue;
    CKitFrameWnd* m_pFrame = nullptr;
    CKitCommandBar* m_pBar = nullptr;
    CKitControl* m_pGreen = nullptr;
    CKitControl* m_pBlue = nullptr;
    HICON m_hGreen = nullptr;
    HICON m_hBlue = nullptr;
};

// Shared by the whole suite, while googletest makes a new fixture object for each test; SetUp
// copies the pointers into the members.
CWinApp* ButtonImageEditor::s_pApp = nullptr;
CKitFrameWnd* ButtonImageEditor::s_pFrame = nullptr;
CKitCommandBar* ButtonImageEditor::s_pBar = nullptr;
CKitControl* ButtonImageEditor::s_pGreen = nullptr;
CKitControl* ButtonImageEditor::s_pBlue = nullptr;

TEST_F(ButtonImageEditor, PencilPixelDrawnWithTheMouseShowsOnTheButtonAfterOk)
{
    MovePointerAway();
    // Tells at once whether the button shows its icon at all, before the editor is opened.
    POINT origin = IconOrigin(m_pGreen, {kGreen});
    ASSERT_GE(origin.x, 0) << "the green icon is not on the toolbar";

    CEditorDriver driver([](HWND hDialog) {
        ::Sleep(300);
        // First the colour, then the cell: the pencil draws with the colour chosen at the moment
        // of the click.
        ClickAt(WindowCentre(::GetDlgItem(hDialog, kRedSwatch)));
        ClickAt(CanvasCell(hDialog, 5, 7));
        ::Sleep(300);
        CaptureWindowToBmp(hDialog, L"cbimageeditor_editor.bmp");
        ClickAt(WindowCentre(::GetDlgItem(hDialog, IDOK)));
        return true;
    });
    // Runs the modal loop on this thread and returns when the driver has closed the dialog.
    const BOOL bStored = EditControlButtonImage(m_pGreen, m_pFrame);
    driver.Join();
    ASSERT_TRUE(driver.m_bFound) << "the editor did not open";
    EXPECT_TRUE(driver.m_bDone);
    ASSERT_TRUE(bStored);
    // A custom id above the base shows that the picture went into an icon of its own and not over
    // the command's icon.
    EXPECT_GT(m_pGreen->m_nCustomIconId, static_cast<int>(CCommandIconStore::kFirstCustomIdBase));
    EXPECT_EQ(m_pBlue->m_nCustomIconId, 0);

    MovePointerAway();
    m_pBar->RecalcLayout();
    PumpFor(200);
    ::RedrawWindow(m_pBar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    PumpFor(300);
    // The bar may have laid its buttons out again.
    origin = IconOrigin(m_pGreen, {kGreen, kRed});
    EXPECT_EQ(ScreenPixel(POINT{origin.x + 5, origin.y + 7}), kRed);
    // The neighbours to the right and below keep their green, so exactly one icon pixel was drawn
    // and the picture was neither scaled nor shifted.
    EXPECT_EQ(ScreenPixel(POINT{origin.x + 6, origin.y + 7}), kGreen);
    EXPECT_EQ(ScreenPixel(POINT{origin.x + 5, origin.y + 8}), kGreen);
    EXPECT_EQ(ScreenPixel(POINT{origin.x, origin.y}), kGreen);
    CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbimageeditor_after_ok.bmp");

    // A second edit goes over the same custom icon instead of making another.
    const int nCustomId = m_pGreen->m_nCustomIconId;
    // Taken before the second edit: an unchanged next id afterwards shows that no further custom
    // icon was made.
    const UINT nNextId = GetCommandIconStore()->GetNextCustomId();
    CEditorDriver second([](HWND hDialog) {
        ::Sleep(300);
        ClickAt(WindowCentre(::GetDlgItem(hDialog, kRedSwatch)));
        ClickAt(CanvasCell(hDialog, 0, 0));
        ::Sleep(300);
        CaptureWindowToBmp(hDialog, L"cbimageeditor_second_edit.bmp");
        ClickAt(WindowCentre(::GetDlgItem(hDialog, IDOK)));
        return true;
    });
    ASSERT_TRUE(EditControlButtonImage(m_pGreen, m_pFrame));
    second.Join();
    EXPECT_EQ(m_pGreen->m_nCustomIconId, nCustomId);
    EXPECT_EQ(GetCommandIconStore()->GetNextCustomId(), nNextId);
    MovePointerAway();
    ::RedrawWindow(m_pBar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    PumpFor(300);
    CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbimageeditor_after_second_ok.bmp");
    // The corner pixel is red now. A search for green alone would hit the pixel to its right, (1,
    // 0), and every position after it would be off by one.
    origin = IconOrigin(m_pGreen, {kGreen, kRed});
    EXPECT_EQ(ScreenPixel(origin), kRed);
    // The pixel from the first edit is still there, so the second edit started from the stored
    // custom picture and not from the command's icon.
    EXPECT_EQ(ScreenPixel(POINT{origin.x + 5, origin.y + 7}), kRed);
}

TEST_F(ButtonImageEditor, CancelLeavesTheIconAsItWas)
{
    MovePointerAway();
    const POINT origin = IconOrigin(m_pBlue, {kBlue});
    ASSERT_GE(origin.x, 0);
    // Compared again after Cancel, to show that the abandoned picture did not use up an id.
    const UINT nNextId = GetCommandIconStore()->GetNextCustomId();

    CEditorDriver driver([](HWND hDialog) {
        ::Sleep(300);
        ClickAt(WindowCentre(::GetDlgItem(hDialog, kRedSwatch)));
        ClickAt(CanvasCell(hDialog, 3, 3));
        // Leaves through the dialog's own Cancel button after a pixel was drawn, so there is a
        // change to throw away.
        ClickAt(WindowCentre(::GetDlgItem(hDialog, IDCANCEL)));
        return true;
    });
    const BOOL bStored = EditControlButtonImage(m_pBlue, m_pFrame);
    driver.Join();
    ASSERT_TRUE(driver.m_bFound);
    EXPECT_FALSE(bStored);
    EXPECT_EQ(m_pBlue->m_nCustomIconId, 0);
    EXPECT_EQ(GetCommandIconStore()->GetNextCustomId(), nNextId);

    MovePointerAway();
    ::RedrawWindow(m_pBar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    PumpFor(300);
    // Red is searched for too, so that the corner is found even if the drawing had wrongly reached
    // the button; the check of (3, 3) then tells.
    const POINT after = IconOrigin(m_pBlue, {kBlue, kRed});
    EXPECT_EQ(ScreenPixel(POINT{after.x + 3, after.y + 3}), kBlue);
    CaptureWindowToBmp(m_pFrame->m_hWnd, L"cbimageeditor_after_cancel.bmp");
}

TEST_F(ButtonImageEditor, PictureOfAnotherSizeThanTheBarsIconsIsRefused)
{
    CCommandIconStore* pStore = GetCommandIconStore();
    HICON hLarge = CreateSolidIcon(24, kRed);
    const CIconImage large(hLarge);
    // Id and set count are noted before the refused call. Comparing both afterwards shows that the
    // picture was turned down before anything was set aside for it.
    const UINT nNextId = pStore->GetNextCustomId();
    const size_t nSets = pStore->GetSetCount();
    ASSERT_EQ(ControlIconSize(m_pGreen), CSize(16, 16));

    // A new custom icon of the wrong size makes no set and takes no id.
    EXPECT_FALSE(StoreControlCustomIcon(m_pGreen, large, ControlIconSize(m_pGreen)));
    EXPECT_EQ(m_pGreen->m_nCustomIconId, 0);
    EXPECT_EQ(pStore->GetNextCustomId(), nNextId);
    EXPECT_EQ(pStore->GetSetCount(), nSets);

    // Nor does it go over an existing custom icon.
    HICON hSmall = CreateSolidIcon(16, kBlue);
    // A picture of the right size goes in first, so the next call has an existing custom icon that
    // it must leave alone.
    ASSERT_TRUE(StoreControlCustomIcon(m_pGreen, CIconImage(hSmall), CSize(16, 16)));
    const int nCustomId = m_pGreen->m_nCustomIconId;
    EXPECT_FALSE(StoreControlCustomIcon(m_pGreen, large, CSize(16, 16)));
    EXPECT_EQ(m_pGreen->m_nCustomIconId, nCustomId);
    // Read back from the store: the icon there must still be the 16-pixel one after the refused
    // 24-pixel picture.
    CCommandIcon* pIcon = pStore->GetIcon(static_cast<UINT>(nCustomId), 16);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(CSize(pIcon->GetExtent()), CSize(16, 16));

    // Empty pictures and no control are refused too.
    EXPECT_FALSE(StoreControlCustomIcon(m_pGreen, CIconImage(), CSize(16, 16)));
    EXPECT_FALSE(StoreControlCustomIcon(nullptr, CIconImage(hSmall), CSize(16, 16)));
    ::DestroyIcon(hLarge);
    ::DestroyIcon(hSmall);
}

TEST_F(ButtonImageEditor, AlphaIconKeepsItsAlphaThroughTheEditor)
{
    // A 32-bit picture: transparent but for an opaque and a half-transparent pixel.
    BITMAPINFO info = TopDown32BitmapInfo(16, 16);
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    ASSERT_NE(hBitmap, nullptr);
    auto* pPixels = static_cast<DWORD*>(pBits);
    std::fill(pPixels, pPixels + 256, 0u);
    // Each value holds alpha, red, green and blue from the highest byte down: opaque with green
    // 0xA0 = 160 at (3, 3), and alpha 0x80 with green 0x40 at (4, 4).
    pPixels[3 * 16 + 3] = 0xFF00A000;
    pPixels[4 * 16 + 4] = 0x80004000;
    CIconImage picture;
    picture.CopyAlphaBitmap(hBitmap);
    ::DeleteObject(hBitmap);
    // An icon that belongs to no set. The cast gives the null pointer a type, so that the intended
    // constructor is chosen.
    CCommandIcon icon(0, 16, 16, static_cast<CCommandIconSet*>(nullptr));
    ASSERT_TRUE(icon.SetImage(picture));

    CButtonImageEditorDlg editor;
    // The picture is set before the window exists, and the canvas created with the window has to
    // take it over.
    editor.SetImageFromIcon(&icon);
    ASSERT_TRUE(editor.GetImage().HasAlpha());
    EXPECT_TRUE(editor.GetImage().IsTransparentAt(0, 0));
    EXPECT_EQ(editor.GetImage().GetPixelAlpha(4, 4), 0x80);
    LPCDLGTEMPLATE lpTemplate = GetToolkitResources()->LoadDialogTemplate(IDD_KIT_BUTTON_EDITOR);
    ASSERT_TRUE(editor.CreateIndirect(lpTemplate, m_pFrame));
    CImageEditorCanvas& canvas = editor.GetCanvas();
    const CSize cell = canvas.GetCellSize();
    // The offset of 1 puts the point just inside cell (7, 7) and not on its edge. No colour was
    // chosen, so the pencil draws in black, as checked after reopening.
    canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7 * cell.cx + 1, 7 * cell.cy + 1));
    canvas.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(7 * cell.cx + 1, 7 * cell.cy + 1));
    // What the edit changed became opaque; the rest kept its alpha.
    EXPECT_EQ(canvas.GetImage().GetPixelAlpha(7, 7), 255);
    EXPECT_EQ(canvas.GetImage().GetPixelAlpha(4, 4), 0x80);
    EXPECT_EQ(canvas.GetImage().GetPixelAlpha(0, 0), 0);

    CCommandIcon result(0, 16, 16, static_cast<CCommandIconSet*>(nullptr));
    ASSERT_TRUE(editor.GetImageToIcon(&result));
    EXPECT_TRUE(result.IsAlpha());
    editor.DestroyWindow();
    // A second editor reads the stored result, so the alpha is checked after the whole way: icon
    // to editor, an edit, back to an icon and into an editor again.
    CButtonImageEditorDlg reopened;
    reopened.SetImageFromIcon(&result);
    ASSERT_TRUE(reopened.GetImage().HasAlpha());
    EXPECT_EQ(reopened.GetImage().GetPixel(7, 7), RGB(0, 0, 0));
    EXPECT_EQ(reopened.GetImage().GetPixelAlpha(7, 7), 255);
    EXPECT_EQ(reopened.GetImage().GetPixel(3, 3), RGB(0, 160, 0));
    EXPECT_EQ(reopened.GetImage().GetPixelAlpha(4, 4), 0x80);
    EXPECT_TRUE(reopened.GetImage().IsTransparentAt(0, 0));
}

TEST_F(ButtonImageEditor, IconOfAnotherWidthOpensScaledToTheBarsIconSize)
{
    // Only a 16-pixel picture exists; the bar draws 24-pixel icons.
    m_pBar->m_szIcons = CSize(24, 24);
    // The size comes from the bar and not from the icon, so the editor has to open at 24 x 24.
    ASSERT_EQ(ControlIconSize(m_pGreen), CSize(24, 24));
    CEditorDriver driver([](HWND hDialog) {
        ::Sleep(200);
        // OK without any drawing: the scaled picture is stored as it was opened.
        ClickAt(WindowCentre(::GetDlgItem(hDialog, IDOK)));
        return true;
    });
    ASSERT_TRUE(EditControlButtonImage(m_pGreen, m_pFrame));
    driver.Join();
    // Looked up under width 24; a picture stored at its old 16 pixels would fail the size checks
    // below.
    CCommandIcon* pIcon = GetCommandIconStore()->GetIcon(static_cast<UINT>(m_pGreen->m_nCustomIconId), 24);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(CSize(pIcon->GetExtent()), CSize(24, 24));
    EXPECT_EQ(pIcon->GetWidth(), 24);
}

// The drawing itself, on a modeless editor driven by messages to its canvas.
class EditorDrawing : public ButtonImageEditor
{
protected:
    void SetUp() override
    {
        // The base setup comes first, because the editor is created as a child of the frame it
        // provides. TearDown goes the other way round and destroys the editor first.
        ButtonImageEditor::SetUp();
        LPCDLGTEMPLATE lpTemplate = GetToolkitResources()->LoadDialogTemplate(IDD_KIT_BUTTON_EDITOR);
        ASSERT_NE(lpTemplate, nullptr);
        // Hidden: the checks read the picture, and showing costs seconds a window.
        ASSERT_TRUE(m_editor.CreateIndirect(lpTemplate, m_pFrame));
    }
    void TearDown() override
    {
        m_editor.DestroyWindow();
        ButtonImageEditor::TearDown();
    }
    // A full click on one cell, button down and up. The canvas gets its messages directly, so
    // neither the pointer nor a visible window is needed. With 10-pixel cells, x = 5 gives 5 * 10
    // + 1 = 51.
    void Press(int x, int y)
    {
        CImageEditorCanvas& canvas = m_editor.GetCanvas();
        const CSize cell = canvas.GetCellSize();
        const LPARAM lParam = MAKELPARAM(x * cell.cx + 1, y * cell.cy + 1);
        canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        canvas.SendMessage(WM_LBUTTONUP, 0, lParam);
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        CImageEditorCanvas& canvas = m_editor.GetCanvas();
        const CSize cell = canvas.GetCellSize();
        canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0 * cell.cx + 1, y0 * cell.cy + 1));
        // The move between press and release carries the far corner to the shape tools. The three
        // messages together make one edit and so one undo step.
        canvas.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1 * cell.cx + 1, y1 * cell.cy + 1));
        canvas.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x1 * cell.cx + 1, y1 * cell.cy + 1));
    }
    void ChooseSwatch(UINT nID)
    {
        // Sends the dialog the message a static control sends its parent when it is clicked, with
        // the notification code in the high word.
        m_editor.SendMessage(WM_COMMAND, MAKEWPARAM(nID, STN_CLICKED),
                             reinterpret_cast<LPARAM>(::GetDlgItem(m_editor.m_hWnd, nID)));
    }
    // Refers to the canvas's current picture and follows later edits. Take a copy to keep a state,
    // as the undo test does.
    const CEditorImage& Image() { return m_editor.GetCanvas().GetImage(); }
    void Command(UINT nID)
    {
        // Sends what a toolbar button sends, including the window of the toolbar that holds it.
        m_editor.SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(BarOf(nID)));
    }
    HWND BarOf(UINT nID)
    {
        // The toolbars are the dialog's children that hold the command.
        for (HWND hChild = ::GetWindow(m_editor.m_hWnd, GW_CHILD); hChild != nullptr;
             hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        {
            WCHAR szClass[64] = {};
            ::GetClassNameW(hChild, szClass, 64);
            // The class is compared first because toolbar messages are numbered in a range that
            // other controls use for their own. TB_COMMANDTOINDEX answers -1 when the toolbar
            // lacks the command.
            if (wcscmp(szClass, TOOLBARCLASSNAMEW) == 0 &&
                ::SendMessageW(hChild, TB_COMMANDTOINDEX, nID, 0) >= 0)
                return hChild;
        }
        return nullptr;
    }

    // A member, so each test starts with a new editor: an empty picture, black as the colour and
    // no undo steps.
    CButtonImageEditorDlg m_editor;
};

TEST_F(EditorDrawing, SeventeenEditsLeaveSixteenUndoSteps)
{
    // A copy on purpose: a reference would follow the edits and compare the picture with itself.
    const CEditorImage first = Image();
    // Seventeen different cells: sixteen fill row 0 and the last is (0, 1). A cell pressed twice
    // would be rubbed out again.
    for (int i = 0; i < 17; ++i)
        Press(i % 16, i / 16);
    int nSteps = 0;
    // The limit of 100 ends the loop even if CanUndo stayed true for ever.
    while (m_editor.GetCanvas().CanUndo() && nSteps < 100)
    {
        Command(ID_KIT_EDITOR_UNDO);
        ++nSteps;
    }
    EXPECT_EQ(nSteps, 16);
    // The oldest step is the state after the first edit.
    EXPECT_FALSE(Image().IsSameAs(first));
    // Sixteen undos take back edits 2 to 17. The first, at (0, 0), can no longer be undone, while
    // (1, 0) from the second is empty again.
    EXPECT_EQ(Image().GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_TRUE(Image().IsTransparentAt(1, 0));
}

TEST_F(EditorDrawing, AnEditAfterUndoEmptiesTheRedoList)
{
    Press(1, 1);
    Press(2, 2);
    Command(ID_KIT_EDITOR_UNDO);
    EXPECT_TRUE(m_editor.GetCanvas().CanRedo());
    Command(ID_KIT_EDITOR_REDO);
    EXPECT_EQ(Image().GetPixel(2, 2), RGB(0, 0, 0));
    // Undone once more so that a redo is waiting when the next edit comes; that edit must drop it,
    // and (2, 2) stays empty.
    Command(ID_KIT_EDITOR_UNDO);
    Press(3, 3);
    EXPECT_FALSE(m_editor.GetCanvas().CanRedo());
    EXPECT_TRUE(Image().IsTransparentAt(2, 2));
}

TEST_F(EditorDrawing, PencilOnAPixelOfTheDrawingColourRubsItOut)
{
    Press(4, 4);
    EXPECT_EQ(Image().GetPixel(4, 4), RGB(0, 0, 0));
    Press(4, 4);
    EXPECT_TRUE(Image().IsTransparentAt(4, 4));
}

TEST_F(EditorDrawing, MovingLeftTwiceAndRightTwiceLosesTheLeftmostTwoColumns)
{
    // Columns 0, 1, 2 and 15. Two moves to the left push 0 and 1 out and bring 2 to 0 and 15 to
    // 13; two moves to the right bring those back to 2 and 15. Pixels pushed out do not return on
    // the other side.
    for (int y = 0; y < 3; ++y)
        for (int x : {0, 1, 2, 15})
            Press(x, y);
    for (UINT nID : {ID_KIT_EDITOR_MOVE_LEFT, ID_KIT_EDITOR_MOVE_LEFT, ID_KIT_EDITOR_MOVE_RIGHT, ID_KIT_EDITOR_MOVE_RIGHT})
        Command(nID);
    for (int y = 0; y < 3; ++y)
    {
        EXPECT_TRUE(Image().IsTransparentAt(0, y));
        EXPECT_TRUE(Image().IsTransparentAt(1, y));
        EXPECT_EQ(Image().GetPixel(2, y), RGB(0, 0, 0));
        EXPECT_EQ(Image().GetPixel(15, y), RGB(0, 0, 0));
    }
    EXPECT_TRUE(Image().IsTransparentAt(14, 0));
}

TEST_F(EditorDrawing, ShapesAndFillDrawInTheDrawingColour)
{
    constexpr COLORREF kBlack = RGB(0, 0, 0);
    Command(ID_KIT_EDITOR_RECTANGLE);
    // Draws just the outline: the inside, columns 3 to 5 and rows 3 to 4, stays transparent and is
    // what the fill below has to cover.
    Drag(2, 2, 6, 5);
    for (POINT pt : {POINT{2, 2}, POINT{6, 2}, POINT{2, 5}, POINT{6, 5}, POINT{4, 2}, POINT{2, 4}})
        EXPECT_EQ(Image().GetPixel(pt.x, pt.y), kBlack) << pt.x << "," << pt.y;
    EXPECT_TRUE(Image().IsTransparentAt(4, 3));

    ChooseSwatch(kRedSwatch);
    Command(ID_KIT_EDITOR_FILL);
    // The fill starts at (4, 3) and stops at the black outline. (3, 4) shows that it spreads; (1,
    // 1) and (7, 3) show that it does not leak out.
    Press(4, 3);
    EXPECT_EQ(Image().GetPixel(4, 3), kRed);
    EXPECT_EQ(Image().GetPixel(3, 4), kRed);
    EXPECT_EQ(Image().GetPixel(2, 2), kBlack);
    EXPECT_TRUE(Image().IsTransparentAt(1, 1));
    EXPECT_TRUE(Image().IsTransparentAt(7, 3));

    Command(ID_KIT_EDITOR_ELLIPSE);
    // The box runs from 8 to 14, so its middle is 11: the outline touches the top at (11, 8) and
    // the bottom at (11, 14), while the centre and the box's corner stay empty.
    Drag(8, 8, 14, 14);
    EXPECT_EQ(Image().GetPixel(11, 8), kRed);
    EXPECT_EQ(Image().GetPixel(11, 14), kRed);
    EXPECT_TRUE(Image().IsTransparentAt(11, 11));
    EXPECT_TRUE(Image().IsTransparentAt(8, 8));
    // Each shape was one step.
    int nSteps = 0;
    // Rectangle, fill and ellipse make three steps; choosing a colour or a tool adds none.
    while (m_editor.GetCanvas().CanUndo() && nSteps < 10)
    {
        Command(ID_KIT_EDITOR_UNDO);
        ++nSteps;
    }
    EXPECT_EQ(nSteps, 3);
}

TEST_F(EditorDrawing, CopyThenPasteBringsThePictureBack)
{
    Press(1, 1);
    Press(2, 3);
    Command(ID_KIT_EDITOR_COPY);
    // Empties the picture so that the pixels checked after the paste can only have come from the
    // copy.
    Command(ID_KIT_EDITOR_CLEAR);
    EXPECT_TRUE(Image().IsTransparentAt(1, 1));
    Command(ID_KIT_EDITOR_PASTE);
    EXPECT_EQ(Image().GetPixel(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(Image().GetPixel(2, 3), RGB(0, 0, 0));
    EXPECT_TRUE(Image().IsTransparentAt(0, 0));
    EXPECT_TRUE(Image().IsTransparentAt(15, 15));
    EXPECT_FALSE(Image().HasAlpha());
}

TEST_F(EditorDrawing, PickColorReturnsToTheToolBeforeIt)
{
    m_editor.SendMessage(WM_COMMAND, MAKEWPARAM(kRedSwatch, STN_CLICKED),
                         reinterpret_cast<LPARAM>(::GetDlgItem(m_editor.m_hWnd, kRedSwatch)));
    Press(6, 6);
    Command(ID_KIT_EDITOR_LINE);
    EXPECT_EQ(m_editor.GetTool(), kToolLine);
    Command(ID_KIT_EDITOR_PICK);
    EXPECT_EQ(m_editor.GetTool(), kToolPick);
    // This press takes the colour of the pixel instead of drawing, and gives the tool back to the
    // line chosen before.
    Press(6, 6);
    EXPECT_EQ(m_editor.GetTool(), kToolLine);
    EXPECT_EQ(m_editor.GetDrawingColor(), kRed);
    const HWND hCustom = ::GetDlgItem(m_editor.m_hWnd, IDC_KIT_EDITOR_CUSTOM);
    EXPECT_NE(hCustom, nullptr);
    // The line goes from press to release in the picked colour.
    CImageEditorCanvas& canvas = m_editor.GetCanvas();
    const CSize cell = canvas.GetCellSize();
    canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10 * cell.cy + 1));
    canvas.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4 * cell.cx + 1, 10 * cell.cy + 1));
    canvas.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4 * cell.cx + 1, 10 * cell.cy + 1));
    for (int x = 0; x <= 4; ++x)
        EXPECT_EQ(Image().GetPixel(x, 10), kRed) << x;
    EXPECT_TRUE(Image().IsTransparentAt(5, 10));
    // Shown without being activated, for the screenshot alone; the checks above do not need a
    // visible window.
    m_editor.ShowWindow(SW_SHOWNA);
    PumpFor(300);
    CaptureWindowToBmp(m_editor.m_hWnd, L"cbimageeditor_drawing.bmp");
}

// Picture files written by the test, as a user's files would be.
std::wstring TempFile(const wchar_t* pszName)
{
    // GetTempPathW returns the folder with its closing backslash, so the name is simply appended.
    wchar_t szDir[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szDir);
    return std::wstring(szDir) + pszName;
}

void WriteFile(const std::wstring& path, const std::vector<BYTE>& bytes)
{
    // Binary mode, or each byte 0x0A would be written with a 0x0D before it and the offsets in the
    // headers would no longer fit. A failed ASSERT here ends just this helper; the calling test
    // goes on.
    FILE* pFile = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(pFile, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), pFile);
    fclose(pFile);
}

void Put16(std::vector<BYTE>& bytes, size_t at, unsigned value)
{
    // Low byte first, as these formats store numbers. The vector must already be long enough,
    // since nothing is appended.
    bytes[at] = static_cast<BYTE>(value);
    bytes[at + 1] = static_cast<BYTE>(value >> 8);
}

void Put32(std::vector<BYTE>& bytes, size_t at, unsigned value)
{
    // The low half goes first: 0x7FFFFFFF becomes the bytes FF FF FF 7F.
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// A BITMAPINFOHEADER of a 16-pixel-wide picture at the offset.
void PutInfoHeader(std::vector<BYTE>& bytes, size_t at, int nHeight, int nBits)
{
    // Header size, width, height, planes and bits per pixel. The fields not written keep the zeros
    // of the caller's vector, which for the compression field means uncompressed.
    Put32(bytes, at, 40);
    Put32(bytes, at + 4, 16);
    Put32(bytes, at + 8, static_cast<unsigned>(nHeight));
    Put16(bytes, at + 12, 1);
    Put16(bytes, at + 14, static_cast<unsigned>(nBits));
}

// A 16 x 16 bottom-up .bmp; pixel(x, y) gives blue, green, red, alpha.
std::vector<BYTE> MakeBmp(int nBits, const std::function<DWORD(int, int)>& pixel)
{
    // 48 bytes at 24 bits and 64 at 32. Both are multiples of 4, so the rows need no padding;
    // another width or depth might.
    const size_t nRow = static_cast<size_t>(16 * nBits / 8);
    // 54 is the file header of 14 bytes plus the info header of 40. A 24-bit file comes to 54 + 48
    // * 16 = 822 bytes.
    std::vector<BYTE> bytes(54 + nRow * 16, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<unsigned>(bytes.size()));
    Put32(bytes, 10, 54);
    PutInfoHeader(bytes, 14, 16, nBits);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const DWORD value = pixel(x, y);
            // Rows are stored from the bottom up, so y = 3 goes to file row 12. The copy takes the
            // low bytes of the value: blue, green, red, and alpha at 32 bits.
            BYTE* p = &bytes[54 + nRow * static_cast<size_t>(15 - y) + static_cast<size_t>(x * nBits / 8)];
            std::memcpy(p, &value, static_cast<size_t>(nBits / 8));
        }
    return bytes;
}

TEST(EditorPictureFiles, BitmapAndIconFilesBecomePicturesOfTheEditorsSize)
{
    // 24 bits: no alpha, every pixel as it is.
    const std::wstring plain = TempFile(L"cbimageeditor_plain.bmp");
    WriteFile(plain, MakeBmp(24, [](int x, int y) { return x == 2 && y == 3 ? 0xFF0000u : 0xFFFFFFu; }));
    const CEditorImage fromPlain = LoadEditorPictureFile(plain.c_str(), 16, 16);
    ASSERT_FALSE(fromPlain.IsEmpty());
    EXPECT_FALSE(fromPlain.HasAlpha());
    EXPECT_EQ(fromPlain.GetPixel(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(fromPlain.GetPixel(3, 3), RGB(255, 255, 255));

    // 32 bits: alpha kept, fully zero pixels transparent.
    const std::wstring alpha = TempFile(L"cbimageeditor_alpha.bmp");
    // 0xFF0000C8 is opaque with blue 0xC8 = 200, and 0x80004000 has alpha 0x80. All other pixels
    // are fully zero and must come out transparent.
    WriteFile(alpha, MakeBmp(32, [](int x, int y) {
        if (x == 4 && y == 5)
            return 0xFF0000C8u;
        return x == 6 && y == 6 ? 0x80004000u : 0u;
    }));
    const CEditorImage fromAlpha = LoadEditorPictureFile(alpha.c_str(), 16, 16);
    ASSERT_FALSE(fromAlpha.IsEmpty());
    EXPECT_TRUE(fromAlpha.HasAlpha());
    EXPECT_EQ(fromAlpha.GetPixel(4, 5), RGB(0, 0, 200));
    EXPECT_EQ(fromAlpha.GetPixelAlpha(4, 5), 255);
    EXPECT_EQ(fromAlpha.GetPixelAlpha(6, 6), 0x80);
    EXPECT_TRUE(fromAlpha.IsTransparentAt(0, 0));

    // A 32-bit icon: ICONDIR, one entry, the image (height doubled) and its mask.
    const std::wstring icon = TempFile(L"cbimageeditor_icon.ico");
    // Directory 6, entry 16, info header 40, pixels 1024 and mask 64 bytes, 1150 in all. A mask
    // row of 16 bits takes two bytes, padded to four.
    std::vector<BYTE> ico(6 + 16 + 40 + 16 * 16 * 4 + 16 * 4, 0);
    Put16(ico, 2, 1);
    Put16(ico, 4, 1);
    ico[6] = 16;
    ico[7] = 16;
    Put16(ico, 6 + 4, 1);
    Put16(ico, 6 + 6, 32);
    // The image's size is everything after the directory and its entry, 1150 - 22 = 1128 bytes,
    // and it starts at offset 22.
    Put32(ico, 6 + 8, static_cast<unsigned>(ico.size() - 22));
    Put32(ico, 6 + 12, 22);
    // The height is given as 32 for a 16-pixel icon because the header counts the picture and the
    // mask together.
    PutInfoHeader(ico, 22, 32, 32);
    const size_t nPixels = 22 + 40;
    // Pixel (1, 1) of a bottom-up picture: row 15 - 1 = 14, so index 14 * 16 + 1 = 225. Its value
    // is opaque red.
    Put32(ico, nPixels + static_cast<size_t>((15 - 1) * 16 + 1) * 4, 0xFFFF0000u);
    WriteFile(icon, ico);
    const CEditorImage fromIcon = LoadEditorPictureFile(icon.c_str(), 16, 16);
    ASSERT_FALSE(fromIcon.IsEmpty());
    EXPECT_TRUE(fromIcon.HasAlpha());
    EXPECT_EQ(fromIcon.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_TRUE(fromIcon.IsTransparentAt(2, 2));

    // Damaged and missing files give no picture.
    const std::wstring damaged = TempFile(L"cbimageeditor_damaged.bmp");
    std::vector<BYTE> junk = MakeBmp(24, [](int, int) { return 0u; });
    // Cuts the file inside its info header, which would end at byte 54, and then puts an absurd
    // width at offset 18. The loader must give up without trusting either the length or the width.
    junk.resize(40);
    Put32(junk, 18, 0x7FFFFFFF);
    WriteFile(damaged, junk);
    EXPECT_TRUE(LoadEditorPictureFile(damaged.c_str(), 16, 16).IsEmpty());
    EXPECT_TRUE(LoadEditorPictureFile(TempFile(L"cbimageeditor_missing.bmp").c_str(), 16, 16).IsEmpty());
    EXPECT_TRUE(LoadEditorPictureFile(TempFile(L"cbimageeditor_missing.gif").c_str(), 16, 16).IsEmpty());
    // The two missing files were never written, so four are left to delete.
    for (const std::wstring& path : {plain, alpha, icon, damaged})
        ::DeleteFileW(path.c_str());
}

} // namespace
