// A static control that measures one drive and draws a flat three-dimensional
// pie of used against free space with two captions and their colour squares
// (charts::LayoutDiskPie). The pie and the captions reach far to the right of
// the control's own rectangle: the control is a window of the system's static
// class, whose class style CS_PARENTDC gives its paint DC the owner's clipping,
// so what it draws there shows on the owner beside it.
#pragma once

#include <cstdint>

#include "Framework.h"
#include "PieGeometry.h"

class CDiskSpaceChart : public CStatic {
 public:
  static constexpr COLORREF kUsedColour = 0xFF8080;
  static constexpr COLORREF kFreeColour = 0xFFD3BD;

  // Stores the root ("C:\"), measures the drive and repaints.
  void SetDrive(const char* driveRoot);
  // Shows sizes measured elsewhere (or again) and repaints.
  void SetSizes(uint64_t totalBytes, uint64_t freeBytes);

  uint64_t UsedBytes() const { return usedBytes_; }
  uint64_t TotalBytes() const { return totalBytes_; }
  uint64_t FreeBytes() const { return freeBytes_; }
  // -1 while there is nothing to show.
  int UsedPercent() const;

  static CString FormatCaption(const wchar_t* label, uint64_t bytes);

  // What the chart draws beyond its own rectangle (the pie, the captions and
  // their squares), in its owner's client coordinates; empty before it is placed.
  CRect ExtentOnOwner() const;

 protected:
  afx_msg void OnPaint();
  // What the chart drew on its owner goes with it when it moves or hides.
  afx_msg void OnWindowPosChanging(WINDOWPOS* position);
  afx_msg void OnWindowPosChanged(WINDOWPOS* position);
  DECLARE_MESSAGE_MAP()

 private:
  void QuerySizes();
  // Whether the sizes give a pie (a drive measured, its use within the range).
  bool HasPie() const;
  charts::DiskPieLayout Layout() const;
  // The owner's area under the pie and the captions is repainted with the
  // control: what the last drive left there is never shown beside the new one.
  void Repaint();
  // The owner repaints what the chart drew on it.
  void RepaintOwner();
  void DrawCaptions(CDC* dc, const charts::DiskPieLayout& layout);
  void DrawPie(CDC* dc, const charts::DiskPieLayout& layout);

  CString driveRoot_;
  uint64_t usedBytes_ = 0;
  uint64_t totalBytes_ = 0;
  uint64_t freeBytes_ = 0;
  int maximum_ = 100;
  int minimum_ = 0;
};
