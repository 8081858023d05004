/*
 * Gives each plug-in test a fresh folder, fresh host options and a freshly loaded module, and
 * turns what the host and the windows show into values a test can compare. The parts meet in the
 * global rig: SetUp fills in folders and options, loadPlugin adds the module handle and entry
 * points, unloadPlugin clears those again and TearDown undoes the rest. The start functions go
 * through readyToStart, which starts the host before it loads the module. Choices kept in rig,
 * such as a private module copy, therefore have to be made before the first start.
 */
#include "plugin_fixture.h"

#include "fault_watch.h"

#include <stdio.h>

#include <ostream>

PluginRig rig;

// Windows made by makeMarkerWindow in the current test. TearDown destroys them and empties the
// list, so no handle is carried into the next test.
static std::vector<HWND> markerWindows;

static void quitIgnored(void)
{
}

// The value of an environment variable of at most MAX_PATH characters; empty when unset.
static std::string pathVariable(const char *name)
{
    char value[MAX_PATH];
    // The call answers the length without the terminator when the value fits, and the size it
    // needs when it does not. A value of 259 characters answers 259 and is kept; one of 260
    // answers 261 and counts as unset.
    DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
    return (n > 0 && n < MAX_PATH) ? std::string(value, n) : std::string();
}

std::string testedDllPath(void)
{
    std::string path = pathVariable("QX_PLUGIN_DLL");
    // Both cases answer path: a QX_PLUGIN_DLL that is set, or the empty string when the build
    // names no DLL either, which SetUp reports as a failed assertion.
    if (!path.empty() || !testedPluginDll[0])
        return path;
    std::string folder = pathVariable("QX_PLUGIN_FOLDER");
    return (folder.empty() ? exeFolder() : folder) + "\\" + testedPluginDll;
}

std::string testedDllName(void)
{
    std::string path = testedDllPath();
    // Without a separator find_last_of answers npos, and npos + 1 wraps to 0, so a bare file name
    // is kept whole.
    return path.substr(path.find_last_of("\\/") + 1);
}

static std::string pluginFolder(void)
{
    return folderOf(testedDllPath());
}

// A failed ASSERT leaves this function at once; googletest then skips the test's body but still
// calls TearDown, which has to cope with a rig filled only in part.
void PluginTest::SetUp()
{
    static int testNumber;
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, temp);
    ASSERT_GT(n, 0u);
    char name[64];
    // The process id keeps test hosts that run side by side apart, the counter the tests within
    // one process: the third test of process 4120 gets qxtest-4120-3.
    snprintf(name, sizeof name, "qxtest-%lu-%d", (unsigned long)GetCurrentProcessId(),
             ++testNumber);

    // Drops the paths, handles and flags of the test before, so module is null and started false
    // until this test loads and starts something.
    rig = PluginRig();
    // GetTempPathA ends its answer with a backslash, so the name follows directly.
    rig.testFolder = std::string(temp, n) + name;
    // The system reuses process ids, so a run that was cut short may have left a folder of this
    // very name.
    removeTree(rig.testFolder);
    rig.settingsFolder = rig.testFolder + "\\settings";
    ASSERT_TRUE(makeFolder(rig.settingsFolder)) << rig.settingsFolder;
    ASSERT_FALSE(testedDllPath().empty()) << "no plug-in to test: set QX_PLUGIN_DLL to its path";
    rig.moduleFolder = pluginFolder();
    rig.moduleName = testedDllName();
    char current[MAX_PATH];
    n = GetCurrentDirectoryA(MAX_PATH, current);
    // When the buffer is too small, n is the size needed and nothing usable was stored;
    // startFolder then stays empty and TearDown does not change the directory.
    rig.startFolder = std::string(current, n < MAX_PATH ? n : 0);

    // The defaults go in first, because the assignments below replace some of them.
    hostDefaultOptions(&rig.options);
    snprintf(rig.options.settingsFolder, sizeof rig.options.settingsFolder, "%s",
             rig.settingsFolder.c_str());
    rig.options.slit = false;
    rig.options.executeAction = NULL;      // recorded only: no program starts
    rig.options.openEditorAction = NULL;   // recorded only: no editor opens
    rig.options.showMenuAction = NULL;     // recorded only: no popup blocks the test
    rig.options.quitAction = quitIgnored;  // no WM_QUIT left in the test's queue

    resetPluginCalls();
    pluginSteering = PluginSteering();
    watchFaults(NULL);
    reportUnhandledFaults();
    // TearDown adds a failure for each fault still listed, so faults of an earlier test must be
    // gone before this one begins.
    forgetFaults();

    // Without FindRCFile the plug-in's file lies beside its module: a private copy keeps
    // tests that run at the same time apart.
    if (!hostHasFindRCFile())
        useModuleCopy();
}

