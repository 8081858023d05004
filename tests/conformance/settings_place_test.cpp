// Where a plug-in keeps its settings is the host's to say: loaded from a folder of its own and
// sent every command its menus offer, a plug-in has written only the file FindRCFile named, or,
// in a host without FindRCFile, only beside its module; never in the current folder, the
// host's folder or anywhere else.
#include "conformance_checks.h"
#include "import_patch.h"

#include <stdio.h>
#include <string.h>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

struct Conformance : PluginTest {};

// FindRCFile as the plug-in finds it: looked up by name in the host's module. The test's
// stand-in records each path the host answered, or, for a host without it, is not found.
static bool findRCFileHidden;
static std::set<std::string> pathsNamed;

typedef FARPROC (WINAPI *GetProcAddressFn)(HMODULE, LPCSTR);
static GetProcAddressFn realGetProcAddress;

static BOOL recordFindRCFile(char *path, const char *fileName, HINSTANCE module)
{
    BOOL whole = FindRCFile(path, fileName, module);
    if (whole && path)
        pathsNamed.insert(path);
    return whole;
}

static FARPROC WINAPI steeredGetProcAddress(HMODULE module, LPCSTR name)
{
    if (module == GetModuleHandleA(NULL) && !IS_INTRESOURCE(name) &&
        strcmp(name, "FindRCFile") == 0)
        return findRCFileHidden ? NULL : (FARPROC)(void *)recordFindRCFile;
    return realGetProcAddress(module, name);
}

static std::string lower(std::string text)
{
    CharLowerA(&text[0]);
    return text;
}

// Each file under folder (and its subfolders), by full path in small letters: size and time.
typedef std::map<std::string, std::string> FileStamps;

static void addStamps(const std::string &folder, bool recurse, FileStamps *stamps)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (recurse)
                addStamps(path, true, stamps);
            continue;
        }
        char stamp[64];
        snprintf(stamp, sizeof stamp, "%lu:%lu %lu:%lu", found.nFileSizeHigh, found.nFileSizeLow,
                 found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
        (*stamps)[lower(path)] = stamp;
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// The files written since `before`: new or changed.
static std::vector<std::string> filesWritten(const FileStamps &before, const FileStamps &after)
{
    std::vector<std::string> written;
    for (const auto &file : after) {
        auto was = before.find(file.first);
        if (was == before.end() || was->second != file.second)
            written.push_back(file.first);
    }
    return written;
}

TEST_F(Conformance, WritesOnlyTheSettingsFileTheHostNames)
{
    const struct { const char *name; bool withFindRCFile; } cases[] = {
        { "in a host with FindRCFile", true },
        { "in a host without FindRCFile", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            const std::string row = c.withFindRCFile ? "with" : "without";
            useModuleCopy(testPath(row + "\\module"));
            const std::string current = testPath(row + "\\current");
            ASSERT_TRUE(makeFolder(current));
            ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
            findRCFileHidden = !c.withFindRCFile;
            pathsNamed.clear();
            loadPlugin();
            const bool steered = patchImport(rig.module, "kernel32.dll", "GetProcAddress",
                                             (void *)steeredGetProcAddress,
                                             (void **)&realGetProcAddress);
            if (!c.withFindRCFile && !steered) {
                std::cout << "the plug-in does not import GetProcAddress: it cannot look "
                             "FindRCFile up, so there is no host without it to show it\n";
                return;
            }
            FileStamps before;
            addStamps(rig.testFolder, true, &before);
            addStamps(exeFolder(), false, &before);

            ASSERT_EQ(startPlugin(), 0);
            // Every command its menus offer, and those of the menus that follow from them.
            std::set<std::string> sent;
            for (int round = 0; round < 4; round++) {
                bool fresh = false;
                for (const std::string &text : menuChoiceTexts(rightClickMenu())) {
                    if (!sent.insert(text).second)
                        continue;
                    fresh = true;
                    hostCommand(text);
                }
                hostResetRecords();
                if (!fresh)
                    break;
            }
            // A plug-in without a menu has only its start and stop to show here.
            stopPlugin();
            unloadPlugin();
            ASSERT_TRUE(SetCurrentDirectoryA(rig.startFolder.c_str()));

            FileStamps after;
            addStamps(rig.testFolder, true, &after);
            addStamps(exeFolder(), false, &after);
            for (const std::string &path : filesWritten(before, after)) {
                if (c.withFindRCFile) {
                    bool named = false;
                    for (const std::string &allowed : pathsNamed)
                        named = named || lower(allowed) == path;
                    EXPECT_TRUE(named) << "wrote " << path << ", which FindRCFile did not name";
                } else {
                    EXPECT_EQ(lower(folderOf(path)), lower(rig.moduleFolder))
                        << "wrote " << path << ", which is not beside its module";
                }
            }
        });
    }
}
