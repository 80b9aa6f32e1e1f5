/*
 * Builds one captioned window holding the controls under test, with sample data and images drawn
 * in code. CreateGallery makes the window first, since each control is created as its child, then
 * configures the controls and shows the window last. From then on the message handlers do the
 * work: one fills the background with the skin colour, one gives the disk chart a matching brush,
 * and one draws the pie, which is no child window. That last handler also counts paints, so a test
 * can tell that one has happened.
 */
#include "ControlsGallery.h"

#include "GdiHandles.h"

namespace gallery {

// The bitmap has the screen's colour format, and the caller receives the handle. With two colours
// the left half is width / 2 wide, so an odd width gives the extra column to the right: 61 splits
// into 30 and 31.
HBITMAP MakeBitmap(int width, int height, COLORREF left, COLORREF right) {
  ScreenDc screen;
  MemoryDc memory(screen.Get());
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen.Get(), width, height);
  SelectionGuard into(memory.Get(), bitmap);
  GdiObject<HBRUSH> leftBrush(::CreateSolidBrush(left)), rightBrush(::CreateSolidBrush(right));
  RECT leftHalf{0, 0, width / 2, height}, rightHalf{width / 2, 0, width, height};
  // With a single colour the left rectangle covers the whole width and the second fill is skipped,
  // which also avoids a seam.
  if (left == right) leftHalf.right = width;
  ::FillRect(memory.Get(), &leftHalf, leftBrush.Get());
  if (left != right) ::FillRect(memory.Get(), &rightHalf, rightBrush.Get());
  return bitmap;
}

HICON MakeIcon(int size, COLORREF colour) {
  GdiObject<HBITMAP> image(MakeBitmap(size, size, colour, colour));
  GdiObject<HBITMAP> mask(::CreateBitmap(size, size, 1, 1, nullptr));
  {
    // The block ends the lives of these device contexts before the mask is handed to
    // CreateIconIndirect.
    ScreenDc screen;
    MemoryDc memory(screen.Get());
    SelectionGuard into(memory.Get(), mask.Get());
    ::PatBlt(memory.Get(), 0, 0, size, size, BLACKNESS);  // every pixel opaque
  }
  // TRUE asks for an icon rather than a cursor, so the two hotspot zeros are ignored.
  ICONINFO info{TRUE, 0, 0, mask.Get(), image.Get()};
  // Windows copies both bitmaps into the icon, so the local ones can go when the function returns.
  // The icon itself is left to the caller.
  return ::CreateIconIndirect(&info);
}

