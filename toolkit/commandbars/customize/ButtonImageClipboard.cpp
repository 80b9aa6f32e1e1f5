/*
 * Copies a control's picture to the clipboard and pastes one from there as its custom icon.
 * Copying offers two forms: a plain bitmap for other programs and the icon store's own set.
 * Pasting tries the set first and falls back to the bitmap, scaled to the bar's icon size.
 * CClipboardLock limits how long the clipboard stays open, and bitmap handles change owner on the
 * way, so the order of the steps matters.
 */
#include "ButtonImageClipboard.h"

#include "ButtonImageEditing.h"
#include "CCommandIcon.h"
#include "CCommandIconStore.h"
#include "CIconImage.h"
#include "CKitCommandBar.h"
#include "CKitCommandBars.h"
#include "CKitControl.h"
#include "window/OleDataTransfer.h"

#include <cstring>

namespace
{
constexpr int kCopiedIconSize = 16;

// The clipboard, open for the owner while the object lives.
class CClipboardLock
{
public:
    // Opening fails while another window holds the clipboard, so callers must ask IsOpen() before
    // they use it.
    explicit CClipboardLock(CWnd* pOwner) : m_bOpen(::OpenClipboard(pOwner != nullptr ? pOwner->m_hWnd : nullptr)) {}
    ~CClipboardLock()
    {
        // Closes just what this object opened.
        if (m_bOpen)
            ::CloseClipboard();
    }
    // A copy would close the clipboard a second time.
    CClipboardLock(const CClipboardLock&) = delete;
    CClipboardLock& operator=(const CClipboardLock&) = delete;
    BOOL IsOpen() const { return m_bOpen; }

private:
    BOOL m_bOpen;
};

// An opaque 32-bit top-down DIB section of the size with the bitmap stretched into it.
HBITMAP ScaledOpaqueCopy(HBITMAP hSource, CSize size)
{
    BITMAP bm = {};
    // Fails for a handle that is not a bitmap. The height may have either sign, as the stretch
    // below uses its absolute value.
    if (::GetObjectW(hSource, sizeof(bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return nullptr;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = size.cx;
    // A negative height puts the top row first in memory.
    bmi.bmiHeader.biHeight = -size.cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hCopy = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hCopy == nullptr)
        return nullptr;
    HDC hScreen = ::GetDC(nullptr);
    HDC hSrc = ::CreateCompatibleDC(hScreen);
    HDC hDst = ::CreateCompatibleDC(hScreen);
    HGDIOBJ hOldSrc = ::SelectObject(hSrc, hSource);
    HGDIOBJ hOldDst = ::SelectObject(hDst, hCopy);
    ::SetStretchBltMode(hDst, COLORONCOLOR);
    ::StretchBlt(hDst, 0, 0, size.cx, size.cy, hSrc, 0, 0, bm.bmWidth, std::abs(bm.bmHeight), SRCCOPY);
    ::GdiFlush();
    // The pixels are written directly from here on, which is why GDI's pending drawing is flushed
    // first. Rows of 32-bit pixels have no padding, so one index runs through the whole picture;
    // the alpha byte of pixel 2 is byte 11. The stretch does not supply a dependable alpha, and a
    // 0 there would read as transparent.
    auto* pPixels = static_cast<BYTE*>(pBits);
    for (int i = 0; i < size.cx * size.cy; ++i)
        pPixels[i * 4 + 3] = 0xFF;
    ::SelectObject(hSrc, hOldSrc);
    ::SelectObject(hDst, hOldDst);
    ::DeleteDC(hSrc);
    ::DeleteDC(hDst);
    ::ReleaseDC(nullptr, hScreen);
    // The caller owns the new bitmap.
    return hCopy;
}
}  // namespace

BOOL CopyButtonImageToClipboard(CKitControl* pControl, CWnd* pOwner)
{
    CCommandIcon* pIcon = pControl != nullptr ? pControl->GetIcon(kCopiedIconSize) : nullptr;
    if (pIcon == nullptr || pIcon->GetImage().IsEmpty())
        return FALSE;
    // The picture drawn onto the button face, as pasting elsewhere shows it.
    HDC hScreen = ::GetDC(nullptr);
    // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with it would lose the colours.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, kCopiedIconSize, kCopiedIconSize);
    ::ReleaseDC(nullptr, hScreen);
    if (hBitmap == nullptr)
        return FALSE;
    {
        // The block ends the drawing and deselects the bitmap before the clipboard receives it.
        CClientDC screen(nullptr);
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        HGDIOBJ hOld = ::SelectObject(dc.m_hDC, hBitmap);
        dc.FillSolidRect(0, 0, kCopiedIconSize, kCopiedIconSize, ::GetSysColor(COLOR_3DFACE));
        pIcon->Draw(&dc, 0, 0, pIcon->GetImage(), kCopiedIconSize, kCopiedIconSize);
        ::SelectObject(dc.m_hDC, hOld);
    }
    // Opened once the bitmap is ready, so a failure up to here leaves the clipboard's old contents
    // alone.
    CClipboardLock clipboard(pOwner);
    if (!clipboard.IsOpen())
    {
        ::DeleteObject(hBitmap);
        return FALSE;
    }
    ::EmptyClipboard();
    // On success the system owns the bitmap and it must not be deleted here; on failure it is
    // still ours.
    if (::SetClipboardData(CF_BITMAP, hBitmap) == nullptr)
        ::DeleteObject(hBitmap);
    // The custom icon wins, then a positive icon id, then the control's own id: with 0, -1 and 500
    // the result is 500.
    const int nIconId =
        pControl->m_nCustomIconId != 0 ? pControl->m_nCustomIconId : (pControl->m_nIconId > 0 ? pControl->m_nIconId : pControl->GetId());
    CKitCommandBar* pBar = pControl->GetParent();
    CKitCommandBars* pCommandBars = pBar != nullptr ? pBar->FindCommandBars() : nullptr;
    CCommandIconStore* pStore = pCommandBars != nullptr ? pCommandBars->GetIconManager() : GetCommandIconStore();
    // Comes after EmptyClipboard, which would otherwise wipe the set, and while the clipboard is
    // still open.
    if (nIconId > 0)
        pStore->CopyIconSetToClipboard(static_cast<UINT>(nIconId));
    return TRUE;
}

BOOL CanPasteButtonImage()
{
    // Needs no open clipboard. Windows also reports CF_BITMAP when a program has supplied just a
    // DIB.
    return ::IsClipboardFormatAvailable(CF_BITMAP);
}

namespace
{
// The icon store's own copy of an icon set, every width and kind of picture
// as it was (a transparent icon stays transparent): the new custom id, or 0
// when the clipboard holds none or it cannot be read.
UINT PasteStoreIconSet(CCommandIconStore* pStore)
{
    if (!::IsClipboardFormatAvailable(GetToolBarImageClipFormat()))
        return 0;
    COleDataObject data;
    if (!data.AttachClipboard())
        return 0;
    return pStore->PasteIconSet(&data);
}
}  // namespace

BOOL PasteButtonImageFromClipboard(CKitControl* pControl, CWnd* pOwner)
{
    CKitCommandBar* pBar = pControl != nullptr ? pControl->GetParent() : nullptr;
    // A bitmap must be present even when the icon set is the form that gets used.
    if (pBar == nullptr || !CanPasteButtonImage())
        return FALSE;
    CKitCommandBars* pCommandBars = pBar->FindCommandBars();
    CCommandIconStore* pStore = pCommandBars != nullptr ? pCommandBars->GetIconManager() : GetCommandIconStore();
    if (const UINT nPasted = PasteStoreIconSet(pStore); nPasted != 0)
    {
        pControl->m_nCustomIconId = static_cast<int>(nPasted);
        pBar->DelayLayout();
        // InvalidateRect with a null handle would repaint all windows on the desktop, so a bar
        // without a window is skipped.
        if (pBar->m_hWnd != nullptr)
            ::InvalidateRect(pBar->m_hWnd, nullptr, TRUE);
        return TRUE;
    }
    const CSize szIcon = pBar->GetIconSize();
    HBITMAP hCopy = nullptr;
    {
        CClipboardLock clipboard(pOwner);
        if (!clipboard.IsOpen())
            return FALSE;
        // The handle belongs to the clipboard and must not be used once it is closed or freed
        // here, so the scaled copy is made inside the lock's block.
        if (auto hBitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP)))
            hCopy = ScaledOpaqueCopy(hBitmap, szIcon);
    }
    if (hCopy == nullptr)
        return FALSE;
    CIconImage image;
    image.SetBitmap(hCopy);
    return StoreControlCustomIcon(pControl, image, szIcon);
}
