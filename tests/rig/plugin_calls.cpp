/*
 * Records what a plug-in calls in user32, gdi32 and the host by putting recorders into its import
 * table. patchPluginImports installs them once the plug-in is loaded and keeps the replaced
 * addresses in the real* pointers, through which the recorders pass calls on, except for message
 * boxes and window creations steered to fail. They append to the shared pluginCalls, which
 * resetPluginCalls empties and which logRows and unrestoredSelections read back.
 */
#include "plugin_calls.h"

#include "import_patch.h"

#include <algorithm>

PluginCalls    pluginCalls;
PluginSteering pluginSteering;
std::vector<std::string> pluginClassNames;

// Replaces the whole record with a fresh one. pluginSteering and pluginClassNames are separate
// objects and keep their contents, so class names gather across resets.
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
    // An atom passed in place of a name is a small integer in the pointer's low word, so reading
    // it as a string would fault.
    return IS_INTRESOURCE(name) ? "#atom" : name;
}

typedef int (WINAPI *MessageBoxFn)(HWND, LPCSTR, LPCSTR, UINT);
typedef HWND (WINAPI *CreateWindowExFn)(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND,
                                        HMENU, HINSTANCE, LPVOID);
typedef BOOL (WINAPI *DestroyWindowFn)(HWND);
typedef HWND (WINAPI *CreateWindowExWFn)(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int,
                                         HWND, HMENU, HINSTANCE, LPVOID);
typedef ATOM (WINAPI *RegisterClassFn)(const WNDCLASSA *);
typedef ATOM (WINAPI *RegisterClassWFn)(const WNDCLASSW *);
typedef ATOM (WINAPI *RegisterClassExFn)(const WNDCLASSEXA *);
typedef ATOM (WINAPI *RegisterClassExWFn)(const WNDCLASSEXW *);
typedef BOOL (WINAPI *UnregisterClassFn)(LPCSTR, HINSTANCE);
typedef BOOL (WINAPI *UnregisterClassWFn)(LPCWSTR, HINSTANCE);
typedef BOOL (WINAPI *ShowWindowFn)(HWND, int);
typedef BOOL (WINAPI *SetWindowPosFn)(HWND, HWND, int, int, int, int, UINT);
typedef LRESULT (WINAPI *SendMessageFn)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (WINAPI *PostMessageFn)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (WINAPI *DeleteObjectFn)(HGDIOBJ);
typedef HGDIOBJ (WINAPI *SelectObjectFn)(HDC, HGDIOBJ);
// The host's functions use the default calling convention, not WINAPI. In a 32-bit build the two
// clean up the stack differently, so a recorder and its typedef must both keep the convention of
// the function they stand for.
typedef HFONT (*CreateStyleFontFn)(void *);
typedef void (*StickyFn)(HWND);
typedef void (*SetTransparencyFn)(HWND, int);

// Filled by patchPluginImports with the address each import held before. A pointer whose function
// the plug-in does not import is left as it was; its recorder is then not put into the table
// either.
static CreateWindowExFn  realCreateWindowEx;
static CreateWindowExWFn realCreateWindowExW;
static DestroyWindowFn   realDestroyWindow;
static RegisterClassFn   realRegisterClass;
static RegisterClassWFn  realRegisterClassW;
static RegisterClassExFn realRegisterClassEx;
static RegisterClassExWFn realRegisterClassExW;
static UnregisterClassFn realUnregisterClass;
static UnregisterClassWFn realUnregisterClassW;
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

// No box is shown and nothing is forwarded, since a real one would wait for a user and stall the
// run. The caller gets IDOK whatever buttons the style asks for, even for a Yes/No question.
static int WINAPI recordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    pluginCalls.messageBoxes.push_back({ owner, text ? text : "", caption ? caption : "", style });
    logCall("MessageBoxA", (INT_PTR)owner, style, 0, text);
    return IDOK;
}

// A wide text in the ANSI code page, for the records.
static std::string narrowed(LPCWSTR text)
{
    if (!text)
        return "";
    char buffer[1024];
    // The length -1 makes the count include the closing NUL, hence n - 1 below: "abc" gives n = 4
    // and a string of 3. On failure, as when the text needs more than the buffer's 1024 bytes, n
    // is 0 and the result is empty.
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
    return n > 0 ? std::string(buffer, n - 1) : std::string();
}

