#include "CThumbView.h"

#include "CxImage.h"
#include "ImageFormat.h"
#include "PreviewSession.h"

#include "ReaderFile.h"

#include <algorithm>
#include <string>
#include <thread>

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

    // The pictures are read now (the folder goes as soon as this returns) and decoded
    // one at a time by decoders' processes, on a thread of their own; each thumbnail
    // comes in as its decoder answers, and leaving the preview ends the one running.
    std::vector<std::pair<int, std::vector<uint8_t>>> pictures;
    for (size_t i = 0; i < shown; ++i)
    {
        const int format = FormatOf(names[i]);
        std::vector<uint8_t> bytes;
        if (format != preview::kImageUnknown &&
            preview::ReadFileBytes(std::filesystem::path((strFolder + L"\\" + names[i]).GetString()),
                                   preview::PictureDecodeJob::kLargestFile, bytes))
            pictures.emplace_back(format, std::move(bytes));
        else
            pictures.emplace_back(preview::kImageUnknown, std::vector<uint8_t>());
    }
    StopDecoding();
    if (budget == nullptr)
        return;
    m_decoding = std::make_shared<ThumbDecoding>();
    m_decoding->window = GetSafeHwnd();
    std::thread([decoding = m_decoding, pictures = std::move(pictures), limits = CxImage::DecodeLimits(*budget)] {
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            if (pictures[i].first == preview::kImageUnknown)
                continue;  // the slot stays blank
            preview::ChildDecodeResult result = preview::DecodeInChild(
                preview::DecodeMode::kImage, pictures[i].first, pictures[i].second, limits, decoding->stop);
            if (result.stopped)
                return;
            if (result.failure != preview::DecodeFailure::kNone)
                continue;
            std::lock_guard<std::mutex> lock(decoding->mutex);
            if (decoding->abandoned)
                return;
            decoding->done.emplace_back(static_cast<int>(i), std::move(result.pixels));
            ::PostMessageW(decoding->window, kThumbDecodedMessage, 0, 0);
        }
    }).detach();
}

CThumbView::ThumbDecoding::~ThumbDecoding()
{
    ::CloseHandle(stop);
}

void CThumbView::StopDecoding()
{
    if (m_decoding == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_decoding->mutex);
    m_decoding->abandoned = true;
    ::SetEvent(m_decoding->stop);
    m_decoding->done.clear();
    m_decoding.reset();
}

void CThumbView::OnDestroy()
{
    StopDecoding();
    CListView::OnDestroy();
}

LRESULT CThumbView::OnThumbDecoded(WPARAM, LPARAM)
{
    if (m_decoding == nullptr)
        return 0;
    std::deque<std::pair<int, preview::SharedPixels>> done;
    {
        std::lock_guard<std::mutex> lock(m_decoding->mutex);
        done.swap(m_decoding->done);
    }
    CPreviewSession* pSession = FindPreviewSession(this);
    HBRUSH hBlack = ::CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH hWhite = ::CreateSolidBrush(RGB(255, 255, 255));
    const RECT frame{0, 0, kThumbWidth, kThumbHeight};
    for (auto& [index, pixels] : done)
    {
        // Only one decoded picture is held at a time.
        CxImage image;
        if (pSession == nullptr || !image.Adopt(std::move(pixels), pSession->Budget))
            continue;
        const CRect place = ThumbRect(image.GetWidth(), image.GetHeight());
        HDC hScreen = ::GetDC(GetSafeHwnd());
        HDC hMemory = ::CreateCompatibleDC(hScreen);
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, kThumbWidth, kThumbHeight);
        ::ReleaseDC(GetSafeHwnd(), hScreen);
        HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        ::FillRect(hMemory, &frame, hWhite);
        image.Stretch(hMemory, place.left, place.top, place.Width(), place.Height(), SRCCOPY);
        ::FrameRect(hMemory, &frame, hBlack);
        ::SelectObject(hMemory, hOld);
        ::ImageList_Replace(m_hImages, index, hBitmap, nullptr);
        SendMessage(LVM_REDRAWITEMS, index, index);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hMemory);
    }
    ::DeleteObject(hBlack);
    ::DeleteObject(hWhite);
    return 0;
}
