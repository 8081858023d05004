#include "plugin_calls.h"

#include "import_patch.h"

#include <algorithm>

PluginCalls    pluginCalls;
PluginSteering pluginSteering;
std::vector<std::string> pluginClassNames;

void resetPluginCalls(void)
{
    pluginCalls = PluginCalls();
}

static void logCall(const char *name, INT_PTR a, INT_PTR b = 0, INT_PTR c = 0,
                    const char *text = NULL)
{
    pluginCalls.log.push_back({ name, a, b, c, text ? text : "", 0 });
}

// A class named by an atom has no text to show.
static const char *className(LPCSTR name)
{
    return IS_INTRESOURCE(name) ? "#atom" : name;
}

typedef int (WINAPI *MessageBoxFn)(HWND, LPCSTR, LPCSTR, UINT);
typedef HWND (WINAPI *CreateWindowExFn)(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND,
                                        HMENU, HINSTANCE, LPVOID);
typedef BOOL (WINAPI *DestroyWindowFn)(HWND);
typedef ATOM (WINAPI *RegisterClassFn)(const WNDCLASSA *);
typedef BOOL (WINAPI *UnregisterClassFn)(LPCSTR, HINSTANCE);
typedef BOOL (WINAPI *ShowWindowFn)(HWND, int);
typedef BOOL (WINAPI *SetWindowPosFn)(HWND, HWND, int, int, int, int, UINT);
typedef LRESULT (WINAPI *SendMessageFn)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (WINAPI *PostMessageFn)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (WINAPI *DeleteObjectFn)(HGDIOBJ);
typedef HGDIOBJ (WINAPI *SelectObjectFn)(HDC, HGDIOBJ);
typedef HFONT (*CreateStyleFontFn)(void *);
typedef void (*StickyFn)(HWND);
typedef void (*SetTransparencyFn)(HWND, int);

static CreateWindowExFn  realCreateWindowEx;
static DestroyWindowFn   realDestroyWindow;
static RegisterClassFn   realRegisterClass;
static UnregisterClassFn realUnregisterClass;
static ShowWindowFn      realShowWindow;
static SetWindowPosFn    realSetWindowPos;
static SendMessageFn     realSendMessage;
static PostMessageFn     realPostMessage;
static DeleteObjectFn    realDeleteObject;
static SelectObjectFn    realSelectObject;
static CreateStyleFontFn realCreateStyleFont;
static StickyFn          realMakeSticky;
static StickyFn          realRemoveSticky;
static SetTransparencyFn realSetTransparency;

static int WINAPI recordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    pluginCalls.messageBoxes.push_back({ owner, text ? text : "", caption ? caption : "", style });
    logCall("MessageBoxA", (INT_PTR)owner, style, 0, text);
    return IDOK;
}

static HWND WINAPI recordCreateWindowEx(DWORD exStyle, LPCSTR name, LPCSTR title, DWORD style,
                                        int x, int y, int width, int height, HWND parent,
                                        HMENU menu, HINSTANCE instance, LPVOID data)
{
    HWND window = NULL;
    if (!pluginSteering.failCreateWindow)
        window = realCreateWindowEx(exStyle, name, title, style, x, y, width, height, parent,
                                    menu, instance, data);
    pluginCalls.windowsCreated.push_back(window);
    logCall("CreateWindowExA", (INT_PTR)window, (INT_PTR)style, (INT_PTR)exStyle,
            className(name));
    return window;
}

static BOOL WINAPI recordDestroyWindow(HWND window)
{
    DWORD process = 0;
    bool ours = IsWindow(window) && GetWindowThreadProcessId(window, &process) &&
                process == GetCurrentProcessId();
    logCall("DestroyWindow", (INT_PTR)window, ours);
    BOOL done = realDestroyWindow(window);
    pluginCalls.windowsDestroyed.push_back(window);
    return done;
}

static ATOM WINAPI recordRegisterClass(const WNDCLASSA *windowClass)
{
    ATOM atom = realRegisterClass(windowClass);
    if (atom) {
        pluginCalls.classesRegistered++;
        if (!IS_INTRESOURCE(windowClass->lpszClassName))
            pluginClassNames.push_back(windowClass->lpszClassName);
    }
    logCall("RegisterClassA", (INT_PTR)windowClass->hInstance, atom, 0,
            className(windowClass->lpszClassName));
    return atom;
}

static BOOL WINAPI recordUnregisterClass(LPCSTR name, HINSTANCE instance)
{
    BOOL done = realUnregisterClass(name, instance);
    if (done)
        pluginCalls.classesUnregistered++;
    logCall("UnregisterClassA", (INT_PTR)instance, done, 0, className(name));
    return done;
}

static BOOL WINAPI recordShowWindow(HWND window, int command)
{
    logCall("ShowWindow", (INT_PTR)window, command);
    return realShowWindow(window, command);
}

static BOOL WINAPI recordSetWindowPos(HWND window, HWND insertAfter, int x, int y, int width,
                                      int height, UINT flags)
{
    logCall("SetWindowPos", (INT_PTR)window, (INT_PTR)insertAfter, flags);
    return realSetWindowPos(window, insertAfter, x, y, width, height, flags);
}

