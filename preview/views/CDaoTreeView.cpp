/*
 * Shows an Access database as a tree of tables, relations and queries, opens a chosen table in the
 * session's record list, and deletes tables and queries on request. FillDatabaseTree rebuilds the
 * tree from the object given to SetDatabase, so that call has to come first for the sections to be
 * filled. The selection and delete paths tell an item's kind from its image, read back through
 * ReadItem. Selection, right click and deletion share m_hCurrent as the item to act on. The
 * session can reach this view between OnCreate and OnDestroy.
 */
#include "CDaoTreeView.h"

#include "CMDBListView.h"
#include "PreviewDatabase.h"
#include "PreviewSession.h"
#include "ResourceIds.h"

IMPLEMENT_DYNCREATE(CDaoTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CDaoTreeView, CTreeView)
    ON_WM_CREATE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, OnSelChanged)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
    ON_NOTIFY_REFLECT(TVN_KEYDOWN, OnTreeKeyDown)
    ON_NOTIFY_REFLECT(TVN_BEGINDRAGW, OnBeginDrag)
END_MESSAGE_MAP()

namespace {

// One bit shared with the mask is enough: attributes of 0x2 give true, 0x1 gives false.
// FillDatabaseTree passes this test for tables and relations.
bool SystemByAttributes(const PreviewDatabaseObject& object)
{
    return (object.attributes & CDaoTreeView::kSystemAttributes) != 0;
}

bool SystemQuery(const PreviewDatabaseObject& object)
{
    return object.type == CDaoTreeView::kSystemQueryType;
}

}  // namespace

// Registering the same name again gives the same format id, even in another process, so
// DropEffectFor recognises "DaoView" data wherever the drag began.
CDaoTreeView::CDaoTreeView() : m_nClipboardFormat(::RegisterClipboardFormatW(L"DaoView")) {}

CDaoTreeView::~CDaoTreeView()
{
    // A tree control does not destroy the image list it was given, so the view owns the list and
    // frees it here.
    if (m_hImages != nullptr)
        ::ImageList_Destroy(m_hImages);
}

BOOL CDaoTreeView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= TVS_HASBUTTONS | TVS_HASLINES;
    return CTreeView::PreCreateWindow(cs);
}

int CDaoTreeView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CTreeView::OnCreate(lpcs) == -1)
        return -1;
    // Pixels of RGB(255, 0, 255) become the transparent part of the 16-pixel images.
    m_hImages = ::ImageList_LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_ACCESS_TREE), 16, 0,
                                       RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
    if (m_hImages != nullptr)
    {
        ::ImageList_SetBkColor(m_hImages, ::GetSysColor(COLOR_WINDOW));
        SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_hImages));
    }
    // Registering a drop target needs the window's handle, so it is done here and not in the
    // constructor.
    m_bDropTargetRegistered = m_dropTarget.Register(this);
    if (CPreviewSession* pSession = FindPreviewSession(this))
        pSession->DatabaseTree = this;
    return 0;
}

void CDaoTreeView::OnDestroy()
{
    CPreviewSession* pSession = FindPreviewSession(this);
    // The pointer is cleared only if it is still this view's own; another tree may have put itself
    // there since.
    if (pSession != nullptr && pSession->DatabaseTree == this)
        pSession->DatabaseTree = nullptr;
    // The system forgets the target with the window.
    m_dropTarget.Revoke();
    m_bDropTargetRegistered = FALSE;
    CTreeView::OnDestroy();
}

DROPEFFECT CDaoTreeView::DropEffectFor(COleDataObject* pDataObject) const
{
    if (m_pDatabase == nullptr || pDataObject == nullptr ||
        !pDataObject->IsDataAvailable(static_cast<CLIPFORMAT>(m_nClipboardFormat)))
        return DROPEFFECT_NONE;
    return DROPEFFECT_COPY;
}

