// The viewer of DXF drawings: the drawing library loads and paints the file in a
// canvas that the mouse pans and the wheel zooms. Without the library, or for a
// file that is no text DXF with a header, the preview falls back. The drawing is
// read here first, its blocks laid out within the preview's budget: what the
// library would hold and paint is charged, and a drawing past it is handed to the
// library as the part that fits, with the notice that the rest is left out.
#pragma once

#include "Framework.h"

#include "CDxfCanvas.h"
#include "CDxfLibrary.h"
#include "CLeftOutNotice.h"
#include "PreviewBudget.h"

struct CPreviewSession;

class CDFXView : public CView
{
    DECLARE_DYNCREATE(CDFXView)
public:
    static constexpr UINT kCanvasId = 61464;
    static constexpr DWORD kHeaderBytes = 511;
    // The most entities (blocks' entities and INSERTs counted) and polyline vertices
    // laid out: the library paints each of them at every paint, pan and zoom.
    static constexpr size_t kMostLaidOut = 50000;
    static constexpr size_t kMostVertices = 500000;
    // The most of a drawing's file that is read.
    static constexpr uint64_t kLargestDrawingBytes = 64ull * 1024 * 1024;

    CDxfLibrary& GetLibrary() { return m_library; }
    CDxfCanvas& GetCanvas() { return m_canvas; }

    void OnDraw(CDC*) override {}
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void FitToCanvas();
    // Reads the drawing within the budget and has the library load it, or the part
    // of it that fits; FALSE when it cannot be read.
    BOOL LoadWithinBudget(CPreviewSession& session, HWND hProgress);
    CDxfLibrary m_library;
    CDxfCanvas m_canvas;
    // What the library holds of the drawing.
    preview::BudgetCharge m_drawingCharge;
    CLeftOutNotice m_notice;
};
