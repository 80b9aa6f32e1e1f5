// The Access preview's tree: the database with its tables, relations and queries.
// Choosing a table shows its records in the session's record list beside it.
#pragma once

#include "Framework.h"
#include "PreviewBudget.h"
#include "PreviewDatabase.h"

#include <vector>

class CMDBListView;
class CDaoTreeView;

// The tree's drop target: data in the tree's own "DaoView" format may be copied
// onto an open database; nothing is taken on a drop.
class CDaoTreeDropTarget : public COleDropTarget
{
public:
    explicit CDaoTreeDropTarget(const CDaoTreeView& tree) : m_tree(tree) {}
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

private:
    const CDaoTreeView& m_tree;
};

class CDaoTreeView : public CTreeView
{
    DECLARE_DYNCREATE(CDaoTreeView)
public:
    // The kind of an item is its image.
    enum ItemImage { kDatabase = 0, kTable = 2, kTables = 3, kRelation = 8, kRelations = 9, kQuery = 10, kQueries = 11 };
    static constexpr long kSystemAttributes = static_cast<long>(0x80000002);
    static constexpr short kSystemQueryType = 5;
    // What the tree control holds for an item besides its text.
    static constexpr uint64_t kBytesPerItem = 256;
    // The last item of a section whose rest the budget could not take.
    static constexpr wchar_t kLeftOutText[] = L"The rest is left out: it is more than the preview can hold.";

    CDaoTreeView();
    ~CDaoTreeView() override;

    void SetDatabase(IPreviewDatabase* pDatabase) { m_pDatabase = pDatabase; }
    void FillDatabaseTree();
    HTREEITEM GetTablesItem() const { return m_hTables; }
    HTREEITEM GetRelationsItem() const { return m_hRelations; }
    HTREEITEM GetQueriesItem() const { return m_hQueries; }
    // The copy effect for dragged data that offers the "DaoView" format while a
    // database is open; no effect otherwise.
    DROPEFFECT DropEffectFor(COleDataObject* pDataObject) const;
    BOOL IsDropTargetRegistered() const { return m_bDropTargetRegistered; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSysColorChange();
    afx_msg void OnDestroy();
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginDrag(NMHDR*, LRESULT* pResult) { *pResult = 0; }
    DECLARE_MESSAGE_MAP()

    // Deletes the table or query of the current item from the database, then the
    // item; any other kind of item is left alone.
    void DeleteCurrentItem();
    // The item's text and image index; false when there is no such item.
    bool ReadItem(HTREEITEM hItem, CString& text, int& image) const;

private:
    // The item, charged to the preview's budget first; null when the budget refuses it.
    HTREEITEM AddChild(HTREEITEM hParent, const CString& text, int image);
    HTREEITEM InsertItem(HTREEITEM hParent, LPCWSTR text, int image);
    void AddSection(HTREEITEM hParent, int image, const std::vector<PreviewDatabaseObject>& objects,
                    bool (*isSystem)(const PreviewDatabaseObject&));

    IPreviewDatabase* m_pDatabase = nullptr;
    UINT m_nClipboardFormat = 0;
    HTREEITEM m_hCurrent = nullptr;
    BOOL m_bFilling = FALSE;
    // Whether Delete asks first (the application's warnings setting).
    BOOL m_bShowWarnings = TRUE;
    HIMAGELIST m_hImages = nullptr;
    HTREEITEM m_hDatabase = nullptr;
    HTREEITEM m_hTables = nullptr;
    HTREEITEM m_hRelations = nullptr;
    HTREEITEM m_hQueries = nullptr;
    // The items, charged to the session's budget.
    preview::BudgetCharge m_itemsCharge;
    CDaoTreeDropTarget m_dropTarget{*this};
    BOOL m_bDropTargetRegistered = FALSE;
};
