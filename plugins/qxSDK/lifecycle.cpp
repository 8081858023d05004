// The module's boundary with the host: the exports, start and stop, the About box, and the
// window procedure that hands each message to the handler of its concern.
#include "commands.h"
#include "config_menu.h"
#include "host_api.h"
#include "lifecycle.h"
#include "move_size.h"
#include "paint.h"
#include "placement.h"
#include "plugin_api.h"
#include "plugin_state.h"
#include "text.h"

#define AUTHOR_NAME  "The qxSDK developers"
#define AUTHOR_EMAIL "qxsdk@example.org"
#define PROJECT_URL  "https://qxsdk.example.org/"
#define RELEASE_DATE "2009-05-20"
#define COPYRIGHT_YEARS "2009"

// Stays valid while the module is loaded: the host keeps the pointer until we unsubscribe.
static const UINT subscribedMessages[] = { HOST_MSG_RELOAD, HOST_MSG_COMMAND, 0 };

static void showStartError(const char *text)
{
    MessageBoxA(hwndHost, text, PLUGIN_TITLE, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

void showAboutBox(void)
{
    char text[1000];
    formatText(text, sizeof text,
               "%s - A plugin example for Quenmoor for Windows.\n\xA9 %s %s\n%s",
               PLUGIN_TITLE, COPYRIGHT_YEARS, AUTHOR_EMAIL, PROJECT_URL);
    MessageBoxA(NULL, text, "About", MB_OK | MB_TOPMOST);
}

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

static LRESULT CALLBACK pluginWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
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

int beginPluginEx(HINSTANCE instance, HWND slit)
{
    if (hwndHost) {
        showStartError("Do not load me twice!");
        return 1;
    }
    hwndHost = GetQXWnd();
    hInstance = instance;
    hwndSlit = slit;
    const char *version = GetQXVersion();
    hostIsTessik = version && equalsIgnoreCaseN(version, "Tessik", 6);

    WNDCLASSA windowClass = {};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = pluginWndProc;
    windowClass.hInstance = hInstance;
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.lpszClassName = PLUGIN_NAME;
    if (!RegisterClassA(&windowClass)) {
        showStartError("Error registering window class");
        return 1;
    }

    state = PluginState();
    loadSettings();
    loadStyle();

    state.hwndPlugin = CreateWindowExA(WS_EX_TOOLWINDOW, PLUGIN_NAME, NULL,
                                       WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                       0, 0, 0, 0, NULL, NULL, hInstance, NULL);
    if (!state.hwndPlugin) {
        // Say so rather than run without a window; the start guard stays set.
        if (state.hFont)
            DeleteObject(state.hFont);
        state.hFont = NULL;
        UnregisterClassA(PLUGIN_NAME, hInstance);
        return 1;
    }
    state.isRunning = true;
    applyPlacement();
    ShowWindow(state.hwndPlugin, SW_SHOWNA);
    return 0;
}

int beginPlugin(HINSTANCE instance)
{
    return beginPluginEx(instance, NULL);
}

void endPlugin(HINSTANCE instance)
{
    // A second stop must not destroy a window or font whose handle may since have been reused.
    if (!state.isRunning)
        return;
    state.isRunning = false;
    // Null when the window is gone already: then neither the slit nor anyone else is told.
    if (state.hwndPlugin) {
        if (state.isInSlit)
            SendMessageA(hwndSlit, SLIT_MSG_UNDOCK, 0, (LPARAM)state.hwndPlugin);
        DestroyWindow(state.hwndPlugin);
    }
    if (state.hFont)
        DeleteObject(state.hFont);
    state.hFont = NULL;
    UnregisterClassA(PLUGIN_NAME, instance);
}

const char *pluginInfo(int field)
{
    switch (field) {
    case 1: return PLUGIN_NAME;
    case 2: return PLUGIN_VERSION;
    case 3: return AUTHOR_NAME;
    case 4: return RELEASE_DATE;
    case 5: return PROJECT_URL;
    case 6: return AUTHOR_EMAIL;
    }
    return PLUGIN_TITLE;
}

// No C runtime start-up: the plug-in has no constructors and allocates nothing.
extern "C" BOOL WINAPI DllEntry(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
