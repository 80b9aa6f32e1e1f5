#include "CThumbView.h"

#include "CxImage.h"
#include "ImageFormat.h"
#include "PreviewSession.h"


#include <algorithm>
#include <optional>
#include <string>

IMPLEMENT_DYNCREATE(CThumbView, CListView)

BEGIN_MESSAGE_MAP(CThumbView, CListView)
    ON_WM_DESTROY()
    ON_MESSAGE(CThumbView::kThumbDecodedMessage, OnThumbDecoded)
END_MESSAGE_MAP()

namespace {

int FormatOf(const CString& name)
{
    return preview::ImageFormatOfName(
        std::u16string_view(reinterpret_cast<const char16_t*>(name.GetString()), name.GetLength()));
}

}  // namespace

CThumbView::~CThumbView()
{
    if (m_hImages != nullptr)
        ::ImageList_Destroy(m_hImages);
}

BOOL CThumbView::Create(LPCTSTR lpszClassName, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext)
{
    dwStyle |= LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE | LVS_ICON | LVS_SHAREIMAGELISTS;
    return CListView::Create(lpszClassName, L"ListView", dwStyle, rect, pParentWnd, nID, pContext);
}

void CThumbView::ResetImages()
{
    if (m_hImages != nullptr)
        ::ImageList_Destroy(m_hImages);
    m_hImages = ::ImageList_Create(kThumbWidth, kThumbHeight, ILC_COLOR24, 0, 1);
    SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(m_hImages));
}

void CThumbView::OnInitialUpdate()
{
    CListView::OnInitialUpdate();
    ResetImages();
}

std::vector<CString> CThumbView::ListImageFolder(const CString& strFolder)
{
    std::vector<CString> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(strFolder + L"\\*.*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        CString name = found.cFileName;
        if (FormatOf(name) != preview::kImageUnknown)
            names.push_back(name.MakeLower());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end(),
              [](const CString& a, const CString& b) { return std::wcscmp(a.GetString(), b.GetString()) < 0; });
    return names;
}

CRect CThumbView::ThumbRect(uint32_t width, uint32_t height)
{
    const double ratio = static_cast<double>(height) / width;
    if (ratio > 0.75)
    {
        const int thumbWidth = static_cast<int>(kThumbHeight / ratio);
        const int left = (kThumbWidth - thumbWidth) / 2;
        return CRect(left, 0, left + thumbWidth, kThumbHeight);
    }
    const int thumbHeight = static_cast<int>(ratio * kThumbWidth);
    const int top = (kThumbHeight - thumbHeight) / 2;
    return CRect(0, top, kThumbWidth, top + thumbHeight);
}

void CThumbView::BuildThumbnails(const CString& strFolder, const std::vector<CString>& names)
{
    ResetImages();
    SendMessage(LVM_DELETEALLITEMS);
    // Each picture's slot is charged to the preview's budget: past it the rest of
    // the pictures is left out.
    CPreviewSession* pSession = FindPreviewSession(this);
    const std::shared_ptr<preview::PreviewBudget> budget = pSession != nullptr ? pSession->Budget : nullptr;
    m_slotsCharge = preview::BudgetCharge(budget, 0);
    size_t shown = 0;
    while (shown < names.size() && m_slotsCharge.Grow(kSlotBytes))
        ++shown;
    // Every item has its blank slot before any picture is decoded.
    ::ImageList_SetImageCount(m_hImages, static_cast<UINT>(shown));
    SendMessage(WM_SETREDRAW, FALSE);
    for (size_t i = 0; i < shown; ++i)
    {
        CString label;
        label.Format(L"%d", static_cast<int>(i) + 1);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<LPWSTR>(label.GetString());
        item.iImage = static_cast<int>(i);
        SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessage(WM_SETREDRAW, TRUE);
    Invalidate(TRUE);

    // The pictures are read by the decoder service, off the window's thread (a slide
    // may be 64 MB), and decoded one at a time by the decoder's process, in their
    // order; each thumbnail comes in as its decoder answers, and leaving the preview
    // drops the rest. The folder is the view's from now on: it goes once every
    // picture was read, or the preview is left.
    StopDecoding();
    m_folder = strFolder;
    if (budget == nullptr || pSession->Decoder == nullptr)
    {
        RemoveFolder();
        return;
    }
    m_decoder = pSession->Decoder;
    m_group = m_decoder->NewGroup();
    const preview::DecodeLimits limits = CxImage::DecodeLimits(*budget);
    for (size_t i = 0; i < shown; ++i)
    {
        preview::DecodeJob job;
        job.imageType = FormatOf(names[i]);
        if (job.imageType == preview::kImageUnknown)
            continue;  // the slot stays blank
        job.path = (strFolder + L"\\" + names[i]).GetString();
        job.mode = preview::DecodeMode::kImage;
        job.limits = limits;
        job.group = m_group;
        m_slots[m_decoder->Submit(std::move(job), GetSafeHwnd(), kThumbDecodedMessage)] = static_cast<int>(i);
    }
    if (m_slots.empty())
        RemoveFolder();
}

void CThumbView::RemoveFolder()
{
    if (m_folder.IsEmpty())
        return;
    RemoveExportFolder(m_folder);
    m_folder.Empty();
}

void CThumbView::RemoveExportFolder(const CString& strFolder)
{
    // Everything the export wrote there goes with it, pictures or not.
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(strFolder + L"\\*", &found);
    if (search != INVALID_HANDLE_VALUE)
    {
        do
        {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                ::DeleteFileW(strFolder + L"\\" + found.cFileName);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(strFolder);
}

void CThumbView::StopDecoding()
{
    if (m_decoder != nullptr)
        m_decoder->CancelGroup(m_group);
    m_group = 0;
    m_slots.clear();
}

void CThumbView::OnDestroy()
{
    StopDecoding();
    RemoveFolder();
    CListView::OnDestroy();
}

LRESULT CThumbView::OnThumbDecoded(WPARAM wParam, LPARAM)
{
    const auto slot = m_slots.find(wParam);
    if (slot == m_slots.end())
        return 0;
    const int index = slot->second;
    m_slots.erase(slot);
    // The service read each picture before it decoded it: the last one's answer
    // leaves nothing in the folder to read.
    if (m_slots.empty())
        RemoveFolder();
    std::optional<preview::DecodeResult> result = m_decoder->Take(wParam);
    if (result && result->failure == preview::DecodeFailure::kNone)
        ShowThumbnail(index, std::move(result->pixels));
    return 0;
}

void CThumbView::ShowThumbnail(int index, preview::SharedPixels pixels)
{
    // Only one decoded picture is held at a time.
    CPreviewSession* pSession = FindPreviewSession(this);
    CxImage image;
    if (pSession == nullptr || !image.Adopt(std::move(pixels), pSession->Budget))
        return;
    const CRect place = ThumbRect(image.GetWidth(), image.GetHeight());
    const RECT frame{0, 0, kThumbWidth, kThumbHeight};
    HDC hScreen = ::GetDC(GetSafeHwnd());
    HDC hMemory = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, kThumbWidth, kThumbHeight);
    ::ReleaseDC(GetSafeHwnd(), hScreen);
    HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
    ::FillRect(hMemory, &frame, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    image.Stretch(hMemory, place.left, place.top, place.Width(), place.Height(), SRCCOPY);
    ::FrameRect(hMemory, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::SelectObject(hMemory, hOld);
    ::ImageList_Replace(m_hImages, index, hBitmap, nullptr);
    SendMessage(LVM_REDRAWITEMS, index, index);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemory);
}
