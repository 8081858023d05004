// The host's side of the plug-in interface: the functions quenmoor.exe exports and the
// window messages the host, its slit and a plug-in exchange, each with what a plug-in may
// rely on and what it must check.
//
// For every function and message here:
// - All functions are cdecl; texts are NUL-terminated 8-bit texts in the system's ANSI code
//   page; a bool argument is read from its low byte only.
// - Thread: the host calls a plug-in's exports and delivers its window's messages on one
//   thread, the host's user-interface thread, and a plug-in calls the host functions on that
//   thread only (from its exports and its window procedure), never from a thread of its own.
// - Lifetime: what the host hands out (a text, the style record, a menu) is the host's.
//   Copy it at once; a pointer kept for later may point at something else or nothing.
// - What the host is handed (the subscription list, a path) must stay valid for as long as
//   each entry below says.
#ifndef QXSDK_HOST_API_H
#define QXSDK_HOST_API_H

#include <windows.h>

// The longest command text a host hands a plug-in, in bytes, its NUL not counted. A longer
// text is no command (command_text.h).
enum { HOST_COMMAND_MAX = 1023 };

// GetSettingPtr's argument: which of the host's records to answer.
enum { HOST_SETTING_STYLE = 1 }; // the current style, a HostStyle (host_style.h)

// Host messages. Every one a plug-in sends goes synchronously, with SendMessage, from the
// host's user-interface thread.
enum {
    // To the host window (GetQXWnd): wParam the plug-in's window, lParam a list of message
    // numbers (UINT) ending in 0. From then on the host sends the window each listed message
    // it broadcasts. The host may keep the pointer and read the list again at every
    // broadcast: keep the list in static storage, unchanged, until HOST_MSG_UNSUBSCRIBE.
    // Sent from WM_CREATE, with the window procedure's own window argument.
    HOST_MSG_SUBSCRIBE   = 10001,
    // To the host window: wParam the plug-in's window, lParam the same list. Sent from
    // WM_DESTROY: after it the host sends the window nothing more.
    HOST_MSG_UNSUBSCRIBE = 10002,
    // To a subscribed plug-in window, wParam and lParam unused: read the settings and the
    // style again (GetSettingPtr's record may have changed) and apply them.
    HOST_MSG_RELOAD      = 10103,
    // To the host window: wParam -1 (all bits set), lParam the path of a file to open in the
    // user's editor, read during the call. Hosts of the "Tessik" flavour (GetQXVersion) open
    // the editor themselves this way; with others, start it with GetQuenmoorEditor and
    // QXExecute.
    HOST_MSG_OPEN_EDITOR = 10201,
    // To a subscribed plug-in window: lParam points to a command text (a menu item's command,
    // a hot key's, a script's). Anyone can send this message, from any thread or program, so
    // lParam is read only once hostCommandText (command_text.h) has found a whole, readable
    // text at it; the text is valid during the call only. Answer 0.
    HOST_MSG_COMMAND     = 10901,
    // To the slit window given to beginPluginEx: wParam 0, lParam the plug-in's window. DOCK
    // takes the window in as a child and lays it out; UNDOCK gives it back as a top-level
    // window, and must come before the window is destroyed (endPlugin undocks first: a slit
    // may keep a destroyed child's place otherwise); RELAYOUT lays the slit out again after
    // the docked window changed its size.
    SLIT_MSG_DOCK        = 11001,
    SLIT_MSG_UNDOCK      = 11002,
    SLIT_MSG_RELAYOUT    = 11003
};

// A menu belongs to the host; plug-ins only hold its handle.
typedef struct Menu Menu;

// In the plug-in the host functions are declared as imports, so each call goes through the
// import table itself rather than through a jump stub per function: smaller code.
#ifdef QXSDK_PLUGIN
#define HOST_FUNCTION __declspec(dllimport)
#else
#define HOST_FUNCTION
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The settings file's full path, in path (MAX_PATH bytes), for the file name fileName of the
// plug-in module: the host decides where its plug-ins' settings live. TRUE when path holds the
// whole path; FALSE when the host has none for it (the reference host then leaves path empty).
// Terminate path at its last byte before using it. Optional: a host may lack it, so a plug-in
// looks it up by name at run time (GetProcAddress of the host's module, GetModuleHandle(NULL))
// and, without it, uses the file of that name beside its own module. A plug-in writes its
// settings only there.
typedef BOOL (*FindRCFileFn)(char *path, const char *fileName, HINSTANCE module);

// The host's main window: the owner of a plug-in's message boxes and where it sends
// HOST_MSG_SUBSCRIBE. Never null while the host runs.
HOST_FUNCTION HWND        GetQXWnd(void);
// The host's version text, constant while the host runs. A plug-in compares only its first six
// characters ("Tessik", in any letter case, names the flavour that opens editors itself).
HOST_FUNCTION const char *GetQXVersion(void);

