/*
 * Lists an archive's members on a worker and serves them to a virtual list row by row. OnCreate
 * picks the kind by the file's extension, and StartListing fills a shared Listing on the worker.
 * OnWorkEnded takes that Listing back on the window's thread and either reports its failure or
 * moves the members into the view and shows the list. From then on OnGetDispInfo and OnFindItem
 * answer the list out of m_pMembers, which is null until that moment.
 */
#include "CMyListCtrl.h"

#include "ArchiveRowText.h"
#include "CUnrarLibrary.h"
#include "CabinetListing.h"
#include "OwnerDataFind.h"
#include "PreviewSession.h"
#include "ViewerText.h"
#include "ViewerWindows.h"

IMPLEMENT_DYNCREATE(CMyListCtrl, CView)

BEGIN_MESSAGE_MAP(CMyListCtrl, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_NOTIFY(LVN_GETDISPINFOW, CMyListCtrl::kListId, OnGetDispInfo)
    ON_NOTIFY(LVN_ODFINDITEMW, CMyListCtrl::kListId, OnFindItem)
    ON_MESSAGE(CViewerWork::kEndedMessage, OnWorkEnded)
END_MESSAGE_MAP()

CMyListCtrl::CMyListCtrl() = default;

CMyListCtrl::~CMyListCtrl()
{
    if (m_hImages != nullptr)
        ::ImageList_Destroy(m_hImages);
}

CString CMyListCtrl::PreviewPath()
{
    CPreviewSession* pSession = FindPreviewSession(this);
    return pSession != nullptr ? pSession->PreviewFilePath : CString();
}

void CMyListCtrl::ReportFailure(LPCTSTR reason)
{
    if (CPreviewSession* pSession = FindPreviewSession(this))
        pSession->ReportFailureLate(this, reason);
}

int CMyListCtrl::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // With LVS_OWNERDATA the control stores no texts: it asks for them with LVN_GETDISPINFO as it
    // needs them, and for a search with LVN_ODFINDITEM.
    m_pList = std::make_unique<CArchiveListCtrl>();
    // Shown once the members are in; the view says that it reads them meanwhile.
    if (!m_pList->Create(WS_CHILD | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                             LVS_AUTOARRANGE | LVS_SHAREIMAGELISTS | LVS_OWNERDATA,
                         CRect(40, 200, 100, 200), this, kListId))
        return -1;
    m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_notice.Create(this);
    m_hImages = ::ImageList_Create(20, 20, ILC_COLOR16 | ILC_MASK, 4, 1);
    // The shell's list is shared (LVS_SHAREIMAGELISTS): the control must not destroy it.
    m_pList->SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_sysImages.GetImageList(TRUE)));

    const CString path = PreviewPath();
    const CString extension = PreviewPathExtension(path);
    m_pList->SetupColumns(extension);
    m_pList->SetHeaderImages();

    wchar_t directory[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryW(MAX_PATH, directory);
    m_strCurrentDirectory = directory;

    // A view without a session and a file of another extension get the empty list at once; for the
    // three archive kinds OnWorkEnded shows it.
    if (FindPreviewSession(this) == nullptr)
        m_pList->ShowWindow(SW_SHOW);
    else if (extension == L".zip")
        ListZip(path);
    else if (extension == L".cab")
        ListCab();
    else if (extension == L".rar")
        ListRar();
    else
        m_pList->ShowWindow(SW_SHOW);
    return 0;
}

void CMyListCtrl::ListZip(const CString& strPath) { StartListing(Kind::kZip, strPath); }
void CMyListCtrl::ListCab() { StartListing(Kind::kCab, PreviewPath()); }
void CMyListCtrl::ListRar() { StartListing(Kind::kRar, PreviewPath()); }

