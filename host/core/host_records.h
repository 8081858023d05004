// What the host was asked to do, for the tests, the benchmark and the fuzzers: the records
// every host function and window message leaves, and the live state plug-ins made and have
// not taken back (subscriptions, sticky windows, docked windows, fonts).
#ifndef QX_HOST_RECORDS_H
#define QX_HOST_RECORDS_H

#include <windows.h>

#include "host_menu.h"

enum {
    HOST_MAX_SUBSCRIPTIONS = 256,  // (window, message) pairs
    HOST_MAX_LIST          = 64,   // messages taken from one subscription list
    HOST_MAX_STICKY        = 64,
    HOST_MAX_DOCKED        = 32,
    HOST_RECORD_MESSAGES   = 1024,
    HOST_RECORD_REQUESTS   = 32,   // editor and execute records each
    HOST_RECORD_BROADCASTS = 256,  // a test may send a few hundred commands
    HOST_RECORD_MENUS      = 16,   // menus kept in the copy of the last shown tree
    HOST_RECORD_FONTS      = 256,
    HOST_RECORD_TEXT_MAX   = 1023  // a broadcast text, as long as the longest command
};

// Live state, in the order it was made. Each returns the full count and fills at most
// capacity entries.
int  hostSubscribers(UINT message, HWND *windows, int capacity);
int  hostSubscriptions(HWND window, UINT *messages, int capacity);
int  hostStickyWindows(HWND *windows, int capacity);
int  hostSlitDocked(HWND *windows, int capacity);

// Records: bounded; what does not fit is counted in dropped.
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
    char text[HOST_RECORD_TEXT_MAX + 1];
    int  recipients;
};

struct HostRecords {
    HostMessageRecord   messages[HOST_RECORD_MESSAGES];
    int                 messageCount;
    HostExecuteRecord   executes[HOST_RECORD_REQUESTS];
    int                 executeCount;
    HostEditorRecord    editors[HOST_RECORD_REQUESTS];
    int                 editorCount;
    HostBroadcastRecord broadcasts[HOST_RECORD_BROADCASTS];
    int                 broadcastCount;
    int                 showMenuCount;  // ShowMenu calls with a valid menu
    int                 fontsMade;      // CreateStyleFont calls that made a font
    int                 dropped;        // records that did not fit
};

extern HostRecords hostRecords; // read only

// The settings store's counts.
struct HostSettingsRecord {
    int writesAsked;          // Write* calls with a path and a key that can be read back
    int writesWritten;        // of those, landed in the file (at once or later)
    int writesRetried;        // of those, not landed at their first try
    int writesKept;           // of those, kept after a write's wait ran out
    int fileOpens;            // opens of a settings file, to read it or to write it
    int readsFromMemory;      // reads answered from memory: the file unchanged
    int readsFromLastContent; // reads of a file that could not be opened, answered from the
                              // content last read from it
    int notSavedAtStop;       // settings still kept when the host stopped
    int retries;              // tries of kept writes by the store's own thread, per file
};

extern HostSettingsRecord hostSettingsRecord; // read only
// Settings the store keeps and has not yet written, over all files.
int hostSettingsPendingCount(void);
// The store's last line on stderr (a write kept and why, kept writes saved, a file held at its
// first read); empty when there was none.
void hostSettingsLastReport(char *buffer, size_t size);

// The copy of the tree the last ShowMenu showed (submenus point into the copy), or null.
const Menu *hostLastMenu(void);

// How many of the fonts CreateStyleFont made since the last reset still exist.
int  hostStyleFontsAlive(void);
// Clears the records, the settings store's counts and the last menu; live state
// (subscriptions, sticky, docked) stays.
void hostResetRecords(void);
// Empties the lists of messages, requests and broadcasts, keeping every count and the fonts'
// records: for runs longer than the lists, which look at balances.
void hostForgetListedRecords(void);

#endif
