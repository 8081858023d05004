// The settings store: ReadInt, ReadBool, ReadString, WriteInt, WriteBool, WriteString, over
// files whose lines follow the rules written out at the top of settings_text.cpp, in any of
// the forms of text_form.h.
//
// The files' rules:
// - A file is known by what it is, not by how it is spelled: the final path of the file (of its
//   folder while it is missing), which short and long names, letter case, slashes and links
//   all come to (settingsTarget). Writes go to that path, so a link stays a link.
// - Every write goes to a temporary file beside it (temporaryPathOf), which then takes the
//   file's place (writeWholeFile: ReplaceFile where the file has attributes, an owner or an
//   access list a new file would not have; a rename otherwise), so a failed write leaves the
//   old file whole. The change and replace of a write happen in the turn of a named mutex made
//   from the file's identity, so that writers in other processes (and other threads) take
//   turns and none loses another's change; the file is read again in the turn unless no writer
//   has written since (a count the writers share) and its size and time are unchanged.
// - No wait holds the store's lock, and every wait answers the messages sent to the waiting
//   thread: the host's window thread never stops answering. A write waits for a held file up
//   to WRITE_WAIT_MS; one that cannot land is kept (settings_store.h), reported with its
//   reason, and tried again by the store's own thread until it lands: every RETRY_FIRST_MS
//   while another program holds the file, less and less often for the other reasons. While
//   writes to a file are kept, further writes try once, without waiting.
// - Reads are answered from the content last read while the file's size and time stay the
//   same; a reload (hostSettingsRecheck) reads the file again anyway. A file that exists but
//   cannot be opened now is waited for up to READ_WAIT_MS, then answered from the content last
//   read from it, never from defaults; one never read is answered with the defaults, said so,
//   and watched: once it can be read, the host reloads (hostSettingsSetReloadAction). Kept
//   writes show in reads.
// - A file that can never be read as it is (a folder, larger than TEXT_FILE_LIMIT) gives the
//   defaults to reads, and writes to it are kept, never written over what could not be read;
//   the same for a file whose text cannot be written back in its own form.
// - A missing key or file, or a value that is no number (ReadInt) or boolean (ReadBool), gives
//   the default.
// - ReadString's result stays valid until the next ReadString. A missing key gives a copy of
//   the default (an empty text for a null default).
#include "settings/settings_store.h"

#include "host_api.h"
#include "host_text.h"
#include "settings_text.h"
#include "host_program.h"
#include "settings/text_form.h"
#include "trace.h"
#include "records/recording.h"
#include "settings/file_read.h"

#include <aclapi.h>
#include <algorithm>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <vector>

enum {
    WRITE_WAIT_MS    = 1000, // a write, for a held file and for another writer's turn
    READ_WAIT_MS     = 100,  // a read, before it answers from the last content
    STOP_WAIT_MS     = 1000, // the stop's last try, for another writer's turn
    RETRY_FIRST_MS   = 250,  // kept writes are tried again this soon, and while a file is held
    RETRY_LONGEST_MS = 8000, // the longest pause for the other reasons, doubling up to it
    KNOWN_FILES      = 16,
    KNOWN_SPELLINGS  = 16,
    PENDING_MAX      = 1024  // kept settings over all files
};

// Why a write did not land; the words in whyText.
enum Why {
    WHY_NONE, WHY_HELD, WHY_TURN, WHY_DENIED, WHY_DISK_FULL, WHY_FOLDER_GONE, WHY_TOO_LARGE,
    WHY_FOLDER, WHY_FORM, WHY_OTHER
};

static const char *const whyText[] = {
    "",
    "another program holds the file",
    "another writer of the file did not let go of it",
    "access is denied",
    "the disk is full",
    "its folder is gone",
    "the file is larger than 16 MiB",
    "a folder is in the file's place",
    "its text cannot be written back in its own form",
    "it cannot be written",
};

// Where a spelling of a settings file leads: the file to open, and its identity.
struct Target {
    std::wstring path; // the file itself: links followed, in its own spelling
    std::wstring key;  // path in one letter case: the same for every spelling of the file
};

struct Spelling {
    std::string spelled;
    Target      target;
    unsigned    lastUsed;
};

// What the store knows of one file.
struct KnownFile {
    Target      target;
    std::string content;     // the store's text (text_form.h) last read from it or written to it
    TextForm    form;
    bool        faithful;    // content can be written back byte for byte
    bool        haveContent;
    FileStamp   stamp;       // of that content; valid only with stampValid
    bool        stampValid;
    bool        held;        // its last open failed: do not wait for it again until one works
    bool        recheck;     // read it again at the next read, whatever its stamp says
    bool        heldUnread;  // held since before its first read: a reload once it can be read
    int         keepByReplace; // the file has what a rename would lose: -1 not yet known
    LONG        writes;      // the writers' count of writes (Writers) its content follows
    unsigned    lastUsed;
};

