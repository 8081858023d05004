#include "window_proc.h"

#include "about.h"
#include "commands.h"
#include "config_menu.h"
#include "host_api.h"
#include "move_size.h"
#include "paint.h"
#include "placement.h"
#include "plugin_state.h"
#include "settings.h"

// Stays valid while the module is loaded: the host keeps the pointer until we unsubscribe.
static const UINT subscribedMessages[] = { HOST_MSG_RELOAD, HOST_MSG_COMMAND, 0 };

static LRESULT onCreate(HWND window)
{
    // hwndPlugin is not set yet: CreateWindowEx has not returned.
    SendMessageA(hwndHost, HOST_MSG_SUBSCRIBE, (WPARAM)window, (LPARAM)subscribedMessages);
    MakeSticky(window);
    return 0;
}

static LRESULT onDestroy(HWND window)
{
    // Whoever destroys the window (endPlugin, or its parent going after someone re-parented
    // it), the handle is no longer ours: it may soon name another window.
    state.hwndPlugin = NULL;
    RemoveSticky(window);
    SendMessageA(hwndHost, HOST_MSG_UNSUBSCRIBE, (WPARAM)window, (LPARAM)subscribedMessages);
    return 0;
}

static LRESULT onReload(void)
{
    loadSettings();
    loadStyle();
    applyPlacement();
    return 0;
}

// A smaller screen may have left the window off it. Placed again from the saved position, as
// a reload places it, so that it returns there when the screen grows back; the clamped
// position is not saved. A move or resize under way places the window when it ends.
static LRESULT onDisplayChange(void)
{
    if (!state.isMoving) {
        loadPosition();
        applyPlacement();
    }
    return 0;
}

LRESULT CALLBACK pluginWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:            return onCreate(window);
    case WM_DESTROY:           return onDestroy(window);
    case WM_PAINT:             return onPaint(window);
    case WM_CLOSE:             return 0; // only endPlugin destroys the window
    case WM_WINDOWPOSCHANGING: return onWindowPosChanging((WINDOWPOS *)lParam);
    case WM_WINDOWPOSCHANGED:  return onWindowPosChanged((const WINDOWPOS *)lParam);
    case WM_LBUTTONDOWN:       return onLeftButtonDown(window);
    case WM_LBUTTONUP:         return 0;
    case WM_LBUTTONDBLCLK:     showAboutBox(); return 0;
    case WM_RBUTTONUP:         showConfigMenu(true); return 0;
    case WM_ENTERSIZEMOVE:     return onEnterSizeMove();
    case WM_EXITSIZEMOVE:      return onExitSizeMove(window);
    case MSG_MOVE_SIZE_ENDED:  return onMoveSizeEnded(window);
    case WM_DISPLAYCHANGE:     return onDisplayChange();
    case HOST_MSG_RELOAD:      return onReload();
    case HOST_MSG_COMMAND:     return onCommand(lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
