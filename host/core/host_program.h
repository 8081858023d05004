// The reference host's core, for the program that runs it (host/main.cpp; the test hosts run
// it the same way): its options, starting and stopping it, quitting, command texts from other
// threads and other programs, and the style. The host functions plug-ins call are declared in
// host_api.h.
//
// Everything here runs on the thread that called hostCoreStart (the host's user-interface
// thread), except hostPostCommand and hostPostReload, which any thread may call.
#ifndef QX_HOST_PROGRAM_H
#define QX_HOST_PROGRAM_H

#include <windows.h>

#include "host_api.h"
#include "host_style.h"

enum {
    HOST_NAME_SIZE   = 64
};

// WM_COPYDATA with this dwData hands the host a command text (cbData bytes, a NUL optional).
#define HOST_COPYDATA_COMMAND 0x4D435851u // "QXCM"

#define HOST_MAIN_CLASS "QuenmoorHost"
#define HOST_SLIT_CLASS "QuenmoorSlit"
#define HOST_MAIN_TITLE "Quenmoor" // the main window's title; "Quenmoor NAME" for a named host

// The host's own command texts; every other text is broadcast to the plug-ins.
#define HOST_COMMAND_QUIT   "@QXQuit"   // stop the host (the quit action)
#define HOST_COMMAND_RELOAD "@QXReload" // re-read the style, then HOST_MSG_RELOAD to subscribers

struct Menu;

// Replaceable actions, so that a test host records instead of acting. A null action does
// nothing beyond the record every request leaves in hostRecords (host_records.h).
typedef BOOL (*HostExecuteAction)(HWND owner, const char *verb, const char *program,
                                  const char *arguments, const char *directory, int show);
typedef void (*HostOpenEditorAction)(const char *path);
typedef void (*HostShowMenuAction)(const Menu *shown); // the recorded copy of the tree
typedef void (*HostQuitAction)(void);
typedef void (*HostStopPluginsAction)(void);

struct HostOptions {
    char settingsFolder[MAX_PATH]; // FindRCFile's folder; empty: the asking module's folder
    char styleFile[MAX_PATH];      // read at start and reload; empty: the built-in style
    char editor[MAX_PATH];         // GetQuenmoorEditor's answer
    bool slit;                     // make a slit at start
    bool tessik;                   // GetQXVersion answers a Tessik version text
    bool trace;                    // one line per host function call on stderr
    char name[HOST_NAME_SIZE];     // names this host among several; empty: unnamed
    HostExecuteAction    executeAction;    // QXExecute and the default editor action
    HostOpenEditorAction openEditorAction; // HOST_MSG_OPEN_EDITOR
    HostShowMenuAction   showMenuAction;   // ShowMenu
    HostQuitAction       quitAction;       // WM_CLOSE of the main window and HOST_COMMAND_QUIT;
                                           // null: hostRequestQuit
    HostStopPluginsAction stopPluginsAction; // the program's stop of every plug-in it runs,
                                             // without unloading them: hostEndNow runs it
};

// The live options; change them between calls as needed (a test may turn tessik on).
extern HostOptions hostOptions;

// Slit on, editor "notepad.exe", tracing off, unnamed, and the actions that act for real
// (hostExecuteWithShell, hostOpenEditorWithShell, hostShowMenuAsPopup).
void hostDefaultOptions(HostOptions *options);
// The two shell actions: ShellExecute itself, and the editor option run on the path quoted.
BOOL hostExecuteWithShell(HWND owner, const char *verb, const char *program,
                          const char *arguments, const char *directory, int show);
void hostOpenEditorWithShell(const char *path);

// Registers the window classes, makes the hidden main window and, when options->slit is on,
// the slit; reads the style. A null options means hostDefaultOptions. False when running
// already or a window could not be made.
bool hostCoreStart(HINSTANCE instance, const HostOptions *options);
// Gives back docked windows, destroys the windows, drops subscriptions, sticky windows and
// menus, unregisters the classes. The records stay until hostResetRecords.
void hostCoreStop(void);
bool hostCoreRunning(void);

HWND hostMainWindow(void);
HWND hostSlitWindow(void);      // null when there is none
bool hostSlitStart(void);       // makes the slit if there is none
void hostSlitStop(void);        // gives back its windows and destroys it

// Stops the host's loop from whatever loop runs on this thread: ends menus, a move or size
// loop, dialog and message boxes and the input box, destroys modeless dialogs, posts WM_QUIT
// and posts it again until hostQuitArrived, since some of those loops drop it. A loop that
// holds the quit up for a second with nothing left to end is given up on: hostEndNow, then
// the process exits with status 0. The default quit action.
void hostRequestQuit(void);
// True from hostRequestQuit to hostCoreStop: the host's loop ends on it even when a WM_QUIT
// was lost.
bool hostQuitRequested(void);
// The host's own loop has ended on the quit: the repeating stops, a pending WM_QUIT is taken
// away and modeless dialogs left over are destroyed, so that a plug-in's stop may show a box.
void hostQuitArrived(void);
// Stops everything now, from wherever this thread is, for a process about to end without the
// host's loop returning (the session ending, a quit held up): hostOptions.stopPluginsAction,
// then the settings kept are tried once more and those not saved named on stderr
// (hostSettingsStop). Once only until hostCoreStop.
void hostEndNow(void);

// The settings file a plug-in uses, as the host sees it: the first path a Read or Write host
// function was given since hostWatchSettingsFile (empty when none), for the program to name
// after the plug-in's start.
void        hostWatchSettingsFile(void);
const char *hostWatchedSettingsFile(void);

// The path itself when the ANSI code page holds every character of it, else its short name
// when that one fits; false, with an empty text, when neither does or it does not fit size.
// Plug-ins' texts are ANSI: the program hands them its folder in this form. The short name
// needs the file or folder to exist.
bool ansiPathOf(const wchar_t *path, char *ansi, size_t size);

// One try to write the settings the store keeps (another program held their file), waiting up
// to turnMs for another writer's turn and answering messages sent to this thread meanwhile;
// answers how many settings stay kept, which later tries and the stop still try. For a
// session's end or a plug-in that faulted: save what can be saved now. Any thread.
int hostSettingsSaveNow(DWORD turnMs);

// Dispatches whatever is queued for this thread, without waiting.
void hostPumpMessages(void);

// Hands a command text to the host's loop: copied now, run from the loop later (a host
// command, or HOST_MSG_COMMAND to every subscriber). False for an empty text, one longer than
// HOST_COMMAND_MAX, or no running host.
bool hostPostCommand(const char *text);
// From the loop later: re-reads the style, then HOST_MSG_RELOAD to every subscriber.
bool hostPostReload(void);
// WM_COPYDATA of a command text to a host's main window, e.g. of another process (found with
// hostFindRunning). True when that host took it.
bool hostSendText(HWND host, const char *text);
// The main window's title for a host name (null or empty: unnamed), cut to size.
void hostMainTitle(const char *name, char *title, size_t size);
// The main window of the running host of that name, in any process; null when none runs.
HWND hostFindRunning(const char *name);

// The style record GetSettingPtr hands out, and the built-in style.
HostStyle *hostStyle(void);
void hostDefaultStyle(HostStyle *style);
// Built-in style, then the style file's keys over it. False when the file was named but
// could not be read (the built-in style is used then).
bool hostReloadStyle(void);

#endif
