// hostprobe.dll: the small plug-in of the host program's own tests, not the example. It keeps
// one window subscribed to command texts and reloads, reads and writes a few settings, builds
// a menu of each kind of item, and on command does what plug-ins do to a host: runs a message
// loop of its own that throws WM_QUIT away, faults in its window procedure, opens a message
// box, or asks a question in its stop. Built once more as faulty.dll (PROBE_FAULTS_AT_START),
// which faults in beginPluginEx.
//
// It takes its name from its file: a copy named probe2.dll answers "@probe2." and keeps
// probe2.rc, so that tests can run several. Its settings, read at the start and at each
// reload (keys "hostprobe.KEY:"):
//   value         a text, shown as the window's title
//   flag, number  a boolean and a number from 0 to 255, shown in the menu
//   x, y, width, height   the window's place and size (10, 10, 80, 40)
//   shown         true: the window is visible (it is hidden otherwise)
// Its window docks in the slit it is started with, and is resized in it at a reload.
// Commands, "@NAME." and:
//   set TEXT      writes TEXT under value:, and shows it
//   flag [true|false]   writes flag: (without a word, the other value)
//   number N      writes N under number:
//   set, flag and number then refresh the menu, as an open menu shows the new values
//   menu          opens the menu (a right-click on the window does too): the title, then
//                 "Name the value" (a text item: set), a submenu "Options" with "Flag" (ticked
//                 when flag is true: flag) and "Number" (0 to 255: number), a separator and
//                 "About" (about)
//   about         opens a message box, "hostprobe" / "About", and returns once it is closed
//   undock        leaves the slit
//   dialogLoop    opens a modeless dialog and runs a loop until it is gone, dropping WM_QUIT
//   spinLoop      runs a loop that never ends on its own, dropping WM_QUIT
//   fault         writes through a null pointer in the window procedure
//   faultAtStop   the stop does that, after its write
//   askAtStop     the stop asks "Stop now?" (Yes/No) and writes the answer under answer:
// The stop writes "yes" under stopped: before anything else, and calls no host function after
// it unless it asks.
#include "host_api.h"
#include "plugin_api.h"

#include <stdlib.h>
#include <string.h>

#define PROBE_CLASS "hostprobe"

enum { VALUE_SIZE = 1024 };

static HINSTANCE probeInstance;
static HWND      hostWindow;
static HWND      probeWindow;
static HWND      probeSlit;    // the slit the window is docked in, or null
static char      rcPath[MAX_PATH];
static char      probeName[MAX_PATH];  // NAME, the menu's title
static char      prefix[MAX_PATH + 2]; // "@NAME."
static char      value[VALUE_SIZE];
static bool      flag;
static int       number;
static bool      askAtStop;
static bool      faultAtStop;
static const UINT probeMessages[] = { HOST_MSG_COMMAND, HOST_MSG_RELOAD, 0 };
static int *volatile nowhere; // null: a write through it faults

// The module's file name without its folder and extension.
static void moduleName(HINSTANCE instance, char *name, size_t size)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(instance, path, sizeof path);
    path[sizeof path - 1] = '\0';
    const char *start = strrchr(path, '\\') ? strrchr(path, '\\') + 1 : path;
    lstrcpynA(name, start, (int)size);
    if (char *dot = strrchr(name, '.'))
        *dot = '\0';
}

// The host's choice of file when it has one, else the file beside the module.
static void findSettingsFile(HINSTANCE instance, const char *name)
{
    char fileName[MAX_PATH];
    lstrcpynA(fileName, name, MAX_PATH - 4);
    lstrcatA(fileName, ".rc");
    FindRCFileFn find = (FindRCFileFn)(void *)GetProcAddress(GetModuleHandleA(NULL), "FindRCFile");
    if (find && find(rcPath, fileName, instance))
        return;
    DWORD n = GetModuleFileNameA(instance, rcPath, sizeof rcPath);
    char *dot = n > 4 && n < sizeof rcPath ? strrchr(rcPath, '.') : NULL;
    if (dot)
        lstrcpyA(dot, ".rc");
    else
        rcPath[0] = '\0';
}

// prefix and word, as the command a menu item sends.
static void commandOf(const char *word, char *command, size_t size)
{
    lstrcpynA(command, prefix, (int)size);
    size_t length = strlen(command);
    lstrcpynA(command + length, word, (int)(size - length));
}

static void showMenu(bool popup)
{
    char set[MAX_PATH + 8], flagCommand[MAX_PATH + 8], numberCommand[MAX_PATH + 8],
        about[MAX_PATH + 8];
    commandOf("set", set, sizeof set);
    commandOf("flag", flagCommand, sizeof flagCommand);
    commandOf("number", numberCommand, sizeof numberCommand);
    commandOf("about", about, sizeof about);
    Menu *menu = MakeNamedMenu(probeName, "hostprobe_IDMain", popup);
    Menu *options = MakeNamedMenu("Options", "hostprobe_IDOptions", popup);
    MakeMenuItemString(menu, "Name the value", set, value);
    MakeMenuItem(options, "Flag", flagCommand, flag);
    MakeMenuItemInt(options, "Number", numberCommand, number, 0, 255);
    MakeSubmenu(menu, options, "Options");
    MakeMenuNOP(menu, NULL);
    MakeMenuItem(menu, "About", about, false);
    ShowMenu(menu);
}

static void readSettings(void)
{
    const char *text = ReadString(rcPath, "hostprobe.value:", "");
    lstrcpynA(value, text ? text : "", sizeof value);
    flag = ReadBool(rcPath, "hostprobe.flag:", false);
    number = ReadInt(rcPath, "hostprobe.number:", 0);
}

