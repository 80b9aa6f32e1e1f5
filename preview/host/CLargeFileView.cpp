/*
 * Paints one fixed picture and reason, and puts the same reason, under its title, in the window's
 * text.
 */
#include "CLargeFileView.h"

#include "PlaceholderPicture.h"
#include "PreviewDispatch.h"
#include "ResourceIds.h"

IMPLEMENT_DYNCREATE(CLargeFileView, CView)

BEGIN_MESSAGE_MAP(CLargeFileView, CView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

CString Text(std::u16string_view text)
{
    // The length is passed because a string view need not end in a null; the cast relies on
    // wchar_t being 16 bits wide on Windows.
    return CString(reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()));
}

} // namespace

int CLargeFileView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // The picture's title and the reason, for those who cannot see the picture.
    SetWindowText(Text(preview::kLargeFileTitle) + L"\r\n" + Text(preview::kLargeFileReason));
    return 0;
}

void CLargeFileView::OnDraw(CDC* pDC)
{
    DrawPlaceholderPicture(this, pDC, IDB_PREVIEW_TOO_LARGE, Text(preview::kLargeFileReason));
}
