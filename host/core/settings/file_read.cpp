#include "settings/file_read.h"

#include <string.h>

static bool isFolder(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileRead readTextFile(const char *path, std::string *text, FileStamp *stamp)
{
    text->clear();
    if (!path || !*path)
        return FILE_MISSING;
    HANDLE file = CreateFileA(path, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FILE_MISSING;
        return isFolder(path) ? FILE_UNREADABLE : FILE_BUSY;
    }
    FileRead result = FILE_READ_OK;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > TEXT_FILE_LIMIT) {
        CloseHandle(file); // not read at all
        return FILE_UNREADABLE;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (stamp && GetFileInformationByHandle(file, &info)) {
        stamp->sizeLow = info.nFileSizeLow;
        stamp->sizeHigh = info.nFileSizeHigh;
        stamp->written = info.ftLastWriteTime;
    } else if (stamp) {
        memset(stamp, 0, sizeof *stamp);
    }
    char chunk[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, NULL)) {
            result = FILE_BUSY; // a range locked by its holder
            break;
        }
        if (got == 0)
            break;
        if (text->size() + got > TEXT_FILE_LIMIT) {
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

