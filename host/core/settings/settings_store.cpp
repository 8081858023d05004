// The settings store: ReadInt, ReadBool, ReadString, WriteInt, WriteBool, WriteString, over
// files whose lines follow the rules written out at the top of settings_text.cpp.
//
// The files' rules:
// - Every write goes to a temporary file beside it (temporaryPathOf), which then replaces the
//   file (MoveFileEx), so a failed write leaves the old file whole. The read, change and
//   replace of a write hold a named mutex made from the file's full path in one letter case,
//   so that writers in other processes (and other threads) take turns and none loses another's
//   change.
// - A file that another program holds open is waited for, a bounded time; a write that still
//   cannot land is kept (settings_store.h), reported on stderr, and tried again until it lands.
//   While a file is known to be held, further reads and writes of it try once, without waiting.
// - Reads are answered from the content last read while the file's size and time stay the
//   same; a reload (hostSettingsRecheck) reads the file again anyway. A file that exists but
//   cannot be opened now is answered from the content last read from it, never from defaults
//   (defaults only when it was never read). Kept writes show in reads over that content.
// - A file that can never be read as it is (a folder, larger than TEXT_FILE_LIMIT) gives the
//   defaults to reads, and writes to it are kept, never written over what could not be read.
// - A missing key or file, or a value that is no number (ReadInt) or boolean (ReadBool), gives
//   the default.
// - ReadString's result stays valid until the next ReadString. A missing key gives a copy of
//   the default (an empty text for a null default).
#include "settings/settings_store.h"

#include "host_api.h"
#include "host_text.h"
#include "settings_text.h"
#include "trace.h"
#include "records/recording.h"
#include "settings/file_read.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

#include <vector>

enum {
    WRITE_WAIT_MS       = 1000, // a write waits this long for a held file
    READ_WAIT_MS        = 500,  // a read, before it answers from the last content
    LOCK_WAIT_MS        = 5000, // for another writer's turn (which may itself wait WRITE_WAIT_MS)
    LOCK_WAIT_HELD_MS   = 100,  // the same while the file is known to be held
    RETRY_TIMER_MS      = 250,  // kept writes are tried again this often
    KNOWN_FILES         = 16,
    PENDING_MAX         = 1024  // kept settings over all files
};

// What the store knows of one file, under its folded full path.
struct KnownFile {
    std::string folded;
    std::string content;     // the last content read from the file or written to it
    bool        haveContent;
    FileStamp   stamp;       // of that content; valid only with stampValid
    bool        stampValid;
    bool        held;        // its last open failed: do not wait for it again until one works
    bool        recheck;     // read it again at the next read, whatever its stamp says
    unsigned    lastUsed;
};

// A setting not yet written; a newer write of the same key replaces its value.
struct PendingWrite {
    std::string folded;
    std::string path;        // as the writer spelled it
    std::string key;
    std::string value;
    int         writes;      // writes this one stands for
    bool        retried;     // a try to write it has failed
};

struct SettingsStore {
    CRITICAL_SECTION          lock;   // the store's memory, between threads of this process
    KnownFile                 files[KNOWN_FILES];
    unsigned                  uses;
    std::vector<PendingWrite> pending;
    UINT_PTR                  retryTimer;
    DWORD                     retryThread; // the timer's: only it can stop the timer
};

static SettingsStore store;
static const bool storeLockMade = (InitializeCriticalSection(&store.lock), true);

// The store's lock for one scope: let go of on every way out, an exception's too.
struct StoreLock {
    StoreLock() { EnterCriticalSection(&store.lock); }
    ~StoreLock() { LeaveCriticalSection(&store.lock); }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;
};

// Plug-ins are built without exceptions, and a timer callback may run inside one's loop: what
// the store's std::string and std::vector may throw (out of memory) stops at the host
// functions, as a missing setting or a write not made, with a line that says so.
static void reportStoreFailure(const char *function, const char *key)
{
    fprintf(stderr, "quenmoor: %s of %s failed: the host ran out of memory\n", function,
            key ? key : "(no key)");
    fflush(stderr);
}

static bool sameStamp(const FileStamp &a, const FileStamp &b)
{
    return a.sizeLow == b.sizeLow && a.sizeHigh == b.sizeHigh &&
           a.written.dwLowDateTime == b.written.dwLowDateTime &&
           a.written.dwHighDateTime == b.written.dwHighDateTime;
}

// The file's own path with its last character changed ("qxSDK.rc" -> "qxSDK.r~"): never
// longer than the path itself, so every path that fits has a temporary that fits too.
static std::string temporaryPathOf(const std::string &path)
{
    std::string temporary = path;
    char &last = temporary[temporary.size() - 1];
    last = last == '~' ? '#' : '~';
    return temporary;
}

