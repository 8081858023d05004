// HOST_MSG_COMMAND from another thread of the host's process (the host broadcasting on
// someone's behalf): a pointer into this process works. Pointers that are no text here, from
// another thread or process, are ignored by every plug-in (the conformance tests).
#include "plugin_fixture.h"

#include <string>

TEST_F(PluginTest, CommandFromAnotherThreadWithAPointerOfThisProcessWorks)
{
    const struct {
        const char *name;
        bool        throughHost;
    } cases[] = {
        { "sent to the window", false },
        { "handed to the host, which broadcasts it", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            const std::string command = "@qxSDK.windowText from a thread";

            EXPECT_EQ(commandFromAnotherThread(window, (LPARAM)command.c_str(), c.throughHost), 0);

            const MenuItem *text = findMenuItem(rightClickMenu(), "Display Text");
            ASSERT_NE(text, (const MenuItem *)NULL);
            EXPECT_STREQ(text->text, "from a thread");
            std::string saved;
            EXPECT_TRUE(findSetting(readSettings(), "qxsdk.windowText:", &saved));
            EXPECT_EQ(saved, "from a thread");
            unloadPlugin();
            DeleteFileA(settingsPath().c_str());
        });
    }
}
