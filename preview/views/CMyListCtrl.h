// The viewer of archives: the members of a ZIP, a cabinet or a RAR archive in a
// report list, one row each. Nothing is extracted. The list holds only the count
// of its rows and asks for the texts of those it shows.
#pragma once

#include "Framework.h"

#include "ArchiveMembers.h"
#include "CArchiveListCtrl.h"
#include "CLeftOutNotice.h"
#include "CSysImageList.h"

#include <map>
#include <memory>
#include <string>

class CMyListCtrl : public CView
{
    DECLARE_DYNCREATE(CMyListCtrl)
public:
    static constexpr UINT kListId = 165;

    CMyListCtrl();
    ~CMyListCtrl() override;

    CArchiveListCtrl* GetList() const { return m_pList.get(); }
    const CLeftOutNotice& GetNotice() const { return m_notice; }
    int ListZip(const CString& strPath);
    int ListCab();
    int ListRar();
    // The text of a member's column as the list shows it.
    CString CellText(int row, int column) const;

    void OnDraw(CDC*) override {}
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnFindItem(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    enum class Kind { kNone, kZip, kCab, kRar };
    // Gives the list its rows, and says so when some were left out.
    void ShowMembers();
    int IconOf(const std::u16string& name);
    CString PreviewPath();
    void ReportFailure(LPCTSTR reason);

    CString m_strCurrentDirectory;
    std::unique_ptr<CArchiveListCtrl> m_pList;
    CLeftOutNotice m_notice;
    HIMAGELIST m_hImages = nullptr;
    CSysImageList m_sysImages;
    Kind m_kind = Kind::kNone;
    std::unique_ptr<preview::ArchiveMemberList> m_pMembers;
    // The system's icon depends on the extension alone, and asking the shell for
    // every row shown costs more than the row itself.
    std::map<std::wstring, int> m_iconByExtension;
};
