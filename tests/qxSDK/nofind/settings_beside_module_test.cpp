// Run in the test host that lacks FindRCFile: the plug-in takes the file beside its own
// module, whatever the current directory, and never writes past its path buffer when that
// module lies deep in the file system.
#include "plugin_fixture.h"
#include "../settings_location.h"

#include <string.h>

#include <algorithm>

// The full paths of the files under folder, its subfolders included.
static void listFiles(const std::string &folder, std::vector<std::string> *paths)
{
    for (const std::string &name : namesIn(folder)) {
        std::string path = folder + "\\" + name;
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            listFiles(path, paths);
        else
            paths->push_back(path);
    }
}

static std::vector<std::string> filesUnder(const std::string &folder)
{
    std::vector<std::string> paths;
    listFiles(folder, &paths);
    return paths;
}

TEST_F(PluginTest, TheHostLacksFindRCFile)
{
    EXPECT_FALSE(hostHasFindRCFile());
    // The file beside the module as the loaded module names itself, not as the rig does.
    loadPlugin();
    char modulePath[MAX_PATH];
    DWORD n = GetModuleFileNameA(rig.module, modulePath, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    ASSERT_TRUE(writeFile(folderOf(std::string(modulePath, n)) + "\\qxSDK.rc", xposFile(345)));
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(windowRect(window).left, 345);
}

TEST_F(PluginTest, TheFileBesideTheModuleIsUsedWhateverTheCurrentDirectory)
{
    expectOneSettingsFileWhateverTheCurrentDirectory(rig.moduleFolder, rig.settingsFolder);
}

TEST_F(PluginTest, AFolderThatJustHoldsTheFileName)
{
    // Folder, backslash and "qxSDK.rc" fill MAX_PATH - 1 characters: the path fits.
    const std::string folder = folderOfLength(MAX_PATH - 1 - strlen("\\qxSDK.rc"));
    useModuleCopy(folder, "q.dll");
    ASSERT_EQ(settingsPath().size(), (size_t)MAX_PATH - 1);
    writeSettings(xposFile(77));

    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(windowRect(window).left, 77);
}

TEST_F(PluginTest, AFolderTooLongForTheFileNameGivesACutPath)
{
    const struct {
        const char *name;
        size_t      folderLength;
        const char *module;
        const char *cutName;   // the file name that fits, when the module's path does
        size_t      newFiles;  // the files the write makes
    } cases[] = {
        // A file at a cut path fills MAX_PATH - 1 characters: the host's store writes it in
        // place (its temporary file's path is no longer than the file's) and makes nothing else.
        { "one character short", MAX_PATH - strlen("\\qxSDK.rc"), "q.dll", "qxSDK.r", 0 },
        { "room for part of the name", MAX_PATH - 1 - strlen("\\q.dll"), "q.dll", "qxSDK", 0 },
        // The module's path is longer than the buffer it is read into.
        { "module path cut", MAX_PATH + 20, "qxSDK.dll", NULL, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            const std::string folder = folderOfLength(c.folderLength);
            useModuleCopy(folder, c.module);
            // The path is cut to as much of the name as fits, and terminated.
            if (c.cutName) {
                ASSERT_EQ(folder.size() + 1 + strlen(c.cutName), (size_t)MAX_PATH - 1);
                ASSERT_TRUE(writeFile(folder + "\\" + c.cutName, xposFile(77)));
            }
            std::vector<std::string> before = filesUnder(rig.testFolder);

            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            EXPECT_EQ(windowRect(window), makeRect(c.cutName ? 77 : 10, 10, 80, 40));

            // A write shows the path in use, if it names a file the host can write at all: one
            // whose full path fits MAX_PATH, on the module's way down, named with the start of
            // "qxSDK.rc".
            hostCommand("@qxSDK.drawBorder false");
            EXPECT_EQ(pluginWindow(), window);
            std::vector<std::string> after = filesUnder(rig.testFolder);
            EXPECT_EQ(after.size(), before.size() + c.newFiles);
            if (c.cutName) {
                EXPECT_EQ(readFile(folder + "\\" + c.cutName),
                          xposFile(77) + "qxsdk.drawBorder: false\n");
            }
            for (const std::string &path : after) {
                if (std::find(before.begin(), before.end(), path) != before.end())
                    continue;
                std::string name = path.substr(path.find_last_of('\\') + 1);
                EXPECT_EQ(std::string("qxSDK.rc").compare(0, name.size(), name), 0) << path;
                EXPECT_LE(path.size(), (size_t)MAX_PATH - 1) << path;
                EXPECT_EQ(folder.compare(0, folderOf(path).size(), folderOf(path)), 0) << path;
            }
        });
        unloadPlugin();
    }
}