// The order matters. The plug-in is unloaded while the host still runs, since endPlugin may call
// into it; faults are read after that, so those raised while stopping count too; the host's record
// is checked before it is reset; the folder goes last, because Windows does not delete the file of
// a DLL that is still loaded.
void PluginTest::TearDown()
{
    unloadPlugin();
    for (HWND window : markerWindows)
        DestroyWindow(window);
    markerWindows.clear();
    if (hostCoreRunning())
        hostCoreStop();
    // Swallowed by the message dispatch or not, a fault of the plug-in's code fails its test.
    for (const std::string &fault : faultsSeen())
        ADD_FAILURE() << "the plug-in faulted: " << fault;
    // A record that did not fit is one a test could not see: every test's records must fit.
    EXPECT_EQ(hostRecords.dropped, 0) << "host records that did not fit";
    hostResetRecords();
    // Done before the folder is removed: a directory that is some process's current one cannot be
    // deleted.
    if (!rig.startFolder.empty())
        SetCurrentDirectoryA(rig.startFolder.c_str());
    removeTree(rig.testFolder);
}

std::string testPath(const std::string &name)
{
    return rig.testFolder + "\\" + name;
}

// The length must be at least that of testFolder plus the five characters of "\deep"; for a
// shorter one the loop adds nothing and the size check below fails the test.
std::string folderOfLength(size_t length)
{
    std::string folder = rig.testFolder + "\\deep";
    while (folder.size() < length) {
        size_t room = length - folder.size() - 1; // a backslash, then the component
        if (room == 0) {
            // From 50 characters to 152, the first round has room for 101 and adds a backslash and
            // 100 letters, making 151. One character is left, too few for a backslash and a name,
            // so it lengthens the last component instead.
            folder += "x"; // the last component takes the one character left
            break;
        }
        folder += "\\" + std::string(room > 100 ? 100 : room, 'd');
    }
    EXPECT_EQ(folder.size(), length);
    EXPECT_TRUE(makeFolder(folder)) << folder << ": error " << GetLastError();
    return folder;
}

// Looks in the export table of the running program itself. The answer decides where the settings
// file lies, and whether SetUp makes a private copy of the module.
bool hostHasFindRCFile(void)
{
    return GetProcAddress(GetModuleHandleA(NULL), "FindRCFile") != NULL;
}

static std::string testedBaseName(void)
{
    std::string name = testedDllName();
    // Cuts at the last dot only, so "a.b.dll" gives "a.b"; a name without a dot is kept whole.
    return name.substr(0, name.find_last_of('.'));
}

// Follows the DLL under test and not rig.moduleName, so the answer stays the same when a test
// renames its copy.
std::string testedSettingsFile(void)
{
    return testedPlugin.settingsFile[0] ? testedPlugin.settingsFile : testedBaseName() + ".rc";
}

std::string testedWindowClass(void)
{
    return testedPlugin.windowClass[0] ? testedPlugin.windowClass : testedBaseName();
}

// Worked out anew at each call. Without FindRCFile it follows rig.moduleFolder, so call
// useModuleCopy before writeSettings, or the text lands beside the module used until then.
std::string settingsPath(void)
{
    return (hostHasFindRCFile() ? rig.settingsFolder : rig.moduleFolder) + "\\" +
           testedSettingsFile();
}

void writeSettings(const std::string &text)
{
    EXPECT_TRUE(writeFile(settingsPath(), text)) << settingsPath();
}

std::string readSettings(void)
{
    return readFile(settingsPath());
}

std::string settingsTemporaryPath(const std::string &path)
{
    std::string temporary = path;
    // "a.rc" becomes "a.r~", and "a.r~" becomes "a.r#", so the result differs from the path it
    // came from. An empty path has no last character to change and stays empty.
    if (!temporary.empty())
        temporary.back() = temporary.back() == '~' ? '#' : '~';
    return temporary;
}

