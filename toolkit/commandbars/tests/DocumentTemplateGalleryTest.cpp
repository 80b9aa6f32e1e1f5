// A multi-document frame with command bars and two document types (text and
// picture), each a multi-document template of the application. The toolbar
// holds buttons assigned to one type or excluded for one; activating a
// document's window by a click shows and hides them at the application's next
// idle pass, and the bar is laid out again. Screenshots go beside the results.
#include "CCommandBarDrawer.h"
#include "CKitCommandBar.h"
#include "CKitCommandBars.h"
#include "CKitMenuBar.h"
#include "CKitToolBar.h"
#include "InputDriving.h"
#include "WindowCapture.h"
#include "window/AfxMessages.h"
#include "window/CCmdUI.h"
#include "window/CCreateContext.h"
#include "window/CDocTemplate.h"
#include "window/CDocument.h"
#include "window/CFrameWnd.h"
#include "window/CView.h"
#include "window/CWinApp.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// Each template id plays three parts here: the resource its documents' windows and menu come from,
// the value held in a button's assigned or excluded set, and the id GetActiveMenuId is expected to
// return while such a document is active.
constexpr UINT kFrameMenu = 2201;
constexpr UINT kTextTemplate = 2202;
constexpr UINT kPictureTemplate = 2203;
// A second window onto a text document, framed from a resource of its own.
constexpr UINT kSecondTextFrame = 2204;

// The four ids must stay consecutive, because CTemplatesFrame::OnCmdMsg handles them as one range,
// 301 to 304. A button numbered outside it would go to the base class's routing instead.
constexpr int kIdOpen = 301;
constexpr int kIdCopy = 302;    // text documents only
constexpr int kIdRotate = 303;  // picture documents only
constexpr int kIdPrint = 304;   // not for pictures

class CTextDocument : public CDocument
{
    // The template is given only the runtime class, so the document must be creatable from it
    // without arguments.
    DECLARE_DYNCREATE(CTextDocument)
};
IMPLEMENT_DYNCREATE(CTextDocument, CDocument)

class CPictureDocument : public CDocument
{
    DECLARE_DYNCREATE(CPictureDocument)
};
IMPLEMENT_DYNCREATE(CPictureDocument, CDocument)

class CPlainView : public CView
{
    DECLARE_DYNCREATE(CPlainView)
public:
    void OnDraw(CDC* pDC) override
    {
        CRect rc;
        GetClientRect(&rc);
        pDC->FillSolidRect(&rc, RGB(255, 255, 255));
    }
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

// The frame holds its command bars as the program's frame does.
class CTemplatesFrame : public CMDIFrameWnd
{
public:
    CKitCommandBars* m_pBars = nullptr;

    ~CTemplatesFrame() override
    {
        // Drops the reference SetUp stored in m_pBars. The pointer is still null when SetUp
        // stopped before the bars were made.
        if (m_pBars != nullptr)
            m_pBars->InternalRelease();
    }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // The toolbar's commands are handled, so they stay enabled.
        if (nID >= static_cast<UINT>(kIdOpen) && nID <= static_cast<UINT>(kIdPrint))
        {
            // For an update query pExtra carries the CCmdUI of the button being asked about. The
            // document types only hide buttons, so all four are kept enabled whatever is active.
            if (nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr)
                static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            // TRUE is returned for every notification code in the range, so the routing ends here
            // and pressing one of the buttons does nothing more.
            return TRUE;
        }
        return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

// Builds the form the controls keep their template sets in: each id mapped to 1. An id listed
// twice is simply set again, and an empty list gives an empty set.
kit::commandbars::CommandIdMap IdSet(std::initializer_list<UINT> ids)
{
    kit::commandbars::CommandIdMap set;
    for (UINT nId : ids)
        set.Set(nId, 1);
    return set;
}

// Finds the window through the document's first view, so for a document with several windows it
// gives the first view's frame. A document without views gives null, which ClickDocument checks
// for.
CFrameWnd* FrameOf(CDocument* pDocument)
{
    POSITION pos = pDocument->GetFirstViewPosition();
    CView* pView = pos != nullptr ? pDocument->GetNextView(pos) : nullptr;
    return pView != nullptr ? pView->GetParentFrame() : nullptr;
}

class DocumentTemplates : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One application object serves the whole suite, while each test makes its own frame. The
        // templates stay with the application from test to test, so tests open documents through
        // m_pText and m_pPicture, which are the pair added by their own SetUp.
        s_pApp = new CWinApp(L"CommandBars Document Templates");
        SelectCommandBarDrawingStyle(4);
    }
    static void TearDownTestSuite() { ReleaseCommandBarDrawer(); }

