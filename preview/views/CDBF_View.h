// The viewer of dBase tables: one report-list column per field, one row per record.
// The list holds only the count of its rows and asks the table for the texts of
// those it shows.
#pragma once

#include "Framework.h"

#include "CLeftOutNotice.h"
#include "DbfTable.h"

class CDBF_View : public CView
{
    DECLARE_DYNCREATE(CDBF_View)
public:
    static constexpr UINT kListId = 186;

    CListCtrl& GetList() { return m_list; }
    const CLeftOutNotice& GetNotice() const { return m_notice; }
    // Fills the list from the table at the path; a table that cannot be read
    // clears the session's preview-OK flag with the reason.
    void LoadTable(const CString& strPath, CListCtrl& list);
    // The text of a cell as the list shows it: column 0 the record's number.
    CString CellText(int row, int column) const;

    void OnDraw(CDC*) override {}
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFindItem(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillList(CListCtrl& list);
    CListCtrl m_list;
    CLeftOutNotice m_notice;
    preview::DbfTable m_table;
};
