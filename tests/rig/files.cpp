/*
 * Creates, lists, reads, writes, links and deletes files through Win32 calls. Making and removing
 * folders goes through the wide functions with a prefixed path, and the other calls pass the path
 * on as given. The readers and writers only differ in how they open the file: each hands its
 * handle to readAll or writeAll, which checks and closes it. Links are tried with the system call
 * first and then with ln, and count as made only once the link shows up as a file.
 */
#include "files.h"

#include <string.h>

// The prefix switches off the system's path parsing, so the path must be absolute, with
// backslashes and no "." or ".." parts. The cast through unsigned char keeps byte 0xE9 as U+00E9;
// a signed char would be extended to 0xFFE9.
std::wstring longPath(const std::string &path)
{
    std::wstring wide = L"\\\\?\\";
    for (char c : path)
        wide += (wchar_t)(unsigned char)c;
    return wide;
}

// "C:\a\b" gives "C:\a", and "C:\a" gives "C:" without a backslash, a case makeFolder has to stop
// at.
std::string folderOf(const std::string &path)
{
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string exeFolder(void)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut, and the answer is then empty rather than a
    // wrong folder.
    return folderOf(std::string(path, n < MAX_PATH ? n : 0));
}

// An existing folder counts as success, an existing file of that name as failure.
bool makeFolder(const std::string &path)
{
    if (path.empty())
        return false;
    DWORD attributes = GetFileAttributesW(longPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // CreateDirectoryW makes one level only, so missing parents come first. For "C:\a\b" with
    // neither there, the call for "C:\a" finds the parent "C:", stops climbing and creates a; then
    // b is created.
    std::string parent = folderOf(path);
    if (!parent.empty() && parent != path && parent.back() != ':' &&
        GetFileAttributesW(longPath(parent).c_str()) == INVALID_FILE_ATTRIBUTES &&
        !makeFolder(parent))
        return false;
    return CreateDirectoryW(longPath(path).c_str(), NULL) != 0;
}

// Wide throughout: a test may leave names the ANSI code page cannot hold.
static void removeTreeWide(const std::wstring &path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            // A read-only file cannot be deleted, so the attributes are reset first.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTreeWide(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(search, &found));
        // The search handle must be closed before the folder is removed, as an open one can keep
        // it in place.
        FindClose(search);
    }
    // This works only on an empty folder, hence the children first. Failures are not reported: a
    // file that cannot be deleted leaves its parent folders behind as well.
    RemoveDirectoryW(path.c_str());
}

void removeTree(const std::string &path)
{
    // An empty path would turn into the bare prefix, so it is passed over.
    if (!path.empty())
        removeTreeWide(longPath(path));
}

bool fileExists(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

long long fileBytes(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    // Widened before the shift, or the high half would be lost: 5 GiB comes as high 1 and low
    // 0x40000000 and gives 5368709120.
    return ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A missing folder gives the same empty list as one that holds nothing.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Takes over the handle and closes it. An invalid one, from a failed open, gives false, so callers
// can pass the result of CreateFile straight in.
static bool writeAll(HANDLE file, const std::string &text)
{
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL done = WriteFile(file, text.data(), (DWORD)text.size(), &written, NULL);
    CloseHandle(file);
    // A write that stops short counts as a failure.
    return done && written == text.size();
}

// Owns the handle like writeAll. True means that the file was opened; an empty file gives true and
// an empty text.
static bool readAll(HANDLE file, std::string *text)
{
    text->clear();
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, NULL) && got > 0)
        text->append(buffer, got);
    CloseHandle(file);
    return true;
}

bool writeFile(const std::string &path, const std::string &text)
{
    // An existing file is emptied first, and with a share mode of 0 nobody else can open it until
    // it is closed.
    return writeAll(CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL), text);
}

bool writeFileWide(const std::wstring &path, const std::string &text)
{
    return writeAll(CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL), text);
}

bool readFileIfThere(const std::string &path, std::string *text)
{
    // Sharing both reading and writing lets a test read a file, such as a log, that another
    // program still has open for writing.
    return readAll(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL), text);
}

std::string readFile(const std::string &path)
{
    std::string text;
    readFileIfThere(path, &text);
    return text;
}

std::string readFileWide(const std::wstring &path)
{
    std::string text;
    readAll(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL), &text);
    return text;
}

// Wine's own export: the Unix path of a Windows path (a buffer of the system's allocation).
typedef char *(CDECL *UnixFileNameFn)(const WCHAR *path);

static bool linkByLn(const std::string &link, const std::string &target)
{
    UnixFileNameFn unixName = (UnixFileNameFn)(void *)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    // The export is found only under Wine; elsewhere this way of linking is not available.
    if (!unixName)
        return false;
    // Target before link, the order in which ln -s takes them.
    std::string names[2];
    const std::string *paths[2] = { &target, &link };
    for (int i = 0; i < 2; i++) {
        std::wstring wide(paths[i]->begin(), paths[i]->end());
        char *name = unixName(wide.c_str());
        if (!name)
            return false;
        names[i] = name;
        // The name is a heap block that the caller must free, once it has been copied.
        HeapFree(GetProcessHeap(), 0, name);
    }
    // The quotes keep names with spaces in one piece.
    std::string command = "ln -s \"" + names[0] + "\" \"" + names[1] + "\"";
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA("Z:\\bin\\ln", &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine hands a Unix program to the system and does not wait for it: wait for the link.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(10))
        if (fileExists(link))
            return true;
    // The link did not appear within 30 seconds of looking every 10 ms.
    return false;
}

bool makeFileLink(const std::string &link, const std::string &target)
{
    // Success alone is not believed: the link must also be there.
    if (CreateSymbolicLinkA(link.c_str(), target.c_str(), 0) && fileExists(link))
        return true;
    return linkByLn(link, target) && fileExists(link);
}
