/*
 * Defines the plug-in's shared data and refreshes its copy of the host style.
 */
#include "plugin_state.h"

#include "host_api.h"

#include <string.h>

HWND      hwndHost;
HINSTANCE hInstance;
HWND      hwndSlit;
bool      hostIsTessik;
char      rcPath[MAX_PATH];

PluginState state;

void loadStyle(void)
{
    memcpy(&state.style, GetSettingPtr(HOST_SETTING_STYLE), sizeof state.style);
    // The previous style's font; null on the first load.
    if (state.hFont)
        DeleteObject(state.hFont);
    state.hFont = CreateStyleFont(&state.style);
}
