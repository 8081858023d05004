/*
 * Starts, paints and stops a window with the plug-in's host calls, so that its time can be set
 * against the plug-in's. One static state carries everything: baselineLoad clears it and loads the
 * module, baselineBegin fills it and shows the window, and the window procedure paints from it as
 * messages are pumped. baselineStop takes it all down, after a failed start as well. The names set
 * by baselineReadsAs lie outside that state, so they outlast each load.
 */
#include "baseline_window.h"

#include "host_api.h"
#include "host_text.h"
#include "plugin_api.h"

#include <string.h>

#define BASELINE_CLASS "qxBaseline"

// The module, the window, and the settings and style read the way the plug-in reads them.
struct BaselineState {
    HMODULE module;
    HWND    host;
    HWND    window;
    char    rcPath[MAX_PATH];
    int     xpos, ypos, width, height;
    bool    alphaEnabled;
    int     alphaValue;
    bool    alwaysOnTop, drawBorder, snapWindow, pluginToggle, useSlit;
    char    windowText[100];
    BYTE    style[300];
    HFONT   font;
};

static BaselineState baseline;

// The plug-in's names the baseline reads its settings by; kept across starts.
struct BaselineNames {
    char rcFile[MAX_PATH];   // NAME.rc
    char keyPrefix[64];      // e.g. qxsdk.
    char defaultText[100];   // the text without a setting: "NAME 0.2", as the plug-in's title
};

static BaselineNames names;

// Builds the texts in a local copy and assigns it only when every part fit, so a failure keeps the
// former names. For qxSDK they are "qxSDK.rc" and "qxSDK 0.2".
bool baselineReadsAs(const char *pluginName, const char *keyPrefix)
{
    BaselineNames named = {}; // empty texts, appended to
    bool fit = hostAppendText(named.rcFile, sizeof named.rcFile, pluginName) &&
               hostAppendText(named.rcFile, sizeof named.rcFile, ".rc") &&
               hostAppendText(named.keyPrefix, sizeof named.keyPrefix, keyPrefix) &&
               hostAppendText(named.defaultText, sizeof named.defaultText, pluginName) &&
               hostAppendText(named.defaultText, sizeof named.defaultText, " 0.2");
    if (fit)
        names = named;
    return fit;
}

// The plug-in's key for a setting: prefix, name, colon (the buffer holds the longest prefix).
static const char *settingKey(char *key, size_t size, const char *setting)
{
    hostCopyText(key, size, names.keyPrefix);
    hostAppendText(key, size, setting);
    hostAppendText(key, size, ":");
    return key;
}

// The zero ends the list. Subscribing and unsubscribing pass the same one.
static const UINT baselineMessages[] = { HOST_MSG_RELOAD, HOST_MSG_COMMAND, 0 };

// Copies the bytes, so the offset needs no alignment; it must leave room for a whole int within
// the 300 bytes, 296 at most.
static int styleInt(int offset)
{
    int value;
    memcpy(&value, baseline.style + offset, sizeof value);
    return value;
}

static void paintBaseline(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT rect = { 0, 0, baseline.width, baseline.height };
    MakeStyleGradient(dc, &rect, baseline.style, baseline.drawBorder);
    HGDIOBJ oldFont = SelectObject(dc, baseline.font);
    // With 2, 1 and 3 at these offsets the inset is 6 with a border and 3 without; in an 80 x 40
    // window the text then gets 6, 6 to 74, 34.
    int inset = styleInt(4) + styleInt(176) + (baseline.drawBorder ? styleInt(180) : 0);
    RECT textRect = { inset, inset, baseline.width - inset, baseline.height - inset };
    SetTextColor(dc, (COLORREF)styleInt(24));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, baseline.windowText, -1, &textRect,
              (UINT)styleInt(36) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    // The font must be out of the device context before baselineStop deletes it.
    SelectObject(dc, oldFont);
    EndPaint(window, &paint);
}