static bool writeWholeFile(const std::string &path, const std::string &text)
{
    std::string temporary = temporaryPathOf(path);
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    hostSettingsRecord.fileOpens++;
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool written = true;
    for (size_t at = 0; written && at < text.size();) {
        DWORD piece = (DWORD)std::min<size_t>(text.size() - at, 1 << 20);
        DWORD done = 0;
        written = WriteFile(file, text.data() + at, piece, &done, NULL) && done == piece;
        at += done;
    }
    written = FlushFileBuffers(file) && written;
    CloseHandle(file);
    if (written && MoveFileExA(temporary.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temporary.c_str());
    return false;
}

// The full path in one letter case: the same file however a caller spells it.
static std::string foldedPath(const char *path)
{
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(path, sizeof full, full, NULL);
    std::string folded = (n > 0 && n < sizeof full) ? std::string(full, n) : std::string(path);
    for (char &c : folded)
        if (c == '/')
            c = '\\';
    if (!folded.empty())
        CharLowerBuffA(&folded[0], (DWORD)folded.size());
    return folded;
}

// The writers' mutex of a file: its name from a hash of the folded path (a name may hold no
// backslash and is limited in length). Null when it cannot be made; the write goes on alone.
static HANDLE takeWriterTurn(const std::string &folded, DWORD waitMs)
{
    unsigned long long hash = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : folded) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[64];
    snprintf(name, sizeof name, "Local\\QuenmoorSettings-%016llx", hash);
    HANDLE mutex = CreateMutexA(NULL, FALSE, name);
    if (!mutex)
        return NULL;
    DWORD waited = WaitForSingleObject(mutex, waitMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) // a writer that died left the
        return mutex;                                        // file whole: the replace is atomic
    CloseHandle(mutex);
    return INVALID_HANDLE_VALUE;
}

static void endWriterTurn(HANDLE mutex)
{
    if (mutex && mutex != INVALID_HANDLE_VALUE) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}

static KnownFile *knownFile(const std::string &folded)
{
    KnownFile *oldest = &store.files[0];
    store.uses++;
    for (KnownFile &file : store.files) {
        if (file.lastUsed && file.folded == folded) {
            file.lastUsed = store.uses;
            return &file;
        }
        if (file.lastUsed < oldest->lastUsed)
            oldest = &file;
    }
    oldest->folded = folded;
    oldest->content.clear();
    oldest->haveContent = false;
    oldest->stampValid = false;
    oldest->held = false;
    oldest->recheck = false;
    oldest->lastUsed = store.uses;
    return oldest;
}

static bool hasPending(const std::string &folded)
{
    for (const PendingWrite &write : store.pending)
        if (write.folded == folded)
            return true;
    return false;
}

static std::string withPending(const std::string &folded, const std::string &text)
{
    std::string result = text;
    for (const PendingWrite &write : store.pending)
        if (write.folded == folded)
            result = settingsWithValue(result, write.key.c_str(), write.value.c_str());
    return result;
}

// Sleeps a little longer each time, up to 50 ms; false once the deadline has passed.
static bool pauseBeforeRetry(DWORD started, DWORD waitMs, int *round)
{
    if (GetTickCount() - started >= waitMs)
        return false;
    DWORD pause = std::min<DWORD>(50, 5u << std::min(*round, 4));
    (*round)++;
    Sleep(std::min<DWORD>(pause, waitMs - (GetTickCount() - started) + 1));
    return true;
}

// Brings file's content up to date for a read: from memory while its stamp holds, else read
// again, waiting for a held file; a file that stays held keeps its last content.
static void refreshForRead(const char *path, KnownFile *file)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            file->content.clear();
            file->haveContent = false;
            file->stampValid = false;
            file->held = false;
            return;
        }
    } else if (file->stampValid && !file->recheck && !file->held) {
        FileStamp now = { data.nFileSizeLow, data.nFileSizeHigh, data.ftLastWriteTime };
        if (sameStamp(now, file->stamp)) {
            hostSettingsRecord.readsFromMemory++;
            return;
        }
    }
    DWORD started = GetTickCount();
    DWORD waitMs = file->held ? 0 : READ_WAIT_MS;
    int round = 0;
    for (;;) {
        std::string text;
        FileStamp stamp;
        FileRead got = readTextFile(path, &text, &stamp);
        hostSettingsRecord.fileOpens++;
        if (got != FILE_BUSY) {
            file->content.swap(text);
            file->haveContent = got == FILE_READ_OK;
            file->stamp = stamp;
            file->stampValid = got == FILE_READ_OK;
            file->held = false;
            file->recheck = false;
            return;
        }
        if (!pauseBeforeRetry(started, waitMs, &round))
            break;
    }
    file->held = true;
    file->stampValid = false;
    if (file->haveContent)
        hostSettingsRecord.readsFromLastContent++;
}

