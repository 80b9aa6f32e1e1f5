/*
 * Plays a sound or video file by handing its path to the Windows Media Player control. OnCreate
 * makes the control and sets the path; if that throws, it tells a damaged file from a part missing
 * on the machine and reports it to the session. OnDestroy closes the player while its window still
 * exists. MFC throws its exceptions by pointer, so each handler deletes the one it caught.
 */
#include "CMyMedia.h"

#include "MediaPlaybackCheck.h"
#include "PreviewSession.h"
#include "ViewerWindows.h"

IMPLEMENT_DYNCREATE(CMyMedia, CView)

namespace {

// The two OLE exception classes keep their code in different members; an exception of another
// class yields E_FAIL.
SCODE MediaErrorCode(CException* e)
{
    if (auto* ole = dynamic_cast<COleException*>(e))
        return ole->m_sc;
    if (auto* dispatch = dynamic_cast<COleDispatchException*>(e))
        return dispatch->m_scError;
    return E_FAIL;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMyMedia, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

int CMyMedia::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CPreviewSession* pSession = FindPreviewSession(this);
    // Only -1 stops a window's creation: with 1 the view stays, even without a player.
    if (pSession == nullptr)
        return 1;
    if (!m_player.Create(L"aa", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(40, 200, 100, 200), this, kPlayerId))
    {
        pSession->ReportMissingComponent(L"Sound and video files are played by Windows Media Player, "
                                         L"which is not installed.");
        return 1;
    }
    try
    {
        m_player.SetURL(pSession->PreviewFilePath);
    }
    catch (CException* e)
    {
        // Read before Delete, which frees the exception.
        const SCODE code = MediaErrorCode(e);
        e->Delete();
        if (IsDamagedMediaError(code))
        {
            pSession->ReportFailure(L"Windows Media Player could not open the file.");
            return 1;
        }
        // Any other failure is the player's or the machine's: the media
        // framework it plays through says which part is missing.
        const PlaybackCheck check = CheckPlayback(pSession->PreviewFilePath);
        if (check.damaged)
            pSession->ReportFailure(L"The file's format could not be read.");
        else
            pSession->ReportMissingComponent(check.missing);
        return 1;
    }
    // The states say nothing of the file: a player that does not answer them is no failure.
    for (auto query : {+[](CWMPPlayer4& player) { player.GetOpenState(); },
                       +[](CWMPPlayer4& player) { player.GetPlayState(); },
                       +[](CWMPPlayer4& player) { player.GetStatus(); }})
    {
        try
        {
            query(m_player);
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    return 1;
}

void CMyMedia::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    FillClientWith(*this, &m_player);
}

void CMyMedia::OnDestroy()
{
    if (m_player.GetSafeHwnd() != nullptr)
    {
        // An exception leaving this handler would skip CView::OnDestroy below.
        try
        {
            m_player.close();
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    CView::OnDestroy();
}
