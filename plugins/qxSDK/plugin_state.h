// All of the plug-in's data: the module-level values set at start, the one PluginState record
// (settings plus run-time state), and the plug-in's copy of the host style.
#ifndef QXSDK_PLUGIN_STATE_H
#define QXSDK_PLUGIN_STATE_H

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

enum { WINDOW_TEXT_SIZE = 100 };

// The host's 300-byte style record. The host lays it out; the plug-in copies it whole and reads
// only these five fields.
struct HostStyle {
    int32_t  reserved0;
    int32_t  edgeInset;          // 4
    uint8_t  reserved8[16];
    COLORREF textColor;          // 24
    uint8_t  reserved28[8];
    int32_t  justify;            // 36: DT_ alignment bits
    uint8_t  reserved40[136];
    int32_t  textMargin;         // 176
    int32_t  borderWidth;        // 180
    uint8_t  reserved184[116];
};
static_assert(sizeof(HostStyle) == 300, "the host's style record is 300 bytes");
static_assert(offsetof(HostStyle, edgeInset) == 4 && offsetof(HostStyle, textColor) == 24 && offsetof(HostStyle, justify) == 36 &&
              offsetof(HostStyle, textMargin) == 176 && offsetof(HostStyle, borderWidth) == 180,
              "field offsets are the host's");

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