static bool findValue(const char *path, const char *key, std::string *value)
{
    if (!key || !path || !*path)
        return false;
    StoreLock held;
    std::string folded = foldedPath(path);
    KnownFile *file = knownFile(folded);
    refreshForRead(path, file);
    bool found = hasPending(folded) ? settingsFindValue(withPending(folded, file->content), key,
                                                        value)
                                    : settingsFindValue(file->content, key, value);
    return found;
}

static void CALLBACK retryTimerTick(HWND, UINT, UINT_PTR, DWORD)
{
    try {
        hostSettingsRetryPending();
    } catch (...) {
        reportStoreFailure("the retry of kept settings", NULL); // tried again at the next tick
    }
}

// The retry timer runs on the thread of the write that was kept first, from that thread's
// message loop (the host's, as a rule); a thread without a loop gets its retries from the next
// write and the stop.
static void updateRetryTimer(void)
{
    if (!store.pending.empty() && !store.retryTimer) {
        store.retryTimer = SetTimer(NULL, 0, RETRY_TIMER_MS, retryTimerTick);
        store.retryThread = GetCurrentThreadId();
    } else if (store.pending.empty() && store.retryTimer &&
               store.retryThread == GetCurrentThreadId()) {
        KillTimer(NULL, store.retryTimer);
        store.retryTimer = 0;
    }
}

static bool keep(const std::string &folded, const char *path, const char *key, const char *value)
{
    for (PendingWrite &write : store.pending) {
        if (write.folded == folded && hostEqualsIgnoreCase(write.key.c_str(), key)) {
            write.key = key; // the file gets the newest writer's spelling
            write.value = value;
            write.writes++;
            return true;
        }
    }
    if (store.pending.size() >= PENDING_MAX)
        return false;
    PendingWrite write;
    write.folded = folded;
    write.path = path;
    write.key = key;
    write.value = value;
    write.writes = 1;
    write.retried = false;
    store.pending.push_back(write);
    return true;
}

// ", "-separated, each without its closing colon: "qxsdk.xpos, qxsdk.ypos".
static void printKeys(const std::string &folded)
{
    const char *separator = " ";
    for (const PendingWrite &write : store.pending) {
        if (write.folded != folded)
            continue;
        fprintf(stderr, "%s%.*s", separator, (int)write.key.size() - 1, write.key.c_str());
        separator = ", ";
    }
}

// Writes what is kept for one file: read it fresh in the writers' turn, set every kept value,
// replace it. Waits up to waitMs for a held file. True when it landed.
static bool landPending(const std::string &folded, DWORD waitMs)
{
    const PendingWrite *first = NULL;
    bool failedBefore = false; // the user has been told these are kept
    for (const PendingWrite &write : store.pending) {
        if (write.folded != folded)
            continue;
        if (!first)
            first = &write;
        failedBefore = failedBefore || write.retried;
    }
    if (!first)
        return true;
    const std::string path = first->path;
    KnownFile *file = knownFile(folded);
    HANDLE turn = takeWriterTurn(folded, file->held ? LOCK_WAIT_HELD_MS : LOCK_WAIT_MS);
    bool landed = false;
    if (turn != INVALID_HANDLE_VALUE) {
        DWORD started = GetTickCount();
        int round = 0;
        do {
            std::string text;
            FileRead got = readTextFile(path.c_str(), &text);
            hostSettingsRecord.fileOpens++;
            if (got == FILE_UNREADABLE)
                break; // writing would lose what could not be read
            if (got == FILE_BUSY)
                continue;
            std::string changed = withPending(folded, text);
            if (writeWholeFile(path, changed)) {
                landed = true;
                file->content.swap(changed);
                file->haveContent = true;
                WIN32_FILE_ATTRIBUTE_DATA data;
                file->stampValid = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard,
                                                        &data) != 0;
                file->stamp.sizeLow = data.nFileSizeLow;
                file->stamp.sizeHigh = data.nFileSizeHigh;
                file->stamp.written = data.ftLastWriteTime;
                break;
            }
        } while (pauseBeforeRetry(started, waitMs, &round));
        endWriterTurn(turn);
    }
    file->held = !landed;
    std::vector<PendingWrite> rest;
    for (PendingWrite &write : store.pending) {
        if (write.folded != folded) {
            rest.push_back(write);
        } else if (landed) {
            hostSettingsRecord.writesWritten += write.writes;
            if (write.retried)
                hostSettingsRecord.writesRetried += write.writes;
        } else {
            write.retried = true;
            rest.push_back(write);
        }
    }
    if (landed && failedBefore)
        fprintf(stderr, "quenmoor: saved the settings kept for %s\n", path.c_str());
    if (!landed && !failedBefore) {
        fprintf(stderr, "quenmoor: cannot save settings in %s now (another program holds the "
                        "file, or its folder is gone); keeping them to try again:", path.c_str());
        printKeys(folded);
        fprintf(stderr, "\n");
        fflush(stderr);
    }
    store.pending.swap(rest);
    updateRetryTimer();
    return landed;
}