// The worker's function captures the Listing, the path and the budget by value and nothing of the
// view, so the view may go while it runs. The view holds the same Listing in m_pListing but must
// not read it until TakeEnded hands it over.
void CMyListCtrl::StartListing(Kind kind, const CString& path)
{
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return;
    auto pListing = std::make_shared<Listing>();
    pListing->kind = kind;
    pListing->members = std::make_unique<preview::ArchiveMemberList>(pSession->Budget);
    m_pListing = pListing;
    m_loading.Begin(*this, CLoadingNotice::What::kArchive);
    // Copies the characters, so that the worker shares no CString buffer with the session.
    const std::wstring file(path.GetString());
    const std::shared_ptr<preview::PreviewBudget> budget = pSession->Budget;
    m_listing.Start(GetSafeHwnd(), "archive listing", std::chrono::milliseconds(kListingMilliseconds),
                    budget->Limit(), [pListing, file, budget](preview::WorkGate& gate) {
                        preview::ArchiveMemberList& members = *pListing->members;
                        if (pListing->kind == Kind::kZip)
                        {
                            const preview::ZipListing listing =
                                preview::ListZipMembers(std::filesystem::path(file), members, budget, &gate);
                            // Told apart from the other results because OnWorkEnded reports it as
                            // beyond the budget, not as a failure of the file.
                            if (listing == preview::ZipListing::kTooLarge)
                            {
                                pListing->failure = L"The ZIP archive is larger than the preview can hold.";
                                pListing->beyondBudget = true;
                            }
                            else if (listing != preview::ZipListing::kListed)
                            {
                                // An archive that cannot be opened is reported rather than shown as an empty list.
                                pListing->failure =
                                    L"The ZIP archive could not be opened: its directory is missing or damaged.";
                            }
                        }
                        else if (pListing->kind == Kind::kCab)
                        {
                            if (file.empty() || !ListCabinet(file, members, &gate))
                                pListing->failure = L"The cabinet could not be read.";
                        }
                        else
                        {
                            CUnrarLibrary library;
                            // A library that is not loaded says nothing about the archive, so it
                            // is flagged apart and OnWorkEnded also sets the session's
                            // ComponentMissing.
                            if (!library.IsLoaded())
                            {
                                pListing->failure =
                                    L"RAR archives are listed through unrar.dll, which is not installed.";
                                pListing->componentMissing = true;
                            }
                            else if (!library.ListEntries(file, members, &gate))
                            {
                                pListing->failure = L"The RAR archive could not be read.";
                            }
                        }
                        // Stopped before a member was read: there is nothing to show.
                        if (pListing->failure.empty() && members.Count() == 0 &&
                            members.Ended() != preview::WorkEnd::kNone)
                        {
                            // With even one member read, a stopped listing is kept and ShowMembers
                            // says where it ends. Only an empty one becomes a failure, worded by
                            // whether memory was what ran out.
                            pListing->failure = members.Ended() == preview::WorkEnd::kMemory
                                                    ? L"The archive is larger than the preview can hold."
                                                    : L"The archive would take too long to list for a preview.";
                            pListing->beyondBudget = true;
                        }
                    });
}

LRESULT CMyListCtrl::OnWorkEnded(WPARAM wParam, LPARAM)
{
    const std::shared_ptr<Listing> pListing = m_listing.TakeEnded(wParam, m_pListing);
    if (pListing == nullptr)
        return 0;
    m_loading.End(*this);
    CPreviewSession* pSession = FindPreviewSession(this);
    if (pSession == nullptr)
        return 0;
    if (!pListing->failure.empty())
    {
        if (pListing->componentMissing)
            pSession->ComponentMissing = 1;
        if (pListing->beyondBudget)
            pSession->ReportBeyondBudgetLate(this, pListing->failure.c_str());
        else
            pSession->ReportFailureLate(this, pListing->failure.c_str());
        return 0;
    }
    // The kind must change together with the members, since CellText derives the column layout
    // from it. The move leaves the Listing without members, and the view is their only owner.
    m_kind = pListing->kind;
    m_pMembers = std::move(pListing->members);
    ShowMembers();
    m_pList->ShowWindow(SW_SHOW);
    Invalidate(TRUE);
    return 0;
}

void CMyListCtrl::OnDraw(CDC* pDC)
{
    // The list lies over the view once it is shown; until then the view says why it is empty.
    CRect client;
    GetClientRect(&client);
    m_loading.Draw(*pDC, client);
}

