// Where the plug-in finds its settings file in a host that has FindRCFile: the host's answer,
// never the file beside the module nor one in the current directory.
#include "plugin_fixture.h"

static std::string xposFile(int x)
{
    return "qxsdk.xpos: " + std::to_string(x) + "\n";
}

TEST_F(PluginTest, TheHostsFindRCFileNamesTheFile)
{
    ASSERT_TRUE(hostHasFindRCFile());
    useModuleCopy();
    ASSERT_NE(rig.moduleFolder, rig.settingsFolder);
    const std::string elsewhere = testPath("elsewhere");
    ASSERT_TRUE(makeFolder(elsewhere));
    writeSettings(xposFile(123));
    ASSERT_TRUE(writeFile(rig.moduleFolder + "\\qxSDK.rc", xposFile(321)));
    ASSERT_TRUE(writeFile(elsewhere + "\\qxSDK.rc", xposFile(222)));

    const struct { const char *name; std::string folder; } currents[] = {
        { "the settings folder", rig.settingsFolder },
        { "the module's folder", rig.moduleFolder },
        { "another folder", elsewhere },
    };
    for (const auto &current : currents) {
        SCOPED_TRACE(current.name);
        ASSERT_TRUE(SetCurrentDirectoryA(current.folder.c_str()));
        ASSERT_EQ(startPlugin(), 0);
        HWND window = pluginWindow();
        ASSERT_NE(window, (HWND)NULL);
        EXPECT_EQ(windowRect(window).left, 123);

        // Writes go to the same file.
        hostCommand("@qxSDK.drawBorder false");
        std::string value;
        EXPECT_TRUE(findSetting(readSettings(), "qxsdk.drawBorder:", &value)) << readSettings();
        EXPECT_EQ(value, "false");
        EXPECT_EQ(readFile(rig.moduleFolder + "\\qxSDK.rc"), xposFile(321));
        EXPECT_EQ(readFile(elsewhere + "\\qxSDK.rc"), xposFile(222));
        unloadPlugin();
        writeSettings(xposFile(123));
    }
}

TEST_F(PluginTest, ReloadAsksTheHostForTheFileAgain)
{
    writeSettings(xposFile(123));
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    ASSERT_EQ(windowRect(window).left, 123);

    // The host now keeps its settings in another folder.
    const std::string moved = testPath("moved");
    ASSERT_TRUE(makeFolder(moved));
    ASSERT_TRUE(writeFile(moved + "\\qxSDK.rc", xposFile(333)));
    snprintf(hostOptions.settingsFolder, sizeof hostOptions.settingsFolder, "%s", moved.c_str());
    hostReload();

    EXPECT_EQ(windowRect(window).left, 333);
}