    void SetUp() override
    {
        m_pFrame = new CTemplatesFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, L"Pelmo document types", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(40, 40, 700, 480)));
        // The client window is made by hand only if creating the frame did not already do it. Its
        // 100 by 100 size is provisional: it has the first pane's id, so the frame's layout gives
        // it the space the bars leave.
        if (m_pFrame->m_hWndMDIClient == nullptr)
        {
            CLIENTCREATESTRUCT client = {};
            m_pFrame->m_hWndMDIClient = ::CreateWindowExW(
                WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES,
                0, 0, 100, 100, m_pFrame->m_hWnd, reinterpret_cast<HMENU>(AFX_IDW_PANE_FIRST),
                ::GetModuleHandleW(nullptr), &client);
        }
        ASSERT_NE(m_pFrame->m_hWndMDIClient, nullptr);
        // Child frames opened by a template find their parent through the application's main
        // window, so this has to be set before any document is opened.
        s_pApp->m_pMainWnd = m_pFrame;
        ::SetMenu(m_pFrame->m_hWnd, ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kFrameMenu)));

        // The frame's member owns this object and releases it in the frame's destructor. The
        // fixture's m_pBars is a borrowed copy and must not be released as well.
        m_pFrame->m_pBars = static_cast<CKitCommandBars*>(RUNTIME_CLASS(CKitCommandBars)->CreateObject());
        m_pBars = m_pFrame->m_pBars;
        // The order runs from the outside in: the bars are tied to the frame, the dock bars are
        // created, and only then come the menu bar and the toolbar that sit in them.
        m_pBars->AttachToFrame(m_pFrame);
        m_pBars->CreateDockBars();
        ASSERT_NE(m_pBars->CreateMenuBar(L"Menu Bar", kFrameMenu), nullptr);
        m_pToolBar = m_pBars->CreateToolBar(L"Standard", kBarTop);
        ASSERT_NE(m_pToolBar, nullptr);
        const struct
        {
            int nId;
            LPCTSTR lpszCaption;
        } buttons[] = {{kIdOpen, L"Open"}, {kIdCopy, L"Copy"}, {kIdRotate, L"Rotate"}, {kIdPrint, L"Print"}};
        for (const auto& button : buttons)
        {
            CKitControl* pControl = m_pToolBar->GetControls()->Add(kControlButton, button.nId);
            pControl->SetCaption(button.lpszCaption);
            pControl->m_nStyle = 1;
        }
        // Assigned means shown only for the listed types, excluded means shown except for them.
        // With a picture active, Copy (assigned to 2202) and Print (excluded for 2203) go, leaving
        // 301 and 303. With no document, nothing matches either kind of set, leaving 301 and 304.
        // Open has no set and stays throughout.
        Control(kIdCopy)->m_docTemplatesAssigned = IdSet({kTextTemplate});
        Control(kIdRotate)->m_docTemplatesAssigned = IdSet({kPictureTemplate});
        Control(kIdPrint)->m_docTemplatesExcluded = IdSet({kPictureTemplate});

        m_pText = new CMultiDocTemplate(kTextTemplate, RUNTIME_CLASS(CTextDocument), RUNTIME_CLASS(CMDIChildWnd),
                                        RUNTIME_CLASS(CPlainView));
        m_pPicture = new CMultiDocTemplate(kPictureTemplate, RUNTIME_CLASS(CPictureDocument),
                                           RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPlainView));
        s_pApp->AddDocTemplate(m_pText);
        s_pApp->AddDocTemplate(m_pPicture);
        m_pFrame->RecalcLayout();
        ::SetForegroundWindow(m_pFrame->m_hWnd);
        PumpFor(100);
    }
    void TearDown() override
    {
        // The documents close with their windows; the application keeps the
        // templates (with no document left) until it goes.
        s_pApp->CloseAllDocuments(TRUE);
        PumpFor(50);
        // Cleared before the frame is destroyed, so that the application, which outlives the test,
        // neither keeps a pointer to a dead window nor takes this for the end of the program.
        s_pApp->m_pMainWnd = nullptr;
        m_pFrame->DestroyWindow();
        PumpFor(50);
    }

    CKitControl* Control(int nId) const { return m_pToolBar->GetControls()->FindControl(nId); }
    // The titles the menu bar shows, in order.
    std::vector<std::wstring> MenuTitles() const
    {
        std::vector<std::wstring> titles;
        const CKitControls* pControls = m_pBars->GetMenuBar()->GetControls();
        for (int i = 0; i < pControls->GetCount(); ++i)
            if (pControls->GetAt(i)->IsVisible())
                titles.emplace_back(static_cast<LPCTSTR>(pControls->GetAt(i)->GetCaption()));
        return titles;
    }
    // The result follows the toolbar's order: Open, Copy, Rotate, Print. IdleUntilShown compares
    // whole vectors, so a wanted list with the same ids in another order would never match.
    std::vector<int> ShownButtons() const
    {
        std::vector<int> shown;
        for (int nId : {kIdOpen, kIdCopy, kIdRotate, kIdPrint})
            if (Control(nId)->IsVisible())
                shown.push_back(nId);
        return shown;
    }
    // The application's idle pass, as its message loop runs it, until the
    // buttons are the ones wanted.
    bool IdleUntilShown(const std::vector<int>& wanted)
    {
        return PumpUntil(
            [&] {
                // The test has no application message loop to run idle passes, so each try runs
                // one itself before looking at the buttons.
                s_pApp->OnIdle(0);
                return ShownButtons() == wanted;
            },
            3000);
    }
    // A click in the middle of the document's window activates it.
    void ClickDocument(CDocument* pDocument)
    {
        CFrameWnd* pChild = FrameOf(pDocument);
        // A failed assertion leaves only this helper. The calling test carries on with its own
        // checks, now against the wrong active window.
        ASSERT_NE(pChild, nullptr);
        CRect rc;
        pChild->GetActiveView()->GetWindowRect(&rc);
        // This is a real mouse click, so the middle of the view must not be covered by another
        // window.
        ClickAt(rc.CenterPoint());
        ASSERT_TRUE(PumpUntil([&] { return m_pFrame->MDIGetActive() == pChild; }))
            << "the click did not activate the document's window";
    }
    int BarWidth() const
    {
        CRect rc;
        m_pToolBar->GetWindowRect(&rc);
        return rc.Width();
    }
    // The shown buttons follow each other in the bar without the hole a
    // hidden button would leave.
    void ExpectShownButtonsSideBySide() const
    {
        const CKitControl* pPrevious = nullptr;
        for (int nId : ShownButtons())
        {
            const CKitControl* pControl = Control(nId);
            EXPECT_FALSE(pControl->GetRect().IsRectEmpty()) << nId;
            if (pPrevious != nullptr)
            {
                // Hidden buttons are not in the list, so with Rotate hidden Print is measured
                // against Copy. A previous right edge of 50 and a left edge of 53 give a gap of 3,
                // which passes; a negative gap is an overlap, and 8 or more counts as a hole.
                const int nGap = pControl->GetRect().left - pPrevious->GetRect().right;
                EXPECT_GE(nGap, 0) << nId << " after " << pPrevious->GetId();
                EXPECT_LT(nGap, 8) << nId << " after " << pPrevious->GetId();
            }
            pPrevious = pControl;
        }
    }

    static CWinApp* s_pApp;
    CTemplatesFrame* m_pFrame = nullptr;
    CKitCommandBars* m_pBars = nullptr;
    CKitCommandBar* m_pToolBar = nullptr;
    CMultiDocTemplate* m_pText = nullptr;
    CMultiDocTemplate* m_pPicture = nullptr;
};

