// The viewer of icons and metafiles: the picture loaded by OLE, drawn between
// 200-pixel margins when it is transparent, at its own size when it is opaque.
// What loading it takes is charged from its header before the loader sees it.
// A metafile is read on a worker, and the picture made from its bounded copy
// (BoundedMetafile.h): playing it, on the window's thread, then asks for little.
#pragma once

#include "Framework.h"

#include <ocidl.h>

#include "CViewerWork.h"
#include "PreviewBudget.h"

#include <memory>
#include <string>
#include <vector>

class CTextView : public CView
{
    DECLARE_DYNCREATE(CTextView)
public:
    // Pictures are read whole to be measured (metafiles for the structure check too)
    // up to this size; the preview copies no larger file.
    static constexpr uint64_t kLargestMetafile = 64ull * 1024 * 1024;

    CTextView() = default;
    ~CTextView() override;

    // The longest a metafile's reading may take before the preview gives it up.
    static constexpr DWORD kMetafileMilliseconds = 8000;
    // The longest the window's thread may spend playing a metafile for one paint:
    // records past it (played on the worker first) are left out.
    static constexpr DWORD kPlayMilliseconds = 250;

    // 1 when the picture was loaded.
    int LoadPicture(const CString& strPath);
    // 1 when the picture was made from the bytes of a file held in memory.
    int LoadPicture(const std::vector<uint8_t>& bytes);
    // While a metafile is read, before its picture is made.
    bool IsLoading() const { return m_metafile.Running(); }
    IPicture* GetPicture() const { return m_pPicture; }
    CSize GetPixelSize() const { return CSize(m_nPixelWidth, m_nPixelHeight); }
    // HIMETRIC units to pixels at the given resolution, rounded half up.
    static int HimetricToPixels(int himetric, int pixelsPerInch);
    // The bitmap a transparent picture of that size is drawn through onto the target.
    static CSize DrawingSize(CSize picture, const CRect& target);

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg LRESULT OnWorkEnded(WPARAM wParam, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // What the worker made of a metafile: its bounded copy, or why there is none.
    struct MetafileRead
    {
        std::vector<uint8_t> copy;
        std::wstring failure;
        bool beyondBudget = false;
        bool leftOut = false;
        preview::BudgetCharge charge;
    };
    void StartMetafile(const CString& path, CSize client);
    // Keeps the picture and takes its sizes; 1.
    int TakePicture(IPicture* pPicture);
    void DrawTransparent(CDC* pDC, const CRect& target);

    IPicture* m_pPicture = nullptr;
    int m_nPixelWidth = 0;
    int m_nPixelHeight = 0;
    OLE_XSIZE_HIMETRIC m_nHimetricWidth = 0;
    OLE_YSIZE_HIMETRIC m_nHimetricHeight = 0;
    std::shared_ptr<preview::PreviewBudget> m_budget;
    preview::BudgetCharge m_pictureCharge;
    CViewerWork m_metafile;
    std::shared_ptr<MetafileRead> m_pRead;
};
