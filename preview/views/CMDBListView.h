// The Access preview's record list: the records of the table chosen in the tree,
// one column per field. It enters itself in the preview session, where the tree
// and the document find it.
#pragma once

#include "Framework.h"

#include "CStatusListCtrl.h"
#include "PreviewBudget.h"

#include <memory>

class IPreviewDatabase;

class CMDBListView : public CView
{
    DECLARE_DYNCREATE(CMDBListView)
public:
    static constexpr UINT kListId = 186;
    static constexpr int kMaxRecords = 10000;

    void SetDatabase(IPreviewDatabase* pDatabase) { m_pDatabase = pDatabase; }
    CListCtrl* GetList() const { return m_pList.get(); }
    const CString& GetStatusText() const { return m_strStatus; }
    void ClearList();
    void OpenTable(const CString& table);
    // The query of a table: its name bracketed, a "]" in it doubled.
    static CString SelectAllFrom(const CString& table);

    void OnDraw(CDC*) override {}
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // A database error while reading a table goes to the user.
    void ReportError(CException* e);

    IPreviewDatabase* m_pDatabase = nullptr;
    std::unique_ptr<CStatusListCtrl> m_pList;
    CString m_strStatus;
    // The rows the list holds, charged to the preview's budget: past it the rest of
    // the records is only counted.
    preview::BudgetCharge m_rowsCharge;
    // What a list holds for a cell besides its text.
    static constexpr uint64_t kBytesPerCell = 64;
};
