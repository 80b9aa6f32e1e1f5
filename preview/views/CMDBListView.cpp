/*
 * Lists the records of one Access table in a report list, with a running index before the field
 * columns. OpenTable clears the list, makes the columns, then reads the records and charges each
 * row to the session's budget before adding it. Once the record cap or the budget is reached, the
 * rest is only counted for the status text. The session can reach this view between OnCreate and
 * OnDestroy.
 */
#include "CMDBListView.h"

#include "PreviewDatabase.h"
#include "PreviewSession.h"
#include "VariantText.h"
#include "ViewerWindows.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(CMDBListView, CView)

BEGIN_MESSAGE_MAP(CMDBListView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
END_MESSAGE_MAP()

int CMDBListView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    m_pList = std::make_unique<CStatusListCtrl>();
    if (!m_pList->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                         CRect(0, 0, 0, 0), this, kListId))
        return -1;
    m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    if (CPreviewSession* pSession = FindPreviewSession(this))
        pSession->DatabaseList = this;
    ClearList();
    return 0;
}

void CMDBListView::OnDestroy()
{
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession != nullptr && pSession->DatabaseList == this)
        pSession->DatabaseList = nullptr;
    CView::OnDestroy();
}

void CMDBListView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    FillClientWith(*this, m_pList.get());
}

void CMDBListView::ClearList()
{
    if (m_pList == nullptr || m_pList->GetSafeHwnd() == nullptr)
        return;
    m_pList->DeleteAllItems();
    // The rows are gone, so their charge is replaced by an empty one.
    m_rowsCharge = preview::BudgetCharge();
    HWND hHeader = reinterpret_cast<HWND>(m_pList->SendMessage(LVM_GETHEADER));
    const int columns = hHeader != nullptr ? static_cast<int>(::SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0)) : 0;
    // Removing column 0 moves the others down, so index 0 is right each time.
    for (int i = 0; i < columns; ++i)
        m_pList->DeleteColumn(0);
}

// Inside brackets a closing bracket ends the name, so each one is doubled: a]b becomes Select *
// From [a]]b].
CString CMDBListView::SelectAllFrom(const CString& table)
{
    CString escaped;
    for (int i = 0; i < table.GetLength(); ++i)
    {
        escaped += table[i];
        if (table[i] == L']')
            escaped += L']';
    }
    return L"Select * From [" + escaped + L"]";
}

void CMDBListView::OpenTable(const CString& table)
{
    ClearList();
    if (m_pDatabase == nullptr || m_pList == nullptr)
        return;
    m_pList->InsertColumn(0, L"Index", LVCFMT_LEFT, 100);
    int fieldCount = 0;
    try
    {
        const std::vector<CString> fields = m_pDatabase->GetFieldNames(table);
        // Column 0 holds the index, so field i goes to column i + 1.
        for (size_t i = 0; i < fields.size(); ++i)
            m_pList->InsertColumn(static_cast<int>(i) + 1, fields[i], LVCFMT_LEFT, 100);
        fieldCount = static_cast<int>(fields.size());
    }
    catch (CException* e)
    {
        ReportError(e);
        e->Delete();
        // Without field names the records are still read, but the rows show their index alone.
        fieldCount = 0;
    }
    try
    {
        std::unique_ptr<IPreviewRecordset> records = m_pDatabase->OpenRecordset(SelectAllFrom(table));
        CPreviewSession* pSession = FindPreviewSession(this);
        m_rowsCharge = preview::BudgetCharge(pSession != nullptr ? pSession->Budget : nullptr, 0);
        bool budgetLeft = true;
        int shown = 0, total = 0;
        // The loop runs to the end even when no more rows are added, because the status needs the
        // full total.
        for (; !records->IsEOF(); records->MoveNext(), ++total)
        {
            if (total >= kMaxRecords || !budgetLeft)
                continue;  // counted only
            // The record's texts first, charged before the list holds them.
            std::vector<CString> texts;
            CString text = L"NULL";
            uint64_t bytes = kBytesPerCell;
            // The smaller count keeps within both the columns made and the fields the recordset
            // has.
            const int columns = std::min<int>(fieldCount, records->GetFieldCount());
            for (int j = 0; j < columns; ++j)
            {
                // A value that cannot be read shows the one read before it in the record.
                try
                {
                    text = FormatVariant(records->GetFieldValue(j));
                }
                catch (CException* e)
                {
                    e->Delete();
                }
                texts.push_back(text);
                // The index cell is counted at the start. Texts "ab" and "NULL" make three cells
                // plus (2 + 4) * 2 = 12 bytes.
                bytes += kBytesPerCell + static_cast<uint64_t>(text.GetLength()) * sizeof(wchar_t);
            }
            if (!m_rowsCharge.Grow(bytes))
            {
                // The first refusal ends the adding for good; a smaller record later on is not
                // tried, so the rows shown are an unbroken run from the start.
                budgetLeft = false;
                continue;
            }
            CString number;
            number.Format(L"%d", total);
            // No record is skipped before the adding ends, so total is both the record's index and
            // the next free row.
            const int row = m_pList->InsertItem(total, number);
            ++shown;
            for (int j = 0; j < static_cast<int>(texts.size()); ++j)
                m_pList->SetItemText(row, j + 1, texts[static_cast<size_t>(j)]);
        }
        m_strStatus.Format(L"Loaded %d of %d total records", shown, total);
        // Paints before the message box can hold up this function.
        UpdateWindow();
        if (total >= kMaxRecords || !budgetLeft)
            ::MessageBoxW(GetSafeHwnd(), m_strStatus, AfxGetAppName(), MB_OK);
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->SetMessageText(m_strStatus);
    }
    catch (CException* e)
    {
        // The rows read so far stay.
        ReportError(e);
        e->Delete();
    }
}

void CMDBListView::ReportError(CException* e)
{
    if (CPreviewSession* pSession = FindPreviewSession(this))
        pSession->ReportDatabaseException(e);
}
