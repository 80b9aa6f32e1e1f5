/*
 * Scrolls the content of a window in pixels. WM_SIZE and SHM_SETCONTENTSIZE lead to Resize, which
 * works out how far the content exceeds the client area, shows or hides the bars and sets each
 * thumb's scale. Scroll bars, wheel, drag and the SHM_SETHPOS and SHM_SETVPOS messages are turned
 * into a pixel shift for ScrollBy, the one place that changes a position, announces it with
 * SHM_SCROLLED and moves the pixels. The state lies in one ScrollRecord per window, dropped at
 * WM_DESTROY.
 */
#include "BrowserWndProc.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace preview {

namespace {

struct ScrollRecord {
  HWND window = nullptr;
  int range[2] = {0, 0};     // pixels the content exceeds the client area by; [SB_HORZ], [SB_VERT]
  // Stays within 0..range of the same bar; ScrollBy clamps it.
  int position[2] = {0, 0};
  int scale[2] = {0, 0};     // the largest thumb position
  int lineStep[2] = {kScrollLineStep, kScrollLineStep};
  int contentWidth = 0, contentHeight = 0;
  bool inResize = false;
  bool dragging = false;
  POINT dragFrom{};
};

// Scroll records of every window that uses the procedure; user-interface thread only.
std::vector<std::unique_ptr<ScrollRecord>>& Records() {
  static std::vector<std::unique_ptr<ScrollRecord>> records;
  return records;
}

// Makes the record when the window has none yet. Records are held by pointer, so a reference stays
// good when the vector grows during a nested message.
ScrollRecord& RecordOf(HWND window) {
  for (auto& record : Records())
    if (record->window == window) return *record;
  Records().push_back(std::make_unique<ScrollRecord>());
  Records().back()->window = window;
  return *Records().back();
}

void SetThumb(HWND window, const ScrollRecord& r, int bar) {
  const int range = r.range[bar];
  // The thumb runs over 0..scale, not over pixels. At range 1000 and scale 75, position 5 divides
  // to 0 and is raised to 1, so the thumb rests at the start only when the content does.
  int thumb = range > 0 ? static_cast<int>(static_cast<long long>(r.position[bar]) * r.scale[bar] / range) : 0;
  if (r.position[bar] > 0) ++thumb;
  ::SetScrollPos(window, bar, std::min(thumb, r.scale[bar]), TRUE);
}

// Moves the content by `shift` pixels (positive: towards the start) within 0..range.
void ScrollBy(HWND window, ScrollRecord& r, int bar, long long shift) {
  const long long position = r.position[bar] - shift;
  const int clamped = static_cast<int>(std::clamp<long long>(position, 0, r.range[bar]));
  const int moved = r.position[bar] - clamped;
  if (moved == 0) return;
  // Stored before SHM_SCROLLED is sent, so a handler that asks for the position gets the new one.
  r.position[bar] = clamped;
  const int dx = bar == SB_HORZ ? moved : 0, dy = bar == SB_VERT ? moved : 0;
  ::SendMessageW(window, SHM_SCROLLED, static_cast<WPARAM>(dx), static_cast<LPARAM>(dy));
  ::ScrollWindowEx(window, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_SCROLLCHILDREN);
  SetThumb(window, r, bar);
}

void Resize(HWND window, ScrollRecord& r) {
  // Showing or hiding a bar changes the client area and sends WM_SIZE back here; the flag ends
  // that nested call.
  if (r.inResize) return;
  r.inResize = true;
  RECT client{};
  ::GetClientRect(window, &client);
  const LONG style = ::GetWindowLongW(window, GWL_STYLE);
  const int barWidth = ::GetSystemMetrics(SM_CXVSCROLL), barHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  // Starts from the client area as it would be without bars, so the bars shown now do not
  // influence the decision.
  int width = client.right + ((style & WS_VSCROLL) ? barWidth : 0);
  int height = client.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
  int ranges[2] = {0, 0};
  bool horizontalTaken = false, verticalTaken = false;
  // One bar can make the other necessary, hence two rounds. With bars of 17, an area of 800 x 600
  // and content of 790 x 700, round one takes the vertical bar and leaves width 783; round two
  // then finds 7 pixels too many across, takes the horizontal bar and raises the vertical range
  // from 100 to 117.
  for (int round = 0; round < 2; ++round) {
    ranges[SB_HORZ] = std::max(0, r.contentWidth - width);
    if (ranges[SB_HORZ] > 0 && !horizontalTaken) {
      height -= barHeight;
      horizontalTaken = true;
    }
    ranges[SB_VERT] = std::max(0, r.contentHeight - height);
    if (ranges[SB_VERT] > 0 && !verticalTaken) {
      width -= barWidth;
      verticalTaken = true;
    }
  }
  for (int bar : {SB_HORZ, SB_VERT}) {
    const bool had = r.range[bar] != 0;
    const int oldRange = r.range[bar];
    r.range[bar] = ranges[bar];
    if (r.position[bar] > ranges[bar]) {
      // The content scrolls back by what the position loses.
      const int shift = r.position[bar] - ranges[bar];
      // The old range is back during the call because SetThumb divides by it, and the scale still
      // belongs to it. Position 300 with a new range of 120 gives a shift of 180.
      r.range[bar] = oldRange;
      ScrollBy(window, r, bar, shift);
      r.range[bar] = ranges[bar];
    }
    if (had != (ranges[bar] != 0)) {
      ::SetScrollPos(window, bar, 0, TRUE);
      ::ShowScrollBar(window, bar, ranges[bar] != 0);
    }
    const int content = bar == SB_HORZ ? r.contentWidth : r.contentHeight;
    const int available = bar == SB_HORZ ? width : height;
    // An available height of 600 for content of 2400 is a page of 25 percent and a scale of 75.
    if (content > 0 && ranges[bar] > 0)
      r.scale[bar] = SetScrollPage(window, bar, static_cast<int>(static_cast<long long>(available) * 100 / content));
  }
  r.inResize = false;
}

void Scroll(HWND window, ScrollRecord& r, int bar, int code) {
  RECT client{};
  ::GetClientRect(window, &client);
  const int page = bar == SB_HORZ ? client.right : client.bottom;
  long long shift = 0;
  switch (code) {
    case SB_LINEUP: shift = r.lineStep[bar]; break;
    case SB_LINEDOWN: shift = -r.lineStep[bar]; break;
    case SB_PAGEUP: shift = page; break;
    case SB_PAGEDOWN: shift = -page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      SCROLLINFO info{sizeof(info), SIF_TRACKPOS};
      ::GetScrollInfo(window, bar, &info);
      // Turns the thumb back into pixels: at range 1800 and scale 75, thumb 50 means position
      // 1200, so from position 300 the shift is -900. A scale of 0 leaves the shift at 0 and
      // avoids the division.
      if (r.scale[bar] > 0)
        shift = r.position[bar] - static_cast<long long>(info.nTrackPos) * r.range[bar] / r.scale[bar];
      break;
    }
    default: return;
  }
  ScrollBy(window, r, bar, shift);
}

}  // namespace

