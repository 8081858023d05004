#include "placement.h"

#include "host_api.h"
#include "plugin_state.h"

int32_t saturateToInt32(int64_t value)
{
    if (value < INT32_MIN)
        return INT32_MIN;
    if (value > INT32_MAX)
        return INT32_MAX;
    return (int32_t)value;
}

int32_t clampToRange(int32_t value, int32_t lower, int32_t upper)
{
    if (value < lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

void invalidateContent(void)
{
    InvalidateRect(state.hwndPlugin, NULL, FALSE);
}

static void placeDocked(void)
{
    SetWindowPos(state.hwndPlugin, NULL, 0, 0, state.width, state.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    if (state.isInSlit) {
        SendMessageA(hwndSlit, SLIT_MSG_RELAYOUT, 0, (LPARAM)state.hwndPlugin);
        return;
    }
    SetTransparency(state.hwndPlugin, 255);
    state.isInSlit = true;
    SendMessageA(hwndSlit, SLIT_MSG_DOCK, 0, (LPARAM)state.hwndPlugin);
}

static void placeFloating(void)
{
    if (state.isInSlit) {
        SendMessageA(hwndSlit, SLIT_MSG_UNDOCK, 0, (LPARAM)state.hwndPlugin);
        state.isInSlit = false;
    }

    // The z-order is touched only when the wanted band differs from the one last applied.
    HWND insertAfter = NULL;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING;
    if (state.alwaysOnTop != state.isOnTop) {
        state.isOnTop = state.alwaysOnTop;
        insertAfter = state.alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST;
        flags &= ~SWP_NOZORDER;
    }

    // Kept on the monitor the window lies on (or the nearest), taskbar or not: with one
    // monitor that is the desktop window's rectangle. With no screen known at all, it goes
    // where the settings say rather than onto a made-up one.
    RECT wanted = { state.xpos, state.ypos,
                    saturateToInt32((int64_t)state.xpos + state.width),
                    saturateToInt32((int64_t)state.ypos + state.height) };
    MONITORINFO monitor;
    monitor.cbSize = sizeof monitor;
    RECT *screen = &monitor.rcMonitor;
    if (GetMonitorInfoA(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &monitor) ||
        GetWindowRect(GetDesktopWindow(), screen)) {
        int32_t right = saturateToInt32((int64_t)screen->right - state.width);
        int32_t bottom = saturateToInt32((int64_t)screen->bottom - state.height);
        state.xpos = clampToRange(state.xpos, screen->left, right);
        state.ypos = clampToRange(state.ypos, screen->top, bottom);
    }

    SetWindowPos(state.hwndPlugin, insertAfter, state.xpos, state.ypos, state.width, state.height,
                 flags);
    SetTransparency(state.hwndPlugin, state.alphaEnabled ? state.alphaValue : 255);
}

void applyPlacement(void)
{
    if (state.useSlit && hwndSlit)
        placeDocked();
    else
        placeFloating();
    invalidateContent();
}
