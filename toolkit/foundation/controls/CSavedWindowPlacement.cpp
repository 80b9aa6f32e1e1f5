/*
 * Saves a window's placement as a binary value in the user settings and applies it again later.
 * Storing runs from GetWindowPlacement through the kit encoder to CUserSettingsStore. Restoring
 * decodes the bytes into m_placement, fits a copy to the current monitors and hands that copy to
 * SetWindowPlacement. The ToKit and FromKit helpers translate between the Windows structure and
 * the plain kit fields at each crossing.
 */
#include "CSavedWindowPlacement.h"

#include "CUserSettingsStore.h"
#include "core/PlacementRecord.h"

#include <memory>
#include <vector>

namespace {

constexpr LPCTSTR kPlacementSection = L"Settings";
constexpr LPCTSTR kPlacementEntry = L"Window Position";

kit::PlacementRect ToKit(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

kit::PlacementFields ToKit(const WINDOWPLACEMENT& wp)
{
    kit::PlacementFields f;
    f.length = wp.length;
    f.flags = wp.flags;
    f.showCommand = wp.showCmd;
    f.minX = wp.ptMinPosition.x;
    f.minY = wp.ptMinPosition.y;
    f.maxX = wp.ptMaxPosition.x;
    f.maxY = wp.ptMaxPosition.y;
    f.normal = ToKit(wp.rcNormalPosition);
    return f;
}

void FromKit(const kit::PlacementFields& f, WINDOWPLACEMENT& wp)
{
    // Takes the length from the structure itself, not from the decoded fields, because
    // SetWindowPlacement checks it.
    wp.length = sizeof(WINDOWPLACEMENT);
    wp.flags = f.flags;
    wp.showCmd = f.showCommand;
    wp.ptMinPosition = {f.minX, f.minY};
    wp.ptMaxPosition = {f.maxX, f.maxY};
    wp.rcNormalPosition = {f.normal.left, f.normal.top, f.normal.right, f.normal.bottom};
}

BOOL CALLBACK CollectWorkArea(HMONITOR hMonitor, HDC, LPRECT, LPARAM lParam)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (::GetMonitorInfoW(hMonitor, &info))
        reinterpret_cast<std::vector<RECT>*>(lParam)->push_back(info.rcWork);
    // TRUE keeps the enumeration going, so a monitor whose info cannot be read is skipped and the
    // rest are still collected.
    return TRUE;
}

// The work areas of every monitor in the coordinates of a placement's normal
// rectangle (workspace coordinates: the primary work area's top-left is 0,0).
std::vector<kit::PlacementRect> WorkspaceWorkAreas()
{
    std::vector<RECT> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&areas));
    // The primary work area's corner is the origin that is subtracted below. With a 40 pixel
    // taskbar on top, a primary area of (0,40)-(1920,1080) becomes (0,0)-(1920,1040), and a
    // right-hand monitor's (1920,0)-(3840,1080) becomes (1920,-40)-(3840,1040).
    RECT primary{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary, 0);
    // Guarantees at least one area for the clamping step.
    if (areas.empty())
        areas.push_back(primary);
    std::vector<kit::PlacementRect> result;
    for (RECT area : areas)
    {
        ::OffsetRect(&area, -primary.left, -primary.top);
        result.push_back(ToKit(area));
    }
    return result;
}

} // namespace

CSavedWindowPlacement::CSavedWindowPlacement()
{
    m_placement = WINDOWPLACEMENT{};
    m_placement.length = sizeof(WINDOWPLACEMENT);
    m_placement.showCmd = SW_SHOW;
}

BOOL CSavedWindowPlacement::StorePlacement(CWnd* pWnd, LPCTSTR lpszEntry, LPCTSTR lpszSection)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr)
        return FALSE;
    m_placement.length = sizeof(WINDOWPLACEMENT);
    if (!::GetWindowPlacement(pWnd->GetSafeHwnd(), &m_placement))
        return FALSE;
    // The show command is converted in m_placement itself, so after a store the member holds the
    // stored command and not the window's live one.
    m_placement.showCmd = kit::ShowCommandToStore(m_placement.showCmd);
    const auto bytes = kit::EncodePlacement(ToKit(m_placement));
    CUserSettingsStore store;
    return store.WriteBinary(lpszSection != nullptr ? lpszSection : kPlacementSection,
                             lpszEntry != nullptr ? lpszEntry : kPlacementEntry, bytes.data(),
                             static_cast<UINT>(bytes.size())) == 1;
}

BOOL CSavedWindowPlacement::LoadPlacement(LPCTSTR lpszEntry, LPCTSTR lpszSection)
{
    CUserSettingsStore store;
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    const BOOL bRead = store.GetBinary(lpszSection != nullptr ? lpszSection : kPlacementSection,
                                       lpszEntry != nullptr ? lpszEntry : kPlacementEntry, &pData, &nBytes);
    // Takes ownership before the result is checked, so the buffer is freed on each return below.
    std::unique_ptr<BYTE[]> data(pData);
    if (!bRead)
        return FALSE;
    // A value that fails to decode leaves m_placement as it was.
    const auto fields = kit::DecodePlacement(data.get(), nBytes);
    if (!fields)
        return FALSE;
    FromKit(*fields, m_placement);
    return TRUE;
}

BOOL CSavedWindowPlacement::RestorePlacement(CWnd* pWnd, LPCTSTR lpszEntry, LPCTSTR lpszSection)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr || !LoadPlacement(lpszEntry, lpszSection))
        return FALSE;
    // The fitted result goes into a local structure; m_placement keeps the values as loaded.
    const auto safe = kit::ClampPlacement(ToKit(m_placement), WorkspaceWorkAreas());
    if (!safe)
        return FALSE;
    WINDOWPLACEMENT placement{};
    FromKit(*safe, placement);
    return ::SetWindowPlacement(pWnd->GetSafeHwnd(), &placement);
}