// A plug-in of wide texts shows its boxes through MessageBoxW: recorded the same way.
static int WINAPI recordMessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style)
{
    const std::string ansiText = narrowed(text);
    pluginCalls.messageBoxes.push_back({ owner, ansiText, narrowed(caption), style });
    logCall("MessageBoxW", (INT_PTR)owner, style, 0, ansiText.c_str());
    return IDOK;
}

// With failCreateWindow set, the system is not asked and the plug-in gets null. The result is
// recorded either way, so windowsCreated may hold nulls. The row needs the handle and is logged
// last; calls the plug-in's window procedure makes during creation therefore appear before it.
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

static HWND WINAPI recordCreateWindowExW(DWORD exStyle, LPCWSTR name, LPCWSTR title,
                                         DWORD style, int x, int y, int width, int height,
                                         HWND parent, HMENU menu, HINSTANCE instance,
                                         LPVOID data)
{
    HWND window = NULL;
    if (!pluginSteering.failCreateWindow)
        window = realCreateWindowExW(exStyle, name, title, style, x, y, width, height, parent,
                                     menu, instance, data);
    pluginCalls.windowsCreated.push_back(window);
    const std::string className = IS_INTRESOURCE(name) ? "#atom" : narrowed(name);
    logCall("CreateWindowExW", (INT_PTR)window, (INT_PTR)style, (INT_PTR)exStyle,
            className.c_str());
    return window;
}

static BOOL WINAPI recordDestroyWindow(HWND window)
{
    // Has to be asked before the window is destroyed, while the handle still resolves. The row's b
    // is 1 only for a live window of this process; a stale handle or another process's window
    // gives 0.
    DWORD process = 0;
    bool ours = IsWindow(window) && GetWindowThreadProcessId(window, &process) &&
                process == GetCurrentProcessId();
    // Logged ahead of the real call, so what the plug-in does while handling the destruction
    // follows this row. windowsDestroyed is filled afterwards, whether or not the call succeeded,
    // so a window destroyed from within such a handler precedes this one there.
    logCall("DestroyWindow", (INT_PTR)window, ours);
    BOOL done = realDestroyWindow(window);
    pluginCalls.windowsDestroyed.push_back(window);
    return done;
}