// "a\r\n\nb" gives "a", "" and "b". A line feed at the very end closes the last line and adds no
// empty one: "a\n" gives just "a".
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The key is compared as a plain prefix, so it should include its end mark: for the line "x.w:  5"
// the key "x.w:" gives "5", while "x.w" gives ":  5". A null value asks only whether the line is
// there; blanks at the end of the line are kept.
bool findSetting(const std::string &text, const std::string &key, std::string *value)
{
    for (const std::string &line : splitLines(text)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        size_t at = key.size();
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            at++;
        if (value)
            *value = line.substr(at);
        return true;
    }
    return false;
}

std::string useModuleCopy(const std::string &folder, const std::string &name)
{
    std::string target = folder.empty() ? testPath("module") : folder;
    EXPECT_TRUE(makeFolder(target)) << target;
    std::string source = testedDllPath();
    std::string copy = target + "\\" + name;
    // FALSE lets the copy replace a file already there, so a second call with the same folder and
    // name works. The source is the DLL under test each time, not an earlier copy.
    EXPECT_TRUE(CopyFileW(longPath(source).c_str(), longPath(copy).c_str(), FALSE))
        << source << " to " << copy << ": error " << GetLastError();
    // loadPlugin and settingsPath read these two, so from here on both use the copy.
    rig.moduleFolder = target;
    rig.moduleName = name;
    return copy;
}

void startHost(void)
{
    if (hostCoreRunning())
        return;
    EXPECT_TRUE(hostCoreStart(GetModuleHandleA(NULL), &rig.options)) << "host core start";
}

// Starts the host with rig.options if need be and then sets the slit as asked, so the argument
// wins over options.slit.
bool startHostWithSlit(bool slit)
{
    startHost();
    if (slit)
        return hostSlitStart();
    hostSlitStop();
    return true;
}

void loadPlugin(void)
{
    ASSERT_EQ(rig.module, (HMODULE)NULL) << "loaded already";
    // Loading a module that is already in the process only raises its reference count: its globals
    // would keep their old values and the test would not begin from a clean state.
    ASSERT_EQ(GetModuleHandleA(rig.moduleName.c_str()), (HMODULE)NULL)
        << rig.moduleName << " is still loaded: not a fresh load";
    std::string path = rig.moduleFolder + "\\" + rig.moduleName;
    // MAX_PATH counts the terminator, so a path of up to 259 characters takes the ANSI call and a
    // longer one the wide call with longPath's form.
    HMODULE module = path.size() < MAX_PATH ? LoadLibraryA(path.c_str())
                                            : LoadLibraryW(longPath(path).c_str());
    ASSERT_NE(module, (HMODULE)NULL) << path << ": error " << GetLastError();
    watchFaults(module);
    // Stored before the exports are checked, so that unloadPlugin still frees a module that lacks
    // one.
    rig.module = module;
    rig.beginPluginEx = (BeginPluginExFn)(void *)GetProcAddress(module, "beginPluginEx");
    rig.beginPlugin = (BeginPluginFn)(void *)GetProcAddress(module, "beginPlugin");
    rig.endPlugin = (EndPluginFn)(void *)GetProcAddress(module, "endPlugin");
    rig.pluginInfo = (PluginInfoFn)(void *)GetProcAddress(module, "pluginInfo");
    ASSERT_TRUE(rig.beginPluginEx && rig.beginPlugin && rig.endPlugin && rig.pluginInfo)
        << "an export is missing";
    resetPluginCalls();
    pluginClassNames.clear();
    // Comes after LoadLibrary, so what the module calls while it loads leaves no rows, and before
    // any entry point is called, so that a start is recorded from its first call.
    patchPluginImports(module);
}

static bool readyToStart(void)
{
    startHost();
    if (!rig.module)
        loadPlugin();
    // A failed ASSERT in loadPlugin leaves only loadPlugin, and a failed EXPECT in startHost
    // leaves nothing, so both outcomes are checked again here. The callers answer -1 when this is
    // false.
    return rig.module != NULL && hostCoreRunning();
}

