// The host program itself, run as a child process: the build's quenmoor.exe (found from this
// test host's place, <build>/tests/host/ -> <build>/host/) with the build's plug-in. Each host
// gets a name of its own, so that --send finds it and no other test's host.
#include "plugin_fixture.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

static std::string thisProgramFolder(void)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    // GetModuleFileNameA answers the buffer's size when the path did not fit and 0 when it failed;
    // both give an empty path here instead of one cut short.
    return folderOf(std::string(path, n < MAX_PATH ? n : 0));
}

static std::string programPath(void)
{
    // From <build>\tests\host the two folderOf calls take off "host" and then "tests", which
    // leaves <build>.
    return folderOf(folderOf(thisProgramFolder())) + "\\host\\quenmoor.exe";
}

static std::string pluginPath(void)
{
    return thisProgramFolder() + "\\qxSDK.dll";
}

// Nothing inside the text is escaped, so it must hold no quotation mark and must not end in a
// backslash, which would join the closing quote to the argument.
static std::string inQuotes(const std::string &text)
{
    return "\"" + text + "\"";
}

// Starts the program with arguments, its stdout and stderr going to outputPath.
static bool startProgram(const std::string &arguments, const std::string &outputPath,
                         PROCESS_INFORMATION *process)
{
    // TRUE makes both handles inheritable; together with the TRUE passed to CreateProcessA this is
    // what lets the child use them.
    SECURITY_ATTRIBUTES inherited = { sizeof inherited, NULL, TRUE };
    // Sharing lets the test read the file while the child still writes it, and CREATE_ALWAYS
    // empties what an earlier run left under the same name.
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    // Reads from NUL end at once, so the child can't wait for input.
    HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherited, OPEN_EXISTING, 0, NULL);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::string commandLine = inQuotes(programPath()) + " " + arguments;
    // CreateProcessA takes its command line as a writable buffer, which c_str() doesn't offer, so
    // the text is copied and terminated by hand.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    BOOL started = output != INVALID_HANDLE_VALUE &&
                   CreateProcessA(NULL, buffer.data(), NULL, NULL, TRUE, 0, NULL, NULL, &startup,
                                  process);
    // The child has inherited its own handles, so the test's copies are closed whether or not the
    // start worked.
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    return started != 0;
}

