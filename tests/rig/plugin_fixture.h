// The rig a plug-in test stands on: the host core running in this process (the test host is
// quenmoor.exe), a fresh folder per test, the plug-in loaded fresh with its imports recorded
// (plugin_calls.h), and helpers that read what the host and the real window show.
//
// A test changes rig.options (slit, tessik, ...) and writes the settings file before the first
// start; startPlugin starts the host and loads the module when they are not yet. TearDown
// stops and unloads whatever is left, stops the host and removes the test's folder.
#ifndef QX_TESTS_PLUGIN_FIXTURE_H
#define QX_TESTS_PLUGIN_FIXTURE_H

#include "files.h"
#include "host_core.h"
#include "plugin_api.h"
#include "plugin_calls.h"
#include "sequence.h"
#include "wait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

// The plug-in this test host tests: each test host is built with its own definition, which
// CMake generates from the plug-in's target and its identity (tests/CMakeLists.txt), so that
// the rig names no plug-in of its own.
struct TestedPlugin {
    const char *dll;            // its file name, as "NAME.dll"
    const char *settingsFile;   // its settings file's name, as "NAME.rc"
    const char *windowClass;    // the class of its window
    const char *commandPrefix;  // what its command texts start with, as "@NAME."
    const char *keyPrefix;      // what its settings keys start with, as "name."
};
extern const TestedPlugin testedPlugin;
// testedPlugin.dll, as an array; both empty in the conformance host, which tests whatever DLL
// it is given (then its names follow from the DLL's: NAME.rc, class NAME, @NAME.).
extern const char testedPluginDll[];
// The full path of the DLL under test: QX_PLUGIN_DLL when set (any DLL, named at run time);
// else testedPluginDll in QX_PLUGIN_FOLDER (the same tests on the DLL another compiler built)
// or beside the test host. Empty when neither names one.
std::string testedDllPath(void);
// Its file name, as "NAME.dll".
std::string testedDllName(void);
// Its settings file's name and its window class: testedPlugin's, or for a DLL named at run
// time NAME.rc and NAME.
std::string testedSettingsFile(void);
std::string testedWindowClass(void);

struct PluginRig {
    HostOptions options;         // the host starts with these (slit off, actions that record)
    std::string testFolder;      // fresh per test, removed at the end
    std::string settingsFolder;  // FindRCFile's folder: testFolder\settings
    std::string moduleFolder;    // the folder the plug-in is loaded from
    std::string moduleName;      // its file name, testedDllName() unless a test renames its copy
    std::string startFolder;     // the current directory at SetUp, restored at TearDown
    HMODULE     module;          // null while not loaded
    bool        started;         // beginPlugin(Ex) answered 0 and endPlugin is still due
    BeginPluginExFn beginPluginEx;
    BeginPluginFn   beginPlugin;
    EndPluginFn     endPlugin;
    PluginInfoFn    pluginInfo;
};

extern PluginRig rig;

struct PluginTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;
};

// The test's own files (the rest are in files.h).
std::string testPath(const std::string &name);          // testFolder\name
// A folder made under testFolder whose full path is exactly length characters, built of
// components short enough for any file system.
std::string folderOfLength(size_t length);

// The settings file the plug-in uses in this host: its settingsFile in settingsFolder with
// FindRCFile, else the one beside the module.
std::string settingsPath(void);
void        writeSettings(const std::string &text);
std::string readSettings(void);
// The temporary file the store writes before it replaces the file at path: the same path with
// its last character replaced by '~' (by '#' when it is one), never longer than path.
std::string settingsTemporaryPath(const std::string &path);
bool        hostHasFindRCFile(void);
// The value of the first line of text that starts with key (spelled exactly so), after the
// blanks that follow it; false when no line does.
bool        findSetting(const std::string &text, const std::string &key, std::string *value);
// A text's lines without their LF or CR LF endings, empty ones included.
std::vector<std::string> splitLines(const std::string &text);

// Loads the plug-in from a private copy: folder (created; empty gives testFolder\module) and
// file name. Call before loadPlugin / startPlugin. Answers the copy's full path.
std::string useModuleCopy(const std::string &folder = "", const std::string &name = testedDllName());