static LRESULT WINAPI recordSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    logCall("SendMessageA", (INT_PTR)window, message, lParam);
    return realSendMessage(window, message, wParam, lParam);
}

static BOOL WINAPI recordPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    logCall("PostMessageA", (INT_PTR)window, message, (INT_PTR)wParam);
    return realPostMessage(window, message, wParam, lParam);
}

static BOOL WINAPI recordDeleteObject(HGDIOBJ object)
{
    pluginCalls.objectsDeleted.push_back(object);
    logCall("DeleteObject", (INT_PTR)object);
    return realDeleteObject(object);
}

static HGDIOBJ WINAPI recordSelectObject(HDC dc, HGDIOBJ object)
{
    HGDIOBJ previous = realSelectObject(dc, object);
    pluginCalls.selects.push_back({ dc, object, previous });
    return previous;
}

static HFONT recordCreateStyleFont(void *style)
{
    HFONT font = realCreateStyleFont(style);
    pluginCalls.fontsCreated.push_back(font);
    logCall("CreateStyleFont", (INT_PTR)font);
    return font;
}

static void recordMakeSticky(HWND window)
{
    logCall("MakeSticky", (INT_PTR)window);
    realMakeSticky(window);
}

static void recordRemoveSticky(HWND window)
{
    logCall("RemoveSticky", (INT_PTR)window);
    realRemoveSticky(window);
}

static void recordSetTransparency(HWND window, int alpha)
{
    logCall("SetTransparency", (INT_PTR)window, alpha);
    realSetTransparency(window, alpha);
}

struct ImportPatch {
    const char *dll;
    const char *function;
    void       *recorder;
    void      **real;
    bool        required;   // without it a test could block or not be steered
};

bool patchPluginImports(HMODULE plugin, std::string *missing)
{
    static const ImportPatch patches[] = {
        { "user32.dll", "MessageBoxA", (void *)recordMessageBox,
          NULL, true },
        { "user32.dll", "CreateWindowExA", (void *)recordCreateWindowEx,
          (void **)&realCreateWindowEx, true },
        { "user32.dll", "DestroyWindow", (void *)recordDestroyWindow,
          (void **)&realDestroyWindow, false },
        { "user32.dll", "RegisterClassA", (void *)recordRegisterClass,
          (void **)&realRegisterClass, false },
        { "user32.dll", "UnregisterClassA", (void *)recordUnregisterClass,
          (void **)&realUnregisterClass, false },
        { "user32.dll", "ShowWindow", (void *)recordShowWindow,
          (void **)&realShowWindow, false },
        { "user32.dll", "SetWindowPos", (void *)recordSetWindowPos,
          (void **)&realSetWindowPos, false },
        { "user32.dll", "SendMessageA", (void *)recordSendMessage,
          (void **)&realSendMessage, false },
        { "user32.dll", "PostMessageA", (void *)recordPostMessage,
          (void **)&realPostMessage, false },
        { "gdi32.dll", "DeleteObject", (void *)recordDeleteObject,
          (void **)&realDeleteObject, false },
        { "gdi32.dll", "SelectObject", (void *)recordSelectObject,
          (void **)&realSelectObject, false },
        { "quenmoor.exe", "CreateStyleFont", (void *)recordCreateStyleFont,
          (void **)&realCreateStyleFont, false },
        { "quenmoor.exe", "MakeSticky", (void *)recordMakeSticky,
          (void **)&realMakeSticky, false },
        { "quenmoor.exe", "RemoveSticky", (void *)recordRemoveSticky,
          (void **)&realRemoveSticky, false },
        { "quenmoor.exe", "SetTransparency", (void *)recordSetTransparency,
          (void **)&realSetTransparency, false },
    };
    for (const ImportPatch &patch : patches) {
        void *real = NULL;
        if (patchImport(plugin, patch.dll, patch.function, patch.recorder, &real)) {
            if (patch.real)
                *patch.real = real;
        } else if (patch.required) {
            if (missing)
                *missing = std::string(patch.dll) + "!" + patch.function;
            return false;
        }
    }
    return true;
}

std::vector<SequenceRow> logRows(size_t from, const std::vector<std::string> &names)
{
    std::vector<SequenceRow> rows;
    for (size_t i = from; i < pluginCalls.log.size(); i++) {
        const SequenceRow &row = pluginCalls.log[i];
        if (names.empty() || std::find(names.begin(), names.end(), row.name) != names.end())
            rows.push_back(row);
    }
    return rows;
}

int unrestoredSelections(void)
{
    struct Context { HDC dc; HGDIOBJ original; HGDIOBJ current; };
    std::vector<Context> contexts;
    for (const SelectCall &call : pluginCalls.selects) {
        auto it = std::find_if(contexts.begin(), contexts.end(),
                               [&](const Context &c) { return c.dc == call.dc; });
        if (it == contexts.end())
            contexts.push_back({ call.dc, call.previous, call.object });
        else
            it->current = call.object;
    }
    int count = 0;
    for (const Context &c : contexts)
        if (c.current != c.original)
            count++;
    return count;
}
