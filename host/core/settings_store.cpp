// The settings store: ReadInt, ReadBool, ReadString, WriteInt, WriteBool, WriteString.
//
// The file's rules:
// - One setting per line: "key: value". Lines end with LF or CR LF.
// - The key is the line's text up to and including its first colon. Keys are compared without
//   regard to the case of ASCII letters, so a value written under "qxsdk.alwaysOnTop:" is what
//   a read of "qxsdk.alwaysOntop:" gets. Nothing is trimmed from a key.
// - The value is the rest of the line after the colon and the blanks (spaces, tabs) that follow
//   it, without the line ending. Nothing else is trimmed: a written value reads back exactly,
//   trailing spaces included; leading blanks of a value are not kept.
// - Lines that start with '#' or '!' are comments; lines without a colon are kept and ignored.
// - Where a key appears twice the first line counts, and it is the one a write replaces, with
//   the key in the writer's spelling. A write of a new key appends a line (ending like the
//   file's first line, CR LF in a file without one). Every other byte and line is kept.
// - A written value's CR and LF become spaces: a value can never add a line. An empty value is
//   written as the bare key.
// - A key that could never be read back (no colon at its end, a colon before it, a line break,
//   or a leading '#' or '!') is not written.
// - Every write goes to a temporary file beside it (temporaryPathOf), which then replaces the
//   file (MoveFileEx), so a failed write leaves the old file whole. A file that exists but cannot be read (locked, a folder,
//   larger than SETTINGS_FILE_LIMIT) is never written: reads give the defaults.
// - ReadInt takes an optional sign and decimal digits, saturating at the int range; ReadBool
//   takes true or false in any letter case; both allow trailing blanks. Anything else, and a
//   missing key or file, gives the default.
// - ReadString's result stays valid until the next ReadString. A missing key gives a copy of
//   the default (an empty text for a null default).
#include "core_internal.h"
#include "host_api.h"
#include "settings_text.h"
#include "trace.h"

#include <algorithm>
#include <stdio.h>

enum { SETTINGS_FILE_LIMIT = 16 * 1024 * 1024 };

FileRead readTextFile(const char *path, std::string *text)
{
    text->clear();
    if (!path || !*path)
        return FILE_MISSING;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? FILE_MISSING
                                                                                : FILE_UNREADABLE;
    }
    FileRead result = FILE_READ_OK;
    char chunk[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, NULL)) {
            result = FILE_UNREADABLE;
            break;
        }
        if (got == 0)
            break;
        if (text->size() + got > SETTINGS_FILE_LIMIT) {
            result = FILE_UNREADABLE;
            break;
        }
        text->append(chunk, got);
    }
    CloseHandle(file);
    if (result != FILE_READ_OK)
        text->clear();
    return result;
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

static bool findValue(const char *path, const char *key, std::string *value)
{
    std::string text;
    if (!key || readTextFile(path, &text) != FILE_READ_OK)
        return false;
    return settingsFindValue(text, key, value);
}

static bool storeValue(const char *path, const char *key, const char *value)
{
    if (!path || !*path || !settingsKeyIsWritable(key))
        return false;
    std::string text;
    if (readTextFile(path, &text) == FILE_UNREADABLE)
        return false; // rewriting it would lose what we could not read
    return writeWholeFile(path, settingsWithValue(text, key, value ? value : ""));
}

int ReadInt(const char *path, const char *key, int defaultValue)
{
    int result = defaultValue;
    std::string value;
    if (findValue(path, key, &value))
        settingsParseInt(value, &result);
    if (traceOn()) {
        TraceLine line;
        traceBegin(&line, "ReadInt");
        traceText(&line, path);
        traceText(&line, key);
        traceInt(&line, defaultValue);
        traceReturns(&line);
        traceInt(&line, result);
        traceEnd(&line);
    }
    return result;
}

bool ReadBool(const char *path, const char *key, bool defaultValue)
{
    bool result = defaultValue;
    std::string value;
    if (findValue(path, key, &value))
        settingsParseBool(value, &result);
    if (traceOn()) {
        TraceLine line;
        traceBegin(&line, "ReadBool");
        traceText(&line, path);
        traceText(&line, key);
        traceBool(&line, defaultValue);
        traceReturns(&line);
        traceBool(&line, result);
        traceEnd(&line);
    }
    return result;
}

const char *ReadString(const char *path, const char *key, const char *defaultValue)
{
    static std::string result; // valid until the next call
    std::string value;
    if (findValue(path, key, &value))
        result = value;
    else
        result = defaultValue ? defaultValue : "";
    if (traceOn()) {
        TraceLine line;
        traceBegin(&line, "ReadString");
        traceText(&line, path);
        traceText(&line, key);
        traceText(&line, defaultValue);
        traceReturns(&line);
        traceText(&line, result.c_str());
        traceEnd(&line);
    }
    return result.c_str();
}

static void traceWrite(const char *function, const char *path, const char *key,
                       const char *value, bool stored)
{
    TraceLine line;
    traceBegin(&line, function);
    traceText(&line, path);
    traceText(&line, key);
    traceText(&line, value);
    if (!stored) {
        traceReturns(&line);
        traceWord(&line, "not written");
    }
    traceEnd(&line);
}

void WriteInt(const char *path, const char *key, int value)
{
    char number[16];
    snprintf(number, sizeof number, "%d", value);
    bool stored = storeValue(path, key, number);
    if (traceOn())
        traceWrite("WriteInt", path, key, number, stored);
}

void WriteBool(const char *path, const char *key, bool value)
{
    const char *word = value ? "true" : "false";
    bool stored = storeValue(path, key, word);
    if (traceOn())
        traceWrite("WriteBool", path, key, word, stored);
}

void WriteString(const char *path, const char *key, const char *value)
{
    bool stored = storeValue(path, key, value);
    if (traceOn())
        traceWrite("WriteString", path, key, value, stored);
}