enum Stored { STORED, STORED_LATER, NOT_STORED };

static Stored storeKept(const char *path, const char *key, const char *value)
{
    StoreLock held;
    hostSettingsRecord.writesAsked++;
    std::string folded = foldedPath(path);
    Stored stored = NOT_STORED;
    if (keep(folded, path, key, value ? value : "")) {
        KnownFile *file = knownFile(folded);
        stored = landPending(folded, file->held ? 0 : WRITE_WAIT_MS) ? STORED : STORED_LATER;
        if (stored == STORED_LATER)
            hostSettingsRecord.writesKept++;
    } else {
        fprintf(stderr, "quenmoor: too many settings kept unsaved; %s is not saved in %s\n", key,
                path);
    }
    return stored;
}

static Stored storeValue(const char *function, const char *path, const char *key,
                         const char *value)
{
    if (!path || !*path || !settingsKeyIsWritable(key))
        return NOT_STORED;
    try {
        return storeKept(path, key, value);
    } catch (...) {
        reportStoreFailure(function, key);
        return NOT_STORED;
    }
}

int hostSettingsPendingCount(void)
{
    StoreLock held;
    int count = (int)store.pending.size();
    return count;
}

int hostSettingsRetryPending(void)
{
    StoreLock held;
    std::vector<std::string> folders;
    for (const PendingWrite &write : store.pending)
        if (std::find(folders.begin(), folders.end(), write.folded) == folders.end())
            folders.push_back(write.folded);
    for (const std::string &folded : folders)
        landPending(folded, 0);
    updateRetryTimer();
    int count = (int)store.pending.size();
    return count;
}

void hostSettingsRecheck(void)
{
    StoreLock held;
    for (KnownFile &file : store.files)
        file.recheck = true;
}

void hostSettingsStop(void)
{
    StoreLock held;
    hostSettingsRetryPending();
    std::vector<std::string> reported;
    for (const PendingWrite &write : store.pending) {
        hostSettingsRecord.notSavedAtStop++;
        if (std::find(reported.begin(), reported.end(), write.folded) != reported.end())
            continue;
        reported.push_back(write.folded);
        fprintf(stderr, "quenmoor: settings not saved, the file %s could not be written:",
                write.path.c_str());
        printKeys(write.folded);
        fprintf(stderr, "\n");
    }
    fflush(stderr);
    store.pending.clear();
    updateRetryTimer();
}

int ReadInt(const char *path, const char *key, int defaultValue)
{
    int result = defaultValue;
    try {
        std::string value;
        if (findValue(path, key, &value))
            settingsParseInt(value, &result);
    } catch (...) {
        reportStoreFailure("ReadInt", key);
    }
    traceCall("ReadInt", "tti>i", path, key, defaultValue, result);
    return result;
}

bool ReadBool(const char *path, const char *key, bool defaultValue)
{
    bool result = defaultValue;
    try {
        std::string value;
        if (findValue(path, key, &value))
            settingsParseBool(value, &result);
    } catch (...) {
        reportStoreFailure("ReadBool", key);
    }
    traceCall("ReadBool", "ttb>b", path, key, defaultValue, result);
    return result;
}

const char *ReadString(const char *path, const char *key, const char *defaultValue)
{
    static std::string result; // valid until the next call
    const char *answer;
    try {
        std::string value;
        if (findValue(path, key, &value))
            result.swap(value);
        else
            result = defaultValue ? defaultValue : "";
        answer = result.c_str();
    } catch (...) {
        reportStoreFailure("ReadString", key);
        answer = defaultValue ? defaultValue : "";
    }
    traceCall("ReadString", "ttt>t", path, key, defaultValue, answer);
    return answer;
}

// A write that landed shows no result; one that did not says what became of it.
static void traceWrite(const char *function, const char *path, const char *key,
                       const char *value, Stored stored)
{
    const char *result = stored == STORED_LATER ? "kept, not yet written" : "not written";
    traceCall(function, stored == STORED ? "ttt" : "ttt>w", path, key, value, result);
}

void WriteInt(const char *path, const char *key, int value)
{
    char number[16];
    snprintf(number, sizeof number, "%d", value);
    Stored stored = storeValue("WriteInt", path, key, number);
    traceWrite("WriteInt", path, key, number, stored);
}

void WriteBool(const char *path, const char *key, bool value)
{
    const char *word = value ? "true" : "false";
    Stored stored = storeValue("WriteBool", path, key, word);
    traceWrite("WriteBool", path, key, word, stored);
}

void WriteString(const char *path, const char *key, const char *value)
{
    Stored stored = storeValue("WriteString", path, key, value);
    traceWrite("WriteString", path, key, value, stored);
}
