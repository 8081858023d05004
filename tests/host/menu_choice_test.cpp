// Choosing an item of the menu the host was last asked to show, the way a click does: the host
// sends the item's command (an int item adds a space and the number, a string item a space and
// the text) from its loop, and the plug-in acts on it.
#include "plugin_fixture.h"

#include <string.h>

// The last command text the host broadcast, and to how many windows; "" when none.
static std::string lastBroadcast(int *recipients)
{
    for (int i = hostRecords.broadcastCount - 1; i >= 0; i--)
        if (hostRecords.broadcasts[i].message == HOST_MSG_COMMAND) {
            if (recipients)
                *recipients = hostRecords.broadcasts[i].recipients;
            return hostRecords.broadcasts[i].text;
        }
    return "";
}

struct MenuChoiceTest : PluginTest {
    HWND window = NULL;

    void SetUp() override
    {
        PluginTest::SetUp();
        writeSettings("hostprobe.number: 192\n");
        ASSERT_EQ(startByBeginPlugin(), 0);
        window = pluginWindow();
        ASSERT_NE(window, (HWND)NULL);
    }
};

TEST_F(MenuChoiceTest, AChosenItemDeliversItsCommandFromTheHostsLoop)
{
    const struct {
        const char *label;
        const char *answer;    // what the input box would be answered; null: OK as it opened
        const char *sent;      // the command text the plug-in receives
        const char *key;
        const char *saved;
    } choices[] = {
        { "Flag", NULL, "@hostprobe.flag", "hostprobe.flag:", "true" },
        { "Flag", "ignored", "@hostprobe.flag", "hostprobe.flag:", "false" },
        { "Number", "77", "@hostprobe.number 77", "hostprobe.number:", "77" },
        { "Number", NULL, "@hostprobe.number 77", "hostprobe.number:", "77" },
        { "Number", "0", "@hostprobe.number 0", "hostprobe.number:", "0" },
        { "Number", "+255", "@hostprobe.number 255", "hostprobe.number:", "255" },
        { "Name the value", "Two  words  ", "@hostprobe.set Two  words  ", "hostprobe.value:",
          "Two  words  " },
        { "Name the value", NULL, "@hostprobe.set Two  words  ", "hostprobe.value:",
          "Two  words  " },
        { "Name the value", "", "@hostprobe.set ", "hostprobe.value:", "" },
    };
    for (const auto &choice : choices) {
        SCOPED_TRACE(std::string(choice.label) + " / " + (choice.answer ? choice.answer : "null"));
        checkRow([&] {
            ASSERT_NE(rightClickMenu(), (const Menu *)NULL);
            int before = hostRecords.broadcastCount;

            ASSERT_TRUE(hostChooseMenuItem(choice.label, choice.answer));
            // Posted, not sent: nothing reaches the plug-in before the host's loop runs.
            EXPECT_EQ(hostRecords.broadcastCount, before);
            pumpMessages();

            int recipients = 0;
            EXPECT_EQ(lastBroadcast(&recipients), choice.sent);
            EXPECT_EQ(recipients, 1);
            std::string saved;
            EXPECT_TRUE(findSetting(readSettings(), choice.key, &saved)) << readSettings();
            EXPECT_EQ(saved, choice.saved);
        });
    }
}

TEST_F(MenuChoiceTest, WhatNoClickCouldSendIsRefusedAndNothingIsSent)
{
    ASSERT_NE(rightClickMenu(), (const Menu *)NULL);
    std::string settings = readSettings();
    const struct {
        const char *label;
        const char *answer;
    } refused[] = {
        { "Number", "256" },           // above the item's range
        { "Number", "-1" },            // below it
        { "Number", "12x" },           // not a number
        { "Number", " 12" },
        { "Number", "" },
        { "Number", "-" },
        { "Number", "99999999999" },
        { "Options", NULL },           // a submenu
        { "", NULL },                  // the separator
        { "About ", NULL },            // labels match exactly
        { "No Such Item", NULL },
        { NULL, NULL },
    };
    for (const auto &choice : refused) {
        SCOPED_TRACE(std::string(choice.label ? choice.label : "null") + " / " +
                     (choice.answer ? choice.answer : "null"));
        EXPECT_FALSE(hostChooseMenuItem(choice.label, choice.answer));
    }
    pumpMessages();
    EXPECT_EQ(lastBroadcast(NULL), "");
    EXPECT_EQ(readSettings(), settings);
}

TEST_F(PluginTest, WithNoMenuShownThereIsNothingToChoose)
{
    ASSERT_EQ(startByBeginPlugin(), 0);
    ASSERT_EQ(hostLastMenu(), (const Menu *)NULL);
    EXPECT_FALSE(hostChooseMenuItem("Flag", NULL));
    pumpMessages();
    EXPECT_EQ(hostRecords.broadcastCount, 0);
}

// A string answer that would make the command longer than the host takes is not cut short.
TEST_F(MenuChoiceTest, AnAnswerTooLongForACommandIsRefused)
{
    ASSERT_NE(rightClickMenu(), (const Menu *)NULL);
    std::string longest(HOST_COMMAND_MAX - strlen("@hostprobe.set "), 'x');
    EXPECT_FALSE(hostChooseMenuItem("Name the value", (longest + "y").c_str()));
    pumpMessages();
    EXPECT_EQ(lastBroadcast(NULL), "");

    EXPECT_TRUE(hostChooseMenuItem("Name the value", longest.c_str()));
    pumpMessages();
    EXPECT_EQ(lastBroadcast(NULL), "@hostprobe.set " + longest);
}

// The real show action with no menu open: a refresh (popup false) opens nothing.
TEST_F(PluginTest, ARefreshWithNoMenuOpenOpensNothing)
{
    rig.options.showMenuAction = hostShowMenuAsPopup;
    ASSERT_EQ(startByBeginPlugin(), 0);
    hostCommand("@hostprobe.flag");
    ASSERT_NE(hostLastMenu(), (const Menu *)NULL);
    EXPECT_FALSE(hostLastMenu()->popup);
    EXPECT_EQ(hostOpenPopupMenu(NULL), (HMENU)NULL);
    EXPECT_EQ(hostRecords.showMenuCount, 1);
}
