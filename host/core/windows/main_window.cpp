// The host's hidden main window. Its procedure only routes: subscriptions, editor requests and
// command texts are handled by the files of those names.
#include "windows/main_window.h"

#include "host_program.h"
#include "quit.h"
#include "trace.h"
#include "messages/command_transport.h"
#include "messages/editor_request.h"
#include "messages/subscriptions.h"
#include "records/recording.h"
#include "windows/slit.h"

static HWND mainWindow;

HWND GetQXWnd(void)
{
    traceCall("GetQXWnd", ">p", mainWindow);
    return mainWindow;
}

HWND hostMainWindow(void)
{
    return mainWindow;
}

// The work area changes when a taskbar or a shell claims an edge of the screen.
static LRESULT onSettingChange(WPARAM which)
{
    if (which == SPI_SETWORKAREA)
        slitScreenChanged();
    return 0;
}


static bool isRecorded(UINT message)
{
    return (message >= 10000 && message < 12000) || message == WM_COPYDATA || message == WM_CLOSE;
}

static LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (isRecorded(message))
        recordMessage(HOST_RECEIVER_MAIN, message, wParam, lParam);
    switch (message) {
    case HOST_MSG_SUBSCRIBE:   return subscriptionsChange((HWND)wParam, (const UINT *)lParam, true);
    case HOST_MSG_UNSUBSCRIBE: return subscriptionsChange((HWND)wParam, (const UINT *)lParam, false);
    case HOST_MSG_OPEN_EDITOR: return editorRequestOnOpen(wParam, (const char *)lParam);
    case WM_COPYDATA:          return transportOnCopyData((const COPYDATASTRUCT *)lParam);
    case HOST_POSTED_COMMAND:
    case HOST_POSTED_RELOAD:   return transportOnPosted(message);
    case WM_CLOSE:             quitByOption(); return 0; // the program stops the plug-ins first
    case WM_QUERYENDSESSION:   return TRUE;
    case WM_ENDSESSION:        return quitOnEndSession(wParam);
    case WM_DISPLAYCHANGE:     slitScreenChanged(); return 0;
    case WM_SETTINGCHANGE:     return onSettingChange(wParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool mainWindowStart(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = HOST_MAIN_CLASS;
    if (!RegisterClassExA(&windowClass))
        return false;
    // A hidden top-level window, not a message-only one: other programs find it by class and
    // title (hostFindRunning).
    char title[sizeof HOST_MAIN_TITLE + HOST_NAME_SIZE];
    hostMainTitle(hostOptions.name, title, sizeof title);
    mainWindow = CreateWindowExA(WS_EX_TOOLWINDOW, HOST_MAIN_CLASS, title, WS_POPUP, 0, 0, 0, 0,
                                 NULL, NULL, instance, NULL);
    if (!mainWindow) {
        UnregisterClassA(HOST_MAIN_CLASS, instance);
        return false;
    }
    transportAttach(mainWindow);
    return true;
}

void mainWindowStop(void)
{
    if (!mainWindow)
        return;
    transportDetach();
    HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(mainWindow, GWLP_HINSTANCE);
    HWND window = mainWindow;
    mainWindow = NULL;
    DestroyWindow(window);
    UnregisterClassA(HOST_MAIN_CLASS, instance);
    subscriptionsClear();
}