static LRESULT CALLBACK baselineWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // This runs inside CreateWindowExA, before baseline.window is set: use the window
        // parameter here, and have baseline.host set earlier.
        SendMessageA(baseline.host, HOST_MSG_SUBSCRIBE, (WPARAM)window, (LPARAM)baselineMessages);
        MakeSticky(window);
        return 0;
    case WM_DESTROY:
        RemoveSticky(window);
        SendMessageA(baseline.host, HOST_MSG_UNSUBSCRIBE, (WPARAM)window,
                     (LPARAM)baselineMessages);
        return 0;
    case WM_PAINT:
        paintBaseline(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static void readSettings(void)
{
    // Looked up in the running program by name; without it the path stays empty, as baselineLoad
    // left it.
    FindRCFileFn findRCFile =
        (FindRCFileFn)(void *)GetProcAddress(GetModuleHandleA(NULL), "FindRCFile");
    if (findRCFile)
        findRCFile(baseline.rcPath, names.rcFile, baseline.module);
    baseline.rcPath[MAX_PATH - 1] = '\0';
    const char *path = baseline.rcPath;
    // The longest name read here has 12 letters: with a prefix of 63, the colon and the terminator
    // that is 77 of 96 bytes.
    char key[sizeof names.keyPrefix + 32];
    const size_t n = sizeof key;
    // The bench compares the host calls of both starts, so these reads keep their order, including
    // those whose values have no use here.
    baseline.xpos = ReadInt(path, settingKey(key, n, "xpos"), 10);
    baseline.ypos = ReadInt(path, settingKey(key, n, "ypos"), 10);
    baseline.width = ReadInt(path, settingKey(key, n, "width"), 80);
    baseline.height = ReadInt(path, settingKey(key, n, "height"), 40);
    baseline.alphaEnabled = ReadBool(path, settingKey(key, n, "alphaEnabled"), false);
    baseline.alphaValue = ReadInt(path, settingKey(key, n, "alphaValue"), 192);
    baseline.alwaysOnTop = ReadBool(path, settingKey(key, n, "alwaysOntop"), true);
    baseline.drawBorder = ReadBool(path, settingKey(key, n, "drawBorder"), true);
    baseline.snapWindow = ReadBool(path, settingKey(key, n, "snapWindow"), true);
    baseline.pluginToggle = ReadBool(path, settingKey(key, n, "pluginToggle"), true);
    baseline.useSlit = ReadBool(path, settingKey(key, n, "useSlit"), true);
    const char *text = ReadString(path, settingKey(key, n, "windowText"), names.defaultText);
    hostCopyText(baseline.windowText, sizeof baseline.windowText, text);
}

static void placeWindow(void)
{
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // Below the plug-in's window: a covered window would paint nothing.
    int y = baseline.ypos + baseline.height + 20;
    // With ypos 10 and height 40 the window starts at 70. On a desktop 1080 high, ypos 1000 would
    // give 1060, which is pulled up to 1040 to keep the lower edge visible.
    if (y > desktop.bottom - baseline.height)
        y = desktop.bottom - baseline.height;
    SetWindowPos(baseline.window, baseline.alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST,
                 baseline.xpos, y, baseline.width, baseline.height,
                 SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    SetTransparency(baseline.window, baseline.alphaEnabled ? baseline.alphaValue : 255);
    InvalidateRect(baseline.window, NULL, FALSE);
}

bool baselineLoad(const char *modulePath)
{
    // Forgets any handles still held, so a running baseline has to be stopped before the next
    // load.
    memset(&baseline, 0, sizeof baseline);
    baseline.module = LoadLibraryA(modulePath);
    if (!baseline.module)
        return false;
    BeginPluginExFn begin = (BeginPluginExFn)(void *)GetProcAddress(baseline.module,
                                                                   "beginPluginEx");
    if (!begin || begin(baseline.module, NULL) != 0) {
        baselineStop();
        return false;
    }
    return true;
}

bool baselineBegin(void)
{
    if (!baseline.module)
        return false;
    baseline.host = GetQXWnd();
    // The result is dropped; the call is made because the plug-in's start makes it.
    GetQXVersion();

    WNDCLASSA windowClass = {};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = baselineWndProc;
    // The class belongs to the loaded module, though its procedure lies in the bench; baselineStop
    // unregisters it with the same handle.
    windowClass.hInstance = baseline.module;
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.lpszClassName = BASELINE_CLASS;
    if (!RegisterClassA(&windowClass)) {
        FreeLibrary(baseline.module);
        baseline.module = NULL;
        return false;
    }

    readSettings();
    memcpy(baseline.style, GetSettingPtr(HOST_SETTING_STYLE), sizeof baseline.style);
    baseline.font = CreateStyleFont(baseline.style);

    // Created hidden and without size, then placed before it is shown. The first paint comes
    // later, when the caller pumps messages.
    baseline.window = CreateWindowExA(WS_EX_TOOLWINDOW, BASELINE_CLASS, NULL,
                                      WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                      NULL, NULL, baseline.module, NULL);
    if (!baseline.window) {
        baselineStop();
        return false;
    }
    placeWindow();
    ShowWindow(baseline.window, SW_SHOWNA);
    return true;
}

HWND baselineWindow(void)
{
    return baseline.window;
}

// The window goes first: its WM_DESTROY still needs the host, and its class cannot be unregistered
// while it exists. Unloading a DLL does not remove its classes, so that comes before FreeLibrary.
// Cleared handles let a second call do nothing.
void baselineStop(void)
{
    if (baseline.window)
        DestroyWindow(baseline.window);
    baseline.window = NULL;
    if (baseline.font)
        DeleteObject(baseline.font);
    baseline.font = NULL;
    if (baseline.module) {
        UnregisterClassA(BASELINE_CLASS, baseline.module);
        FreeLibrary(baseline.module);
    }
    baseline.module = NULL;
}
