/*
 * Runs the conformance host as a child process, once to list its checks and once for a check to be
 * judged, and reads names and verdicts out of its Google Test output. Both paths go through
 * runChild, which captures text, exit code and time, and linesOf, which cuts the text into trimmed
 * lines. The plug-in's path reaches the child through the process-wide variable QX_PLUGIN_DLL, so
 * two runCheck calls must not overlap in one process.
 */
#include "check_runner.h"

#include "files.h"
#include "processes.h"

#include <windows.h>

#include <ctype.h>
#include <string.h>

// What a child wrote, stdout and stderr together, kept in a temporary file: a pipe would need
// a reader while the child runs, and a child that hangs would block it.
struct ChildRun {
    bool        started;
    bool        timedOut;
    // Means something only when started is true; after a time-out it is normally the 1 passed to
    // TerminateProcess.
    DWORD       exitCode;
    std::string output;
    double      seconds;
};

static ChildRun runChild(const std::string &commandLine, unsigned timeoutMs)
{
    ChildRun run = { false, false, 0, "", 0.0 };
    char folder[MAX_PATH], file[MAX_PATH];
    DWORD n = GetTempPathA(sizeof folder, folder);
    // With 0 as its number GetTempFileNameA also creates the file, so the returns after this one
    // have to delete it.
    if (n == 0 || n >= sizeof folder || !GetTempFileNameA(folder, "qxv", 0, file))
        return run;
    // The handles must be inheritable, as startProcess hands them to the child as its standard
    // handles.
    SECURITY_ATTRIBUTES inherit = { sizeof inherit, NULL, TRUE };
    HANDLE output = CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, NULL);
    if (output == INVALID_HANDLE_VALUE) {
        DeleteFileA(file);
        return run;
    }
    HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, NULL);
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // One handle serves stdout and stderr, so both share a file position and their text lands in
    // the order it was written.
    run.started = startProcess(widened(commandLine),
                               input != INVALID_HANDLE_VALUE ? input : NULL, output, output,
                               CREATE_NO_WINDOW, &process);
    CloseHandle(output);
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    if (run.started) {
        if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            run.timedOut = true;
            TerminateProcess(process.hProcess, 1);
            // TerminateProcess returns before the process is gone. Waiting lets the exit code
            // become final and the child's handle on the file close before the file is read and
            // deleted.
            WaitForSingleObject(process.hProcess, 10000);
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    QueryPerformanceCounter(&end);
    run.seconds = (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
    run.output = readFile(file);
    DeleteFileA(file);
    return run;
}

static std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\r\n\nb\n" gives "a", "" and "b": blank lines are kept, and a final newline adds no extra
    // line. Trailing blanks must go because runCheck compares a whole line for equality.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

static bool startsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

bool listChecks(const std::string &host, std::vector<std::string> *checks, std::string *error)
{
    checks->clear();
    if (!fileExists(host)) {
        *error = "the conformance host " + host + " is not there: keep quenmoor.exe beside "
                 "quenmoor-validate.exe, as the zip has them";
        return false;
    }
    ChildRun run = runChild(inQuotes(host) + " --gtest_list_tests", 60000);
    if (!run.started || run.timedOut || run.exitCode != 0) {
        *error = "the conformance host " + host + " did not list its checks";
        return false;
    }
    // "Suite." lines, each followed by its tests indented by two blanks.
    std::string suite;
    for (const std::string &line : linesOf(run.output)) {
        if (line.empty())
            continue;
        // After "Suite." the line "  Name  # note" has its name at 2 and the next blank at 6, so
        // four characters are taken and "Suite.Name" is stored. Without a later blank the rest of
        // the line is taken. An indented line is never all blanks here, since linesOf has trimmed
        // its end.
        if (line[0] != ' ') {
            suite = line.substr(0, line.find(' '));
        } else if (!suite.empty()) {
            size_t at = line.find_first_not_of(' ');
            checks->push_back(suite + line.substr(at, line.find(' ', at) - at));
        }
    }
    if (checks->empty()) {
        *error = "the conformance host " + host + " has no checks";
        return false;
    }
    return true;
}

// A failure's place, "folder/file.cpp:40: Failure", cut to the file's name: the author has the
// validator, not its sources.
static std::string withoutFolders(const std::string &line)
{
    // Looks for the colon in front of the line number: in "C:\src\a.cpp:40: Failure" the search
    // starts behind "C:" and stops at ":40", which leaves "a.cpp:40: Failure".
    size_t colon = line.find(':', 2);   // past a drive letter's
    while (colon != std::string::npos && !isdigit((unsigned char)line[colon + 1]))
        colon = line.find(':', colon + 1);
    // A blank before that colon means ordinary text rather than a place, so the line stays whole.
    if (colon == std::string::npos || line.find(' ') < colon)
        return line;
    // Searching backwards from the colon keeps slashes in the message itself from counting.
    size_t slash = line.find_last_of("\\/", colon);
    return slash == std::string::npos ? line : line.substr(slash + 1);
}

CheckResult runCheck(const std::string &host, const std::string &dll, const std::string &check,
                     unsigned timeoutMs)
{
    // The verdict starts as failed, which is what a host that does not start reports.
    CheckResult result = { check, CHECK_FAILED, "", {}, 0.0 };
    SetEnvironmentVariableA("QX_PLUGIN_DLL", dll.c_str());
    ChildRun run = runChild(inQuotes(host) + " --gtest_color=no --gtest_filter=" + check,
                            timeoutMs);
    // The child got its own copy of the environment when it was created; removing the variable
    // keeps it from children started later.
    SetEnvironmentVariableA("QX_PLUGIN_DLL", NULL);
    result.seconds = run.seconds;
    if (!run.started) {
        result.summary = "the conformance host did not start";
        return result;
    }
    const std::string running = "[ RUN      ] " + check;
    // Result lines count only between this check's RUN line and its end. Google Test repeats
    // failed and skipped names in its closing summary, and inside is false by then.
    bool inside = false, passed = false, failed = false, skipped = false;
    std::string crash;
    for (const std::string &line : linesOf(run.output)) {
        // Accepted anywhere in the output, even outside the check; the last such line wins.
        if (startsWith(line, "crash: ")) {
            crash = line.substr(7);
        } else if (line == running) {
            inside = true;
        } else if (startsWith(line, "[       OK ] ")) {
            passed = inside;
            inside = false;
        } else if (startsWith(line, "[  SKIPPED ] ")) {
            skipped = skipped || inside;
            inside = false;
        } else if (startsWith(line, "[  FAILED  ] ")) {
            failed = failed || inside;
            inside = false;
        } else if (inside && !line.empty()) {
            result.seen.push_back(withoutFolders(line));
        }
    }
    // The order matters: a time-out outranks a crash line, and that outranks the printed result. A
    // pass or skip also needs exit code 0; an OK line with another exit code falls through to the
    // last branch.
    if (run.timedOut) {
        result.verdict = CHECK_TIMED_OUT;
        // Whole seconds, rounded down: 1500 ms reads as 1 s.
        result.summary = "no verdict within " + std::to_string(timeoutMs / 1000) +
                         " s: the check was ended";
    } else if (!crash.empty()) {
        result.verdict = CHECK_CRASHED;
        result.summary = crash;
    } else if (passed && run.exitCode == 0) {
        result.verdict = CHECK_PASSED;
        // What a passing check printed is dropped; the other verdicts keep their lines.
        result.seen.clear();
    } else if (skipped && run.exitCode == 0) {
        result.verdict = CHECK_SKIPPED;
    } else if (failed) {
        result.verdict = CHECK_FAILED;
        // A fault the system swallowed (in a timer callback, under the message dispatch) is a
        // crash all the same: the host's watch saw it.
        const char *const faulted = "the plug-in faulted: ";
        for (const std::string &line : result.seen) {
            size_t at = line.find(faulted);
            // The first fault found gives the summary; once that is filled, later ones leave it
            // alone.
            if (at != std::string::npos && result.summary.empty()) {
                result.verdict = CHECK_CRASHED;
                result.summary = line.substr(at + strlen(faulted)) +
                                 " (the system caught it and the process went on)";
            }
        }
    } else {
        char code[64];
        _snprintf(code, sizeof code, "0x%08lX", (unsigned long)run.exitCode);
        // _snprintf writes no terminator when the text fills the buffer. An access violation reads
        // as 0xC0000005 here.
        code[sizeof code - 1] = '\0';
        result.verdict = CHECK_CRASHED;
        result.summary = std::string("the process ended with exit code ") + code +
                         " before the check finished";
    }
    return result;
}
