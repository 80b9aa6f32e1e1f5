/*
 * Shows a dBase table in an owner-data list that holds no texts of its own. OnCreate makes the
 * list hidden and LoadTable starts a worker that fills a shared reading record. When the worker's
 * end message arrives, OnWorkEnded either reports why the load failed or moves the table into the
 * view, sets up the columns and row count, and shows the list. From then on the list asks for each
 * cell it draws, and CellText makes it from the table, which therefore has to stay in place as
 * long as the list has rows.
 */
#include "CDBF_View.h"

#include "OwnerDataFind.h"
#include "PreviewSession.h"
#include "ViewerText.h"
#include "ViewerWindows.h"

IMPLEMENT_DYNCREATE(CDBF_View, CView)

BEGIN_MESSAGE_MAP(CDBF_View, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_NOTIFY(LVN_GETDISPINFOW, CDBF_View::kListId, OnGetDispInfo)
    ON_NOTIFY(LVN_ODFINDITEMW, CDBF_View::kListId, OnFindItem)
    ON_MESSAGE(CViewerWork::kEndedMessage, OnWorkEnded)
END_MESSAGE_MAP()

namespace {

// The sentence for kEnded speaks of time only; OnWorkEnded picks the kTooLarge sentence instead
// when memory ended the work. A load without a sentence gives an empty text.
LPCTSTR ReasonOf(preview::DbfLoad load)
{
    switch (load)
    {
    case preview::DbfLoad::kCannotOpen: return L"The dBase table could not be opened.";
    case preview::DbfLoad::kTooManyFields: return L"The dBase table has more than 200 fields.";
    case preview::DbfLoad::kNoFields: return L"The dBase table has no field descriptors.";
    case preview::DbfLoad::kFieldsPastEnd: return L"The dBase table's field descriptors run past the end of the file.";
    case preview::DbfLoad::kRecordsPastEnd: return L"The dBase table's records start beyond the end of the file.";
    case preview::DbfLoad::kTooLarge: return L"The dBase table is larger than the preview can hold.";
    case preview::DbfLoad::kEnded: return L"The dBase table would take too long to read for a preview.";
    default: return L"";
    }
}

// Currency cells come as the decimal text before the four implied decimals; shown
// in the user's locale when that reads it as an amount.
CString CurrencyText(const CString& digits)
{
    // Text that does not parse as an amount is shown unchanged rather than as an empty cell.
    COleCurrency currency;
    if (currency.ParseCurrency(digits))
        return currency.Format();
    return digits;
}

}  // namespace

int CDBF_View::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // Shown once the table is in; the view says that it reads it meanwhile.
    if (!m_list.Create(WS_CHILD | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                           LVS_OWNERDATA,
                       CRect(0, 0, 0, 0), this, kListId))
        return -1;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_notice.Create(this);
    if (CPreviewSession* pSession = FindPreviewSession(this))
        LoadTable(pSession->PreviewFilePath, m_list);
    else
        m_list.ShowWindow(SW_SHOW);
    return 0;
}

void CDBF_View::LoadTable(const CString& strPath, CListCtrl&)
{
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return;
    // Set before the outcome is known, since the reading goes on after this returns; OnWorkEnded
    // reports a failure later.
    pSession->PreviewOk = 1;
    auto pReading = std::make_shared<Reading>();
    m_pReading = pReading;
    m_loading.Begin(*this, CLoadingNotice::What::kTable);
    const std::filesystem::path path = ToPath(strPath);
    const std::shared_ptr<preview::PreviewBudget> budget = pSession->Budget;
    // The worker gets its own shared hold on the record and the budget and a copy of the path, and
    // nothing of the view, so what it uses stays alive whatever becomes of the window.
    m_reading.Start(GetSafeHwnd(), "dBase table", std::chrono::milliseconds(kReadingMilliseconds), budget->Limit(),
                    [pReading, path, budget](preview::WorkGate& gate) {
                        pReading->load = preview::LoadDbfTable(path, pReading->table, budget, &gate);
                        // Kept beside the load result because kEnded alone does not tell whether
                        // time or memory ran out.
                        pReading->ended = gate.Ended();
                    });
}