int SetScrollPage(HWND window, int bar, int percent) {
  // The limits keep the returned scale within 1..99, so it can serve as a divisor.
  const int page = std::clamp(percent, 1, 99);
  SCROLLINFO info{sizeof(info), SIF_PAGE | SIF_RANGE, 0, 100, static_cast<UINT>(page), 0, 0};
  ::SetScrollInfo(window, bar, &info, TRUE);
  return 100 - page;
}

LRESULT CALLBACK BrowserWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A call with all arguments zero is no window message: it drops the records of all windows at
  // once.
  if (window == nullptr && message == 0 && wParam == 0 && lParam == 0) {
    Records().clear();
    return 0;
  }
  if (message == WM_DESTROY) {
    auto& records = Records();
    records.erase(std::remove_if(records.begin(), records.end(), [window](const auto& r) { return r->window == window; }),
                  records.end());
    return 0;
  }
  ScrollRecord& r = RecordOf(window);
  switch (message) {
    case WM_SIZE: Resize(window, r); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // lParam is 0 for the window's own bars; a scroll bar control would pass its handle and is
      // ignored.
      if (lParam == 0 && LOWORD(wParam) != SB_ENDSCROLL)
        Scroll(window, r, message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      // Three lines a notch, a turn of less than a notch counting as one, in one scroll.
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = delta / WHEEL_DELTA != 0 ? delta / WHEEL_DELTA : (delta < 0 ? -1 : delta > 0 ? 1 : 0);
      ScrollBy(window, r, SB_VERT, 3LL * r.lineStep[SB_VERT] * notches);
      return 0;
    }
    case WM_LBUTTONDOWN:
      r.dragging = true;
      r.dragFrom = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::SetCapture(window);
      return 0;
    case WM_MOUSEMOVE:
      if (r.dragging) {
        const POINT now{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScrollBy(window, r, SB_HORZ, now.x - r.dragFrom.x);
        ScrollBy(window, r, SB_VERT, now.y - r.dragFrom.y);
        // Each move scrolls by the distance since the last one; without this the earlier distance
        // would be counted again.
        r.dragFrom = now;
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (r.dragging) {
        // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED, which comes back to this
        // case.
        r.dragging = false;
        if (message == WM_LBUTTONUP && ::GetCapture() == window) ::ReleaseCapture();
      }
      return 0;
    case SHM_SETCONTENTSIZE:
      r.contentWidth = static_cast<int>(wParam);
      r.contentHeight = static_cast<int>(lParam);
      Resize(window, r);
      return 0;
    case SHM_SETHPOS:
    case SHM_SETVPOS: {
      const int bar = message == SHM_SETHPOS ? SB_HORZ : SB_VERT;
      // The difference to the wanted position is the shift: from 100 to 40 it is 60, towards the
      // start. Targets outside the range are clamped by ScrollBy.
      if (r.range[bar] > 0) ScrollBy(window, r, bar, static_cast<long long>(r.position[bar]) - static_cast<int>(lParam));
      return 0;
    }
    case SHM_GETHPOS:
    case SHM_GETVPOS: {
      const int position = r.position[message == SHM_GETHPOS ? SB_HORZ : SB_VERT];
      // The position is returned in any case; the pointer in lParam is optional.
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = position;
      return position;
    }
    case SHM_GETHRANGE: return r.range[SB_HORZ];
    case SHM_GETVRANGE: return r.range[SB_VERT];
    default: return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace preview
