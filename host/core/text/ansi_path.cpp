// The ANSI form of a wide path: a folder named in another script would otherwise reach the
// plug-ins with '?' in place of its letters, a path that names nothing.
#include "host_program.h"

// False when a character has no equivalent in the code page: no "best fit" look-alikes,
// which would name another file.
static bool toAnsi(const wchar_t *wide, char *ansi, size_t size)
{
    BOOL lossy = FALSE;
    bool utf8 = GetACP() == CP_UTF8; // holds every character, and takes neither flag
    int n = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, -1, ansi,
                                (int)size, NULL, utf8 ? NULL : &lossy);
    if (n > 0 && !lossy)
        return true;
    ansi[0] = '\0';
    return false;
}

bool ansiPathOf(const wchar_t *path, char *ansi, size_t size)
{
    if (size == 0)
        return false;
    if (toAnsi(path, ansi, size))
        return true;
    wchar_t shortPath[MAX_PATH];
    DWORD n = GetShortPathNameW(path, shortPath, MAX_PATH);
    return n > 0 && n < MAX_PATH && toAnsi(shortPath, ansi, size);
}
