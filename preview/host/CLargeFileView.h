// The placeholder shown for a file too large to be copied out for preview: its
// picture and why the file is not shown.
#pragma once

#include "Framework.h"

class CLargeFileView : public CView
{
    DECLARE_DYNCREATE(CLargeFileView)
public:
    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    DECLARE_MESSAGE_MAP()
};
