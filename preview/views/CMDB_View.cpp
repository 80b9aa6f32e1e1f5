/*
 * Sets up the Access viewer's two panes, created hidden and with the same document, puts a
 * splitter between them, and from then on resizes only the splitter, to the whole client area.
 */
#include "CMDB_View.h"

#include "CDaoTreeView.h"
#include "CMDBListView.h"

IMPLEMENT_DYNCREATE(CMDB_View, CView)

BEGIN_MESSAGE_MAP(CMDB_View, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

int CMDB_View::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // CView::OnCreate has attached the document by now; through this context both panes join the
    // same one.
    CCreateContext context;
    context.m_pCurrentDoc = GetDocument();
    auto* pTree = new CDaoTreeView;
    if (!pTree->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, CRect(0, 0, 0, 0), this, kTreeId, &context))
        return -1;  // a view that failed deletes itself
    m_pTree = pTree;
    auto* pList = new CMDBListView;
    if (!pList->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, CRect(0, 0, 0, 0), this, kListId, &context))
        return -1;
    m_pList = pList;
    m_pTree->OnInitialUpdate();
    m_pTree->ShowWindow(SW_SHOW);
    m_pList->OnInitialUpdate();
    m_pList->ShowWindow(SW_SHOW);
    // The user drags the bar between the tree and the list to share the width.
    m_splitter.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | CSplitterPanel::kSideBySide, this, m_pTree,
                      m_pList, kSplitterId, CRect(0, 0, 0, 0), kMinPaneWidth, kMinPaneWidth);
    return 0;
}

void CMDB_View::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // A size message can come before OnCreate has made the splitter, and there is no window to
    // move yet.
    if (m_splitter.GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    m_splitter.MoveWindow(&client, TRUE);
}
