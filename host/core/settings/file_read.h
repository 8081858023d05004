// Reading a whole text file (the settings files, the style file), telling a file that is
// missing from one that is held by another program.
#ifndef QX_HOST_FILE_READ_H
#define QX_HOST_FILE_READ_H

#include <windows.h>
#include <string>

enum { TEXT_FILE_LIMIT = 16 * 1024 * 1024 }; // a larger file is not read at all

// FILE_BUSY: the file is there but cannot be opened or read right now (another program holds
// it); FILE_UNREADABLE: it never will be as it is (a folder, above TEXT_FILE_LIMIT).
enum FileRead { FILE_READ_OK, FILE_MISSING, FILE_UNREADABLE, FILE_BUSY };

// Which version of a file a content was read from: it changed when any of these did.
struct FileStamp {
    DWORD    sizeLow, sizeHigh;
    FILETIME written;
    DWORD    attributes; // not part of the version: what a replace must keep
};

// The whole file into text (empty unless FILE_READ_OK), and the stamp of what was read when
// stamp is not null.
FileRead readTextFile(const char *path, std::string *text, FileStamp *stamp = NULL);
// The same by a wide path; *error (when not null) gets a FILE_BUSY or FILE_UNREADABLE read's
// cause: the failed open's or read's error, ERROR_FILE_TOO_LARGE, or ERROR_DIRECTORY for a
// folder in the file's place.
FileRead readTextFileW(const wchar_t *path, std::string *text, FileStamp *stamp = NULL,
                       DWORD *error = NULL);

#endif
