// The viewer of a folder of pictures (the slides PowerPoint exported): numbered
// 160 x 120 thumbnails in an icon list, filled in one picture at a time.
#pragma once

#include "Framework.h"

#include <map>
#include <memory>
#include <vector>

#include "DecoderService.h"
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
    // Shows the folder's pictures; the folder is the view's from then on, removed
    // once every picture was read or the view is left.
    void BuildThumbnails(const CString& strFolder, const std::vector<CString>& names);
    // Removes a folder of exported pictures with all it holds.
    static void RemoveExportFolder(const CString& strFolder);
    HIMAGELIST GetImages() const { return m_hImages; }

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}
    afx_msg void OnDestroy();
    afx_msg LRESULT OnThumbDecoded(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    // Posted by the decoder service when a thumbnail's pixels are in (the job's id in wParam).
    static constexpr UINT kThumbDecodedMessage = WM_APP + 0x2F2;

private:
    // Drops the pictures not yet decoded, and ends the decoder should one run on.
    void StopDecoding();
    void ShowThumbnail(int index, preview::SharedPixels pixels);
    // Removes the export's folder with all it holds, once nothing is read from it.
    void RemoveFolder();
    CString m_folder;
    std::shared_ptr<preview::DecoderService> m_decoder;
    preview::DecodeGroupId m_group = 0;
    // The slot each job's picture fills.
    std::map<preview::DecodeJobId, int> m_slots;
    void ResetImages();
    HIMAGELIST m_hImages = nullptr;
    preview::BudgetCharge m_slotsCharge;
};