LRESULT CDBF_View::OnWorkEnded(WPARAM wParam, LPARAM)
{
    // A null record means there is no result to take from this message, so the view stays as it
    // is.
    const std::shared_ptr<Reading> pReading = m_reading.TakeEnded(wParam, m_pReading);
    if (pReading == nullptr)
        return 0;
    m_loading.End(*this);
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    const preview::DbfLoad load = pReading->load;
    if (load == preview::DbfLoad::kTooLarge ||
        (load == preview::DbfLoad::kEnded && pReading->ended == preview::WorkEnd::kMemory))
    {
        pSession->ReportBeyondBudgetLate(this, ReasonOf(preview::DbfLoad::kTooLarge));
        return 0;
    }
    if (load == preview::DbfLoad::kEnded)
    {
        pSession->ReportBeyondBudgetLate(this, ReasonOf(load));
        return 0;
    }
    if (load != preview::DbfLoad::kOk)
    {
        pSession->ReportFailureLate(this, ReasonOf(load));
        return 0;
    }
    // The table moves in before FillList, which takes the fields and the row count from it.
    m_table = std::move(pReading->table);
    FillList(m_list);
    if (m_table.RowsCapped())
    {
        // Only the rows held are listed; with 1,000 held of 5,000, the notice reads "Records 1 to
        // 1000 of 5000 are shown".
        pSession->Budget->MarkLeftOut();
        CString text;
        text.Format(L"Records 1 to %llu of %llu are shown: the rest of the table is left out.",
                    static_cast<unsigned long long>(m_table.RowCount()),
                    static_cast<unsigned long long>(m_table.RecordCount()));
        m_notice.Say(text);
    }
    m_list.ShowWindow(SW_SHOW);
    Invalidate(TRUE);
    return 0;
}

void CDBF_View::OnDraw(CDC* pDC)
{
    // The list lies over the view once it is shown; until then the view says why it is empty.
    CRect client;
    GetClientRect(&client);
    m_loading.Draw(*pDC, client);
}

void CDBF_View::FillList(CListCtrl& list)
{
    list.InsertColumn(0, L"Index", LVCFMT_LEFT, 100);
    // Column 0 holds the row number, so field n stands in column n + 1; CellText undoes this
    // shift.
    for (size_t field = 0; field < m_table.fields.size(); ++field)
        list.InsertColumn(static_cast<int>(field) + 1, ToCString(m_table.fields[field].name), LVCFMT_LEFT, 100);
    // The rows are only counted: the list asks for the texts of those it shows.
    list.SetItemCountEx(static_cast<int>(m_table.RowCount()), LVSICF_NOINVALIDATEALL);
}

CString CDBF_View::CellText(int row, int column) const
{
    // Negative values are ruled out before the casts to unsigned types. A column equal to the
    // field count is valid because of the number column: with 3 fields, columns 0 to 3 pass.
    if (row < 0 || static_cast<uint64_t>(row) >= m_table.RowCount() || column < 0 ||
        static_cast<size_t>(column) > m_table.fields.size())
        return CString();
    if (column == 0)
    {
        CString number;
        number.Format(L"%d", row + 1);
        return number;
    }
    // Row 4, column 0 gives "5", while row 4, column 3 gives the fifth record's field at index 2.
    const size_t field = static_cast<size_t>(column) - 1;
    const CString text = ToCString(m_table.CellText(static_cast<uint64_t>(row), field));
    return m_table.fields[field].type == 'Y' ? CurrencyText(text) : text;
}

void CDBF_View::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR)->item;
    // The buffer belongs to the list: the copy is cut to its size, with the ending null counted
    // in.
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0)
        ::lstrcpynW(item.pszText, CellText(item.iItem, item.iSubItem), item.cchTextMax);
}

// An owner-data list cannot search texts it does not hold, so the search is answered here, over
// the row numbers of column 0 and not the fields.
void CDBF_View::OnFindItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = FindOwnerDataRow(*reinterpret_cast<NMLVFINDITEMW*>(pNMHDR), static_cast<int>(m_table.RowCount()),
                                [this](int row) { return CellText(row, 0); });
}

void CDBF_View::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // The notice and the list share the client area, so they are placed together at each new size.
    m_notice.LayOut(*this, &m_list);
}
