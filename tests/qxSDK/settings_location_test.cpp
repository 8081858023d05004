// Where the plug-in finds its settings file in a host that has FindRCFile: the host's answer,
// never the file beside the module nor one in the current directory.
#include "plugin_fixture.h"
#include "settings_location.h"

TEST_F(PluginTest, TheHostsFindRCFileNamesTheFile)
{
    ASSERT_TRUE(hostHasFindRCFile());
    useModuleCopy();
    ASSERT_NE(rig.moduleFolder, rig.settingsFolder);
    expectOneSettingsFileWhateverTheCurrentDirectory(rig.settingsFolder, rig.moduleFolder);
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
