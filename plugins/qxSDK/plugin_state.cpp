#include "plugin_state.h"

#include "host_api.h"
#include "text.h"

#include <string.h>

HWND      hwndHost;
HINSTANCE hInstance;
HWND      hwndSlit;
bool      hostIsTessik;
char      rcPath[MAX_PATH];

PluginState state;

static void settingsBesideModule(void)
{
    DWORD n = GetModuleFileNameA(hInstance, rcPath, MAX_PATH);
    // A module path that filled the buffer was cut (and is unterminated on older systems):
    // what fits is kept, up to its last backslash.
    if (n >= MAX_PATH)
        n = MAX_PATH - 1;
    rcPath[n] = '\0';
    while (n > 0 && rcPath[n - 1] != '\\')
        n--;
    // A folder too long for the whole file name gets as much of the name as fits: the path
    // stays within MAX_PATH and inside the folder, if under a cut name.
    copyText(rcPath + n, MAX_PATH - n, PLUGIN_RC_FILE);
}

void findSettingsFile(void)
{
    FindRCFileFn findRCFile =
        (FindRCFileFn)(void *)GetProcAddress(GetModuleHandleA(NULL), "FindRCFile");
    if (findRCFile) {
        findRCFile(rcPath, PLUGIN_RC_FILE, hInstance);
        rcPath[MAX_PATH - 1] = '\0';
        return;
    }
    settingsBesideModule();
}

void loadPosition(void)
{
    state.xpos = ReadInt(rcPath, KEY_XPOS, 10);
    state.ypos = ReadInt(rcPath, KEY_YPOS, 10);
}

void loadSettings(void)
{
    findSettingsFile();
    loadPosition();
    state.width        = ReadInt(rcPath, KEY_WIDTH, 80);
    state.height       = ReadInt(rcPath, KEY_HEIGHT, 40);
    state.alphaEnabled = ReadBool(rcPath, KEY_ALPHA_ENABLED, false);
    state.alphaValue   = ReadInt(rcPath, KEY_ALPHA_VALUE, 192);
    state.alwaysOnTop  = ReadBool(rcPath, KEY_ALWAYS_ON_TOP_READ, true);
    state.drawBorder   = ReadBool(rcPath, KEY_DRAW_BORDER, true);
    state.snapWindow   = ReadBool(rcPath, KEY_SNAP_WINDOW, true);
    state.pluginToggle = ReadBool(rcPath, KEY_PLUGIN_TOGGLE, true);
    state.useSlit      = ReadBool(rcPath, KEY_USE_SLIT, true);
    const char *text   = ReadString(rcPath, KEY_WINDOW_TEXT, PLUGIN_TITLE);
    // A longer text is cut to what the window holds; a host answering null gives an empty one.
    copyText(state.windowText, sizeof state.windowText, text ? text : "");
}

void loadStyle(void)
{
    memcpy(&state.style, GetSettingPtr(1), sizeof state.style);
    if (state.hFont)
        DeleteObject(state.hFont);
    state.hFont = CreateStyleFont(&state.style);
}
