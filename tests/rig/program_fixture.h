// The host program itself, run as a child process: the build's quenmoor.exe (found from this
// test host's place, <build>/tests/FOLDER/ -> <build>/host/) with the plug-in under test. Each host
// gets a name of its own, so that --send finds it and no other test's host.
#ifndef QX_TESTS_PROGRAM_FIXTURE_H
#define QX_TESTS_PROGRAM_FIXTURE_H

#include "plugin_fixture.h"
#include "processes.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

inline std::string programPath(void)
{
    return folderOf(folderOf(exeFolder())) + "\\host\\quenmoor.exe";
}

// The DLL under test (testedDllPath): the one another compiler built, for its tests.
inline std::string pluginPath(void)
{
    return testedDllPath();
}

// Starts the program with arguments, its stdout and stderr going to outputPath. The arguments
// are wide, for paths the ANSI code page cannot hold; creationFlags as CreateProcess takes them
// (CREATE_NEW_CONSOLE gives it a console of its own); program, a copy of it elsewhere.
inline bool startProgramWide(const std::wstring &arguments, const std::string &outputPath,
                             PROCESS_INFORMATION *process, DWORD creationFlags = 0,
                             const std::string &program = programPath())
{
    SECURITY_ATTRIBUTES inherited = { sizeof inherited, NULL, TRUE };
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherited, OPEN_EXISTING, 0, NULL);
    bool started = output != INVALID_HANDLE_VALUE &&
                   startProcess(widened(inQuotes(program)) + L" " + arguments, input,
                                output, output, creationFlags, process);
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    return started;
}

inline bool startProgram(const std::string &arguments, const std::string &outputPath,
                         PROCESS_INFORMATION *process, DWORD creationFlags = 0)
{
    return startProgramWide(widened(arguments), outputPath, process, creationFlags);
}

// Runs the program to its end: its exit code, and what it printed into *output. One still
// running after timeoutMs is ended and answers -1.
inline int runProgram(const std::string &arguments, std::string *output,
                      DWORD timeoutMs = 60000)
{
    std::string outputPath = testPath("run.txt");
    PROCESS_INFORMATION process = {};
    if (!startProgram(arguments, outputPath, &process)) {
        ADD_FAILURE() << "cannot start " << programPath() << ": error " << GetLastError();
        return -1;
    }
    int code = finishProcess(&process, timeoutMs);
    *output = readFile(outputPath);
    return code;
}

struct ProgramTest : PluginTest {
    PROCESS_INFORMATION host = {};
    std::string name;        // this test's host name
    std::string hostOutput;  // where the running host prints

    void SetUp() override
    {
        PluginTest::SetUp();
        static int count;
        char text[64];
        snprintf(text, sizeof text, "test-%lu-%d", (unsigned long)GetCurrentProcessId(), ++count);
        name = text;
        ASSERT_TRUE(fileExists(programPath())) << programPath();
        ASSERT_TRUE(fileExists(pluginPath())) << pluginPath();
    }

    void TearDown() override
    {
        if (host.hProcess) {
            TerminateProcess(host.hProcess, 99);
            finishProcess(&host);
        }
        PluginTest::TearDown();
    }

    // The host with the plug-in, its settings in the test's settings folder; true once the
    // plug-in's window is there.
    bool startHostProgram(const std::string &options, DWORD creationFlags = 0)
    {
        return startHostProgramWide(widened(options + " --settings " +
                                            inQuotes(rig.settingsFolder) + " " +
                                            inQuotes(pluginPath())),
                                    creationFlags);
    }

    // The host with these arguments and this test's name; true once a plug-in's window is there.
    bool startHostProgramWide(const std::wstring &arguments, DWORD creationFlags = 0)
    {
        static int run;
        hostOutput = testPath("host-" + std::to_string(++run) + ".txt");
        if (!startProgramWide(L"--name " + widened(name) + L" " + arguments, hostOutput, &host,
                              creationFlags)) {
            ADD_FAILURE() << "cannot start " << programPath();
            return false;
        }
        bool ended = false;
        if (waitFor("the host's plug-in window", [&] {
                ended = WaitForSingleObject(host.hProcess, 0) == WAIT_OBJECT_0;
                return ended || pluginWindowOfHostProgram() != NULL;
            }) && !ended)
            return true;
        ADD_FAILURE() << "the host showed no plug-in window; it printed:\n" << readFile(hostOutput);
        return false;
    }

    struct Search { DWORD process; HWND found; };

    static BOOL CALLBACK findWindow(HWND window, LPARAM lParam)
    {
        Search *search = (Search *)lParam;
        char name[256];
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == search->process && GetClassNameA(window, name, sizeof name) &&
            testedWindowClass() == name) {
            search->found = window;
            return FALSE;
        }
        EnumChildWindows(window, findWindow, lParam);
        return search->found ? FALSE : TRUE;
    }

    // The plug-in's window in the host program, top-level or docked.
    HWND pluginWindowOfHostProgram(void)
    {
        return host.hProcess ? pluginWindowOfProcess(host.dwProcessId) : NULL;
    }

    static HWND pluginWindowOfProcess(DWORD process)
    {
        Search search = { process, NULL };
        EnumWindows(findWindow, (LPARAM)&search);
        return search.found;
    }

    void sendToHostProgram(const std::string &text)
    {
        EXPECT_TRUE(hostSendText(hostFindRunning(name.c_str()), text.c_str())) << text;
    }

    // @QXQuit, then the host's exit code; what it printed is in hostOutput.
    int quitHostProgram(void)
    {
        sendToHostProgram(HOST_COMMAND_QUIT);
        return finishProcess(&host);
    }
};

// What the host printed beyond the line it gives every plug-in it runs ("quenmoor: running
// DLL, settings FILE").
inline std::string beyondRunningLines(const std::string &output)
{
    std::string rest;
    for (const std::string &line : splitLines(output))
        if (line.compare(0, 18, "quenmoor: running ") != 0 && !line.empty())
            rest += line + "\n";
    return rest;
}

// The value a host's --trace shows the plug-in reading under key ("hostprobe.x:" -> "10"): the
// first such read's answer; "<not read>" when there is none.
inline std::string tracedReadValue(const std::string &trace, const std::string &key)
{
    for (const std::string &line : splitLines(trace)) {
        if (line.compare(0, 4, "Read") != 0 || line.find("\"" + key + "\"") == std::string::npos)
            continue;
        size_t arrow = line.rfind(") -> ");
        return arrow == std::string::npos ? "?" : line.substr(arrow + 5);
    }
    return "<not read>";
}

// The host functions a --trace output names, one a line, in order, beyond the running lines;
// a line that is no "Function(arguments)" or "Function(arguments) -> answer" fails the test.
inline std::vector<std::string> tracedCalls(const std::string &output)
{
    std::vector<std::string> calls;
    for (const std::string &line : splitLines(beyondRunningLines(output))) {
        size_t open = line.find('(');
        bool wellFormed = open != std::string::npos && open > 0 &&
                          (line.back() == ')' || line.find(") -> ") != std::string::npos);
        for (size_t i = 0; wellFormed && i < open; i++)
            wellFormed = isalpha((unsigned char)line[i]) != 0;
        EXPECT_TRUE(wellFormed) << "not a trace line: " << line;
        calls.push_back(line.substr(0, open));
    }
    return calls;
}

#endif
