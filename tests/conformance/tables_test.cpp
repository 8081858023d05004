// The tables every plug-in of this host must have: exactly the four exports, under their plain
// names (a decorated "_beginPlugin@8" is not found by a host), and imports only from the DLLs
// a bare Windows has and from the host, so that it loads wherever the shell runs.
#include "conformance_checks.h"
#include "pe_image.h"

#include <algorithm>
#include <string>
#include <vector>

struct Conformance : PluginTest {};

TEST_F(Conformance, ExportsTheFourFunctionsAndImportsOnlyFromWindowsAndTheHost)
{
    loadPlugin();
    ASSERT_NE(rig.module, (HMODULE)NULL);
    std::vector<std::string> exports;
    for (const char *name : exportNames(rig.module))
        exports.push_back(name);
    std::sort(exports.begin(), exports.end());
    EXPECT_EQ(exports, (std::vector<std::string>{ "beginPlugin", "beginPluginEx", "endPlugin",
                                                  "pluginInfo" }));

    const char *const allowed[] = { "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll",
                                    "quenmoor.exe" };
    std::vector<std::string> others;
    for (const ImportEntry &entry : importEntries(rig.module)) {
        bool known = false;
        for (const char *dll : allowed)
            known = known || lstrcmpiA(entry.dll, dll) == 0;
        if (!known && std::find(others.begin(), others.end(), entry.dll) == others.end())
            others.push_back(entry.dll);
    }
    EXPECT_EQ(others, std::vector<std::string>())
        << "imports from DLLs other than KERNEL32, USER32, GDI32, msvcrt and quenmoor.exe";
}
