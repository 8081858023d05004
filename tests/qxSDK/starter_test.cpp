// A first test of the plug-in, to start from: a command changes a setting, the settings file
// keeps it and the menu shows it. The rig (tests/rig/plugin_fixture.h) gives each test a fresh
// host, folder and load of the plug-in this test host tests, and reads what the host recorded.
#include "plugin_fixture.h"

TEST_F(PluginTest, ACommandChangesTheSettingItsFileAndTheMenu)
{
    ASSERT_EQ(startPlugin(), 0);
    const MenuItem *item = findMenuItem(rightClickMenu(), "Draw Border");
    ASSERT_NE(item, nullptr) << "no \"Draw Border\" in the menu";
    EXPECT_TRUE(item->ticked) << "the default";

    hostCommand("@qxSDK.drawBorder false");

    std::string value;
    EXPECT_TRUE(findSetting(readSettings(), "qxsdk.drawBorder:", &value)) << readSettings();
    EXPECT_EQ(value, "false");
    item = findMenuItem(rightClickMenu(), "Draw Border");
    ASSERT_NE(item, nullptr) << "no \"Draw Border\" in the menu";
    EXPECT_FALSE(item->ticked) << "the menu after the command";
}
