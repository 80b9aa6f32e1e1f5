// The viewer of a folder of pictures (the slides PowerPoint exported): numbered
// 160 x 120 thumbnails in an icon list, filled in one picture at a time.
#pragma once

#include "Framework.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "ChildDecode.h"
#include "PictureDecodeJob.h"
#include "PreviewBudget.h"

class CThumbView : public CListView
{
    DECLARE_DYNCREATE(CThumbView)
public:
    static constexpr int kThumbWidth = 160;
    static constexpr int kThumbHeight = 120;
    // What one picture's slot holds: its thumbnail (24 bits) and its item.
    static constexpr uint64_t kSlotBytes = kThumbWidth * kThumbHeight * 3 + 256;

    CThumbView() = default;
    ~CThumbView() override;

    // The picture files of the folder (by their names' image formats), lower-cased
    // and sorted.
    static std::vector<CString> ListImageFolder(const CString& strFolder);
    // Where a w x h picture lies in its 160 x 120 frame.
    static CRect ThumbRect(uint32_t width, uint32_t height);
    void BuildThumbnails(const CString& strFolder, const std::vector<CString>& names);
    HIMAGELIST GetImages() const { return m_hImages; }

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}
    afx_msg void OnDestroy();
    afx_msg LRESULT OnThumbDecoded(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    // Posted by the decoding thread when a thumbnail's pixels are in.
    static constexpr UINT kThumbDecodedMessage = WM_APP + 0x2F2;

private:
    // What the decoding thread shares with the view; the thread keeps it alive.
    struct ThumbDecoding
    {
        ThumbDecoding() = default;
        ~ThumbDecoding();
        ThumbDecoding(const ThumbDecoding&) = delete;
        ThumbDecoding& operator=(const ThumbDecoding&) = delete;
        HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HWND window = nullptr;
        std::mutex mutex;
        bool abandoned = false;
        std::deque<std::pair<int, preview::SharedPixels>> done;
    };
    // Ends the decoder running now and drops what was not yet shown.
    void StopDecoding();
    std::shared_ptr<ThumbDecoding> m_decoding;
    void ResetImages();
    HIMAGELIST m_hImages = nullptr;
    preview::BudgetCharge m_slotsCharge;
};
