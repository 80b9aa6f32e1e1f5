// The captions of a disk-space chart: used and free space, each after its colour
// square, right of the chart. A window of its own beside the chart, so that the
// captions are painted over the owner's group box as the chart is, and again
// whenever the owner repaints under them.
#pragma once

#include "Framework.h"
#include "PieGeometry.h"

class CDiskSpaceLegend : public CStatic {
 public:
  CDiskSpaceLegend();

  // Made beside `chart` (a sibling of it) on first use; placed at the layout's
  // captions, which are in the chart's client coordinates, and shown.
  void Show(CWnd* chart, const charts::DiskPieLayout& layout, const CString& used, const CString& free);
  void Hide();

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  CFont font_;
  HWND chart_ = nullptr;
  CString used_, free_;
  int freeTop_ = 0;  // the free caption's line below the used one's
};
