// Paths for plug-ins, whose texts are ANSI: the form of a wide path that the ANSI code page
// can hold.
#ifndef QX_HOST_ANSI_PATH_H
#define QX_HOST_ANSI_PATH_H

#include <windows.h>

// The path itself when the code page holds every character of it, else its short name when
// that one fits; false, with an empty text, when neither does or it does not fit size. The
// short name needs the file or folder to exist.
bool ansiPathOf(const wchar_t *path, char *ansi, size_t size);

#endif
