// The viewer of DXF drawings: the drawing library loads and paints the file in a
// canvas that the mouse pans and the wheel zooms. Without the library, or for a
// file that is no text DXF with a header, the preview falls back. The drawing is
// read first by the program's own reader on a worker (CViewerWork), its blocks laid
// out within the preview's budget: what the library would hold and paint is
// charged, and a drawing past it is handed to the library as the part that fits,
// with the notice that the rest is left out. The view says that it is loading
// meanwhile (CLoadingNotice) and answers every input; leaving the preview abandons
// the reading.
#pragma once

#include "Framework.h"

#include "CDxfCanvas.h"
#include "CDxfLibrary.h"
#include "CLeftOutNotice.h"
#include "CLoadingNotice.h"
#include "CViewerWork.h"
#include "PreviewBudget.h"

#include <filesystem>
#include <memory>
#include <string>

struct CPreviewSession;

class CDFXView : public CView
{
    DECLARE_DYNCREATE(CDFXView)
public:
    static constexpr UINT kCanvasId = 61464;
    static constexpr DWORD kHeaderBytes = 511;
    // The most entities (blocks' entities and INSERTs counted) and polyline vertices
    // laid out, and the most of a drawing's text the library is given whole: the
    // library reads what it is given on the window's thread, where it cannot be
    // interrupted, and paints each entity at every paint, pan and zoom. Under Wine
    // beside a busy core it read 50,000 lines of nested blocks (3.7 MB) in 0.83 s,
    // and 12,000 (0.9 MB) in 0.06 s; a vertex is a third of a line's groups.
    static constexpr size_t kMostLaidOut = 12000;
    static constexpr size_t kMostVertices = 36000;
    static constexpr uint64_t kMostLibraryBytes = 1024 * 1024;
    // The most of a drawing's file that is read.
    static constexpr uint64_t kLargestDrawingBytes = 64ull * 1024 * 1024;
    // The longest the reading and layout may take before the preview gives it up.
    static constexpr DWORD kReadingMilliseconds = 8000;

    CDxfLibrary& GetLibrary() { return m_library; }
    CDxfCanvas& GetCanvas() { return m_canvas; }
    // While the drawing is read, before the library is given it.
    bool IsLoading() const { return m_loading.IsShown(); }

    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg LRESULT OnWorkEnded(WPARAM wParam, LPARAM);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // What the worker read: whether the drawing could be read (and why not), and
    // the part that fits when the rest is left out, as a drawing of its own.
    struct Reading
    {
        bool read = false;
        bool beyondBudget = false;
        preview::WorkEnd ended = preview::WorkEnd::kNone;
        bool leftOut = false;
        std::string part;
        // What the library will hold of the drawing, and the part's own bytes.
        preview::BudgetCharge drawingCharge;
        preview::BudgetCharge partCharge;
    };
    // On the worker: the drawing read and laid out within the budget.
    static void Read(const std::filesystem::path& path, const std::shared_ptr<preview::PreviewBudget>& budget,
                     preview::WorkGate& gate, Reading& reading);
    // Shows the whole drawing; painted at once, or by the next paint.
    void FitToCanvas(bool paintNow = true);
    // Has the library load the drawing, or the part of it that fits; FALSE when it
    // cannot.
    BOOL LoadIntoLibrary(CPreviewSession& session, Reading& reading, HWND hProgress);
    CDxfLibrary m_library;
    CDxfCanvas m_canvas;
    // What the library holds of the drawing.
    preview::BudgetCharge m_drawingCharge;
    CLeftOutNotice m_notice;
    CViewerWork m_reading;
    CLoadingNotice m_loading;
    std::shared_ptr<Reading> m_pReading;
};