CWinApp* DocumentTemplates::s_pApp = nullptr;

}  // namespace

TEST_F(DocumentTemplates, ActiveDocumentTypeShowsItsButtonsAndHidesTheExcludedOnes)
{
    EXPECT_EQ(m_pBars->GetActiveMenuId(), kFrameMenu) << "no document: the frame's own menu";
    ASSERT_TRUE(IdleUntilShown({kIdOpen, kIdPrint})) << "the assigned buttons wait for their documents";

    // A null path makes a new, empty document instead of loading a file.
    CDocument* pText = m_pText->OpenDocumentFile(nullptr);
    CDocument* pPicture = m_pPicture->OpenDocumentFile(nullptr);
    ASSERT_NE(pText, nullptr);
    ASSERT_NE(pPicture, nullptr);
    // Tiling puts the two windows side by side, so ClickDocument can reach the middle of either
    // one.
    m_pFrame->MDITile(MDITILE_VERTICAL);
    PumpFor(100);

    // Text comes first because its bar width is what the picture step is compared with. It comes
    // again last to show that the buttons hidden for the picture return. A null screenshot name
    // skips the capture.
    const struct
    {
        const char* what;
        CDocument* pDocument;
        UINT nMenuId;
        std::vector<int> shown;
        std::vector<std::wstring> menus;
        const wchar_t* pszShot;
    } steps[] = {
        {"text", pText, kTextTemplate, {kIdOpen, kIdCopy, kIdPrint}, {L"&File", L"&Edit", L"&Window"},
         L"cb_doc_templates_text.bmp"},
        {"picture", pPicture, kPictureTemplate, {kIdOpen, kIdRotate}, {L"&File", L"&Picture", L"&Window"},
         L"cb_doc_templates_picture.bmp"},
        {"text again", pText, kTextTemplate, {kIdOpen, kIdCopy, kIdPrint}, {L"&File", L"&Edit", L"&Window"}, nullptr},
    };
    int nTextWidth = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        ClickDocument(step.pDocument);
        EXPECT_EQ(m_pBars->GetActiveMenuId(), step.nMenuId);
        EXPECT_EQ(MenuTitles(), step.menus) << "the menu bar shows the document type's menu";
        ASSERT_TRUE(IdleUntilShown(step.shown));
        // The flags are compared as a whole, so a button hidden for another reason, such as lack
        // of room, fails here even though it is out of sight.
        EXPECT_EQ(Control(kIdCopy)->GetHideFlags(), step.nMenuId == kTextTemplate ? 0u : kHideForDocument);
        EXPECT_EQ(Control(kIdRotate)->GetHideFlags(), step.nMenuId == kPictureTemplate ? 0u : kHideForDocument);
        EXPECT_EQ(Control(kIdPrint)->GetHideFlags(), step.nMenuId == kPictureTemplate ? kHideForDocument : 0u);
        PumpFor(100);
        ExpectShownButtonsSideBySide();
        if (step.nMenuId == kTextTemplate)
            nTextWidth = BarWidth();
        else
            EXPECT_LT(BarWidth(), nTextWidth) << "the frame gave the bar the room of its two buttons only";
        if (step.pszShot != nullptr)
        {
            m_pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(CaptureWindowToBmp(m_pFrame->m_hWnd, step.pszShot));
        }
    }
}