int startByBeginPluginEx(HWND slit)
{
    if (!readyToStart())
        return -1;
    int result = rig.beginPluginEx(rig.module, slit);
    // Only an answer of 0 makes endPlugin due; after a refused start unloadPlugin goes on without
    // calling it.
    if (result == 0)
        rig.started = true;
    return result;
}

int startPlugin(void)
{
    // The host must be up before its slit window is asked for: the argument below is evaluated
    // before startByBeginPluginEx gets to start anything.
    startHost();
    return startByBeginPluginEx(hostSlitWindow());
}

int startByBeginPlugin(void)
{
    if (!readyToStart())
        return -1;
    int result = rig.beginPlugin(rig.module);
    if (result == 0)
        rig.started = true;
    return result;
}

// Does not look at rig.started, so a test may call endPlugin a second time or after a refused
// start.
void stopPlugin(void)
{
    if (!rig.module)
        return;
    rig.endPlugin(rig.module);
    rig.started = false;
}

void unloadPlugin(void)
{
    if (!rig.module)
        return;
    if (rig.started)
        stopPlugin();
    // A class left behind (a failed test, or one the test registered itself under the
    // module's own name) must not outlive the module whose procedure it names.
    for (const std::string &name : pluginClassNames)
        UnregisterClassA(name.c_str(), rig.module);
    std::string baseName = rig.moduleName.substr(0, rig.moduleName.find_last_of('.'));
    UnregisterClassA(baseName.c_str(), rig.module);
    // One FreeLibrary drops one reference, and the module may hold several. The limit of 64 turns
    // a module that never goes away into the failure below instead of an endless loop.
    for (int i = 0; i < 64 && GetModuleHandleA(rig.moduleName.c_str()); i++)
        FreeLibrary(GetModuleHandleA(rig.moduleName.c_str()));
    EXPECT_EQ(GetModuleHandleA(rig.moduleName.c_str()), (HMODULE)NULL) << "still loaded";
    rig.module = NULL;
    // These pointed into the module's code, which is no longer mapped.
    rig.beginPluginEx = NULL;
    rig.beginPlugin = NULL;
    rig.endPlugin = NULL;
    rig.pluginInfo = NULL;
}

void loadFresh(void)
{
    unloadPlugin();
    loadPlugin();
}

void pumpMessages(void)
{
    // Several rounds give messages posted while an earlier round was handled their turn.
    for (int i = 0; i < 4; i++)
        hostPumpMessages();
}

void hostReload(void)
{
    EXPECT_TRUE(hostPostReload());
    pumpMessages();
}

void hostCommand(const std::string &text)
{
    EXPECT_TRUE(hostPostCommand(text.c_str())) << text;
    pumpMessages();
}

// Shared by the two threads without a lock: the caller fills it before the thread starts, the
// thread writes result, and the caller reads that after waiting for the thread to end.
struct ThreadSend {
    HWND    window;
    LPARAM  text;
    bool    throughHost;
    LRESULT result;
};

static DWORD WINAPI sendOnAnotherThread(void *parameter)
{
    ThreadSend *send = (ThreadSend *)parameter;
    // The host's way reads text as a string pointer; the direct way passes the value on untouched,
    // so a test can send a window any lParam.
    if (send->throughHost)
        send->result = hostPostCommand((const char *)send->text) ? 0 : -1;
    else
        send->result = SendMessageA(send->window, HOST_MSG_COMMAND, 0, send->text);
    return 0;
}