DROPEFFECT CDaoTreeDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    const DROPEFFECT effect = m_tree.DropEffectFor(pDataObject);
    // When the tree has no effect to offer, the base class decides.
    return effect != DROPEFFECT_NONE ? effect : COleDropTarget::OnDragEnter(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT CDaoTreeDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    const DROPEFFECT effect = m_tree.DropEffectFor(pDataObject);
    return effect != DROPEFFECT_NONE ? effect : COleDropTarget::OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

BOOL CDaoTreeDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

void CDaoTreeView::OnSysColorChange()
{
    Default();
    if (m_hImages != nullptr)
        ::ImageList_SetBkColor(m_hImages, ::GetSysColor(COLOR_WINDOW));
}

// Inserts without charging the budget. The fixed folders use it directly, and so does the closing
// notice of a section, which has to appear just when the budget has refused more.
HTREEITEM CDaoTreeView::InsertItem(HTREEITEM hParent, LPCWSTR text, int image)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = hParent != nullptr ? hParent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<LPWSTR>(text);
    // The same image is set for both states, so selecting an item does not change the picture that
    // tells its kind.
    insert.item.iImage = insert.item.iSelectedImage = image;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

HTREEITEM CDaoTreeView::AddChild(HTREEITEM hParent, const CString& text, int image)
{
    // The charge comes before the insertion, so a refused item never reaches the control. A name
    // of 9 characters costs 256 + (9 + 1) * 2 = 276 bytes.
    if (!m_itemsCharge.Grow(kBytesPerItem + static_cast<uint64_t>(text.GetLength() + 1) * sizeof(wchar_t)))
        return nullptr;
    return InsertItem(hParent, text, image);
}

void CDaoTreeView::AddSection(HTREEITEM hParent, int image, const std::vector<PreviewDatabaseObject>& objects,
                              bool (*isSystem)(const PreviewDatabaseObject&))
{
    for (const PreviewDatabaseObject& object : objects)
    {
        // System objects are skipped before AddChild is reached, so they cost no budget. A null
        // from AddChild ends the section.
        if (isSystem(object) || AddChild(hParent, object.name, image) != nullptr)
            continue;
        // Past the budget: the section says so in an item that is no object of the
        // database (it has the section's own image), and nothing more is added.
        CString section;
        int sectionImage = kDatabase;
        ReadItem(hParent, section, sectionImage);
        InsertItem(hParent, kLeftOutText, sectionImage);
        return;
    }
}

void CDaoTreeView::FillDatabaseTree()
{
    // Deleting and inserting items can send selection changes; while this flag is set OnSelChanged
    // ignores them, so no table is opened during the rebuild.
    m_bFilling = TRUE;
    SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    CPreviewSession* pSession = FindPreviewSession(this);
    // The old items are gone, so counting starts again from zero against the session's budget, or
    // against none without a session.
    m_itemsCharge = preview::BudgetCharge(pSession != nullptr ? pSession->Budget : nullptr, 0);
    // Paints the emptied tree before the database is read, which may take a while.
    UpdateWindow();
    m_hDatabase = InsertItem(nullptr, L"Access DataBase", kDatabase);
    m_hTables = InsertItem(m_hDatabase, L"Tables", kTables);
    m_hRelations = InsertItem(m_hDatabase, L"Relations", kRelations);
    m_hQueries = InsertItem(m_hDatabase, L"QueryDefs", kQueries);
    if (m_pDatabase != nullptr)
    {
        // A database error ends only its own section.
        auto section = [this](auto read, HTREEITEM hParent, int image, bool (*isSystem)(const PreviewDatabaseObject&)) {
            try
            {
                // The read runs inside the try block and finishes before the first item is added,
                // so a failed read leaves its folder empty and the next section still runs.
                AddSection(hParent, image, read(), isSystem);
            }
            catch (CException* e)
            {
                e->Delete();
            }
        };
        section([this] { return m_pDatabase->GetTableDefs(); }, m_hTables, kTable, &SystemByAttributes);
        section([this] { return m_pDatabase->GetQueryDefs(); }, m_hQueries, kQuery, &SystemQuery);
        section([this] { return m_pDatabase->GetRelations(); }, m_hRelations, kRelation, &SystemByAttributes);
    }
    // Expanding works only on an item that has children, so it follows the insertion of the
    // folders.
    SendMessage(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(m_hDatabase));
    m_bFilling = FALSE;
    UpdateWindow();
}

void CDaoTreeView::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_bFilling)
        return;
    const auto* pTree = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    m_hCurrent = pTree->itemNew.hItem;
    CPreviewSession* pSession = FindPreviewSession(this);
    CMDBListView* pRecordList = pSession != nullptr ? pSession->DatabaseList : nullptr;
    if (pRecordList == nullptr)
        return;
    // Drawing is held back while the list is emptied and refilled. It has to be turned on again on
    // the way out, or the list would stay frozen, so nothing returns between the two calls.
    pRecordList->SendMessage(WM_SETREDRAW, FALSE);
    CString text;
    int image = -1;
    // Only a table item (image 2) opens records; for a folder, relation or query the list keeps
    // what it shows.
    if (ReadItem(m_hCurrent, text, image) && image == kTable)
        pRecordList->OpenTable(text);
    pRecordList->SendMessage(WM_SETREDRAW, TRUE);
    pRecordList->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CDaoTreeView::OnRightClick(NMHDR*, LRESULT* pResult)
{
    POINT point{};
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    TVHITTESTINFO hit{};
    hit.pt = point;
    // The hit test wants client coordinates and gives null where there is no item. The selection
    // does not move, but DeleteCurrentItem now acts on the item found here, or does nothing after
    // a null.
    m_hCurrent = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    *pResult = 0;
}