// The host core, started with rig.options when it is not running.
void startHost(void);
// The host core running, with its slit shown when slit and none otherwise; false when the
// slit could not be made.
bool startHostWithSlit(bool slit);
// LoadLibrary of the module (the test host's copy unless useModuleCopy), its imports patched
// and the call record cleared. Fails the test when it does not load or lacks an export.
void loadPlugin(void);
// The start and stop calls pump no messages; see pumpMessages.
// Each starts host and module as needed and answers the start's result.
// As the host program starts a plug-in: beginPluginEx(module, the host's slit or null).
int  startPlugin(void);
// beginPluginEx(module, slit): any slit window, null for none.
int  startByBeginPluginEx(HWND slit);
// beginPlugin(module): the entry without a slit argument.
int  startByBeginPlugin(void);
// endPlugin(module), when loaded.
void stopPlugin(void);
// endPlugin if still due, then FreeLibrary until GetModuleHandle no longer finds the module.
void unloadPlugin(void);
// A fresh load: unloadPlugin, then loadPlugin.
void loadFresh(void);

// The host's own ways in, each followed by pumpMessages: its reload (style, then
// HOST_MSG_RELOAD to subscribers) and a command text broadcast to subscribers.
void hostReload(void);
void hostCommand(const std::string &text);
// Dispatches what is queued for this thread, a few rounds, without waiting.
void pumpMessages(void);
// HOST_MSG_COMMAND with lParam text from a thread of its own, sent to window (or, throughHost,
// handed to the host's hostPostCommand), while this thread, the plug-in's, takes the message.
// The handler's answer (0 from the host when it took the text, -1 when the thread failed).
LRESULT commandFromAnotherThread(HWND window, LPARAM text, bool throughHost);

// The plug-in's window: a window of this process of a class the plug-in registered (see
// pluginClassNames), top-level or docked in the slit; null when there is none.
HWND pluginWindow(void);
// All of them: top-level windows first, then those docked in the slit.
std::vector<HWND> pluginWindows(void);
RECT windowRect(HWND window);               // screen coordinates
RECT desktopRect(void);                     // GetWindowRect of the desktop window
bool isTopmost(HWND window);                // WS_EX_TOPMOST
bool isVisible(HWND window);                // WS_VISIBLE
int  windowAlpha(HWND window);              // layered alpha; 255 when not layered
HWND parentWindow(HWND window);             // null for a top-level window
bool classRegistered(const char *name, HINSTANCE instance);
// A plain top-level window of this process at (600, 600), shown without activation and
// destroyed at TearDown: a bystander, or something to activate.
HWND makeMarkerWindow(bool topmost);
// No z-order helper on purpose: under Wine the order of one process's windows may change by
// itself while other processes' windows come and go, so tests running side by side cannot
// rely on it. The band (isTopmost) is reliable, and the plug-in's SetWindowPos calls are
// in pluginCalls.log.

// What the host recorded, as rows: name "main" or "slit", a message, b wParam, c lParam.
std::vector<SequenceRow> hostMessageRows(void);
int  hostMessagesOf(int receiver, UINT message);     // how many the receiver got
std::vector<HWND> subscribersOf(UINT message);
std::vector<HWND> stickyWindows(void);
std::vector<HWND> dockedWindows(void);

// Right-clicks the plug-in's window (WM_RBUTTONUP) and answers the last menu tree the host was
// asked to show (null when none). Items are found by label, depth first through submenus.
const Menu     *rightClickMenu(void);
const MenuItem *findMenuItem(const Menu *menu, const char *label);
// One menu flattened: rows named "item", "int", "string", "submenu", "separator", "nop";
// text the label, a the tick (item) or value (int), b and c minimum and maximum (int).
std::vector<SequenceRow> menuRows(const Menu *menu);

// One row of a table test, as a function of its own: an ASSERT in body ends that row, not the
// test, so every bad row is reported (each with the caller's SCOPED_TRACE).
template <typename Body> void checkRow(Body body)
{
    body();
}

// Rectangles compare and print as "(left, top, right, bottom)".
bool operator==(const RECT &a, const RECT &b);
std::ostream &operator<<(std::ostream &out, const RECT &rect);
RECT makeRect(int left, int top, int width, int height);

#endif