// A file with kept writes: how to reach it and when to try again.
struct KeptFile {
    Target      target;
    std::string spelled;     // as the first writer spelled it, for messages
    Why         why;
    DWORD       pauseMs;
    DWORD       triedAt;
};

// A setting not yet written; a newer write of the same key replaces its value.
struct PendingWrite {
    std::wstring file;       // the file's key
    std::string  key;
    std::string  value;      // as the plug-in gave it (ANSI)
    int          writes;     // writes this one stands for
    bool         retried;    // a try to write it has failed
};

struct SettingsStore {
    CRITICAL_SECTION          lock;   // the store's memory, between threads of this process
    KnownFile                 files[KNOWN_FILES];
    Spelling                  spellings[KNOWN_SPELLINGS];
    unsigned                  uses;
    std::vector<PendingWrite> pending;
    std::vector<KeptFile>     kept;
    HANDLE                    retryThread;
    bool                      stopping; // the stop makes the last try itself: no thread
    HANDLE                    wake;   // the retry thread: something new to try
    HANDLE                    stop;   // the retry thread: end
    void                    (*reloadAction)(void);
    char                      lastReport[512];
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

// Plug-ins are built without exceptions: what the store's std::string and std::vector may
// throw (out of memory) stops at the host functions, as a missing setting or a write not made,
// with a line that says so.
static void reportStoreFailure(const char *function, const char *key)
{
    fprintf(stderr, "quenmoor: %s of %s failed: the host ran out of memory\n", function,
            key ? key : "(no key)");
    fflush(stderr);
}

// A line on stderr, kept as the last report for hostSettingsLastReport. Under the store's lock.
static void report(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(store.lastReport, sizeof store.lastReport, format, arguments);
    va_end(arguments);
    fprintf(stderr, "quenmoor: %s\n", store.lastReport);
    fflush(stderr);
}

// Waits up to ms for object (a mutex or an event; none: only the time), answering the
// messages sent to this thread meanwhile; stop, when given, ends the wait. True once object
// is signalled (a mutex is then owned, an abandoned one too: its writer died, and the replace
// is atomic).
static bool waitAnswering(HANDLE object, DWORD ms, HANDLE stop = NULL)
{
    HANDLE handles[2];
    DWORD count = 0;
    if (object)
        handles[count++] = object;
    if (stop)
        handles[count++] = stop;
    if (object) { // the turn is free as a rule: take it without the message wait's cost
        DWORD now = WaitForSingleObject(object, 0);
        if (now == WAIT_OBJECT_0 || now == WAIT_ABANDONED)
            return true;
    }
    DWORD started = GetTickCount();
    for (;;) {
        DWORD spent = GetTickCount() - started;
        DWORD left = spent >= ms ? 0 : ms - spent;
        DWORD got = MsgWaitForMultipleObjects(count, handles, FALSE, left, QS_SENDMESSAGE);
        if (object && (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED_0))
            return true;
        if (got != WAIT_OBJECT_0 + count || left == 0)
            return false; // the time is up, or stop
        MSG message;
        PeekMessageW(&message, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

static bool sameStamp(const FileStamp &a, const FileStamp &b)
{
    return a.sizeLow == b.sizeLow && a.sizeHigh == b.sizeHigh &&
           a.written.dwLowDateTime == b.written.dwLowDateTime &&
           a.written.dwHighDateTime == b.written.dwHighDateTime;
}

static std::wstring widened(const char *text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// The final path of what path opens (a file, or a folder), without the "\\?\" it comes with
// when the rest is a plain drive path; false when it cannot be opened.
static bool finalPathOf(const std::wstring &path, std::wstring *final)
{
    HANDLE handle = CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    wchar_t buffer[1024];
    DWORD n = GetFinalPathNameByHandleW(handle, buffer, 1024, FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    if (n == 0 || n >= 1024)
        return false;
    final->assign(buffer, n);
    if (final->compare(0, 8, L"\\\\?\\UNC\\") == 0)
        final->replace(0, 8, L"\\\\");
    else if (final->compare(0, 4, L"\\\\?\\") == 0 && final->size() < MAX_PATH + 4)
        final->erase(0, 4);
    return true;
}

// The identity of a spelling: the file's final path; while it is missing, its folder's final
// path and the name as spelled; while the folder is missing too, the full path. Answers
// whether the file or its folder was found (an identity worth remembering).
static bool resolveTarget(const char *spelled, Target *target)
{
    std::wstring wide = widened(spelled);
    for (wchar_t &c : wide)
        if (c == L'/')
            c = L'\\';
    bool found = finalPathOf(wide, &target->path);
    if (!found) {
        size_t slash = wide.find_last_of(L'\\');
        std::wstring folder;
        if (slash != std::wstring::npos && finalPathOf(wide.substr(0, slash + 1), &folder)) {
            if (!folder.empty() && folder.back() != L'\\')
                folder += L'\\';
            target->path = folder + wide.substr(slash + 1);
            found = true;
        } else {
            wchar_t full[1024];
            DWORD n = GetFullPathNameW(wide.c_str(), 1024, full, NULL);
            target->path = (n > 0 && n < 1024) ? std::wstring(full, n) : wide;
        }
    }
    target->key = target->path;
    if (!target->key.empty())
        CharLowerBuffW(&target->key[0], (DWORD)target->key.size());
    return found;
}

// Under the store's lock: a spelling's target, remembered until the next recheck.
static Target settingsTarget(const char *spelled)
{
    Spelling *oldest = &store.spellings[0];
    store.uses++;
    for (Spelling &spelling : store.spellings) {
        if (spelling.lastUsed && spelling.spelled == spelled) {
            spelling.lastUsed = store.uses;
            return spelling.target;
        }
        if (spelling.lastUsed < oldest->lastUsed)
            oldest = &spelling;
    }
    Target target;
    if (resolveTarget(spelled, &target)) {
        oldest->spelled = spelled;
        oldest->target = target;
        oldest->lastUsed = store.uses;
    }
    return target;
}

static KeptFile *keptFile(const std::wstring &key)
{
    for (KeptFile &file : store.kept)
        if (file.target.key == key)
            return &file;
    return NULL;
}

static bool hasPending(const std::wstring &key)
{
    for (const PendingWrite &write : store.pending)
        if (write.file == key)
            return true;
    return false;
}

// Under the store's lock. A file with kept writes, or one watched until it can be read, is
// never the one forgotten for a new one.
static KnownFile *knownFile(const Target &target)
{
    KnownFile *oldest = NULL;
    store.uses++;
    for (KnownFile &file : store.files) {
        if (file.lastUsed && file.target.key == target.key) {
            file.lastUsed = store.uses;
            return &file;
        }
        bool busy = file.lastUsed && (file.heldUnread || hasPending(file.target.key));
        if (!busy && (!oldest || file.lastUsed < oldest->lastUsed))
            oldest = &file;
    }
    if (!oldest)
        oldest = &store.files[store.uses % KNOWN_FILES];
    oldest->target = target;
    oldest->content.clear();
    oldest->form = FORM_BYTES;
    oldest->faithful = true;
    oldest->haveContent = false;
    oldest->stampValid = false;
    oldest->held = false;
    oldest->recheck = false;
    oldest->heldUnread = false;
    oldest->keepByReplace = -1;
    oldest->writes = -1;
    oldest->lastUsed = store.uses;
    return oldest;
}

// The file's content as read now, into file.
static void takeContent(KnownFile *file, FileRead got, const std::string &bytes,
                        const FileStamp &stamp)
{
    file->form = textFormOf(bytes);
    file->faithful = textFromBytes(bytes, file->form, &file->content);
    file->haveContent = got == FILE_READ_OK;
    file->stamp = stamp;
    file->stampValid = got == FILE_READ_OK;
    file->held = false;
    file->recheck = false;
    file->keepByReplace = -1;
}

static void ensureRetryThread(void);

// What the writers of one file share, in every process: a mutex for their turns, and a count
// of the writes made, so that a writer knows another one wrote since, whatever the file
// system's clock (two writes within one tick of a FAT disk have the same time). Named from a
// hash of the file's identity (a name may hold no backslash and is limited in length); made
// once per file and kept, for the first KNOWN_FILES files.
struct Writers {
    std::wstring   key;
    HANDLE         mutex;
    HANDLE         mapping;
    volatile LONG *writes; // null when it could not be made: the file is then always read
};

static Writers writersMade[KNOWN_FILES];

static void writersName(const std::wstring &key, const char *kind, char *name, size_t size)
{
    unsigned long long hash = 14695981039346656037ull; // FNV-1a over the UTF-16 units
    for (wchar_t c : key) {
        hash ^= (unsigned)c & 0xFF;
        hash *= 1099511628211ull;
        hash ^= ((unsigned)c >> 8) & 0xFF;
        hash *= 1099511628211ull;
    }
    snprintf(name, size, "Local\\QuenmoorSettings%s-%016llx", kind, hash);
}

// Under the store's lock: the file's writers' record, made when it is new; null when the
// table is full (the caller makes a mutex of its own then).
static Writers *writersOf(const std::wstring &key, bool make)
{
    for (Writers &entry : writersMade)
        if (entry.mutex && entry.key == key)
            return &entry;
    if (!make)
        return NULL;
    for (Writers &entry : writersMade) {
        if (entry.mutex)
            continue;
        char name[64];
        writersName(key, "", name, sizeof name);
        entry.mutex = CreateMutexA(NULL, FALSE, name);
        if (!entry.mutex)
            return NULL;
        writersName(key, "Writes", name, sizeof name);
        entry.mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                           sizeof(LONG), name);
        entry.writes = entry.mapping ? (volatile LONG *)MapViewOfFile(
                                           entry.mapping, FILE_MAP_WRITE, 0, 0, sizeof(LONG))
                                     : NULL;
        entry.key = key;
        return &entry;
    }
    return NULL;
}

// The writers' mutex of a file; *fresh: made for this write alone, to be closed after it.
// Null when it cannot be made: the write goes on alone.
static HANDLE writerMutex(const std::wstring &key, bool *fresh)
{
    StoreLock held;
    Writers *writers = writersOf(key, true);
    *fresh = !writers;
    if (writers)
        return writers->mutex;
    char name[64];
    writersName(key, "", name, sizeof name);
    return CreateMutexA(NULL, FALSE, name);
}

// Under the store's lock: the count of writes made to the file by every store, or -1 when
// there is none to read.
static LONG writesSoFar(const std::wstring &key)
{
    Writers *writers = writersOf(key, false);
    return writers && writers->writes ? *writers->writes : -1;
}

// Under the store's lock: one try to read the file when its stamp says it changed; false when
// it is held.
static bool readIfChanged(KnownFile *file)
{
    const wchar_t *path = file->target.path.c_str();
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            file->content.clear();
            file->form = FORM_BYTES;
            file->faithful = true;
            file->haveContent = false;
            file->stampValid = false;
            file->held = false;
            file->heldUnread = false;
            return true;
        }
    } else if (file->stampValid && !file->recheck && !file->held) {
        FileStamp now = { data.nFileSizeLow, data.nFileSizeHigh, data.ftLastWriteTime, 0 };
        LONG writes = writesSoFar(file->target.key);
        if (sameStamp(now, file->stamp) && writes == file->writes) {
            hostSettingsRecord.readsFromMemory++;
            return true;
        }
    }
    Writers *writers = writersOf(file->target.key, true); // counted before the read: a write
    LONG writes = writers && writers->writes ? *writers->writes : -1; // after it shows
    std::string bytes;
    FileStamp stamp;
    FileRead got = readTextFileW(path, &bytes, &stamp);
    hostSettingsRecord.fileOpens++;
    if (got == FILE_BUSY)
        return false;
    takeContent(file, got, bytes, stamp);
    file->writes = writes;
    return true;
}

// Under the store's lock: a file found held by a read that has waited for it. Reads answer
// from its last content; a file never read gives the defaults, is said so and watched.
static void markHeldForRead(KnownFile *file, const char *spelled)
{
    file->held = true;
    file->stampValid = false;
    if (file->haveContent) {
        hostSettingsRecord.readsFromLastContent++;
    } else if (!file->heldUnread) {
        file->heldUnread = true;
        ensureRetryThread();
        report("cannot read the settings in %s now (another program holds the file); the "
               "plug-ins get their defaults until it is free, then the host reloads them",
               spelled);
    }
}

// Brings a file's content up to date for a read: waits up to READ_WAIT_MS for a held file
// (not again while it stays held). Takes and leaves the store's lock itself, so that the wait
// holds up no other thread.
static void refreshForRead(const Target &target, const char *spelled)
{
    DWORD started = GetTickCount();
    for (;;) {
        {
            StoreLock held;
            KnownFile *file = knownFile(target);
            bool knownHeld = file->held;
            if (readIfChanged(file))
                return;
            if (knownHeld || GetTickCount() - started >= READ_WAIT_MS) {
                markHeldForRead(file, spelled);
                return;
            }
        }
        waitAnswering(NULL, 10);
    }
}

static std::string pendingValue(const std::wstring &file, const char *key, bool *found)
{
    for (const PendingWrite &write : store.pending) {
        if (write.file == file && hostEqualsIgnoreCase(write.key.c_str(), key)) {
            *found = true;
            return settingsValueAsRead(write.value.c_str());
        }
    }
    *found = false;
    return std::string();
}

static bool findValue(const char *path, const char *key, std::string *value)
{
    if (!key || !path || !*path)
        return false;
    Target target;
    {
        StoreLock held;
        target = settingsTarget(path);
    }
    refreshForRead(target, path); // leaves the lock between its tries
    StoreLock held;
    KnownFile *file = knownFile(target);
    bool kept = false;
    std::string keptValue = pendingValue(target.key, key, &kept);
    if (kept) {
        *value = keptValue; // a kept write is what a read sees, whatever the file says
        return true;
    }
    std::string found;
    if (!settingsFindValue(file->content, key, &found))
        return false;
    *value = textValueToAnsi(found, file->form);
    return true;
}

static bool keep(const Target &target, const char *key, const char *value)
{
    for (PendingWrite &write : store.pending) {
        if (write.file == target.key && hostEqualsIgnoreCase(write.key.c_str(), key)) {
            write.key = key; // the file gets the newest writer's spelling
            write.value = value;
            write.writes++;
            return true;
        }
    }
    if (store.pending.size() >= PENDING_MAX)
        return false;
    PendingWrite write;
    write.file = target.key;
    write.key = key;
    write.value = value;
    write.writes = 1;
    write.retried = false;
    store.pending.push_back(write);
    return true;
}

// ", "-separated, each without its closing colon: "qxsdk.xpos, qxsdk.ypos".
static std::string keysOf(const std::wstring &file)
{
    std::string keys;
    for (const PendingWrite &write : store.pending) {
        if (write.file != file)
            continue;
        if (!keys.empty())
            keys += ", ";
        keys.append(write.key, 0, write.key.size() - 1);
    }
    return keys;
}

static Why whyOfError(DWORD error, const std::wstring &path)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return WHY_HELD;
    case ERROR_ACCESS_DENIED: {
        DWORD attributes = GetFileAttributesW(path.c_str());
        bool folder = attributes != INVALID_FILE_ATTRIBUTES &&
                      (attributes & FILE_ATTRIBUTE_DIRECTORY);
        return folder ? WHY_FOLDER : WHY_DENIED;
    }
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return WHY_DISK_FULL;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return WHY_FOLDER_GONE;
    case ERROR_FILE_TOO_LARGE:
        return WHY_TOO_LARGE;
    case ERROR_DIRECTORY:
        return WHY_FOLDER;
    default:
        return WHY_OTHER;
    }
}

// The file's own path with its last character changed ("qxSDK.rc" -> "qxSDK.r~"): never
// longer than the path itself, so every path that fits has a temporary that fits too.
static std::wstring temporaryPathOf(const std::wstring &path)
{
    std::wstring temporary = path;
    wchar_t &last = temporary[temporary.size() - 1];
    last = last == L'~' ? L'#' : L'~';
    return temporary;
}

// Attributes a plain rename of a new file would drop.
static const DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_COMPRESSED |
                                     FILE_ATTRIBUTE_ENCRYPTED | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The owner and access list of a file (by path, or by handle when path is null), as bytes that
// compare; empty when they cannot be read.
static std::string securityOf(const wchar_t *path, HANDLE handle)
{
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    DWORD got = path ? GetNamedSecurityInfoW(path, SE_FILE_OBJECT, what, NULL, NULL, NULL, NULL,
                                             &descriptor)
                     : GetSecurityInfo(handle, SE_FILE_OBJECT, what, NULL, NULL, NULL, NULL,
                                       &descriptor);
    std::string bytes;
    if (got == ERROR_SUCCESS && descriptor)
        bytes.assign((const char *)descriptor, GetSecurityDescriptorLength(descriptor));
    if (descriptor)
        LocalFree(descriptor);
    return bytes;
}

// How the new content takes the file's place. Where the file has nothing a new file beside it
// would not have (attributes, an owner or access list of its own), a rename; else ReplaceFile,
// which keeps them (where it drops the attributes, they are set again).
struct Replace {
    bool  exists;
    DWORD attributes;
    int   keep;          // 1: ReplaceFile; 0: a rename; -1: compare security with the temporary
    std::string security; // the file's, when keep is -1
};

// Writes bytes to a temporary file beside path, flushes it and puts it in the file's place as
// replace says (replace->keep gets the answer). *stamp: the new file's version.
static Why writeWholeFile(const std::wstring &path, const std::string &bytes, Replace *replace,
                          FileStamp *stamp)
{
    std::wstring temporary = temporaryPathOf(path);
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE | READ_CONTROL, 0, NULL,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    hostSettingsRecord.fileOpens++;
    if (file == INVALID_HANDLE_VALUE)
        return whyOfError(GetLastError(), path);
    if (replace->keep < 0)
        replace->keep = replace->security.empty() || securityOf(NULL, file) != replace->security;
    DWORD error = 0;
    for (size_t at = 0; !error && at < bytes.size();) {
        DWORD piece = (DWORD)std::min<size_t>(bytes.size() - at, 1 << 20);
        DWORD done = 0;
        if (!WriteFile(file, bytes.data() + at, piece, &done, NULL) || done != piece)
            error = GetLastError() ? GetLastError() : ERROR_DISK_FULL;
        at += done;
    }
    if (!FlushFileBuffers(file) && !error)
        error = GetLastError();
    CloseHandle(file);
    bool rename = !replace->exists || (!replace->keep &&
                                       !(replace->attributes & KEPT_ATTRIBUTES));
    if (!error && rename) {
        if (!MoveFileExW(temporary.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            error = GetLastError();
    } else if (!error) {
        if (ReplaceFileW(path.c_str(), temporary.c_str(), NULL, REPLACEFILE_IGNORE_MERGE_ERRORS,
                         NULL, NULL)) {
            DWORD now = GetFileAttributesW(path.c_str());
            if (now != INVALID_FILE_ATTRIBUTES && now != replace->attributes)
                SetFileAttributesW(path.c_str(), replace->attributes);
        } else {
            error = GetLastError();
            // Without a backup name, this error leaves the file gone and the temporary whole.
            if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
                GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
                MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
                error = 0;
        }
    }
    // The temporary was made in the folder, so a file that is not read-only and still refuses
    // the replace is open in another program (Wine refuses it whatever the holder shares).
    if (error == ERROR_ACCESS_DENIED && replace->exists) {
        DWORD now = GetFileAttributesW(path.c_str());
        if (now != INVALID_FILE_ATTRIBUTES &&
            !(now & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
            error = ERROR_SHARING_VIOLATION;
    }
    if (!error) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            memset(&data, 0, sizeof data); // no version: the next write reads the file
        stamp->sizeLow = data.nFileSizeLow;
        stamp->sizeHigh = data.nFileSizeHigh;
        stamp->written = data.ftLastWriteTime;
        stamp->attributes = replace->attributes;
        return WHY_NONE;
    }
    DeleteFileW(temporary.c_str());
    return whyOfError(error, path);
}

// Under the store's lock, in the writers' turn: whether the content in memory is the file's,
// its size and time as the store last saw them; *now gets the file's attributes.
static bool contentStillHolds(const KnownFile *file, DWORD *attributes, bool *exists)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    *exists = GetFileAttributesExW(file->target.path.c_str(), GetFileExInfoStandard, &data) != 0;
    *attributes = *exists ? data.dwFileAttributes : 0;
    if (!*exists || !file->haveContent || !file->stampValid || file->recheck || file->held)
        return false;
    LONG writes = writesSoFar(file->target.key);
    if (writes < 0 || writes != file->writes)
        return false;
    FileStamp now = { data.nFileSizeLow, data.nFileSizeHigh, data.ftLastWriteTime, 0 };
    return sameStamp(now, file->stamp);
}

// Under the store's lock: one try to land every kept write of the file (the caller holds the
// writers' turn): the file read afresh unless the content in memory is still its own (no
// writer has written since, and its size and time say no one else has), every kept value set,
// the file replaced.
static Why landOnce(const Target &target)
{
    KnownFile *file = knownFile(target);
    DWORD attributes = 0;
    bool exists = false;
    if (!contentStillHolds(file, &attributes, &exists)) {
        std::string bytes;
        FileStamp stamp;
        DWORD error = 0;
        FileRead got = readTextFileW(target.path.c_str(), &bytes, &stamp, &error);
        hostSettingsRecord.fileOpens++;
        if (got == FILE_BUSY || got == FILE_UNREADABLE) // never write over what it could not read
            return whyOfError(error, target.path);
        if (got == FILE_MISSING && error == ERROR_PATH_NOT_FOUND)
            return WHY_FOLDER_GONE;
        takeContent(file, got, bytes, stamp);
        file->writes = writesSoFar(target.key);
        exists = got == FILE_READ_OK;
        attributes = exists ? stamp.attributes : 0;
    }
    if (!file->faithful)
        return WHY_FORM;
    std::string changed = file->content;
    for (const PendingWrite &write : store.pending)
        if (write.file == target.key)
            changed = settingsWithValue(changed, write.key.c_str(),
                                        textValueFromAnsi(write.value, file->form).c_str());
    Replace replace;
    replace.exists = exists;
    replace.attributes = attributes;
    replace.keep = exists ? file->keepByReplace : 0;
    if (replace.keep < 0)
        replace.security = securityOf(target.path.c_str(), NULL);
    FileStamp stamp;
    Why why = writeWholeFile(target.path, textToBytes(changed, file->form), &replace, &stamp);
    if (why != WHY_NONE)
        return why;
    file->keepByReplace = replace.keep; // what the new file has is what the old one had
    Writers *writers = writersOf(target.key, false);
    file->writes = writers && writers->writes ? InterlockedIncrement(writers->writes) : -1;
    file->content.swap(changed);
    file->haveContent = true;
    file->stamp = stamp;
    file->stampValid = stamp.written.dwLowDateTime || stamp.written.dwHighDateTime;
    file->held = false;
    file->recheck = false;
    return WHY_NONE;
}

// Under the store's lock: the outcome of a try, in the counts, the kept list and the reports.
static void settleKept(const Target &target, const char *spelled, Why why)
{
    KeptFile *kept = keptFile(target.key);
    std::vector<PendingWrite> rest;
    for (PendingWrite &write : store.pending) {
        if (write.file != target.key) {
            rest.push_back(write);
        } else if (why == WHY_NONE) {
            hostSettingsRecord.writesWritten += write.writes;
            if (write.retried)
                hostSettingsRecord.writesRetried += write.writes;
        } else {
            write.retried = true;
            rest.push_back(write);
        }
    }
    if (why == WHY_NONE) {
        if (kept) {
            report("saved the settings kept for %s", kept->spelled.c_str());
            store.kept.erase(store.kept.begin() + (kept - &store.kept[0]));
        }
        store.pending.swap(rest);
        return;
    }
    knownFile(target)->held = why == WHY_HELD || why == WHY_TURN;
    if (!kept) {
        KeptFile file;
        file.target = target;
        file.spelled = spelled;
        file.why = WHY_NONE;
        file.pauseMs = RETRY_FIRST_MS;
        store.kept.push_back(file);
        kept = &store.kept.back();
    }
    if (why != kept->why) {
        report("cannot save settings in %s now (%s); keeping them to try again: %s",
               kept->spelled.c_str(), whyText[why], keysOf(target.key).c_str());
        kept->pauseMs = RETRY_FIRST_MS;
    } else if (why != WHY_HELD && why != WHY_TURN) {
        kept->pauseMs = std::min<DWORD>(kept->pauseMs * 2, RETRY_LONGEST_MS);
    }
    kept->why = why;
    kept->triedAt = GetTickCount();
    store.pending.swap(rest);
    ensureRetryThread();
}

// Lands what is kept for one file: waits up to turnMs for the writers' turn and up to fileMs
// for a held file, answering sent messages; stop ends the waits. True when nothing stays kept.
static bool landKept(const Target &target, const char *spelled, DWORD turnMs, DWORD fileMs,
                     HANDLE stop)
{
    bool fresh = false;
    HANDLE mutex = writerMutex(target.key, &fresh);
    DWORD started = GetTickCount();
    bool turn = !mutex || waitAnswering(mutex, turnMs, stop);
    Why why = WHY_TURN;
    if (turn) {
        for (;;) {
            bool stopped = stop && WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
            {
                StoreLock held;
                why = hasPending(target.key) ? landOnce(target) : WHY_NONE;
                if (why != WHY_HELD || stopped || GetTickCount() - started >= fileMs) {
                    settleKept(target, spelled, why);
                    break;
                }
            }
            waitAnswering(NULL, 20, stop);
        }
        if (mutex)
            ReleaseMutex(mutex);
    } else {
        StoreLock held;
        if (hasPending(target.key))
            settleKept(target, spelled, why);
    }
    if (fresh)
        CloseHandle(mutex);
    StoreLock held;
    return !hasPending(target.key);
}

// The retry thread's round: every kept file whose pause is over, and every file held since
// before its first read, once each.
static void retryDue(HANDLE stop, DWORD turnMs)
{
    std::vector<KeptFile> due;
    std::vector<Target> unread;
    {
        StoreLock held;
        DWORD now = GetTickCount();
        for (const KeptFile &file : store.kept)
            if (!stop || now - file.triedAt >= file.pauseMs)
                due.push_back(file);
        for (const KnownFile &file : store.files)
            if (file.lastUsed && file.heldUnread)
                unread.push_back(file.target);
    }
    for (const KeptFile &file : due) {
        {
            StoreLock held;
            hostSettingsRecord.retries++;
        }
        landKept(file.target, file.spelled.c_str(), turnMs, 0, stop);
    }
    bool freed = false;
    for (const Target &target : unread) {
        StoreLock held;
        KnownFile *file = knownFile(target);
        if (file->heldUnread && readIfChanged(file)) {
            file->heldUnread = false;
            freed = true;
            report("the settings file %ls can be read now; the host reloads the plug-ins' "
                   "settings", target.path.c_str());
        }
    }
    void (*reload)(void) = NULL;
    {
        StoreLock held;
        reload = store.reloadAction;
    }
    if (freed && reload)
        reload();
}

// How long the retry thread may sleep: until the first kept file's pause is over.
static DWORD retryThreadSleep(void)
{
    StoreLock held;
    DWORD sleep = INFINITE, now = GetTickCount();
    for (const KeptFile &file : store.kept) {
        DWORD spent = now - file.triedAt;
        sleep = std::min<DWORD>(sleep, spent >= file.pauseMs ? 0 : file.pauseMs - spent);
    }
    for (const KnownFile &file : store.files)
        if (file.lastUsed && file.heldUnread)
            sleep = std::min<DWORD>(sleep, RETRY_FIRST_MS);
    return sleep;
}

static DWORD WINAPI retryThreadMain(void *)
{
    for (;;) {
        HANDLE events[2] = { store.stop, store.wake };
        DWORD got = WaitForMultipleObjects(2, events, FALSE, retryThreadSleep());
        if (got == WAIT_OBJECT_0 || got == WAIT_FAILED)
            return 0;
        try {
            retryDue(store.stop, WRITE_WAIT_MS);
        } catch (...) {
            reportStoreFailure("the retry of kept settings", NULL); // tried again next round
        }
    }
}

// Under the store's lock: the store's own thread, which retries kept writes whatever thread
// kept them, is running, and knows there is something new.
static void ensureRetryThread(void)
{
    if (!store.wake) {
        store.wake = CreateEventA(NULL, FALSE, FALSE, NULL);
        store.stop = CreateEventA(NULL, TRUE, FALSE, NULL);
    }
    if (store.stopping)
        return;
    if (store.retryThread && WaitForSingleObject(store.retryThread, 0) == WAIT_OBJECT_0) {
        CloseHandle(store.retryThread); // it ended (it could not wait): a new one takes over
        store.retryThread = NULL;
    }
    if (!store.retryThread && store.wake && store.stop)
        store.retryThread = CreateThread(NULL, 0, retryThreadMain, NULL, 0, NULL);
    if (store.wake)
        SetEvent(store.wake);
}

enum Stored { STORED, STORED_LATER, NOT_STORED };

static Stored storeKept(const char *path, const char *key, const char *value)
{
    Target target;
    DWORD patience;
    {
        StoreLock held;
        hostSettingsRecord.writesAsked++;
        target = settingsTarget(path);
        // While writes to the file are kept, a new one tries once, without waiting.
        patience = keptFile(target.key) ? 0 : WRITE_WAIT_MS;
        if (!keep(target, key, value)) {
            report("too many settings kept unsaved; %s is not saved in %s", key, path);
            return NOT_STORED;
        }
    }
    if (landKept(target, path, patience, patience, NULL))
        return STORED;
    StoreLock held;
    hostSettingsRecord.writesKept++;
    return STORED_LATER;
}

static Stored storeValue(const char *function, const char *path, const char *key,
                         const char *value)
{
    if (!path || !*path || !settingsKeyIsWritable(key))
        return NOT_STORED;
    try {
        return storeKept(path, key, value ? value : "");
    } catch (...) {
        reportStoreFailure(function, key);
        return NOT_STORED;
    }
}

int hostSettingsPendingCount(void)
{
    StoreLock held;
    return (int)store.pending.size();
}

int hostSettingsRetryPending(void)
{
    retryDue(NULL, 0);
    return hostSettingsPendingCount();
}

void hostSettingsRecheck(void)
{
    StoreLock held;
    for (KnownFile &file : store.files)
        file.recheck = true;
    for (Spelling &spelling : store.spellings)
        spelling.lastUsed = 0; // a link or a folder may lead elsewhere now
}

void hostSettingsSetReloadAction(void (*reload)(void))
{
    StoreLock held;
    store.reloadAction = reload;
}

int hostSettingsSaveNow(DWORD turnMs)
{
    try {
        retryDue(NULL, turnMs);
    } catch (...) {
        reportStoreFailure("the last try of kept settings", NULL);
    }
    return hostSettingsPendingCount();
}

void hostSettingsLastReport(char *buffer, size_t size)
{
    StoreLock held;
    hostCopyText(buffer, size, store.lastReport);
}

// The retry thread ends before the last try, so that the try is the last; none starts again
// until the stop is over (hostSettingsStop clears stopping).
static void stopRetryThread(void)
{
    HANDLE thread;
    {
        StoreLock held;
        store.stopping = true;
        thread = store.retryThread;
        store.retryThread = NULL;
        if (thread)
            SetEvent(store.stop);
    }
    if (!thread)
        return;
    WaitForSingleObject(thread, 2 * WRITE_WAIT_MS + 1000);
    CloseHandle(thread);
    StoreLock held;
    ResetEvent(store.stop);
}

void hostSettingsStop(void)
{
    stopRetryThread();
    hostSettingsSaveNow(STOP_WAIT_MS);
    StoreLock held;
    for (const KeptFile &file : store.kept) {
        for (const PendingWrite &write : store.pending)
            if (write.file == file.target.key)
                hostSettingsRecord.notSavedAtStop++;
        report("settings not saved, the file %s could not be written (%s): %s",
               file.spelled.c_str(), whyText[file.why], keysOf(file.target.key).c_str());
    }
    store.pending.clear();
    store.kept.clear();
    for (KnownFile &file : store.files)
        file.heldUnread = false;
    store.stopping = false;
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