void CDaoTreeView::OnTreeKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (reinterpret_cast<const NMTVKEYDOWN*>(pNMHDR)->wVKey != VK_DELETE)
        return;
    // With warnings off the question is skipped. With them on, any answer but Yes keeps the item.
    if (m_bShowWarnings &&
        ::MessageBoxW(GetSafeHwnd(), L"Are you sure you want to delete this item ?", L"DaoView - Warning",
                      MB_YESNO) != IDYES)
        return;
    DeleteCurrentItem();
}

bool CDaoTreeView::ReadItem(HTREEITEM hItem, CString& text, int& image) const
{
    if (hItem == nullptr)
        return false;
    // Holds 259 characters and the terminator; the control cuts longer text to fit.
    wchar_t buffer[260] = {};
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = buffer;
    item.cchTextMax = 260;
    if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return false;
    text = buffer;
    image = item.iImage;
    return true;
}

void CDaoTreeView::DeleteCurrentItem()
{
    if (m_hCurrent == nullptr || m_pDatabase == nullptr)
        return;
    CString text;
    int image = -1;
    // Folders have images of their own (kTables is 3, kTable is 2), so a folder never passes as a
    // table. Relations are turned away here too.
    if (!ReadItem(m_hCurrent, text, image) || (image != kTable && image != kQuery))
        return;
    try
    {
        if (image == kTable)
            m_pDatabase->DeleteTableDef(text);
        else
            m_pDatabase->DeleteQueryDef(text);
    }
    catch (CException* e)
    {
        // The item stays: the database still holds it.
        wchar_t message[512] = {};
        e->GetErrorMessage(message, 512);
        e->Delete();
        // An error without a description still tells what failed.
        ::MessageBoxW(GetSafeHwnd(), message[0] != 0 ? message : L"The item could not be deleted.",
                      L"DaoView - Warning", MB_OK);
        return;
    }
    HTREEITEM hDeleted = m_hCurrent;
    // Cleared before the deletion: removing the selected item can move the selection, and
    // OnSelChanged then stores the new item here, which a later reset would wipe out.
    m_hCurrent = nullptr;
    SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hDeleted));
}
