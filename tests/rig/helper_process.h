// Helper processes for tests that need a second program: the test host itself, started again
// with QX_TEST_HELPER naming a helper mode and further QX_* variables as its arguments. A test
// file registers its mode with QX_HELPER_MODE; the helper runs before main and exits, so it
// runs no tests and needs no host core of its own unless it starts one.
#ifndef QX_TESTS_HELPER_PROCESS_H
#define QX_TESTS_HELPER_PROCESS_H

#include "processes.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#define QX_HELPER_VARIABLE "QX_TEST_HELPER"

// The value of an environment variable, empty when it is not set.
inline std::string environmentValue(const char *name)
{
    char value[1024];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return (n == 0 || n >= sizeof value) ? std::string() : std::string(value, n);
}

// Runs helper and exits with its result when this process was started in mode.
inline bool runHelperIfAsked(const char *mode, int (*helper)(void))
{
    if (environmentValue(QX_HELPER_VARIABLE) != mode)
        return false;
    ExitProcess((UINT)helper());
    return true;
}

#define QX_HELPER_CONCAT2(a, b) a##b
#define QX_HELPER_CONCAT(a, b) QX_HELPER_CONCAT2(a, b)
#define QX_HELPER_MODE(mode, helper) \
    static const bool QX_HELPER_CONCAT(helperRegistered, __LINE__) = runHelperIfAsked(mode, helper)

typedef std::vector<std::pair<std::string, std::string>> HelperArguments;

// Starts this executable in mode with the arguments as variables. The command line filters out
// every test, so a helper that fails to take its mode still runs none. False when it did not
// start; *process then stays null.
inline bool startHelper(const char *mode, const HelperArguments &arguments, HANDLE *process)
{
    *process = NULL;
    std::string exe = exePath();
    if (exe.empty())
        return false;
    std::string commandLine = inQuotes(exe) + " --gtest_filter=NoTestRunsInAHelper";
    SetEnvironmentVariableA(QX_HELPER_VARIABLE, mode);
    for (const auto &argument : arguments)
        SetEnvironmentVariableA(argument.first.c_str(), argument.second.c_str());
    PROCESS_INFORMATION info = {};
    bool started = startProcess(widened(commandLine), NULL, NULL, NULL, 0, &info);
    // The variables were for the helper only.
    SetEnvironmentVariableA(QX_HELPER_VARIABLE, NULL);
    for (const auto &argument : arguments)
        SetEnvironmentVariableA(argument.first.c_str(), NULL);
    if (!started)
        return false;
    CloseHandle(info.hThread);
    *process = info.hProcess;
    return true;
}

// Waits for the process to end while this thread dispatches its messages (a helper may send to
// our windows, and that needs our thread to take the message). Answers its exit code, or
// STILL_ACTIVE when it did not end in time.
inline DWORD waitForHelper(HANDLE process, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs)
            break;
        DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, timeoutMs - elapsed,
                                                QS_ALLINPUT | QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0)
            break;
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &code);
    return code;
}

#endif
