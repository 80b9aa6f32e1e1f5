// The viewer of icons and metafiles: the picture loaded by OLE, drawn between
// 200-pixel margins when it is transparent, at its own size when it is opaque.
// What loading it takes is charged from its header before the loader sees it.
#pragma once

#include "Framework.h"

#include <ocidl.h>

#include "PreviewBudget.h"

class CTextView : public CView
{
    DECLARE_DYNCREATE(CTextView)
public:
    // Pictures are read whole to be measured (metafiles for the structure check too)
    // up to this size; the preview copies no larger file.
    static constexpr uint64_t kLargestMetafile = 64ull * 1024 * 1024;

    CTextView() = default;
    ~CTextView() override;

    // 1 when the picture was loaded.
    int LoadPicture(const CString& strPath);
    IPicture* GetPicture() const { return m_pPicture; }
    CSize GetPixelSize() const { return CSize(m_nPixelWidth, m_nPixelHeight); }
    // HIMETRIC units to pixels at the given resolution, rounded half up.
    static int HimetricToPixels(int himetric, int pixelsPerInch);
    // The bitmap a transparent picture of that size is drawn through onto the target.
    static CSize DrawingSize(CSize picture, const CRect& target);

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    DECLARE_MESSAGE_MAP()

private:
    void DrawTransparent(CDC* pDC, const CRect& target);

    IPicture* m_pPicture = nullptr;
    int m_nPixelWidth = 0;
    int m_nPixelHeight = 0;
    OLE_XSIZE_HIMETRIC m_nHimetricWidth = 0;
    OLE_YSIZE_HIMETRIC m_nHimetricHeight = 0;
    std::shared_ptr<preview::PreviewBudget> m_budget;
    preview::BudgetCharge m_pictureCharge;
};
