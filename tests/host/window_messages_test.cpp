// The host's hidden window takes messages from any program. Its own private messages carry
// nothing a sender could forge: one posted with a made-up pointer runs no command and frees
// nothing, and the host keeps taking real commands afterwards.
#include "plugin_fixture.h"

#include <stdlib.h>

#include <string>

// The commands the host broadcast to its plug-ins since the last reset.
static int commandsBroadcast(void)
{
    int count = 0;
    for (int i = 0; i < hostRecords.broadcastCount; i++)
        count += hostRecords.broadcasts[i].message == HOST_MSG_COMMAND;
    return count;
}

TEST_F(PluginTest, PrivateMessagesOfTheHostWindowFromElsewhereRunNothing)
{
    static const char text[] = "@hostprobe.set forged";
    char *freed = (char *)malloc(sizeof text);
    ASSERT_NE(freed, (char *)NULL);
    memcpy(freed, text, sizeof text);
    const LPARAM freedText = (LPARAM)freed; // its address, kept as a number past the free
    free(freed);
    const struct {
        const char *name;
        LPARAM      lParam;
    } posts[] = {
        { "null", 0 },
        { "a small number", 0x10 },
        { "all bits", (LPARAM)-1 },
        { "a text in the program's data", (LPARAM)text },
        { "a freed text", freedText },
    };
    ASSERT_EQ(startPlugin(), 0);
    HWND host = hostMainWindow();
    ASSERT_NE(host, (HWND)NULL);
    for (UINT message = WM_APP; message < WM_APP + 4; message++) {
        for (const auto &post : posts) {
            SCOPED_TRACE(std::to_string(message - WM_APP) + ", " + post.name);
            hostResetRecords();
            ASSERT_TRUE(PostMessageA(host, message, 0, post.lParam));
            ASSERT_TRUE(PostMessageA(host, message, 1, post.lParam));
            pumpMessages();
            EXPECT_EQ(commandsBroadcast(), 0);
        }
    }
    hostCommand("@hostprobe.set still taken");
    EXPECT_EQ(commandsBroadcast(), 1);
    std::string saved;
    EXPECT_TRUE(findSetting(readSettings(), "hostprobe.value:", &saved)) << readSettings();
    EXPECT_EQ(saved, "still taken");
}
