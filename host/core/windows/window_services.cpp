// Window services for plug-ins: transparency, snapping to the screen's edges, sticky windows.
#include "windows/window_services.h"

#include "host_api.h"
#include "host_records.h"
#include "trace.h"

#include <limits.h>
#include <stdlib.h>

static HWND stickyWindows[HOST_MAX_STICKY];
static int  stickyCount;

// 255 is opaque and makes the window an ordinary, non-layered one again: that is what a
// docked (child) window needs, and an opaque window has no reason to pay for layering.
void SetTransparency(HWND window, int alpha)
{
    traceCall("SetTransparency", "pi", window, alpha);
    if (!IsWindow(window))
        return;
    if (alpha < 0)
        alpha = 0;
    LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
    if (alpha >= 255) {
        if (exStyle & WS_EX_LAYERED) {
            SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle & ~(LONG_PTR)WS_EX_LAYERED);
            RedrawWindow(window, NULL, NULL, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME |
                                                 RDW_ALLCHILDREN);
        }
        return;
    }
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window, 0, (BYTE)alpha, LWA_ALPHA);
}

// One axis: the start moves to the near edge, or the end to the far edge, when within the
// distance; the near edge wins when both are.
static int snapAxis(int start, int size, LONG nearEdge, LONG farEdge, int distance)
{
    long long end = (long long)start + size;
    if (llabs((long long)start - nearEdge) <= distance)
        return nearEdge;
    if (llabs(end - farEdge) <= distance) {
        long long moved = (long long)farEdge - size;
        return moved < INT_MIN ? INT_MIN : moved > INT_MAX ? INT_MAX : (int)moved;
    }
    return start;
}

// Mode 1 snaps to the edges of the screen (monitor) the proposal is on; any other mode to
// that screen's work area. A proposal that does not move the window is left alone.
void SnapWindowToEdge(WINDOWPOS *proposal, int distance, int mode)
{
    traceCall("SnapWindowToEdge", "pii", proposal, distance, mode);
    if (!proposal || distance < 0 || (proposal->flags & SWP_NOMOVE))
        return;
    int width = proposal->cx, height = proposal->cy;
    RECT current;
    if ((proposal->flags & SWP_NOSIZE) && GetWindowRect(proposal->hwnd, &current)) {
        width = current.right - current.left;
        height = current.bottom - current.top;
    }
    long long right = (long long)proposal->x + width, bottom = (long long)proposal->y + height;
    RECT area = { proposal->x, proposal->y,
                  (LONG)(right > LONG_MAX ? LONG_MAX : right),
                  (LONG)(bottom > LONG_MAX ? LONG_MAX : bottom) };
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT &edges = (mode == 1) ? monitor.rcMonitor : monitor.rcWork;
    proposal->x = snapAxis(proposal->x, width, edges.left, edges.right, distance);
    proposal->y = snapAxis(proposal->y, height, edges.top, edges.bottom, distance);
}

void MakeSticky(HWND window)
{
    traceCall("MakeSticky", "p", window);
    if (!IsWindow(window))
        return;
    for (int i = 0; i < stickyCount; i++)
        if (stickyWindows[i] == window)
            return;
    if (stickyCount < HOST_MAX_STICKY)
        stickyWindows[stickyCount++] = window;
}

void RemoveSticky(HWND window)
{
    traceCall("RemoveSticky", "p", window);
    for (int i = 0; i < stickyCount; i++)
        if (stickyWindows[i] == window) {
            for (int j = i + 1; j < stickyCount; j++)
                stickyWindows[j - 1] = stickyWindows[j];
            stickyCount--;
            return;
        }
}

int hostStickyWindows(HWND *windows, int capacity)
{
    for (int i = 0; i < stickyCount && i < capacity; i++)
        windows[i] = stickyWindows[i];
    return stickyCount;
}

void stickyClear(void)
{
    stickyCount = 0;
}