LRESULT commandFromAnotherThread(HWND window, LPARAM text, bool throughHost)
{
    ThreadSend send = { window, text, throughHost, -1 };
    HANDLE thread = CreateThread(NULL, 0, sendOnAnotherThread, &send, 0, NULL);
    EXPECT_NE(thread, (HANDLE)NULL);
    if (!thread)
        return -1;
    // Polls with a zero timeout, because SendMessageA on the other thread does not return until
    // the window's own thread takes the message. If that is this thread, a plain blocking wait
    // would leave each waiting for the other.
    EXPECT_TRUE(waitFor("the sending thread to end",
                        [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 20000));
    CloseHandle(thread);
    pumpMessages();
    return send.result;
}

static bool isPluginWindowOfThisProcess(HWND window)
{
    char name[256];
    if (!GetClassNameA(window, name, sizeof name))
        return false;
    bool registered = false;
    // Windows treats class names without regard to case, so the comparison does too.
    for (const std::string &className : pluginClassNames)
        registered = registered || lstrcmpiA(name, className.c_str()) == 0;
    // Another test host running at the same time may have windows of the same class; the process
    // id rules them out.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return registered && process == GetCurrentProcessId();
}

static BOOL CALLBACK collectPluginWindow(HWND window, LPARAM found)
{
    if (isPluginWindowOfThisProcess(window))
        ((std::vector<HWND> *)found)->push_back(window);
    return TRUE;
}

std::vector<HWND> pluginWindows(void)
{
    std::vector<HWND> found;
    // EnumWindows passes over child windows, so docked ones need the second enumeration, below the
    // slit.
    EnumWindows(collectPluginWindow, (LPARAM)&found);
    if (hostSlitWindow())
        EnumChildWindows(hostSlitWindow(), collectPluginWindow, (LPARAM)&found);
    return found;
}

HWND pluginWindow(void)
{
    std::vector<HWND> found = pluginWindows();
    return found.empty() ? NULL : found[0];
}

RECT windowRect(HWND window)
{
    // Zeros to begin with, so that a window that no longer exists gives an empty rectangle and not
    // stray values.
    RECT rect = { 0, 0, 0, 0 };
    GetWindowRect(window, &rect);
    return rect;
}

RECT desktopRect(void)
{
    return windowRect(GetDesktopWindow());
}

bool isTopmost(HWND window)
{
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool isVisible(HWND window)
{
    // Reads the window's own style bit. IsWindowVisible would also ask about its parents and
    // answer false for a window docked in a hidden slit.
    return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

int windowAlpha(HWND window)
{
    if (!(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED))
        return 255;
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    // A layered window may have only a colour key, or no attributes set yet; it then has no alpha
    // of its own and counts as opaque.
    if (!GetLayeredWindowAttributes(window, &key, &alpha, &flags) || !(flags & LWA_ALPHA))
        return 255;
    return alpha;
}

HWND parentWindow(HWND window)
{
    // For a top-level window GA_PARENT gives the desktop, turned into null below. Unlike GetParent
    // it does not answer the owner of a popup.
    HWND parent = GetAncestor(window, GA_PARENT);
    return parent == GetDesktopWindow() ? NULL : parent;
}

bool classRegistered(const char *name, HINSTANCE instance)
{
    WNDCLASSA windowClass;
    return GetClassInfoA(instance, name, &windowClass) != 0;
}

HWND makeMarkerWindow(bool topmost)
{
    // Registered by the first call and kept for the life of the process, since TearDown destroys
    // only the windows. A failed registration leaves 0, so the next call tries again.
    static ATOM markerClass;
    if (!markerClass) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.lpszClassName = "QxTestMarker";
        markerClass = RegisterClassA(&windowClass);
    }
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | (topmost ? WS_EX_TOPMOST : 0),
                                  "QxTestMarker", NULL, WS_POPUP, 600, 600, 20, 20, NULL, NULL,
                                  GetModuleHandleA(NULL), NULL);
    EXPECT_NE(window, (HWND)NULL);
    if (window) {
        ShowWindow(window, SW_SHOWNOACTIVATE);
        markerWindows.push_back(window);
    }
    return window;
}

std::vector<SequenceRow> hostMessageRows(void)
{
    std::vector<SequenceRow> rows;
    // Capped at the size of the array, so that a count beyond it cannot lead the loop past the
    // last record.
    int count = hostRecords.messageCount < HOST_RECORD_MESSAGES ? hostRecords.messageCount
                                                                 : HOST_RECORD_MESSAGES;
    for (int i = 0; i < count; i++) {
        const HostMessageRecord &record = hostRecords.messages[i];
        rows.push_back({ record.receiver == HOST_RECEIVER_SLIT ? "slit" : "main",
                         (INT_PTR)record.message, (INT_PTR)record.wParam,
                         (INT_PTR)record.lParam, "", 0 });
    }
    return rows;
}

int hostMessagesOf(int receiver, UINT message)
{
    int count = 0;
    for (int i = 0; i < hostRecords.messageCount && i < HOST_RECORD_MESSAGES; i++)
        if (hostRecords.messages[i].receiver == receiver &&
            hostRecords.messages[i].message == message)
            count++;
    return count;
}

std::vector<HWND> subscribersOf(UINT message)
{
    HWND windows[HOST_MAX_SUBSCRIPTIONS];
    int count = hostSubscribers(message, windows, HOST_MAX_SUBSCRIPTIONS);
    // The count is capped before it marks the end of the range, so an answer larger than the array
    // cannot make the copy read past it. stickyWindows and dockedWindows do the same.
    return std::vector<HWND>(windows, windows + (count < HOST_MAX_SUBSCRIPTIONS
                                                     ? count : HOST_MAX_SUBSCRIPTIONS));
}

std::vector<HWND> stickyWindows(void)
{
    HWND windows[HOST_MAX_STICKY];
    int count = hostStickyWindows(windows, HOST_MAX_STICKY);
    return std::vector<HWND>(windows, windows + (count < HOST_MAX_STICKY ? count
                                                                          : HOST_MAX_STICKY));
}

std::vector<HWND> dockedWindows(void)
{
    HWND windows[HOST_MAX_DOCKED];
    int count = hostSlitDocked(windows, HOST_MAX_DOCKED);
    return std::vector<HWND>(windows, windows + (count < HOST_MAX_DOCKED ? count
                                                                          : HOST_MAX_DOCKED));
}

const Menu *rightClickMenu(void)
{
    HWND window = pluginWindow();
    if (!window)
        return NULL;
    // Sent and not posted, so the window's handler has run by the time this returns; the pump then
    // takes what it posted.
    SendMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    pumpMessages();
    return hostLastMenu();
}

// An item's own label is tested before its submenu is entered, and that submenu before the next
// item. With duplicate labels, one inside an earlier submenu therefore wins over a later one in
// the outer menu. A null menu is allowed, which also covers a submenu item without a tree.
const MenuItem *findMenuItem(const Menu *menu, const char *label)
{
    if (!menu)
        return NULL;
    for (int i = 0; i < menu->itemCount && i < MENU_MAX_ITEMS; i++) {
        const MenuItem *item = &menu->items[i];
        if (lstrcmpA(item->label, label) == 0)
            return item;
        if (item->kind == MENU_ITEM_SUBMENU) {
            const MenuItem *inner = findMenuItem(item->submenu, label);
            if (inner)
                return inner;
        }
    }
    return NULL;
}

// Does not go down into submenus: each gives one row here, and its items take a call of their own
// with item.submenu.
std::vector<SequenceRow> menuRows(const Menu *menu)
{
    std::vector<SequenceRow> rows;
    if (!menu)
        return rows;
    for (int i = 0; i < menu->itemCount && i < MENU_MAX_ITEMS; i++) {
        const MenuItem &item = menu->items[i];
        switch (item.kind) {
        case MENU_ITEM_COMMAND:
            rows.push_back({ "item", item.ticked, 0, 0, item.label, 0 });
            break;
        case MENU_ITEM_INT:
            rows.push_back({ "int", item.value, item.minimum, item.maximum, item.label, 0 });
            break;
        case MENU_ITEM_STRING:
            rows.push_back({ "string", 0, 0, 0, item.label, 0 });
            break;
        case MENU_ITEM_SUBMENU:
            rows.push_back({ "submenu", 0, 0, 0, item.label, 0 });
            break;
        case MENU_ITEM_SEPARATOR:
            rows.push_back({ "separator", 0, 0, 0, "", 0 });
            break;
        default:
            rows.push_back({ "nop", 0, 0, 0, item.label, 0 });
            break;
        }
    }
    return rows;
}

// Stands in the global namespace, as RECT does, so that argument-dependent lookup finds it from
// within googletest's templates; the same holds for the output operator.
bool operator==(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream &operator<<(std::ostream &out, const RECT &rect)
{
    return out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", "
               << rect.bottom << ")";
}

// Takes a size, while RECT holds edges: makeRect(600, 600, 20, 20) gives (600, 600, 620, 620), the
// area makeMarkerWindow asks for.
RECT makeRect(int left, int top, int width, int height)
{
    RECT rect = { left, top, left + width, top + height };
    return rect;
}
