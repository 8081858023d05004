// Starting and finishing other processes: the host program, helper modes of a test host, the
// children of a fuzz run.
#ifndef QX_RIG_PROCESSES_H
#define QX_RIG_PROCESSES_H

#include <windows.h>

#include <string>

// The path of this process's executable.
std::string exePath(void);
// text in the ANSI code page, widened.
std::wstring widened(const std::string &text);
std::string inQuotes(const std::string &text);

// Starts commandLine (the program's path first). With input, output and error all null the
// child gets no handles of ours; otherwise they become its standard handles, inherited.
// creationFlags as CreateProcess takes them. False when it did not start. The child, and what
// it starts, ends at the latest when this process does.
bool startProcess(const std::wstring &commandLine, HANDLE input, HANDLE output, HANDLE error,
                  DWORD creationFlags, PROCESS_INFORMATION *process);

// Waits up to timeoutMs (a minute unless given) for the process to end (one still running
// then is ended and answers -1), closes its handles and answers its exit code.
int finishProcess(PROCESS_INFORMATION *process, DWORD timeoutMs = 60000);

#endif
