// The reference host's core, for the host program and for test hosts: its options, starting
// and stopping it, broadcasting to plug-ins, and the records a test reads to see what the host
// was asked to do. The host functions plug-ins call are declared in host_api.h.
//
// Everything here runs on the thread that called hostCoreStart (the host's user-interface
// thread), except hostPostCommand and hostPostReload, which any thread may call.
#ifndef QX_HOST_CORE_H
#define QX_HOST_CORE_H

#include <windows.h>

#include "host_api.h"
#include "host_menu.h"
#include "host_style.h"

enum {
    HOST_COMMAND_MAX       = 1023, // longest command text the host takes, in bytes
    HOST_MAX_SUBSCRIPTIONS = 256,  // (window, message) pairs
    HOST_MAX_LIST          = 64,   // messages taken from one subscription list
    HOST_MAX_STICKY        = 64,
    HOST_MAX_DOCKED        = 32,
    HOST_RECORD_MESSAGES   = 1024,
    HOST_RECORD_REQUESTS   = 32,   // editor, execute and broadcast records each
    HOST_RECORD_MENUS      = 16,   // menus kept in the copy of the last shown tree
    HOST_RECORD_FONTS      = 256
};

// WM_COPYDATA with this dwData hands the host a command text (cbData bytes, a NUL optional).
#define HOST_COPYDATA_COMMAND 0x4D435851u // "QXCM"

#define HOST_MAIN_CLASS "QuenmoorHost"
#define HOST_SLIT_CLASS "QuenmoorSlit"
#define HOST_MAIN_TITLE "Quenmoor" // the main window's title; "Quenmoor NAME" for a named host

enum { HOST_NAME_SIZE = 64 };

// The host's own command texts; every other text is broadcast to the plug-ins.
#define HOST_COMMAND_QUIT   "@QXQuit"   // stop the host (the quit action)
#define HOST_COMMAND_RELOAD "@QXReload" // re-read the style, then HOST_MSG_RELOAD to subscribers

// Replaceable actions, so that a test host records instead of acting. A null action does
// nothing beyond the record every request leaves in hostRecords.
typedef BOOL (*HostExecuteAction)(HWND owner, const char *verb, const char *program,
                                  const char *arguments, const char *directory, int show);
typedef void (*HostOpenEditorAction)(const char *path);
typedef void (*HostShowMenuAction)(const Menu *shown); // the recorded copy of the tree
typedef void (*HostQuitAction)(void);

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
};

// The live options; change them between calls as needed (a test may turn tessik on).
extern HostOptions hostOptions;

// Slit on, editor "notepad.exe", tracing off, unnamed, and the actions that act for real
// (hostExecuteWithShell, hostOpenEditorWithShell, hostShowMenuAsPopup).
void hostDefaultOptions(HostOptions *options);
BOOL hostExecuteWithShell(HWND owner, const char *verb, const char *program,
                          const char *arguments, const char *directory, int show);
void hostOpenEditorWithShell(const char *path); // the editor option, the path quoted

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

// Stops the host's loop from whatever modal loop runs on this thread: ends menus, a move or
// size loop, dialog and message boxes and the input box, posts WM_QUIT and posts it again
// until hostCoreStop, since some of those loops drop it. The default quit action.
void hostRequestQuit(void);
// True from hostRequestQuit to hostCoreStop: the host's loop ends on it even when a WM_QUIT
// was lost.
bool hostQuitRequested(void);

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
HostStyleRecord *hostStyle(void);
void hostDefaultStyle(HostStyleRecord *style);
// Built-in style, then the style file's keys over it. False when the file was named but
// could not be read (the built-in style is used then).
bool hostReloadStyle(void);

// Live state: what plug-ins asked for and have not taken back. Each returns the full count
// and fills at most capacity entries, in the order they were made.
int  hostSubscribers(UINT message, HWND *windows, int capacity);
int  hostSubscriptions(HWND window, UINT *messages, int capacity);
int  hostStickyWindows(HWND *windows, int capacity);
int  hostSlitDocked(HWND *windows, int capacity);

// Records, for tests: bounded; what does not fit is counted in dropped.
enum HostReceiver { HOST_RECEIVER_MAIN = 1, HOST_RECEIVER_SLIT = 2 };

struct HostMessageRecord {   // a protocol message the main window or the slit received
    int    receiver;         // HostReceiver
    UINT   message;          // 10000..11999, WM_COPYDATA or WM_CLOSE
    WPARAM wParam;
    LPARAM lParam;
};

struct HostExecuteRecord {   // a QXExecute call
    HWND owner;
    char verb[32];
    char program[MAX_PATH];
    char arguments[1024];
    char directory[MAX_PATH];
    int  show;
    bool quiet;
};

struct HostEditorRecord {    // an accepted HOST_MSG_OPEN_EDITOR
    char path[MAX_PATH];
};

struct HostBroadcastRecord { // what the host sent its subscribers
    UINT message;            // HOST_MSG_RELOAD or HOST_MSG_COMMAND
    char text[HOST_COMMAND_MAX + 1];
    int  recipients;
};

struct HostRecords {
    HostMessageRecord   messages[HOST_RECORD_MESSAGES];
    int                 messageCount;
    HostExecuteRecord   executes[HOST_RECORD_REQUESTS];
    int                 executeCount;
    HostEditorRecord    editors[HOST_RECORD_REQUESTS];
    int                 editorCount;
    HostBroadcastRecord broadcasts[HOST_RECORD_REQUESTS];
    int                 broadcastCount;
    int                 showMenuCount;  // ShowMenu calls with a valid menu
    int                 fontsMade;      // CreateStyleFont calls that made a font
    int                 dropped;        // records that did not fit
};

extern HostRecords hostRecords; // read only

// The copy of the tree the last ShowMenu showed (submenus point into the copy), or null.
const Menu *hostLastMenu(void);

// The show action of real menus: a menu made with popup true opens as a popup menu at the
// cursor (title, submenus, separators, ticks) on the host's main window; one made with popup
// false replaces the open menu of the same id at the same place, and does nothing when none is
// open. The chosen item is sent as hostChooseMenuItem sends it, after the menu has closed; an
// int or string item first asks for its value in the input box (hostAskText).
void hostShowMenuAsPopup(const Menu *shown);
// The open popup menu (its top level) and where it opened; null when none is open.
HMENU hostOpenPopupMenu(POINT *at);

// Chooses an item of the last shown menu by its label (depth first through submenus) the way
// a click does: hostPostCommand of its command; for an int item the command, a space and the
// number answer (an integer within the item's range), for a string item the command, a space
// and the text answer. A null answer takes the value the item shows, as OK on the unchanged
// input box does. False, and nothing sent, for no such item, a separator, a submenu, a line
// of text, or an int answer that is not a number within the range.
bool hostChooseMenuItem(const char *label, const char *answer);

// A small modal box on the host's thread: prompt, an edit field prefilled with initial, OK
// and Cancel. With minimum <= maximum only an integer within that range is taken. True, with
// the text in answer, for OK; false for Cancel, a closed box or the host quitting.
bool hostAskText(const char *title, const char *prompt, const char *initial, int minimum,
                 int maximum, char *answer, size_t size);
// The input box while it is open, else null: a test may fill it and press its buttons.
HWND hostOpenInputBox(void);

// How many of the fonts CreateStyleFont made since the last reset still exist.
int  hostStyleFontsAlive(void);
// Clears the records and the last menu; live state (subscriptions, sticky, docked) stays.
void hostResetRecords(void);

#endif