BEGIN_MESSAGE_MAP(CControlsGallery, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CControlsGallery::CControlsGallery() = default;

// Returns FALSE when the gallery window itself cannot be created; no control has been made by
// then.
BOOL CControlsGallery::CreateGallery() {
  // The class has no background brush, because OnEraseBkgnd fills the client area.
  LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr);
  if (!CreateEx(0, windowClass, L"Controls gallery", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                20, 20, 840, 600, nullptr, nullptr)) {
    return FALSE;
  }
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const wchar_t* modeNames[] = {L"Quick Scan", L"File Trace", L"Extensive Scan"};
  // Buttons are 120 wide and 130 apart, so the second spans 140 to 260. Control ids run from 1001
  // to 1003, while the hover ids count from 1.
  for (int i = 0; i < 3; ++i) {
    modes[i].Create(modeNames[i], child | BS_OWNERDRAW, CRect(10 + 130 * i, 10, 130 + 130 * i, 60), this,
                    kModeButton1 + i);
    modes[i].SetButtonBitmaps(MakeBitmap(120, 50, kModeNormal, kModeNormal), MakeBitmap(120, 50, kModeHover, kModeHover));
    modes[i].m_pOwnerView = this;
    modes[i].m_nHoverId = i + 1;
  }
  toolStrip.Create(L"Next", child | BS_OWNERDRAW, CRect(420, 10, 480, 50), this, kToolStrip);
  // The button is 60 wide but its first bitmap is 120, holding two images side by side: normal on
  // the left, pressed on the right. The hover bitmap holds a single image, and toolSingle below
  // gets only single images.
  toolStrip.SetButtonBitmaps(MakeBitmap(120, 40, kToolNormal, kToolPressed), MakeBitmap(60, 40, kToolHover, kToolHover));
  toolStrip.SetTipText(L"Next", TRUE);
  toolSingle.Create(L"Back", child | BS_OWNERDRAW, CRect(500, 10, 560, 50), this, kToolSingle);
  toolSingle.SetButtonBitmaps(MakeBitmap(60, 40, kToolNormal, kToolNormal), MakeBitmap(60, 40, kToolHover, kToolHover));
  toolSingle.SetTipText(L"Back", TRUE);

  frameBox.Create(L"Frame box", child | BS_GROUPBOX, CRect(10, 70, 260, 200), this, kFrameBox);
  frameBox.SetCaptionColor(RGB(0, 0, 160)).SetCaptionBold(TRUE).SetFillColor(kSkin);
  bandBox.Create(L"Band box", child | BS_GROUPBOX, CRect(270, 70, 520, 200), this, kBandBox);
  bandBox.SetBoxStyle(1).SetCaptionAlignment(1).SetFillColors(RGB(180, 200, 240), 0xFFFFFF);
  label.Create(L"Transparent label", child, CRect(20, 100, 240, 120), this, kLabel);
  radio.Create(L"Transparent radio", child | BS_AUTORADIOBUTTON, CRect(20, 130, 240, 150), this, kRadio);
  transparentRadio.Create(L"Centred radio", child | BS_AUTORADIOBUTTON, CRect(20, 160, 240, 180), this,
                          kTransparentRadio);
  // A control created this way starts with the old system font, so the dialog font is set by hand.
  // It is a stock object and must not be deleted. FALSE skips the redraw, as the gallery is still
  // hidden.
  for (CWnd* w : {static_cast<CWnd*>(&label), static_cast<CWnd*>(&radio), static_cast<CWnd*>(&transparentRadio),
                  static_cast<CWnd*>(&frameBox), static_cast<CWnd*>(&bandBox)}) {
    w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  }
  colorLabel.Create(L"Colour label", child, CRect(540, 70, 800, 90), this, kColorLabel);
  colorLabel.SetColors(RGB(255, 255, 255), RGB(0, 90, 0));
  imageStatic.Create(L"Image static", child, CRect(540, 100, 800, 120), this, kImageStatic);
  // Without SS_NOTIFY a static control lets the mouse pass through to its parent and reports no
  // clicks.
  link.Create(L"www.example.com", child | SS_NOTIFY, CRect(540, 130, 800, 150), this, kLink);
  link.SetURL(L"http://www.example.com/");
  link.SetUnderline(1);

  selectAll.Create(L"Select All", child | BS_AUTOCHECKBOX, CRect(540, 160, 680, 195), this, kSelectAll);
  selectAll.SetIcon(MakeIcon(16, RGB(0, 160, 0)), MakeIcon(16, RGB(160, 160, 160)));
  selectAll.OffsetColor(0, 100, FALSE);
  selectAll.OffsetColor(2, 30, FALSE);
  selectAll.DrawBorder(TRUE, FALSE);
  selectAll.DrawTransparent(TRUE);
  menuButton.Create(L"Menu", child | BS_PUSHBUTTON, CRect(690, 160, 800, 195), this, kMenuButton);
  {
    // Images for two commands of the drop-down, shared by every menu.
    CImageList images;
    // Starts with room for one image and grows by one, so the second icon still fits.
    images.Create(16, 15, ILC_COLORDDB | ILC_MASK, 1, 1);
    for (COLORREF colour : {RGB(200, 60, 60), RGB(60, 140, 60)}) {
      HICON icon = MakeIcon(16, colour);
      // Index -1 appends, which gives the red icon index 0 and the green one index 1, the numbers
      // used below. The list copies the icon, so it is destroyed straight after.
      ImageList_ReplaceIcon(images, -1, icon);
      DestroyIcon(icon);
    }
    QVMenu store;
    store.StoreSharedImage(images, 0, 40001);
    store.StoreSharedImage(images, 1, 40003);
  }
  menuButton.SetMenu(kGalleryMenu, m_hWnd);

  gradient.Create(child | WS_BORDER, CRect(10, 210, 400, 235), this, kGradient);
  gradient.m_colors = {RGB(0, 40, 160), RGB(120, 180, 255)};
  gradient.m_clrBackground = 0xFFFFFF;
  gradient.m_clrTextOnBar = 0xFFFFFF;
  gradient.m_clrTextOnBackground = 0x7F0000;
  gradient.SetTextFormat(L"%d%%", PBS_PERCENT_TEXT);
  // The range is packed as low and high word, 0 and 100, which makes position 60 equal to 60
  // percent. The range is set first because a position is clipped to it.
  gradient.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  gradient.SendMessage(PBM_SETPOS, 60);
  textBar.Create(child, CRect(10, 245, 400, 270), this, kTextBar);
  // No range is set here: a progress bar starts with 0 to 100, so this is 42 percent.
  textBar.SendMessage(PBM_SETPOS, 42);
  bitmapBar.Create(child | WS_BORDER, CRect(10, 280, 400, 300), this, kBitmapBar);
  // The two colours make stripes four pixels wide when the tile repeats.
  tile_ = MakeBitmap(8, 8, RGB(200, 120, 0), RGB(240, 180, 60));
  bitmapBar.SetTile(tile_);
  bitmapBar.SetBarPos(75);

  statusList.Create(child | WS_BORDER | LVS_REPORT, CRect(410, 210, 810, 330), this, kStatusList);
  statusList.InsertColumn(0, L"Table", LVCFMT_LEFT, 90);
  statusList.InsertColumn(1, L"Status", LVCFMT_LEFT, 90);
  statusList.InsertColumn(2, L"Records", LVCFMT_LEFT, 90);
  const wchar_t* states[] = {L"Pending", L"Done", L"Fail", L"Progress 40%", L"Waiting for Done"};
  for (int i = 0; i < 5; ++i) {
    // The row has to exist before SetItemText can fill its other columns. The temporary strings
    // live until the end of each call.
    statusList.InsertItem(i, (L"Table " + std::to_wstring(i + 1)).c_str());
    statusList.SetItemText(i, 1, states[i]);
    statusList.SetItemText(i, 2, std::to_wstring(100 * (i + 1)).c_str());
  }

  diskChart.Create(L"", child, CRect(10, 330, 210, 520), this, kDiskChart);
  // The ull suffix matters: 80 << 30 does not fit into 32 bits.
  diskChart.SetSizes(80ull << 30, 20ull << 30);

  // For a drop-down combo box the height of 150 includes the opened list, not just the edit field.
  combo.Create(child | CBS_DROPDOWN | WS_VSCROLL, CRect(600, 350, 800, 500), this, kCombo);
  combo.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  for (const wchar_t* item : {L"FAT16", L"FAT32", L"NTFS"}) combo.AddString(item);
  // The box is not sorted, so items keep the order of insertion and index 2 is NTFS.
  combo.SetCurSel(2);

  pie.m_strTitle = L"Partitions";
  pie.m_nOwnsSlices = 1;
  pie.m_outlineColor = 0x808080;
  const struct {
    int percent;
    COLORREF colour;
    const wchar_t* label;
  } slices[] = {{45, RGB(80, 120, 220), L"C:"}, {30, RGB(220, 120, 80), L"D:"}, {25, RGB(120, 200, 120), L"Free"}};
  // The percentages add up to 100. Each slice is allocated on the heap because the pie goes on
  // using it after this function ends; the gallery keeps no pointer of its own.
  for (const auto& s : slices) {
    auto* slice = new CPieSlice;
    slice->m_nPercent = s.percent;
    slice->m_color = s.colour;
    slice->SetLabel(s.label);
    pie.AppendSlice(slice);
  }
  ShowWindow(SW_SHOW);
  // Sends the first paint at once instead of waiting for the message loop, so the pie has to be
  // complete before this point.
  UpdateWindow();
  return TRUE;
}

BOOL CControlsGallery::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, kSkin);
  // TRUE tells Windows that the background is done, so it does not erase again.
  return TRUE;
}

HBRUSH CControlsGallery::OnCtlColor(CDC* dc, CWnd* control, UINT type) {
  // Controls that answer for themselves (the transparent ones) do so first.
  if (control != &diskChart) return CWnd::OnCtlColor(dc, control, type);
  // Created on first use and kept as a member, since Windows paints with the brush after this
  // handler has returned.
  if (!skinBrush_.GetSafeHandle()) skinBrush_.CreateSolidBrush(kSkin);
  dc->SetBkColor(kSkin);
  return static_cast<HBRUSH>(skinBrush_.GetSafeHandle());
}

void CControlsGallery::OnPaint() {
  // Constructing the paint context validates the update region; without it Windows would keep
  // sending WM_PAINT.
  CPaintDC dc(this);
  // Right of the disk chart's captions.
  pie.Draw(&dc, 640, 470, 60, CPieChart::kLegendRight, 1, FALSE);
  ++paintsSeen;
}

}  // namespace gallery