// If the listing ran to its end but kept only 500 of 800 members offered, the notice reads
// "Members 1 to 500 of 800". If it was stopped, the total is unknown and the text gives none.
void CMyListCtrl::ShowMembers()
{
    // The list is still hidden when OnWorkEnded calls this, so it needs no repaint here.
    m_pList->SetItemCountEx(static_cast<int>(m_pMembers->Count()), LVSICF_NOINVALIDATEALL);
    if (!m_pMembers->LeftOut())
        return;
    if (CPreviewSession* pSession = FindPreviewSession(this))
        pSession->Budget->MarkLeftOut();
    CString text;
    if (m_pMembers->Ended() != preview::WorkEnd::kNone)
        text.Format(L"Members 1 to %llu are listed: the rest of the archive would take too long to read.",
                    static_cast<unsigned long long>(m_pMembers->Count()));
    else
        text.Format(L"Members 1 to %llu of %llu are listed: the rest of the archive is left out.",
                    static_cast<unsigned long long>(m_pMembers->Count()),
                    static_cast<unsigned long long>(m_pMembers->Offered()));
    m_notice.Say(text);
}

// The columns are name, directory, size, the times and then the attributes, which are thus column
// 6 for a ZIP (3 + 3) and column 4 for the others (3 + 1). A row or column out of range gives an
// empty text, as does a call before the members are in.
CString CMyListCtrl::CellText(int row, int column) const
{
    if (m_pMembers == nullptr || row < 0 || static_cast<size_t>(row) >= m_pMembers->Count())
        return CString();
    const preview::ArchiveMember& member = (*m_pMembers)[static_cast<size_t>(row)];
    // The ZIP list has three time columns, the others one.
    const int times = m_kind == Kind::kZip ? 3 : 1;
    CString text;
    if (column == 0)
        return ToCString(member.name);
    if (column == 1)
        return ToCString(member.directory);
    if (column == 2)
    {
        if (m_kind == Kind::kRar)
            text.Format(L"%llu", static_cast<unsigned long long>(member.size));
        else
            text.Format(L"%ld", static_cast<long>(member.size));
        return text;
    }
    if (column >= 3 && column < 3 + times)
        return ArchiveTimeText(member.times[column - 3]);
    if (column == 3 + times)
        return ArchiveAttributeText(member.attributes);
    return text;
}

// Asks the system once for each upper-cased extension; later names with that extension get the
// icon found for the first. A dot counts only after the last separator: "docs/a.txt" gives the key
// ".TXT", but in "v1.2/readme" the dot at 2 comes before the slash at 4, so the key is empty.
// Names without an extension share that empty key.
int CMyListCtrl::IconOf(const std::u16string& name)
{
    const size_t dot = name.rfind(u'.');
    const size_t folder = name.find_last_of(u"/\\");
    const bool hasExtension = dot != std::u16string::npos && (folder == std::u16string::npos || dot > folder);
    std::wstring key = hasExtension ? std::wstring(name.begin() + dot, name.end()) : std::wstring();
    for (wchar_t& c : key)
        c = static_cast<wchar_t>(::towupper(c));
    const auto known = m_iconByExtension.find(key);
    if (known != m_iconByExtension.end())
        return known->second;
    const int icon = m_sysImages.GetIconIndex(ToCString(name), TRUE);
    m_iconByExtension.emplace(key, icon);
    return icon;
}

void CMyListCtrl::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR)->item;
    // The text goes into the control's own buffer, cut to cchTextMax with the closing null counted
    // in.
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0)
        ::lstrcpynW(item.pszText, CellText(item.iItem, item.iSubItem), item.cchTextMax);
    // CellText checks the row by itself, but the icon reads the member directly and needs its own
    // check.
    if ((item.mask & LVIF_IMAGE) != 0 && item.iSubItem == 0 && m_pMembers != nullptr && item.iItem >= 0 &&
        static_cast<size_t>(item.iItem) < m_pMembers->Count())
        item.iImage = IconOf((*m_pMembers)[static_cast<size_t>(item.iItem)].name);
}

void CMyListCtrl::OnFindItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    // Searches compare the name column; before the members are in there are 0 rows to search.
    const int rows = m_pMembers != nullptr ? static_cast<int>(m_pMembers->Count()) : 0;
    *pResult = FindOwnerDataRow(*reinterpret_cast<NMLVFINDITEMW*>(pNMHDR), rows,
                                [this](int row) { return CellText(row, 0); });
}

void CMyListCtrl::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // The list was created with no height (200 to 200), and nothing else here gives it a size.
    m_notice.LayOut(*this, m_pList.get());
}
