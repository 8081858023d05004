/*
 * Reads a file's raw bytes into a string and sorts failures into missing, unreadable or busy. Both
 * public functions clear the text, answer a null or empty path as missing, and open the file; an
 * open handle goes to readOpened, a failed open to notOpened. The stamp is written only after an
 * open that passes the first size test, and is otherwise left as the caller had it.
 */
#include "settings/file_read.h"

#include <string.h>

static const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a failed query would pass
// for a folder.
static bool isFolderAttributes(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The whole of an open file; closes it.
static FileRead readOpened(HANDLE file, std::string *text, FileStamp *stamp, DWORD *error)
{
    FileRead result = FILE_READ_OK;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > TEXT_FILE_LIMIT) {
        CloseHandle(file); // not read at all
        *error = ERROR_FILE_TOO_LARGE;
        return FILE_UNREADABLE;
    }
    // Not GetFileInformationByHandle: under Wine it asks for the volume too, and costs as much
    // as the whole read.
    FILE_BASIC_INFO basic;
    // Taken before the bytes are read: a write that lands during the read then leaves the file
    // newer than its stamp, so a later comparison can see the change.
    if (stamp && GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
        GetFileSizeEx(file, &size)) {
        stamp->sizeLow = (DWORD)size.QuadPart;
        stamp->sizeHigh = (DWORD)(size.QuadPart >> 32);
        stamp->written.dwLowDateTime = (DWORD)basic.LastWriteTime.QuadPart;
        stamp->written.dwHighDateTime = (DWORD)(basic.LastWriteTime.QuadPart >> 32);
        stamp->attributes = basic.FileAttributes;
    } else if (stamp) {
        memset(stamp, 0, sizeof *stamp);
    }
    char chunk[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, NULL)) {
            *error = GetLastError();
            result = FILE_BUSY; // a range locked by its holder
            break;
        }
        if (got == 0)
            break;
        // The file may have grown since its size was asked. 255 full chunks plus one more make
        // exactly 16 MiB and pass; one byte beyond that is refused.
        if (text->size() + got > TEXT_FILE_LIMIT) {
            *error = ERROR_FILE_TOO_LARGE;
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

static FileRead notOpened(DWORD error, DWORD attributes, DWORD *cause)
{
    *cause = error;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return FILE_MISSING;
    // Opening a folder this way fails with access denied, as a file can too, so the error alone
    // does not tell them apart; the attributes do.
    if (isFolderAttributes(attributes)) {
        *cause = ERROR_DIRECTORY;
        return FILE_UNREADABLE;
    }
    return FILE_BUSY;
}

FileRead readTextFile(const char *path, std::string *text, FileStamp *stamp)
{
    text->clear();
    if (!path || !*path)
        return FILE_MISSING;
    DWORD error = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, SHARE_ALL, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        // Saved before the attributes are asked for, since that call can replace the thread's last
        // error.
        DWORD failed = GetLastError();
        return notOpened(failed, GetFileAttributesA(path), &error);
    }
    return readOpened(file, text, stamp, &error);
}

FileRead readTextFileW(const wchar_t *path, std::string *text, FileStamp *stamp, DWORD *error)
{
    DWORD ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    text->clear();
    if (!path || !*path)
        return FILE_MISSING;
    HANDLE file = CreateFileW(path, GENERIC_READ, SHARE_ALL, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD failed = GetLastError();
        // A missing file's error is passed on too, so landOnce can tell a missing folder from a
        // missing file.
        return notOpened(failed, GetFileAttributesW(path), error);
    }
    return readOpened(file, text, stamp, error);
}
