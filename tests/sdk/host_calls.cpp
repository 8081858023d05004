// A DLL that calls a few host functions and nothing else: linked with an MSVC-style linker
// against the SDK's quenmoor.lib (check_msvc_import_lib.cmake), its import table shows what
// that library makes of each name. The calls take no arguments, several, a bool and a text,
// so that on x86 a decoration by argument size would show.
#include "host_api.h"

extern "C" int callHost(const char *path)
{
    HWND host = GetQXWnd();
    int count = ReadInt(path, "calls.count:", 0);
    WriteString(path, "calls.last:", GetQXVersion());
    Menu *menu = MakeNamedMenu("calls", "calls_IDMain", true);
    MakeMenuItem(menu, "Again", "@calls.again", count > 0);
    SetTransparency(host, 255);
    return count;
}
