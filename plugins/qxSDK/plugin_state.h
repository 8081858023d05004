// All of the plug-in's data: the module-level values set at start, the one PluginState record
// (settings plus run-time state), and the plug-in's copy of the host style.
#ifndef QXSDK_PLUGIN_STATE_H
#define QXSDK_PLUGIN_STATE_H

#include "identity.h"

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

// Each setting's word, spelled once: its key is the key prefix, the word and a colon, and the
// command that changes it (command_table.cpp) the command prefix and the word.
#define SETTING_KEY(word)  PLUGIN_KEY_PREFIX word ":"
#define WORD_ALPHA_ENABLED "alphaEnabled"
#define WORD_ALPHA_VALUE   "alphaValue"
#define WORD_ALWAYS_ON_TOP "alwaysOnTop"
#define WORD_DRAW_BORDER   "drawBorder"
#define WORD_SNAP_WINDOW   "snapWindow"
#define WORD_PLUGIN_TOGGLE "pluginToggle"
#define WORD_USE_SLIT      "useSlit"
#define WORD_WINDOW_TEXT   "windowText"

// The keys, for reading and writing alike.
#define KEY_XPOS          SETTING_KEY("xpos")
#define KEY_YPOS          SETTING_KEY("ypos")
#define KEY_WIDTH         SETTING_KEY("width")
#define KEY_HEIGHT        SETTING_KEY("height")
#define KEY_ALPHA_ENABLED SETTING_KEY(WORD_ALPHA_ENABLED)
#define KEY_ALPHA_VALUE   SETTING_KEY(WORD_ALPHA_VALUE)
#define KEY_ALWAYS_ON_TOP SETTING_KEY(WORD_ALWAYS_ON_TOP)
#define KEY_DRAW_BORDER   SETTING_KEY(WORD_DRAW_BORDER)
#define KEY_SNAP_WINDOW   SETTING_KEY(WORD_SNAP_WINDOW)
#define KEY_PLUGIN_TOGGLE SETTING_KEY(WORD_PLUGIN_TOGGLE)
#define KEY_USE_SLIT      SETTING_KEY(WORD_USE_SLIT)
#define KEY_WINDOW_TEXT   SETTING_KEY(WORD_WINDOW_TEXT)
// The one key read in another spelling: with a small "t", while its command writes the word's
// capital one, which a host matching keys by case cannot read back.
#define KEY_ALWAYS_ON_TOP_READ SETTING_KEY("alwaysOntop")

void findSettingsFile(void);
void loadSettings(void);
void loadPosition(void); // xpos and ypos alone, from the file loadSettings found
void loadStyle(void);

#endif
