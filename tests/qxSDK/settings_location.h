// Where the example plug-in's settings file is: the helpers of the tests that look for it.
#ifndef QX_TESTS_QXSDK_SETTINGS_LOCATION_H
#define QX_TESTS_QXSDK_SETTINGS_LOCATION_H

#include "plugin_fixture.h"

#include <string>

// A settings file holding only "qxsdk.xpos: x".
inline std::string xposFile(int x)
{
    return "qxsdk.xpos: " + std::to_string(x) + "\n";
}

// Starts the plug-in with each of three current directories (usedFolder, unusedFolder and a
// third) and checks that it reads and writes usedFolder's qxSDK.rc and leaves the other two be.
inline void expectOneSettingsFileWhateverTheCurrentDirectory(const std::string &usedFolder,
                                                             const std::string &unusedFolder)
{
    const std::string elsewhere = testPath("elsewhere");
    ASSERT_TRUE(makeFolder(elsewhere));
    const std::string used = usedFolder + "\\qxSDK.rc";
    ASSERT_TRUE(writeFile(unusedFolder + "\\qxSDK.rc", xposFile(321)));
    ASSERT_TRUE(writeFile(elsewhere + "\\qxSDK.rc", xposFile(222)));

    const struct { const char *name; std::string folder; } currents[] = {
        { "the folder of the file used", usedFolder },
        { "the folder of the file not used", unusedFolder },
        { "another folder", elsewhere },
    };
    for (const auto &current : currents) {
        SCOPED_TRACE(current.name);
        ASSERT_TRUE(writeFile(used, xposFile(123)));
        ASSERT_TRUE(SetCurrentDirectoryA(current.folder.c_str()));
        ASSERT_EQ(startPlugin(), 0);
        HWND window = pluginWindow();
        ASSERT_NE(window, (HWND)NULL);
        EXPECT_EQ(windowRect(window).left, 123);

        // Writes go to the same file.
        hostCommand("@qxSDK.drawBorder false");
        std::string value;
        EXPECT_TRUE(findSetting(readFile(used), "qxsdk.drawBorder:", &value)) << readFile(used);
        EXPECT_EQ(value, "false");
        EXPECT_EQ(readFile(unusedFolder + "\\qxSDK.rc"), xposFile(321));
        EXPECT_EQ(readFile(elsewhere + "\\qxSDK.rc"), xposFile(222));
        unloadPlugin();
    }
}

#endif
