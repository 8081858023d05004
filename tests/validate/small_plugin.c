/* A plug-in as small as this host allows, written as an author outside this tree would, in
 * one C file that knows nothing of the tree's headers: a window that shows a grey box and
 * ignores every command. Built by validate_small_plugins.cmake straight with the compiler,
 * once as it is and once with each mistake below, for the validator to find:
 *   SMALL_TIMER_LEFT_RUNNING     a thread timer set at start is never killed
 *   SMALL_FAULT_AT_START         beginPluginEx writes through a null pointer
 *   SMALL_NO_END_PLUGIN          endPlugin is not exported
 * and with SMALL_WIDE in wide texts, as a Visual Studio project builds by default (a
 * correct plug-in all the same).
 */
#ifdef SMALL_WIDE
#define UNICODE
#define _UNICODE
#endif
#include <windows.h>

#define HOST_MSG_SUBSCRIBE   10001
#define HOST_MSG_UNSUBSCRIBE 10002
#define HOST_MSG_RELOAD      10103
#define HOST_MSG_COMMAND     10901

__declspec(dllimport) HWND GetQXWnd(void);
__declspec(dllimport) void MakeSticky(HWND window);
__declspec(dllimport) void RemoveSticky(HWND window);

#define EXPORT __declspec(dllexport)

static const TCHAR CLASS_NAME[] = TEXT("smallPlugin");
/* The host may keep this list: it lives as long as the module. */
static UINT hostMessages[] = { HOST_MSG_RELOAD, HOST_MSG_COMMAND, 0 };
static HWND host;
static HWND window;
#ifdef SMALL_FAULT_AT_START
/* Null, though the compiler cannot know it. */
static int *volatile nowhere;
#endif

static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        SendMessage(host, HOST_MSG_SUBSCRIBE, (WPARAM)hwnd, (LPARAM)hostMessages);
        MakeSticky(hwnd);
        return 0;
    case WM_DESTROY:
        RemoveSticky(hwnd);
        SendMessage(host, HOST_MSG_UNSUBSCRIBE, (WPARAM)hwnd, (LPARAM)hostMessages);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        FillRect(dc, &paint.rcPaint, (HBRUSH)(COLOR_BTNSHADOW + 1));
        EndPaint(hwnd, &paint);
        return 0;
    }
    case HOST_MSG_RELOAD:
    case HOST_MSG_COMMAND: /* no commands: the text is never read */
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

#ifdef SMALL_TIMER_LEFT_RUNNING
static int ticks;

static void CALLBACK tick(HWND hwnd, UINT message, UINT_PTR id, DWORD time)
{
    (void)hwnd, (void)message, (void)id, (void)time;
    ticks++;
}
#endif

EXPORT int beginPluginEx(HINSTANCE instance, HWND slit)
{
    WNDCLASS windowClass;
    (void)slit;
#ifdef SMALL_FAULT_AT_START
    *nowhere = 1;
#endif
    if (host) {
        MessageBox(host, TEXT("Started already."), CLASS_NAME, MB_OK | MB_ICONERROR | MB_TOPMOST);
        return 1;
    }
    host = GetQXWnd();
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.lpszClassName = CLASS_NAME;
    if (!RegisterClass(&windowClass))
        return 1;
    window = CreateWindowEx(WS_EX_TOOLWINDOW, CLASS_NAME, NULL, WS_POPUP, 40, 40, 80, 24, NULL,
                            NULL, instance, NULL);
    if (!window) {
        UnregisterClass(CLASS_NAME, instance);
        return 1;
    }
    ShowWindow(window, SW_SHOWNA);
#ifdef SMALL_TIMER_LEFT_RUNNING
    SetTimer(NULL, 0, 50, tick);
#endif
    return 0;
}

EXPORT int beginPlugin(HINSTANCE instance)
{
    return beginPluginEx(instance, NULL);
}

#ifndef SMALL_NO_END_PLUGIN
EXPORT
#endif
void endPlugin(HINSTANCE instance)
{
    DestroyWindow(window);
    window = NULL;
    UnregisterClass(CLASS_NAME, instance);
}

EXPORT const char *pluginInfo(int field)
{
    return field == 1 ? "small" : "small 1.0";
}