// The window where the settings put it; docked, only its size, and the slit lays it out.
static void placeWindow(void)
{
    int x = ReadInt(rcPath, "hostprobe.x:", 10);
    int y = ReadInt(rcPath, "hostprobe.y:", 10);
    int width = ReadInt(rcPath, "hostprobe.width:", 80);
    int height = ReadInt(rcPath, "hostprobe.height:", 40);
    bool shown = ReadBool(rcPath, "hostprobe.shown:", false);
    SetWindowTextA(probeWindow, value);
    if (probeSlit) {
        SetWindowPos(probeWindow, NULL, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(probeSlit, SLIT_MSG_RELAYOUT, 0, (LPARAM)probeWindow);
        return;
    }
    SetWindowPos(probeWindow, NULL, x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

static void runDialogLoop(HWND owner)
{
    HWND dialog = CreateWindowExA(0, "#32770", "hostprobe dialog", WS_POPUP, 0, 0, 10, 10, owner,
                                  NULL, probeInstance, NULL);
    MSG message;
    while (IsWindow(dialog)) {
        if (GetMessageA(&message, NULL, 0, 0) <= 0)
            continue; // WM_QUIT thrown away
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

static void runSpinLoop(void)
{
    MSG message;
    for (;;) {
        if (GetMessageA(&message, NULL, 0, 0) <= 0)
            continue; // WM_QUIT thrown away
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

static void onCommand(HWND window, const char *text)
{
    size_t length = strlen(prefix);
    if (!text || _strnicmp(text, prefix, length) != 0)
        return;
    const char *word = text + length;
    if (_strnicmp(word, "set ", 4) == 0) {
        lstrcpynA(value, word + 4, sizeof value);
        WriteString(rcPath, "hostprobe.value:", value);
        SetWindowTextA(probeWindow, value);
        showMenu(false);
    } else if (_strnicmp(word, "flag", 4) == 0 && (!word[4] || word[4] == ' ')) {
        flag = word[4] ? _stricmp(word + 5, "true") == 0 : !flag;
        WriteBool(rcPath, "hostprobe.flag:", flag);
        showMenu(false);
    } else if (_strnicmp(word, "number ", 7) == 0) {
        number = (int)strtol(word + 7, NULL, 10);
        WriteInt(rcPath, "hostprobe.number:", number);
        showMenu(false);
    } else if (_stricmp(word, "menu") == 0)
        showMenu(true);
    else if (_stricmp(word, "about") == 0)
        MessageBoxA(NULL, "hostprobe", "About", MB_OK | MB_TOPMOST);
    else if (_stricmp(word, "undock") == 0 && probeSlit) {
        SendMessageA(probeSlit, SLIT_MSG_UNDOCK, 0, (LPARAM)probeWindow);
        probeSlit = NULL;
    } else if (_stricmp(word, "dialogLoop") == 0)
        runDialogLoop(window);
    else if (_stricmp(word, "spinLoop") == 0)
        runSpinLoop();
    else if (_stricmp(word, "fault") == 0)
        *nowhere = 1;
    else if (_stricmp(word, "faultAtStop") == 0)
        faultAtStop = true;
    else if (_stricmp(word, "askAtStop") == 0)
        askAtStop = true;
}

static LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case HOST_MSG_COMMAND: onCommand(window, (const char *)lParam); return 0;
    case HOST_MSG_RELOAD:  readSettings(); placeWindow(); return 0;
    case WM_RBUTTONUP:     showMenu(true); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

extern "C" int beginPluginEx(HINSTANCE instance, HWND slit)
{
    probeInstance = instance;
    hostWindow = GetQXWnd();
    moduleName(instance, probeName, sizeof probeName);
    lstrcpyA(prefix, "@");
    lstrcatA(prefix, probeName);
    lstrcatA(prefix, ".");
    findSettingsFile(instance, probeName);
    readSettings();
#ifdef PROBE_FAULTS_AT_START
    *nowhere = 1;
#endif
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = probeProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = PROBE_CLASS;
    if (!RegisterClassA(&windowClass))
        return 1;
    probeWindow = CreateWindowExA(WS_EX_TOOLWINDOW, PROBE_CLASS, NULL, WS_POPUP, 0, 0, 0, 0,
                                  NULL, NULL, instance, NULL);
    SendMessageA(hostWindow, HOST_MSG_SUBSCRIBE, (WPARAM)probeWindow, (LPARAM)probeMessages);
    placeWindow();
    if (slit && SendMessageA(slit, SLIT_MSG_DOCK, 0, (LPARAM)probeWindow))
        probeSlit = slit;
    return 0;
}

extern "C" int beginPlugin(HINSTANCE instance)
{
    return beginPluginEx(instance, NULL);
}

extern "C" void endPlugin(HINSTANCE instance)
{
    WriteString(rcPath, "hostprobe.stopped:", "yes");
    if (faultAtStop)
        *nowhere = 1;
    if (askAtStop) {
        int answer = MessageBoxA(NULL, "Stop now?", "hostprobe", MB_YESNO | MB_TOPMOST);
        WriteString(rcPath, "hostprobe.answer:",
                    answer == IDYES ? "yes" : answer == IDNO ? "no" : "cancelled");
    }
    if (probeSlit)
        SendMessageA(probeSlit, SLIT_MSG_UNDOCK, 0, (LPARAM)probeWindow);
    probeSlit = NULL;
    SendMessageA(hostWindow, HOST_MSG_UNSUBSCRIBE, (WPARAM)probeWindow, (LPARAM)probeMessages);
    DestroyWindow(probeWindow);
    UnregisterClassA(PROBE_CLASS, instance);
}

extern "C" const char *pluginInfo(int)
{
    return "hostprobe";
}
