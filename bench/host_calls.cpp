/*
 * Points the process's stderr at a temporary file while a callback runs, then turns the trace text
 * caught there and the host's message records into lists. recordHostCalls drives the capture and
 * passes the file's text to readTrace; hostCallsDifference compares two finished results list by
 * list. The capture works through descriptor 2 and the global hostOptions and hostRecords, so
 * other stderr output during the run lands in the file too.
 */
#include "host_calls.h"

#include "files.h"

#include "host_core.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

// "Name(arguments) -> result" lines: the names, and the settings reads whole (file, key,
// default and answer).
static void readTrace(const std::string &trace, HostCalls *calls)
{
    calls->functions.clear();
    calls->settingsReads.clear();
    size_t start = 0;
    while (start < trace.size()) {
        size_t end = trace.find('\n', start);
        if (end == std::string::npos)
            end = trace.size();
        size_t open = trace.find('(', start);
        // The search does not stop at the line's end, so a parenthesis found past it belongs to a
        // later line and this one is skipped.
        if (open != std::string::npos && open < end) {
            std::string name = trace.substr(start, open - start);
            if (name.compare(0, 4, "Read") == 0)
                calls->settingsReads.push_back(trace.substr(start, end - start));
            calls->functions.push_back(name);
        }
        start = end + 1;
    }
}

bool recordHostCalls(void (*run)(void *context), void *context, HostCalls *calls)
{
    char folder[MAX_PATH], path[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "qxt", 0, path))
        return false;
    fflush(stderr);
    int saved = _dup(2);
    int file = _open(path, _O_WRONLY | _O_TRUNC | _O_BINARY);
    bool caught = saved >= 0 && file >= 0 && _dup2(file, 2) == 0;
    // Descriptor 2 is now its own reference to the open file, so the first one can be closed.
    if (file >= 0)
        _close(file);

    hostResetRecords();
    hostOptions.trace = caught;
    run(context);
    hostOptions.trace = false;

    // Flushed while descriptor 2 still leads to the file; after the restore, buffered trace lines
    // would go to the real stderr and be missing here.
    fflush(stderr);
    if (saved >= 0) {
        _dup2(saved, 2);
        _close(saved);
    }
    readTrace(readFile(path), calls);
    calls->messages.clear();
    for (int i = 0; i < hostRecords.messageCount; i++)
        if (hostRecords.messages[i].receiver == HOST_RECEIVER_MAIN)
            calls->messages.push_back(hostRecords.messages[i].message);
    DeleteFileA(path);
    return caught;
}

template <typename T>
static std::string listDifference(const char *what, const std::vector<T> &a,
                                  const std::vector<T> &b,
                                  std::string (*show)(const T &))
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    // i reaches n itself to catch a list that is only longer: X, Y against X gives n = 1, and i =
    // 1 reports "host call 2: Y against (none)".
    for (size_t i = 0; i <= n; i++) {
        bool aEnds = i == a.size(), bEnds = i == b.size();
        if (aEnds && bEnds)
            return "";
        if (aEnds || bEnds || !(a[i] == b[i]))
            return std::string(what) + " " + std::to_string(i + 1) + ": " +
                   (aEnds ? "(none)" : show(a[i])) + " against " +
                   (bEnds ? "(none)" : show(b[i]));
    }
    return "";
}

static std::string showName(const std::string &name)
{
    return name;
}

static std::string showMessage(const unsigned &message)
{
    return std::to_string(message);
}

std::string hostCallsDifference(const HostCalls &a, const HostCalls &b)
{
    std::string difference = listDifference("host call", a.functions, b.functions, showName);
    if (difference.empty())
        difference = listDifference("settings read", a.settingsReads, b.settingsReads, showName);
    if (difference.empty())
        difference = listDifference("host message", a.messages, b.messages, showMessage);
    return difference;
}