// Waits for the process to end (at most a minute, then it is ended) and answers its exit code.
static int finish(PROCESS_INFORMATION *process)
{
    // Stays -1 when the wait times out, so a process that had to be ended matches no exit code a
    // test expects.
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(process->hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(process->hProcess, (UINT)-1);
    else
        GetExitCodeProcess(process->hProcess, &code);
    CloseHandle(process->hProcess);
    CloseHandle(process->hThread);
    // A null handle marks the process as gone: TearDown then has nothing to end, and windowOfHost
    // finds nothing.
    process->hProcess = NULL;
    return (int)code;
}

// Runs the program to its end: its exit code, and what it printed into *output.
static int runProgram(const std::string &arguments, std::string *output)
{
    std::string outputPath = testPath("run.txt");
    PROCESS_INFORMATION process = {};
    if (!startProgram(arguments, outputPath, &process)) {
        ADD_FAILURE() << "cannot start " << programPath() << ": error " << GetLastError();
        // *output is left as it was, and -1 matches no expected exit code.
        return -1;
    }
    int code = finish(&process);
    *output = readFile(outputPath);
    return code;
}

// Runs one host process at a time for a test. startHostProgram fills host, send and windowOfHost
// work on it while it runs, and quitHostProgram ends it and clears its handle. A test that starts
// a second host must quit the first one before, since both use the same name and the same host
// field.
struct ProgramTest : PluginTest {
    PROCESS_INFORMATION host = {};
    std::string name;        // this test's host name
    std::string hostOutput;  // where the running host prints

    void SetUp() override
    {
        PluginTest::SetUp();
        static int count;
        char text[64];
        // The process id keeps test programs running side by side apart, the counter the tests
        // within one of them: "test-4711-1", then "test-4711-2".
        snprintf(text, sizeof text, "test-%lu-%d", (unsigned long)GetCurrentProcessId(), ++count);
        name = text;
        // A fatal failure in SetUp keeps the test body from running, so a missing build product is
        // reported by its path instead of as a failed start.
        ASSERT_TRUE(fileExists(programPath())) << programPath();
        ASSERT_TRUE(fileExists(pluginPath())) << pluginPath();
    }

    void TearDown() override
    {
        // Still set only when the test stopped before quitHostProgram, as after a failed ASSERT.
        // finish then waits for the end and closes the handles before the base class tears down.
        if (host.hProcess) {
            TerminateProcess(host.hProcess, 99);
            finish(&host);
        }
        PluginTest::TearDown();
    }

    // The host with the plug-in, its settings in the test's settings folder; true once the
    // plug-in's window is there.
    bool startHostProgram(const std::string &options)
    {
        // Counts the starts, so that a test that restarts its host reads only the second run's
        // output from the second file.
        static int run;
        hostOutput = testPath("host-" + std::to_string(++run) + ".txt");
        std::string arguments = options + " --name " + name + " --settings " +
                                inQuotes(rig.settingsFolder) + " " + inQuotes(pluginPath());
        if (!startProgram(arguments, hostOutput, &host)) {
            ADD_FAILURE() << "cannot start " << programPath();
            return false;
        }
        // Up to 400 waits of 50 ms, about 20 s. Waiting on the process rather than sleeping also
        // ends the loop as soon as the host exits without showing a window.
        for (int i = 0; i < 400; i++) {
            if (windowOfHost())
                return true;
            if (WaitForSingleObject(host.hProcess, 50) == WAIT_OBJECT_0)
                break;
        }
        ADD_FAILURE() << "the host showed no plug-in window; it printed:\n" << readFile(hostOutput);
        return false;
    }

    // Handed through the enumeration as its LPARAM: the process to look for goes in, the window
    // comes out, or NULL when there is none.
    struct Search { DWORD process; HWND found; };

    static BOOL CALLBACK findWindow(HWND window, LPARAM lParam)
    {
        Search *search = (Search *)lParam;
        char name[16];
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        // The process must match too, as other hosts running at the same time have windows of this
        // class. A class name too long for the buffer is cut to 15 characters and so can't equal
        // "qxSDK".
        if (process == search->process && GetClassNameA(window, name, sizeof name) &&
            strcmp(name, "qxSDK") == 0) {
            search->found = window;
            return FALSE;
        }
        // EnumWindows visits top-level windows only; a docked plug-in window is a child of another
        // window and is found here. A FALSE from the callback stops just this inner enumeration,
        // so the outer one has to be stopped through search->found.
        EnumChildWindows(window, findWindow, lParam);
        return search->found ? FALSE : TRUE;
    }

    // The plug-in's window in the host program, top-level or docked.
    HWND windowOfHost(void)
    {
        Search search = { host.dwProcessId, NULL };
        // dwProcessId keeps its value after finish, and the system may give that number to another
        // process, so the handle decides whether to search.
        if (host.hProcess)
            EnumWindows(findWindow, (LPARAM)&search);
        return search.found;
    }

    // Sends from the test process itself, without a --send run of the program. The host is looked
    // up by name each time, so it must be running.
    void send(const std::string &text)
    {
        EXPECT_TRUE(hostSendText(hostFindRunning(name.c_str()), text.c_str())) << text;
    }

    // @QXQuit, then the host's exit code; what it printed is in hostOutput.
    int quitHostProgram(void)
    {
        send(HOST_COMMAND_QUIT);
        return finish(&host);
    }
};

// Waits up to 30 s for a condition on another process's window: long enough for a loaded
// machine.
template <typename Condition> static bool eventually(Condition condition)
{
    for (int i = 0; i < 600; i++) {
        if (condition())
            return true;
        Sleep(50);
    }
    // One last look after the final sleep, so a change during those 50 ms still counts.
    return condition();
}

TEST_F(ProgramTest, SendReachesThePluginAndChangesItsWindow)
{
    writeSettings("qxsdk.xpos: 600\nqxsdk.ypos: 500\n");
    ASSERT_TRUE(startHostProgram("--no-slit"));
    HWND window = windowOfHost();
    // The window shows before the plug-in has placed it: wait for the placement.
    EXPECT_TRUE(eventually([&] { return isTopmost(window); })) << "never topmost";
    // Opaque at the start, so the 90 found later can only come from the commands.
    EXPECT_EQ(windowAlpha(window), 255);

    std::string output;
    const char *texts[] = { "@qxSDK.alwaysOnTop false", "@qxSDK.alphaValue 90",
                            "@qxSDK.alphaEnabled true", "@qxSDK.windowText Sent from outside" };
    for (const char *text : texts)
        EXPECT_EQ(runProgram("--name " + name + " --send " + inQuotes(text), &output), 0)
            << text << ": " << output;

    // Both are asked for in one condition, so they must hold at the same moment.
    EXPECT_TRUE(eventually([&] { return !isTopmost(window) && windowAlpha(window) == 90; }))
        << "topmost " << isTopmost(window) << ", alpha " << windowAlpha(window);
    // The settings and the output are read only after the host has ended, when it can write no
    // more to either.
    EXPECT_EQ(quitHostProgram(), 0);
    std::string saved;
    EXPECT_TRUE(findSetting(readSettings(), "qxsdk.windowText:", &saved)) << readSettings();
    EXPECT_EQ(saved, "Sent from outside");
    EXPECT_EQ(readFile(hostOutput), ""); // without --trace the host says nothing
}

TEST_F(ProgramTest, SendRefusesWhatNoHostTakesAndChangesNothing)
{
    writeSettings("qxsdk.xpos: 600\nqxsdk.ypos: 500\n");
    ASSERT_TRUE(startHostProgram("--no-slit"));
    // Taken once the plug-in is up, as the base for the exact comparison at the end.
    std::string settings = readSettings();
    std::string prefix = "@qxSDK.windowText ";
    // The prefix has 18 characters, so HOST_COMMAND_MAX - 18 x's fill the limit exactly, and the
    // "y" added below makes the text one character too long.
    std::string longest = prefix + std::string(HOST_COMMAND_MAX - prefix.size(), 'x');

    // A refused command line or text exits with 2, a well-formed one that finds no host with 1.
    const struct {
        std::string arguments;
        int         exitCode;
        const char *says;
    } runs[] = {
        { "--name " + name + " --send \"\"", 2, "empty" },
        { "--name " + name + " --send " + inQuotes(longest + "y"), 2, "more than the 1023" },
        { "--name nobody-" + name + " --send @qxSDK.drawBorder", 1, "no host named nobody-" },
        { "--name " + name + " --send", 2, "--send needs a command text" },
        { "--name " + name + " --send @qxSDK.drawBorder " + inQuotes(pluginPath()), 2,
          "--send takes no plug-ins" },
    };
    for (const auto &run : runs) {
        // Cut short, or the overlong text would fill the failure message.
        SCOPED_TRACE(run.arguments.substr(0, 120));
        std::string output;
        EXPECT_EQ(runProgram(run.arguments, &output), run.exitCode);
        EXPECT_NE(output.find(run.says), std::string::npos) << output;
    }
    // The longest text a host takes goes through.
    std::string output;
    EXPECT_EQ(runProgram("--name " + name + " --send " + inQuotes(longest), &output), 0) << output;

    EXPECT_EQ(quitHostProgram(), 0);
    std::string saved;
    EXPECT_TRUE(findSetting(readSettings(), "qxsdk.windowText:", &saved)) << readSettings();
    // Two limits meet here: the host passes the whole text on, and the plug-in stores just its
    // first 99 x's.
    EXPECT_EQ(saved, std::string(99, 'x')) << "the plug-in keeps at most 99 characters";
    // Compared whole, so a refused @qxSDK.drawBorder that got through after all would show as a
    // setting of its own.
    EXPECT_EQ(readSettings(), settings + "qxsdk.windowText: " + std::string(99, 'x') + "\n")
        << "only the accepted text changed the settings";
}

TEST_F(ProgramTest, SendWithNoHostRunningSaysSo)
{
    std::string output;
    EXPECT_EQ(runProgram("--name " + name + " --send @QXReload", &output), 1);
    EXPECT_NE(output.find("no host named " + name + " is running"), std::string::npos)
        << output;
}

TEST_F(ProgramTest, BadUsageGetsTheUsageTextAndAFailingExit)
{
    const struct {
        std::string arguments;
        int         exitCode;
        const char *says;
    } runs[] = {
        { "--frobnicate " + inQuotes(pluginPath()), 2, "unknown option: --frobnicate" },
        { "", 2, "no plug-in named" },
        { "--settings", 2, "--settings needs a folder" },
        { "--name " + std::string(64, 'n') + " " + inQuotes(pluginPath()), 2, "--name needs" },
        { "--help", 0, "@QXQuit" },
    };
    // None of these may start a host. If one did, finish would end it after its minute, and the
    // resulting -1 matches no row.
    for (const auto &run : runs) {
        SCOPED_TRACE(run.arguments);
        std::string output;
        EXPECT_EQ(runProgram(run.arguments, &output), run.exitCode);
        EXPECT_NE(output.find(run.says), std::string::npos) << output;
        EXPECT_NE(output.find("usage: quenmoor.exe"), std::string::npos) << output;
        EXPECT_NE(output.find("@QXReload"), std::string::npos) << output;
    }
}

TEST_F(ProgramTest, APluginThatCannotLoadIsReportedAndSkipped)
{
    // Two ways to fail: this file is never created, while broken.dll exists but is no module.
    std::string missing = testPath("missing.dll");
    writeFile(testPath("broken.dll"), "not a module");
    std::string output;
    // With both plug-ins skipped nothing is left to host, so the program ends by itself and
    // runProgram can wait for it.
    EXPECT_EQ(runProgram("--name " + name + " " + inQuotes(missing) + " " +
                             inQuotes(testPath("broken.dll")),
                         &output),
              1);
    EXPECT_NE(output.find("cannot load " + missing), std::string::npos) << output;
    EXPECT_NE(output.find("broken.dll"), std::string::npos) << output;
    EXPECT_NE(output.find("no plug-in started"), std::string::npos) << output;

    // Skipped, not fatal: the good one next to them starts.
    hostOutput = testPath("skip.txt");
    // Built by hand because startHostProgram names one plug-in only. The missing one comes first,
    // so the good one is reached only if the host carries on after the failure.
    std::string arguments = "--no-slit --name " + name + " --settings " +
                            inQuotes(rig.settingsFolder) + " " + inQuotes(missing) + " " +
                            inQuotes(pluginPath());
    ASSERT_TRUE(startProgram(arguments, hostOutput, &host));
    EXPECT_TRUE(eventually([&] { return windowOfHost() != NULL; }));
    EXPECT_EQ(quitHostProgram(), 0);
    EXPECT_NE(readFile(hostOutput).find("cannot load " + missing), std::string::npos);
}

// The values a host's trace shows the plug-in reading, by key: "qxsdk.xpos:" -> "10".
static std::string readValue(const std::string &trace, const std::string &key)
{
    for (const std::string &line : splitLines(trace)) {
        // The key is matched with its quotes, so a longer key that contains it is passed over. The
        // first matching line decides.
        if (line.compare(0, 4, "Read") != 0 || line.find("\"" + key + "\"") == std::string::npos)
            continue;
        size_t arrow = line.rfind(") -> ");
        // Skips the five characters of ") -> ", so a line ending in ") -> 77" gives "77"; a line
        // without a result gives "?".
        return arrow == std::string::npos ? "?" : line.substr(arrow + 5);
    }
    return "<not read>";
}

TEST_F(ProgramTest, EverySettingACommandChangesIsThereAfterARestart)
{
    ASSERT_TRUE(startHostProgram(""));
    const char *commands[] = {
        "@qxSDK.useSlit false",     "@qxSDK.alwaysOnTop false", "@qxSDK.drawBorder false",
        "@qxSDK.snapWindow false",  "@qxSDK.pluginToggle false", "@qxSDK.alphaEnabled true",
        "@qxSDK.alphaValue 77",     "@qxSDK.windowText Spaces after  ",
    };
    for (const char *command : commands)
        send(command);
    // The first host must be gone before the restart, which reuses its name, its settings folder
    // and the host field.
    ASSERT_EQ(quitHostProgram(), 0);

    ASSERT_TRUE(startHostProgram("--trace"));
    HWND window = windowOfHost();
    // Alpha 77 shows that the plug-in has applied its stored settings. Checked any sooner, "not
    // docked" and "not topmost" could hold merely because the window was not placed yet.
    EXPECT_TRUE(eventually([&] { return windowAlpha(window) == 77; }))
        << "alpha " << windowAlpha(window);
    EXPECT_EQ(parentWindow(window), (HWND)NULL) << "docked, though useSlit was turned off";
    EXPECT_FALSE(isTopmost(window));
    ASSERT_EQ(quitHostProgram(), 0);

    std::string trace = readFile(hostOutput);
    // The trace puts a text value in quotes, which makes the two trailing spaces visible.
    const struct {
        const char *key;
        const char *read;
    } expected[] = {
        { "qxsdk.useSlit:", "false" },
        { "qxsdk.alwaysOntop:", "false" },  // written as alwaysOnTop, read with a small t
        { "qxsdk.drawBorder:", "false" },
        { "qxsdk.snapWindow:", "false" },
        { "qxsdk.pluginToggle:", "false" },
        { "qxsdk.alphaEnabled:", "true" },
        { "qxsdk.alphaValue:", "77" },
        { "qxsdk.windowText:", "\"Spaces after  \"" },
    };
    for (const auto &setting : expected)
        EXPECT_EQ(readValue(trace, setting.key), setting.read) << setting.key << "\n" << trace;
}

TEST_F(ProgramTest, TracePrintsOneLinePerHostCall)
{
    ASSERT_TRUE(startHostProgram("--trace --no-slit"));
    send("@qxSDK.drawBorder");
    ASSERT_EQ(quitHostProgram(), 0);

    // Paints come as often as the system asks (perhaps not at all before the quit): they are
    // kept out of the sequence.
    std::vector<SequenceRow> calls;
    for (const std::string &line : splitLines(readFile(hostOutput))) {
        size_t open = line.find('(');
        // A well-formed line is a name of letters only, then "(", and either ends in ")" or goes
        // on with ") -> " and a result.
        bool wellFormed = open != std::string::npos && open > 0 &&
                          (line.back() == ')' || line.find(") -> ") != std::string::npos);
        for (size_t i = 0; wellFormed && i < open; i++)
            wellFormed = isalpha((unsigned char)line[i]) != 0;
        EXPECT_TRUE(wellFormed) << "not a trace line: " << line;
        std::string function = line.substr(0, open);
        if (function != "MakeStyleGradient")
            calls.push_back({ function, 0, 0, 0, "", 0 });
    }
    const char *expected[] = {
        // start
        "GetQXWnd", "GetQXVersion", "FindRCFile",
        "ReadInt", "ReadInt", "ReadInt", "ReadInt", "ReadBool", "ReadInt",
        "ReadBool", "ReadBool", "ReadBool", "ReadBool", "ReadBool", "ReadString",
        "GetSettingPtr", "CreateStyleFont", "MakeSticky", "SetTransparency",
        // @qxSDK.drawBorder: the value, the placement, the menu refreshed
        "WriteBool", "SetTransparency",
        "MakeNamedMenu", "MakeNamedMenu",
        "MakeMenuItem", "MakeMenuItem", "MakeMenuItem", "MakeMenuItem", "MakeMenuItem",
        "MakeMenuItemInt", "MakeSubmenu", "MakeMenuItemString", "MakeMenuNOP",
        "MakeMenuItem", "MakeMenuItem", "ShowMenu",
        // stop
        "RemoveSticky",
    };
    // Both sides fill the other fields with the same zeros and empty text, so only the function
    // names and their order are compared.
    std::vector<SequenceRow> rows;
    for (const char *function : expected)
        rows.push_back({ function, 0, 0, 0, "", 0 });
    EXPECT_SEQUENCE(calls, rows);
}
