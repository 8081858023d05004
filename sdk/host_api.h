// The host's side of the plug-in interface: the functions quenmoor.exe exports and the
// window messages the host, its slit and a plug-in exchange. All functions are cdecl; texts
// are NUL-terminated 8-bit ANSI; a bool argument is read from its low byte only.
#ifndef QXSDK_HOST_API_H
#define QXSDK_HOST_API_H

#include <windows.h>

// Host messages. Every one a plug-in sends goes synchronously, with SendMessage.
enum {
    HOST_MSG_SUBSCRIBE   = 10001, // to host: wParam plug-in window, lParam 0-ended UINT list
    HOST_MSG_UNSUBSCRIBE = 10002, // to host: the same list
    HOST_MSG_RELOAD      = 10103, // to plug-in: re-read settings and style
    HOST_MSG_OPEN_EDITOR = 10201, // to host: wParam -1, lParam path of the file to edit
    HOST_MSG_COMMAND     = 10901, // to plug-in: lParam points to the command text
    SLIT_MSG_DOCK        = 11001, // to slit: wParam 0, lParam plug-in window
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

// FindRCFile is optional: a host may lack it, so plug-ins look it up by name.
typedef BOOL (*FindRCFileFn)(char *path, const char *fileName, HINSTANCE module);

HOST_FUNCTION HWND        GetQXWnd(void);
HOST_FUNCTION const char *GetQXVersion(void);

HOST_FUNCTION int         ReadInt(const char *path, const char *key, int defaultValue);
HOST_FUNCTION bool        ReadBool(const char *path, const char *key, bool defaultValue);
HOST_FUNCTION const char *ReadString(const char *path, const char *key,
                                     const char *defaultValue);
HOST_FUNCTION void        WriteInt(const char *path, const char *key, int value);
HOST_FUNCTION void        WriteBool(const char *path, const char *key, bool value);
HOST_FUNCTION void        WriteString(const char *path, const char *key, const char *value);

HOST_FUNCTION void       *GetSettingPtr(int which);
HOST_FUNCTION HFONT       CreateStyleFont(void *style);
HOST_FUNCTION void        MakeStyleGradient(HDC dc, RECT *rect, void *style, bool drawBorder);
HOST_FUNCTION void        SetTransparency(HWND window, int alpha);
HOST_FUNCTION void        SnapWindowToEdge(WINDOWPOS *proposal, int distance, int mode);
HOST_FUNCTION void        MakeSticky(HWND window);
HOST_FUNCTION void        RemoveSticky(HWND window);

HOST_FUNCTION Menu       *MakeNamedMenu(const char *title, const char *menuId, bool popup);
HOST_FUNCTION void        MakeMenuItem(Menu *menu, const char *label, const char *command,
                                       bool ticked);
HOST_FUNCTION void        MakeMenuItemInt(Menu *menu, const char *label, const char *command,
                                          int value, int minimum, int maximum);
HOST_FUNCTION void        MakeMenuItemString(Menu *menu, const char *label,
                                             const char *command, const char *text);
HOST_FUNCTION void        MakeSubmenu(Menu *parent, Menu *child, const char *label);
HOST_FUNCTION void        MakeMenuNOP(Menu *menu, const char *label);
HOST_FUNCTION void        ShowMenu(Menu *menu);

HOST_FUNCTION void        GetQuenmoorEditor(char *editor);     // buffer of MAX_PATH bytes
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
