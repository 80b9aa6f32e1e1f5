// The viewer of dBase tables: one report-list column per field, one row per record.
// The list holds only the count of its rows and asks the table for the texts of
// those it shows. The table is read on a worker (CViewerWork): the view says that
// it is loading meanwhile (CLoadingNotice) and shows the list once the table is in;
// leaving the preview abandons the reading.
#pragma once

#include "Framework.h"

#include "CLeftOutNotice.h"
#include "CLoadingNotice.h"
#include "CViewerWork.h"
#include "DbfTable.h"

class CDBF_View : public CView
{
    DECLARE_DYNCREATE(CDBF_View)
public:
    static constexpr UINT kListId = 186;
    // The longest the reading of a table may take before the preview gives it up.
    static constexpr DWORD kReadingMilliseconds = 8000;

    CListCtrl& GetList() { return m_list; }
    const CLeftOutNotice& GetNotice() const { return m_notice; }
    // Starts reading the table at the path on the worker; the list is filled once it
    // is in. A table that cannot be read clears the session's preview-OK flag with
    // the reason, and the pane covers the view.
    void LoadTable(const CString& strPath, CListCtrl& list);
    // While the table is read, before the list is shown.
    bool IsLoading() const { return m_loading.IsShown(); }
    // The text of a cell as the list shows it: column 0 the record's number.
    CString CellText(int row, int column) const;

    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg LRESULT OnWorkEnded(WPARAM wParam, LPARAM);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFindItem(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillList(CListCtrl& list);
    CListCtrl m_list;
    CLeftOutNotice m_notice;
    CLoadingNotice m_loading;
    preview::DbfTable m_table;
    // What the worker read: the table, and how its reading ended.
    struct Reading
    {
        preview::DbfTable table;
        preview::DbfLoad load = preview::DbfLoad::kCannotOpen;
        preview::WorkEnd ended = preview::WorkEnd::kNone;
    };
    CViewerWork m_reading;
    std::shared_ptr<Reading> m_pReading;
};
