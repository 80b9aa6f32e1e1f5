// The viewer of Access databases: the tree of the database beside the records of
// the table chosen in it. Both panes enter themselves in the preview session;
// the document then opens the database and fills them (SessionDatabase.h).
#pragma once

#include "CSplitterPanel.h"
#include "Framework.h"

class CDaoTreeView;
class CMDBListView;

class CMDB_View : public CView
{
    DECLARE_DYNCREATE(CMDB_View)
public:
    static constexpr UINT kTreeId = 189;
    static constexpr UINT kListId = 190;
    static constexpr UINT kSplitterId = 157;
    // Neither pane is dragged narrower than this.
    static constexpr int kMinPaneWidth = 170;

    CDaoTreeView* GetTree() const { return m_pTree; }
    CMDBListView* GetRecordList() const { return m_pList; }
    CSplitterPanel& GetSplitter() { return m_splitter; }

    void OnDraw(CDC*) override {}
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // Both panes are windows that delete themselves when destroyed.
    CDaoTreeView* m_pTree = nullptr;
    CMDBListView* m_pList = nullptr;
    CSplitterPanel m_splitter;
};