// The settings of the file at path (the one FindRCFile named): the value under key (keys are
// matched without regard to letter case; a key ends in its colon), else defaultValue.
// ReadString's answer is the host's and stays valid only until the next ReadString: copy it
// at once, bounded, to a buffer of the plug-in's. It may be longer than any buffer of the
// plug-in and, from a host that cannot answer, null.
HOST_FUNCTION int         ReadInt(const char *path, const char *key, int defaultValue);
HOST_FUNCTION bool        ReadBool(const char *path, const char *key, bool defaultValue);
HOST_FUNCTION const char *ReadString(const char *path, const char *key,
                                     const char *defaultValue);
// Store value under key in the file at path, keeping every other line; the next Read gives it
// back. The host writes the file; a plug-in never writes it itself.
HOST_FUNCTION void        WriteInt(const char *path, const char *key, int value);
HOST_FUNCTION void        WriteBool(const char *path, const char *key, bool value);
HOST_FUNCTION void        WriteString(const char *path, const char *key, const char *value);

// The address of the host record setting names; HOST_SETTING_STYLE gives the current style
// (host_style.h). The record changes at the host's next reload: copy it whole at once.
HOST_FUNCTION void       *GetSettingPtr(int setting);
// A new font for the style record at style (the plug-in's copy). The font is the plug-in's:
// delete it (DeleteObject) when it makes the next one and at endPlugin.
HOST_FUNCTION HFONT       CreateStyleFont(void *style);
// Fills rect of dc with the style's background, and its border when drawBorder. Creates
// nothing that outlives the call.
HOST_FUNCTION void        MakeStyleGradient(HDC dc, RECT *rect, void *style, bool drawBorder);
// Makes window translucent at alpha (0 clear ... 255 opaque; 255 takes translucency off).
HOST_FUNCTION void        SetTransparency(HWND window, int alpha);
// Moves the position that proposal (a WM_WINDOWPOSCHANGING record) proposes onto the screen's
// edges when it lies within distance pixels of them: mode 1 the screen's edges, any other its
// work area's. Call it from WM_WINDOWPOSCHANGING only.
HOST_FUNCTION void        SnapWindowToEdge(WINDOWPOS *proposal, int distance, int mode);
// The window joins, or leaves, the windows the host keeps on every desktop. MakeSticky from
// WM_CREATE, RemoveSticky from WM_DESTROY.
HOST_FUNCTION void        MakeSticky(HWND window);
HOST_FUNCTION void        RemoveSticky(HWND window);

// Menus are built by the host for the plug-in and shown by it. MakeNamedMenu answers an
// empty menu with id menuId (give the same id on every build of the same menu, so that the
// host can update an open one); popup 1 for a menu ShowMenu opens, 0 for one that only
// updates the menu of that id if it is open. The menu is the host's: build it, add its items
// and show it in one go, and keep no pointer to it afterwards.
HOST_FUNCTION Menu       *MakeNamedMenu(const char *title, const char *menuId, bool popup);
// An item that sends HOST_MSG_COMMAND with command when chosen; ticked shows a tick.
HOST_FUNCTION void        MakeMenuItem(Menu *menu, const char *label, const char *command,
                                       bool ticked);
// An item that asks for a number from minimum to maximum (value first shown) and sends
// command, a space and the number.
HOST_FUNCTION void        MakeMenuItemInt(Menu *menu, const char *label, const char *command,
                                          int value, int minimum, int maximum);
// An item that asks for a text (text first shown) and sends command, a space and the text.
HOST_FUNCTION void        MakeMenuItemString(Menu *menu, const char *label,
                                             const char *command, const char *text);
// child opens from parent under label.
HOST_FUNCTION void        MakeSubmenu(Menu *parent, Menu *child, const char *label);
// A separator (label null); with a label, an item that does nothing.
HOST_FUNCTION void        MakeMenuNOP(Menu *menu, const char *label);
// Opens menu (made with popup 1) at the mouse, running its own loop until it closes (messages,
// commands among them, reach the window meanwhile), or updates the open menu of its id (popup 0).
// The labels and commands were copied when the items were made.
HOST_FUNCTION void        ShowMenu(Menu *menu);

// Fills editor (MAX_PATH bytes) with the user's editor program. Terminate the buffer at its
// last byte before using it: another host may fill it to the end.
HOST_FUNCTION void        GetQuenmoorEditor(char *editor);
// Starts program with arguments (ShellExecute's parameters: owner, verb, program, arguments,
// directory, show); quiet false lets the host tell the user when it could not. TRUE when
// started.
HOST_FUNCTION BOOL        QXExecute(HWND owner, const char *verb, const char *program,
                                    const char *arguments, const char *directory, int show,
                                    bool quiet);
#ifndef QXSDK_PLUGIN
BOOL                      FindRCFile(char *path, const char *fileName, HINSTANCE module);
#endif

#ifdef __cplusplus
}
#endif

#endif
