/*
 * Opens the session's preview file in a renderer pane once the view's window exists, keeps that
 * pane at the client size and closes it when the view is destroyed.
 */
#include "CCustomHTMLViewer.h"

#include "PreviewSession.h"

IMPLEMENT_DYNCREATE(CCustomHTMLViewer, CView)

BEGIN_MESSAGE_MAP(CCustomHTMLViewer, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

void DestroyStrayPreviewWindows() {}

preview::BrowserPolicy OwnRendererPolicy(CPreviewSession& session)
{
    preview::BrowserPolicy policy;
    policy.budget = session.Budget;
    policy.decoder = session.Decoder;
    policy.pageFiles = session.PageFiles;
    // An unset callback stays unset in the policy, because CMiniBrowser::PageDumpPath tests it
    // before calling: empty means no question is asked, while a set one that returns false leaves
    // the dump path empty.
    if (session.ConfirmWriteInto)
        policy.mayWriteInto = [confirm = session.ConfirmWriteInto](const std::wstring& folder) {
            return confirm(CString(folder.c_str()));
        };
    return policy;
}

CCustomHTMLViewer::~CCustomHTMLViewer()
{
    DestroyStrayPreviewWindows();
    m_pane.Close();
}

int CCustomHTMLViewer::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // Without a file in preview the view stays empty; that is no failure.
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    m_pane.Open(m_hWnd, std::wstring(pSession->PreviewFilePath.GetString()),
                OwnRendererPolicy(*pSession));
    return 0;
}

void CCustomHTMLViewer::OnSize(UINT nType, int cx, int cy)
{
    m_pane.Resize(cx, cy);
    CView::OnSize(nType, cx, cy);
}
