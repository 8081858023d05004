#include "processes.h"

#include <vector>

std::string exePath(void)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    return std::string(path, n < MAX_PATH ? n : 0);
}

std::wstring widened(const std::string &text)
{
    std::wstring wide;
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0);
    if (n > 0) {
        wide.resize(n);
        MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &wide[0], n);
    }
    return wide;
}

std::string inQuotes(const std::string &text)
{
    return "\"" + text + "\"";
}

// Every child this process starts is in one job, which ends them all when this process ends,
// however it ends: a test that stops half-way leaves no host behind it (whose inherited
// output handles would keep ctest waiting for the end of the output until its time-out).
static HANDLE childrenJob(void)
{
    static HANDLE job = [] {
        HANDLE made = CreateJobObjectA(NULL, NULL);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made && !SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                             sizeof limits)) {
            CloseHandle(made);
            made = NULL;
        }
        return made;
    }();
    return job;
}

bool startProcess(const std::wstring &commandLine, HANDLE input, HANDLE output, HANDLE error,
                  DWORD creationFlags, PROCESS_INFORMATION *process)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    bool handOver = input || output || error;
    if (handOver) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = error;
    }
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    if (!CreateProcessW(NULL, line.data(), NULL, NULL, handOver, creationFlags | CREATE_SUSPENDED,
                        NULL, NULL, &startup, process))
        return false;
    // In the job before it runs, so that whatever it starts is in the job too. A child of a
    // process that is itself in such a job is in that one already, which ends it as well.
    HANDLE job = childrenJob();
    BOOL inJob = FALSE;
    if (!(job && AssignProcessToJobObject(job, process->hProcess)) &&
        !(IsProcessInJob(process->hProcess, NULL, &inJob) && inJob)) {
        TerminateProcess(process->hProcess, 1);
        CloseHandle(process->hProcess);
        CloseHandle(process->hThread);
        *process = PROCESS_INFORMATION();
        return false;
    }
    if (!(creationFlags & CREATE_SUSPENDED))
        ResumeThread(process->hThread);
    return true;
}

int finishProcess(PROCESS_INFORMATION *process, DWORD timeoutMs)
{
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(process->hProcess, timeoutMs) != WAIT_OBJECT_0)
        TerminateProcess(process->hProcess, (UINT)-1);
    else
        GetExitCodeProcess(process->hProcess, &code);
    CloseHandle(process->hProcess);
    CloseHandle(process->hThread);
    process->hProcess = NULL;
    process->hThread = NULL;
    return (int)code;
}
