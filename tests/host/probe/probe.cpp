// hostprobe.dll: a small plug-in of the host program's own tests, not the example. It keeps
// one hidden window subscribed to command texts, reads and writes one setting, and on command
// does what plug-ins do to a host: runs a message loop of its own that throws WM_QUIT away,
// faults in its window procedure, or asks a question in its stop. Built once more as
// faulty.dll (PROBE_FAULTS_AT_START), which faults in beginPluginEx.
//
// It takes its name from its file: a copy named probe2.dll answers "@probe2." and keeps
// probe2.rc, so that tests can run several. Commands, "@NAME." and:
//   set TEXT      writes TEXT under hostprobe.value:
//   dialogLoop    opens a modeless dialog and runs a loop until it is gone, dropping WM_QUIT
//   spinLoop      runs a loop that never ends on its own, dropping WM_QUIT
//   fault         writes through a null pointer in the window procedure
//   faultAtStop   the stop does that, after its write
//   menu          opens a menu with one text item, "Name the value", that sets the value
//   askAtStop     the stop asks "Stop now?" (Yes/No) and writes the answer under hostprobe.answer:
// The stop writes "yes" under hostprobe.stopped: before anything else.
#include "host_api.h"
#include "plugin_api.h"

#include <string.h>

#define PROBE_CLASS "hostprobe"

static HINSTANCE probeInstance;
static HWND      probeWindow;
static char      rcPath[MAX_PATH];
static char      prefix[MAX_PATH + 2]; // "@NAME."
static bool      askAtStop;
static bool      faultAtStop;
static const UINT probeMessages[] = { HOST_MSG_COMMAND, 0 };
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

static void showMenu(void)
{
    char command[MAX_PATH + 8];
    lstrcpyA(command, prefix);
    lstrcatA(command, "set");
    Menu *menu = MakeNamedMenu(prefix + 1, "hostprobe_IDMain", true);
    MakeMenuItemString(menu, "Name the value", command, ReadString(rcPath, "hostprobe.value:", ""));
    ShowMenu(menu);
}

static void onCommand(HWND window, const char *text)
{
    size_t length = strlen(prefix);
    if (!text || _strnicmp(text, prefix, length) != 0)
        return;
    const char *word = text + length;
    if (_strnicmp(word, "set ", 4) == 0)
        WriteString(rcPath, "hostprobe.value:", word + 4);
    else if (_stricmp(word, "dialogLoop") == 0)
        runDialogLoop(window);
    else if (_stricmp(word, "spinLoop") == 0)
        runSpinLoop();
    else if (_stricmp(word, "fault") == 0)
        *nowhere = 1;
    else if (_stricmp(word, "menu") == 0)
        showMenu();
    else if (_stricmp(word, "faultAtStop") == 0)
        faultAtStop = true;
    else if (_stricmp(word, "askAtStop") == 0)
        askAtStop = true;
}

static LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HOST_MSG_COMMAND) {
        onCommand(window, (const char *)lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

extern "C" int beginPluginEx(HINSTANCE instance, HWND)
{
    probeInstance = instance;
    char name[MAX_PATH];
    moduleName(instance, name, sizeof name);
    lstrcpyA(prefix, "@");
    lstrcatA(prefix, name);
    lstrcatA(prefix, ".");
    findSettingsFile(instance, name);
    ReadString(rcPath, "hostprobe.value:", "");
#ifdef PROBE_FAULTS_AT_START
    *nowhere = 1;
#endif
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = probeProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = PROBE_CLASS;
    if (!RegisterClassA(&windowClass))
        return 1;
    probeWindow = CreateWindowExA(WS_EX_TOOLWINDOW, PROBE_CLASS, NULL, WS_POPUP, 0, 0, 0, 0,
                                  NULL, NULL, instance, NULL);
    SendMessageA(GetQXWnd(), HOST_MSG_SUBSCRIBE, (WPARAM)probeWindow, (LPARAM)probeMessages);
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
    SendMessageA(GetQXWnd(), HOST_MSG_UNSUBSCRIBE, (WPARAM)probeWindow, (LPARAM)probeMessages);
    DestroyWindow(probeWindow);
    UnregisterClassA(PROBE_CLASS, instance);
}

extern "C" const char *pluginInfo(int)
{
    return "hostprobe";
}
