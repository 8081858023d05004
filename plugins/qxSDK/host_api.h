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

#ifdef __cplusplus
extern "C" {
#endif

// Functions a Tessik-flavoured host may lack are looked up with GetProcAddress instead.
typedef BOOL (*FindRCFileFn)(char *path, const char *fileName, HINSTANCE module);

HWND        GetQXWnd(void);
const char *GetQXVersion(void);

int         ReadInt(const char *path, const char *key, int defaultValue);
bool        ReadBool(const char *path, const char *key, bool defaultValue);
const char *ReadString(const char *path, const char *key, const char *defaultValue);
void        WriteInt(const char *path, const char *key, int value);
void        WriteBool(const char *path, const char *key, bool value);
void        WriteString(const char *path, const char *key, const char *value);

void       *GetSettingPtr(int which);
HFONT       CreateStyleFont(void *style);
void        MakeStyleGradient(HDC dc, RECT *rect, void *style, bool drawBorder);
void        SetTransparency(HWND window, int alpha);
void        SnapWindowToEdge(WINDOWPOS *proposal, int distance, int mode);
void        MakeSticky(HWND window);
void        RemoveSticky(HWND window);

Menu       *MakeNamedMenu(const char *title, const char *menuId, bool popup);
void        MakeMenuItem(Menu *menu, const char *label, const char *command, bool ticked);
void        MakeMenuItemInt(Menu *menu, const char *label, const char *command,
                            int value, int minimum, int maximum);
void        MakeMenuItemString(Menu *menu, const char *label, const char *command,
                               const char *text);
void        MakeSubmenu(Menu *parent, Menu *child, const char *label);
void        MakeMenuNOP(Menu *menu, const char *label);
void        ShowMenu(Menu *menu);

void        GetQuenmoorEditor(char *editor);     // buffer of MAX_PATH bytes
BOOL        QXExecute(HWND owner, const char *verb, const char *program,
                      const char *arguments, const char *directory, int show,
                      bool quiet);
BOOL        FindRCFile(char *path, const char *fileName, HINSTANCE module);

#ifdef __cplusplus
}
#endif

#endif
