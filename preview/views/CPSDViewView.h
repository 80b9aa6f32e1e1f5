// The viewer of Photoshop documents: the composite image, decoded once into a
// bitmap stretched over the whole view. The document is decoded on a worker
// (CViewerWork), whose gate the decoder asks at every run and row: the view says
// that the picture is loading meanwhile (CLoadingNotice) and answers every input,
// and leaving the preview abandons the decode at once.
#pragma once

#include "Framework.h"

#include <filesystem>
#include <memory>

#include "CLoadingNotice.h"
#include "CPsdDecoder.h"
#include "CViewerWork.h"
#include "CxImage.h"
#include "PreviewBudget.h"

class CPSDViewView : public CView
{
    DECLARE_DYNCREATE(CPSDViewView)
public:
    static constexpr UINT kFrameId = 61468;
    // The longest a decode may take before the preview gives it up: as for every picture.
    static constexpr DWORD kDecodeMilliseconds = CxImage::kDecodeMilliseconds;

    CPSDViewView() = default;
    ~CPSDViewView() override;

    // Starts decoding the document on the worker; the picture is shown once it is
    // in, or the pane says why it cannot be. Always 0.
    int LoadFile(const CString& strPath);
    // While the document is decoded, before the picture is shown.
    bool IsLoading() const { return m_loading.IsShown(); }
    int GetResult() const { return m_nResult; }
    HBITMAP GetBitmap() const { return m_hBitmap; }

    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg LRESULT OnWorkEnded(WPARAM wParam, LPARAM);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT, UINT, CScrollBar*) {}
    afx_msg void OnVScroll(UINT, UINT, CScrollBar*) {}
    DECLARE_MESSAGE_MAP()

private:
    // What the worker made: the decoder's result, how the gate ended it, and the
    // bitmap with its charge, which go with this record unless the view takes them.
    struct Decoded
    {
        int result = preview::kPsdCannotOpen;
        preview::WorkEnd ended = preview::WorkEnd::kNone;
        HBITMAP bitmap = nullptr;
        CSize size;
        preview::BudgetCharge bitmapCharge;
        Decoded() = default;
        Decoded(const Decoded&) = delete;
        Decoded& operator=(const Decoded&) = delete;
        ~Decoded();
    };
    // On the worker: the document decoded and its bitmap made, within the budget.
    static void Decode(const std::filesystem::path& path, const std::shared_ptr<preview::PreviewBudget>& budget,
                       preview::WorkGate& gate, Decoded& decoded);
    // A 24-bit bottom-up DIB section holding the decoder's pixels; null when it
    // cannot be made or the gate ends the copy.
    static HBITMAP CreateBitmap(const preview::CPsdDecoder& decoder, preview::WorkGate& gate);
    // The bytes of such a bitmap: rows of three bytes a pixel, padded to four.
    static uint64_t BitmapBytes(uint32_t width, uint32_t height);

    CSize m_size;
    CStatic m_frame;
    HBITMAP m_hBitmap = nullptr;
    preview::BudgetCharge m_bitmapCharge;
    int m_nResult = 0;
    CViewerWork m_decoding;
    CLoadingNotice m_loading;
    std::shared_ptr<Decoded> m_pDecoded;
};
