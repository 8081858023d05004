// The host program run with the host's own test plug-in, hostprobe.dll (tests/host/probe/), and
// copies of it under other names: each answers "@NAME." and keeps NAME.rc in the test's
// settings folder. For the host's own behaviour, with no part of the example plug-in.
#ifndef QX_TESTS_PROBE_FIXTURE_H
#define QX_TESTS_PROBE_FIXTURE_H

#include "program_fixture.h"

#include <vector>

inline std::string probePath(const std::string &name = "hostprobe")
{
    return exeFolder() + "\\" + name + ".dll";
}

struct ProbeTest : ProgramTest {
    // A copy of hostprobe.dll as folder\name.dll (folder made when missing); its path.
    std::string probeCopy(const std::string &folder, const std::string &name)
    {
        makeFolder(folder);
        std::string copy = folder + "\\" + name + ".dll";
        EXPECT_TRUE(CopyFileA(probePath().c_str(), copy.c_str(), FALSE)) << copy;
        return copy;
    }

    std::string probeSettingsPath(const std::string &name = "hostprobe")
    {
        return rig.settingsFolder + "\\" + name + ".rc";
    }

    std::string probeSetting(const std::string &key, const std::string &name = "hostprobe")
    {
        std::string value;
        return findSetting(readFile(probeSettingsPath(name)), "hostprobe." + key + ":", &value)
                   ? value
                   : "<none>";
    }

    // The host with these options and plug-ins, its settings in the test's settings folder;
    // true once it runs as many probe windows as expected.
    bool startProbeHost(const std::string &options, const std::vector<std::string> &dlls,
                        int windows = -1)
    {
        std::string arguments = "--no-slit --settings " + inQuotes(rig.settingsFolder) + " " +
                                options;
        for (const std::string &dll : dlls)
            arguments += " " + inQuotes(dll);
        static int run;
        hostOutput = testPath("probe-host-" + std::to_string(++run) + ".txt");
        if (!startProgram("--name " + name + " " + arguments, hostOutput, &host)) {
            ADD_FAILURE() << "cannot start " << programPath();
            return false;
        }
        int expected = windows < 0 ? (int)dlls.size() : windows;
        if (waitFor("the probe windows", [&] {
                return probeWindows() >= expected || hostEnded();
            }) &&
            probeWindows() >= expected)
            return true;
        ADD_FAILURE() << "the host showed " << probeWindows() << " probe windows; it printed:\n"
                      << readFile(hostOutput);
        return false;
    }

    bool hostEnded(void)
    {
        return !host.hProcess || WaitForSingleObject(host.hProcess, 0) == WAIT_OBJECT_0;
    }

    struct Count { DWORD process; const char *className; std::vector<HWND> found; };

    static BOOL CALLBACK countWindow(HWND window, LPARAM lParam)
    {
        Count *count = (Count *)lParam;
        DWORD process = 0;
        char className[64] = "";
        GetWindowThreadProcessId(window, &process);
        if (process == count->process &&
            (!count->className || (GetClassNameA(window, className, sizeof className) &&
                                   strcmp(className, count->className) == 0)))
            count->found.push_back(window);
        return TRUE;
    }

    // The host's top-level windows of a class (all of them with null).
    std::vector<HWND> hostWindows(const char *className)
    {
        Count count = { host.dwProcessId, className, {} };
        if (host.hProcess)
            EnumWindows(countWindow, (LPARAM)&count);
        return count.found;
    }

    int probeWindows(void) { return (int)hostWindows("hostprobe").size(); }

    // The host's exit code, or -1 when it is still running after timeoutMs (it is ended then).
    int hostExitCode(DWORD timeoutMs = 30000)
    {
        return finishProcess(&host, timeoutMs);
    }
};

#endif