TEST_F(DocumentTemplates, SecondWindowOntoADocumentCountsAsItsDocumentType)
{
    CDocument* pText = m_pText->OpenDocumentFile(nullptr);
    ASSERT_NE(pText, nullptr);
    // The picture is opened after the text document and takes the activation, so the menu and
    // buttons really have to change when the second text window is activated.
    m_pPicture->OpenDocumentFile(nullptr);
    // A second window onto the text document, framed from a resource of its
    // own: still a text document.
    CCreateContext context;
    // The context tells the new frame which document, view class and template to use, as no
    // template creates this window.
    context.m_pCurrentDoc = pText;
    context.m_pNewViewClass = RUNTIME_CLASS(CPlainView);
    context.m_pNewDocTemplate = m_pText;
    auto* pSecond = new CMDIChildWnd;
    ASSERT_TRUE(pSecond->LoadFrame(kSecondTextFrame, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                                   m_pFrame, &context));
    m_pText->InitialUpdateFrame(pSecond, pText, TRUE);
    m_pFrame->MDIActivate(pSecond);
    ASSERT_TRUE(PumpUntil([&] { return m_pFrame->MDIGetActive() == pSecond; }));
    // The frame remembers its own resource, 2204, yet the active menu must be 2202. The type
    // therefore has to come from the document's template and not from the window's resource.
    EXPECT_EQ(pSecond->m_nIDHelp, kSecondTextFrame);
    EXPECT_EQ(m_pBars->GetActiveMenuId(), kTextTemplate);
    EXPECT_TRUE(IdleUntilShown({kIdOpen, kIdCopy, kIdPrint}));

    // Every document closed: the frame's own menu again.
    s_pApp->CloseAllDocuments(FALSE);
    // The windows must be gone before the menu is checked, since the frame's own menu returns only
    // when no child is active.
    ASSERT_TRUE(PumpUntil([&] { return m_pFrame->MDIGetActive() == nullptr; }));
    EXPECT_EQ(m_pBars->GetActiveMenuId(), kFrameMenu);
    EXPECT_EQ(MenuTitles(), (std::vector<std::wstring>{L"&File", L"&Window"}));
    EXPECT_TRUE(IdleUntilShown({kIdOpen, kIdPrint}));
}