static ATOM WINAPI recordRegisterClass(const WNDCLASSA *windowClass)
{
    // Registered first, as the log row carries the atom; 0 there means the registration failed.
    // Only successes count, and only a class with a text name is added to pluginClassNames.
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

// The class registrations of the other three forms, each under its own name in the log.
static void noteClass(const char *call, ATOM atom, HINSTANCE instance, const std::string &name,
                      bool named)
{
    if (atom) {
        pluginCalls.classesRegistered++;
        if (named)
            pluginClassNames.push_back(name);
    }
    logCall(call, (INT_PTR)instance, atom, 0, named ? name.c_str() : "#atom");
}

static ATOM WINAPI recordRegisterClassW(const WNDCLASSW *windowClass)
{
    ATOM atom = realRegisterClassW(windowClass);
    bool named = !IS_INTRESOURCE(windowClass->lpszClassName);
    noteClass("RegisterClassW", atom, windowClass->hInstance,
              named ? narrowed(windowClass->lpszClassName) : "", named);
    return atom;
}

static ATOM WINAPI recordRegisterClassEx(const WNDCLASSEXA *windowClass)
{
    ATOM atom = realRegisterClassEx(windowClass);
    bool named = !IS_INTRESOURCE(windowClass->lpszClassName);
    noteClass("RegisterClassExA", atom, windowClass->hInstance,
              named ? windowClass->lpszClassName : "", named);
    return atom;
}

static ATOM WINAPI recordRegisterClassExW(const WNDCLASSEXW *windowClass)
{
    ATOM atom = realRegisterClassExW(windowClass);
    bool named = !IS_INTRESOURCE(windowClass->lpszClassName);
    noteClass("RegisterClassExW", atom, windowClass->hInstance,
              named ? narrowed(windowClass->lpszClassName) : "", named);
    return atom;
}

static BOOL WINAPI recordUnregisterClassW(LPCWSTR name, HINSTANCE instance)
{
    // Only successful calls are counted, as with classesRegistered, so the two counts can be
    // compared; the log row shows a failure as b = 0.
    BOOL done = realUnregisterClassW(name, instance);
    if (done)
        pluginCalls.classesUnregistered++;
    const std::string text = IS_INTRESOURCE(name) ? "#atom" : narrowed(name);
    logCall("UnregisterClassW", (INT_PTR)instance, done, 0, text.c_str());
    return done;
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
    // Logged before forwarding, because the real call can send messages to the window procedure:
    // calls made from there then come after this row. The recorders down to recordPostMessage keep
    // this order.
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
    // The row's c is lParam here but wParam in recordPostMessage, so rows of the two calls are not
    // read alike.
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
    // Noted before the call and whatever it returns, so the list holds requests for deletion, not
    // confirmed deletions.
    pluginCalls.objectsDeleted.push_back(object);
    logCall("DeleteObject", (INT_PTR)object);
    return realDeleteObject(object);
}

static HGDIOBJ WINAPI recordSelectObject(HDC dc, HGDIOBJ object)
{
    // The object selected before is known only from the result, and unrestoredSelections depends
    // on it. Selections go to their own list and add no log row.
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

// One row of the patch table: the import to replace, its recorder, and where to keep the address
// it had. real is null when the recorder does not forward, as for the two message boxes.
struct ImportPatch {
    const char *dll;
    const char *function;
    void       *recorder;
    void      **real;
};

// Needed again for each freshly loaded plug-in, since a new image has its own import table. It
// must not run twice on the same one: the second pass would find the recorder in a slot and store
// that as the real function, so the recorder would call itself without end. Calls through
// addresses got from GetProcAddress bypass the table and are not seen.
void patchPluginImports(HMODULE plugin)
{
    static const ImportPatch patches[] = {
        { "user32.dll", "MessageBoxA", (void *)recordMessageBox, NULL },
        { "user32.dll", "MessageBoxW", (void *)recordMessageBoxW, NULL },
        { "user32.dll", "CreateWindowExA", (void *)recordCreateWindowEx,
          (void **)&realCreateWindowEx },
        { "user32.dll", "CreateWindowExW", (void *)recordCreateWindowExW,
          (void **)&realCreateWindowExW },
        { "user32.dll", "DestroyWindow", (void *)recordDestroyWindow, (void **)&realDestroyWindow },
        { "user32.dll", "RegisterClassA", (void *)recordRegisterClass,
          (void **)&realRegisterClass },
        { "user32.dll", "RegisterClassW", (void *)recordRegisterClassW,
          (void **)&realRegisterClassW },
        { "user32.dll", "RegisterClassExA", (void *)recordRegisterClassEx,
          (void **)&realRegisterClassEx },
        { "user32.dll", "RegisterClassExW", (void *)recordRegisterClassExW,
          (void **)&realRegisterClassExW },
        { "user32.dll", "UnregisterClassA", (void *)recordUnregisterClass,
          (void **)&realUnregisterClass },
        { "user32.dll", "UnregisterClassW", (void *)recordUnregisterClassW,
          (void **)&realUnregisterClassW },
        { "user32.dll", "ShowWindow", (void *)recordShowWindow, (void **)&realShowWindow },
        { "user32.dll", "SetWindowPos", (void *)recordSetWindowPos, (void **)&realSetWindowPos },
        { "user32.dll", "SendMessageA", (void *)recordSendMessage, (void **)&realSendMessage },
        { "user32.dll", "PostMessageA", (void *)recordPostMessage, (void **)&realPostMessage },
        { "gdi32.dll", "DeleteObject", (void *)recordDeleteObject, (void **)&realDeleteObject },
        { "gdi32.dll", "SelectObject", (void *)recordSelectObject, (void **)&realSelectObject },
        { "quenmoor.exe", "CreateStyleFont", (void *)recordCreateStyleFont,
          (void **)&realCreateStyleFont },
        { "quenmoor.exe", "MakeSticky", (void *)recordMakeSticky, (void **)&realMakeSticky },
        { "quenmoor.exe", "RemoveSticky", (void *)recordRemoveSticky, (void **)&realRemoveSticky },
        { "quenmoor.exe", "SetTransparency", (void *)recordSetTransparency,
          (void **)&realSetTransparency },
    };
    for (const ImportPatch &patch : patches) {
        void *real = NULL;
        if (patchImport(plugin, patch.dll, patch.function, patch.recorder, &real) && patch.real)
            *patch.real = real;
    }
}

// from is an index into the log: the log's size noted before an action selects just the rows added
// since, provided no reset came between. An empty names lets every row through, and rows keep
// their order.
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

// Goes by the first and last selection per device context: the first one's previous object is the
// original, the last one's object is current. Selecting F where S was, then S again, ends with S
// as both, so nothing is counted; without the second call F stays current and the context counts
// once.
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
