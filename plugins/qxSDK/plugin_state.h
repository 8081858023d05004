// All of the plug-in's data: the module-level values set at start, the one PluginState record
// (settings plus run-time state), and the plug-in's copy of the host style (host_style.h).
#ifndef QXSDK_PLUGIN_STATE_H
#define QXSDK_PLUGIN_STATE_H

#include "host_style.h"

#include <windows.h>
#include <stdint.h>

enum { WINDOW_TEXT_SIZE = 100 };

struct PluginState {
    int32_t  xpos;
    int32_t  ypos;
    int32_t  width;
    int32_t  height;
    bool     useSlit;
    bool     alwaysOnTop;
    bool     snapWindow;
    bool     pluginToggle;
    bool     drawBorder;
    bool     alphaEnabled;
    int32_t  alphaValue;
    char     windowText[WINDOW_TEXT_SIZE];
    HWND     hwndPlugin;
    bool     isOnTop;      // the topmost state applyPlacement last applied
    bool     isMoving;     // a system move or size loop is running
    bool     isSizing;     // that loop is a resize asked for by Alt+click
    bool     isEnding;     // that loop has ended; the system may still apply its final position
    bool     isHidden;     // hidden by the host's hide-plug-ins command
    bool     isInSlit;
    bool     isRunning;    // from a successful start until endPlugin
    HostStyle style;
    HFONT    hFont;
};

// Set by beginPluginEx; hwndHost also guards against a second start in this load.
extern HWND      hwndHost;
extern HINSTANCE hInstance;
extern HWND      hwndSlit;
extern bool      hostIsTessik;
extern char      rcPath[MAX_PATH];

extern PluginState state;

void loadStyle(void);

#endif
