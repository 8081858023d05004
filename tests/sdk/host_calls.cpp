// A plug-in that only calls a few host functions when it starts: linked with an MSVC-style
// linker against the SDK's quenmoor.lib (check_msvc_import_lib.cmake), its import table shows
// what that library makes of each name, and run in the reference host with --trace
// (scripts/sdk.sh) it shows that each call arrives with its arguments. The calls take no
// arguments, several, a bool and texts, so that on x86 a decoration by argument size or a
// wrong calling convention would show.
#include "host_api.h"
#include "plugin_api.h"

static const char *hostVersion;

extern "C" int beginPluginEx(HINSTANCE, HWND)
{
    HWND host = GetQXWnd();
    hostVersion = GetQXVersion();
    int count = ReadInt("host_calls.rc", "calls.count:", 7);
    Menu *menu = MakeNamedMenu("calls", "calls_IDMain", true);
    MakeMenuItem(menu, "Again", "@calls.again", count == 7 && host != NULL);
    return 0;
}

extern "C" int beginPlugin(HINSTANCE instance)
{
    return beginPluginEx(instance, NULL);
}

extern "C" void endPlugin(HINSTANCE)
{
}

extern "C" const char *pluginInfo(int)
{
    return hostVersion;
}
