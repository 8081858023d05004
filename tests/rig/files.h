// Files and folders for the tests, the bench and the fuzz host. Paths are Windows paths; texts
// are written and read byte for byte. Paths of MAX_PATH characters or more work too.
#ifndef QX_RIG_FILES_H
#define QX_RIG_FILES_H

#include <windows.h>

#include <string>
#include <vector>

// path with the \\?\ prefix, widened byte for byte: for the wide functions and long paths.
std::wstring longPath(const std::string &path);
// Up to the last backslash, exclusive; empty when there is none.
std::string folderOf(const std::string &path);
// The folder of this process's executable.
std::string exeFolder(void);

bool        makeFolder(const std::string &path);        // with its parents
// The folder and all it holds, names the ANSI code page cannot hold included.
void        removeTree(const std::string &path);
bool        fileExists(const std::string &path);        // a file, not a folder
long long   fileBytes(const std::string &path);         // -1 when missing
// The names of what folder holds, "." and ".." left out, in the order the system lists them.
std::vector<std::string> namesIn(const std::string &folder);

bool        writeFile(const std::string &path, const std::string &text);
std::string readFile(const std::string &path);          // empty when missing
// False when the file cannot be opened; *text then is empty.
bool        readFileIfThere(const std::string &path, std::string *text);
// The same for wide paths (names the ANSI code page cannot hold).
bool        writeFileWide(const std::wstring &path, const std::string &text);
std::string readFileWide(const std::wstring &path);

// A symbolic link at link to the file target, as a user makes one: CreateSymbolicLink where it
// makes links; under Wine, whose CreateSymbolicLink answers success and makes nothing, ln -s on
// the Unix side (which Wine shows as the target's file). False when neither made one.
bool        makeFileLink(const std::string &link, const std::string &target);

#endif
