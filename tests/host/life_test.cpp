// The host program's whole life with plug-ins that are not the example (probe_fixture.h): a
// logoff, a quit that a plug-in's own loop throws away, a plug-in that faults, two plug-ins of
// one file name, and which DLL a bare name loads.
#include "probe_fixture.h"

#include <stdio.h>

// As Windows ends a session: WM_QUERYENDSESSION to every top-level window of the process, then
// WM_ENDSESSION; the caller ends the process as soon as this returns. Answers how long the
// WM_ENDSESSION sends took, in ms.
static DWORD endSession(ProbeTest *test)
{
    std::vector<HWND> windows = test->hostWindows(NULL);
    EXPECT_FALSE(windows.empty());
    DWORD_PTR answer = 0;
    for (HWND window : windows) {
        answer = 0;
        EXPECT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                        SMTO_NORMAL, 5000, &answer));
    }
    DWORD start = GetTickCount();
    for (HWND window : windows)
        SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                            &answer);
    return GetTickCount() - start;
}

// A logoff with the settings file free and with it held by another program: by the time its
// windows have answered, the host has stopped its plug-ins and saved what it could, and named
// the rest. What it printed and wrote is read then, before the process is ended: the host also
// quits by itself afterwards, which Windows would not wait for.
TEST_F(ProbeTest, ALogoffStopsThePluginsAndSavesBeforeTheProcessEnds)
{
    for (bool held : { false, true }) {
        SCOPED_TRACE(held ? "file held" : "file free");
        const std::string original = "hostprobe.value: before\r\n";
        ASSERT_TRUE(writeFile(probeSettingsPath(), original));
        ASSERT_TRUE(startProbeHost("--trace", { probePath() }));
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (held) {
            holder = CreateFileA(probeSettingsPath().c_str(), GENERIC_READ, 0, NULL,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        sendToHostProgram("@hostprobe.set changed");
        // The command has run once the host tried its write.
        EXPECT_TRUE(waitFor("the traced write", [&] {
            return readFile(hostOutput).find("\"hostprobe.value:\", \"changed\")") !=
                   std::string::npos;
        })) << readFile(hostOutput);

        DWORD took = endSession(this);
        std::string output = readFile(hostOutput);
        std::string value = held ? "" : probeSetting("value");
        std::string stopped = held ? "" : probeSetting("stopped");
        TerminateProcess(host.hProcess, 99);
        finishProcess(&host);
        printf("%s: WM_ENDSESSION answered after %lu ms\n", held ? "held" : "free",
               (unsigned long)took);
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);

        EXPECT_NE(output.find("\"hostprobe.stopped:\", \"yes\")"), std::string::npos)
            << "the plug-in was not stopped:\n" << output;
        if (!held) {
            EXPECT_EQ(value, "changed");
            EXPECT_EQ(stopped, "yes");
        } else {
            EXPECT_EQ(readFile(probeSettingsPath()), original);
            EXPECT_NE(output.find("settings not saved, the file " + probeSettingsPath() +
                                  " could not be written (another program holds the file): "
                                  "hostprobe.value, hostprobe.stopped"),
                      std::string::npos)
                << output;
        }
    }
}

// A plug-in's command runs a loop of its own that throws WM_QUIT away: one round until its
// modeless dialog is gone, one that never ends by itself. A quit still ends the host, and the
// plug-ins are stopped.
TEST_F(ProbeTest, AQuitEndsTheHostWhenAPluginsOwnLoopThrowsItAway)
{
    for (const char *loop : { "dialogLoop", "spinLoop" }) {
        SCOPED_TRACE(loop);
        ASSERT_TRUE(writeFile(probeSettingsPath(), ""));
        ASSERT_TRUE(startProbeHost("", { probePath() }));
        sendToHostProgram(std::string("@hostprobe.") + loop);
        // A command after it is delivered from inside the plug-in's loop.
        sendToHostProgram("@hostprobe.set in the loop");
        ASSERT_TRUE(waitFor("the value set in the loop", [&] {
            return probeSetting("value") == "in the loop";
        }));

        DWORD start = GetTickCount();
        sendToHostProgram(HOST_COMMAND_QUIT);
        EXPECT_EQ(hostExitCode(), 0);
        printf("%s: the host ended %lu ms after the quit\n", loop,
               (unsigned long)(GetTickCount() - start));
        EXPECT_EQ(probeSetting("stopped"), "yes");
    }
}

// A plug-in faults, in its start, its window procedure or its stop: the host names the DLL and
// where, stops the other plug-ins, saves their settings and exits with status 3.
TEST_F(ProbeTest, AFaultingPluginIsNamedAndTheOthersAreStoppedAndSaved)
{
    std::string good = probeCopy(testPath("good"), "goodprobe");
    const struct {
        const char *what;
        std::string faulting;  // the DLL that faults
        std::vector<std::string> commands; // sent once the host runs; none: in the start
        const char *where;
    } cases[] = {
        { "in beginPluginEx", probePath("faulty"), {}, "faulted in beginPluginEx" },
        { "in the window procedure", probePath(), { "@hostprobe.fault" },
          "faulted in its window procedure, handling message 10901" },
        { "in endPlugin", probePath(), { "@hostprobe.faultAtStop", HOST_COMMAND_QUIT },
          "faulted in endPlugin" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(probeSettingsPath("goodprobe"), ""));
        // The good plug-in keeps a change that the fault must not lose: it writes it in its stop.
        ASSERT_TRUE(startProbeHost("", { good, c.faulting }, c.commands.empty() ? 0 : 2));
        for (const std::string &command : c.commands)
            sendToHostProgram(command);
        EXPECT_EQ(hostExitCode(), 3);
        std::string output = readFile(hostOutput);
        EXPECT_NE(output.find("quenmoor: the plug-in " + c.faulting + " " + c.where),
                  std::string::npos)
            << output;
        EXPECT_EQ(probeSetting("stopped", "goodprobe"), "yes") << output;
    }
}

// A second DLL of a file name that runs already, from another folder, is refused with both
// paths named; the plug-ins around it run.
TEST_F(ProbeTest, ASecondPluginOfOneFileNameIsRefused)
{
    std::string first = probeCopy(testPath("one"), "hostprobe");
    std::string second = probeCopy(testPath("two"), "hostprobe");
    std::string other = probeCopy(testPath("three"), "otherprobe");
    ASSERT_TRUE(startProbeHost("", { first, second, other }, 2));
    std::string output = readFile(hostOutput);
    EXPECT_NE(output.find("quenmoor: not loading " + second + ": " + first +
                          " has the same file name and runs already"),
              std::string::npos)
        << output;
    sendToHostProgram("@otherprobe.set still here");
    EXPECT_TRUE(waitFor("the other probe's value", [&] {
        return probeSetting("value", "otherprobe") == "still here";
    }));
    EXPECT_EQ(probeWindows(), 2);
    EXPECT_EQ(quitHostProgram(), 0);
}

// A bare name loads the DLL of the current folder, not a copy beside quenmoor.exe, and the host
// says which DLL and which settings file each plug-in uses.
TEST_F(ProbeTest, TheDllNamedIsTheDllLoadedAndTheHostSaysWhich)
{
    // The program in a folder with a copy of its own.
    std::string programFolder = testPath("program");
    makeFolder(programFolder);
    std::string program = programFolder + "\\quenmoor.exe";
    ASSERT_TRUE(CopyFileA(programPath().c_str(), program.c_str(), FALSE));
    probeCopy(programFolder, "hostprobe");
    std::string here = testPath("here");
    std::string loaded = probeCopy(here, "hostprobe");

    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(here.c_str()));
    hostOutput = testPath("bare.txt");
    bool started = startProgramWide(widened("--no-slit --name " + name + " hostprobe.dll"),
                                    hostOutput, &host, 0, program);
    SetCurrentDirectoryA(previous);
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitFor("the probe window", [&] { return probeWindows() == 1 || hostEnded(); }))
        << readFile(hostOutput);
    sendToHostProgram("@hostprobe.set from here");
    // Without --settings the file is beside the DLL that was loaded.
    EXPECT_TRUE(waitFor("the value in the file beside the DLL", [&] {
        std::string value;
        return findSetting(readFile(here + "\\hostprobe.rc"), "hostprobe.value:", &value) &&
               value == "from here";
    })) << "the copy beside quenmoor.exe was loaded";
    EXPECT_EQ(quitHostProgram(), 0);
    EXPECT_FALSE(fileExists(programFolder + "\\hostprobe.rc"));
    EXPECT_NE(readFile(hostOutput).find("quenmoor: running " + loaded + ", settings " + here +
                                        "\\hostprobe.rc"),
              std::string::npos)
        << readFile(hostOutput);
}
