// The module's boundary with the host: start and stop, and the entry point.
#include "host_api.h"
#include "identity.h"
#include "placement.h"
#include "plugin_api.h"
#include "plugin_state.h"
#include "settings.h"
#include "text.h"
#include "window_proc.h"

static void showStartError(const char *text)
{
    MessageBoxA(hwndHost, text, PLUGIN_TITLE, MB_OK | MB_ICONERROR | MB_TOPMOST);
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
    windowClass.lpszClassName = PLUGIN_WINDOW_CLASS;
    if (!RegisterClassA(&windowClass)) {
        showStartError("Error registering window class");
        return 1;
    }

    state = PluginState();
    loadSettings();
    loadStyle();

    state.hwndPlugin = CreateWindowExA(WS_EX_TOOLWINDOW, PLUGIN_WINDOW_CLASS, NULL,
                                       WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                       0, 0, 0, 0, NULL, NULL, hInstance, NULL);
    if (!state.hwndPlugin) {
        // Fail the start rather than run without a window: the host hears it from the result
        // (quenmoor.exe names the plug-in that did not start). The start guard stays set.
        if (state.hFont)
            DeleteObject(state.hFont);
        state.hFont = NULL;
        UnregisterClassA(PLUGIN_WINDOW_CLASS, hInstance);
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
    // Only a running plug-in stops. A second endPlugin, or one after a start that failed or
    // never came, does nothing at all: its window and font are gone already, and their handles
    // may since name someone else's.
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
    UnregisterClassA(PLUGIN_WINDOW_CLASS, instance);
}

// No C runtime start-up: the plug-in has no constructors and allocates nothing.
extern "C" BOOL WINAPI DllEntry(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
