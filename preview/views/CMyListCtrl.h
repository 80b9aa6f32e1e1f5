// The viewer of archives: the members of a ZIP, a cabinet or a RAR archive in a
// report list, one row each. Nothing is extracted. The list holds only the count
// of its rows and asks for the texts of those it shows. The archive is listed on a
// worker (CViewerWork): the view says that it is loading meanwhile (CLoadingNotice)
// and shows the list once the members are in; leaving the preview abandons the listing.
#pragma once

#include "Framework.h"

#include "ArchiveMembers.h"
#include "CArchiveListCtrl.h"
#include "CLeftOutNotice.h"
#include "CLoadingNotice.h"
#include "CSysImageList.h"
#include "CViewerWork.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

class CMyListCtrl : public CView
{
    DECLARE_DYNCREATE(CMyListCtrl)
public:
    static constexpr UINT kListId = 165;
    // The longest a listing may take before the members read by then are shown.
    static constexpr DWORD kListingMilliseconds = 8000;

    CMyListCtrl();
    ~CMyListCtrl() override;

    CArchiveListCtrl* GetList() const { return m_pList.get(); }
    const CLeftOutNotice& GetNotice() const { return m_notice; }
    // Start the listing of each kind on the worker.
    void ListZip(const CString& strPath);
    void ListCab();
    void ListRar();
    // While the listing runs, before the list is shown.
    bool IsLoading() const { return m_loading.IsShown(); }
    // The text of a member's column as the list shows it.
    CString CellText(int row, int column) const;

    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg LRESULT OnWorkEnded(WPARAM wParam, LPARAM);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFindItem(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    enum class Kind { kNone, kZip, kCab, kRar };
    // What the worker made of the archive: its members, or why there are none.
    struct Listing
    {
        Kind kind = Kind::kNone;
        std::unique_ptr<preview::ArchiveMemberList> members;
        std::wstring failure;
        bool beyondBudget = false;
        bool componentMissing = false;
    };
    void StartListing(Kind kind, const CString& path);
    // Gives the list its rows, and says so when some were left out.
    void ShowMembers();
    int IconOf(const std::u16string& name);
    CString PreviewPath();
    void ReportFailure(LPCTSTR reason);

    CString m_strCurrentDirectory;
    std::unique_ptr<CArchiveListCtrl> m_pList;
    CLeftOutNotice m_notice;
    CLoadingNotice m_loading;
    HIMAGELIST m_hImages = nullptr;
    CSysImageList m_sysImages;
    Kind m_kind = Kind::kNone;
    std::unique_ptr<preview::ArchiveMemberList> m_pMembers;
    // The system's icon depends on the extension alone, and asking the shell for
    // every row shown costs more than the row itself.
    std::map<std::wstring, int> m_iconByExtension;
    CViewerWork m_listing;
    std::shared_ptr<Listing> m_pListing;
};
