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
        writeSettings("qxsdk.alphaValue: 192\n");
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
        { "Draw Border", NULL, "@qxSDK.drawBorder", "qxsdk.drawBorder:", "false" },
        { "Always On Top", NULL, "@qxSDK.alwaysOnTop", "qxsdk.alwaysOnTop:", "false" },
        { "Transparency", "ignored", "@qxSDK.alphaEnabled", "qxsdk.alphaEnabled:", "true" },
        { "Alpha Value", "77", "@qxSDK.alphaValue 77", "qxsdk.alphaValue:", "77" },
        { "Alpha Value", NULL, "@qxSDK.alphaValue 77", "qxsdk.alphaValue:", "77" },
        { "Alpha Value", "0", "@qxSDK.alphaValue 0", "qxsdk.alphaValue:", "0" },
        { "Alpha Value", "+255", "@qxSDK.alphaValue 255", "qxsdk.alphaValue:", "255" },
        { "Display Text", "Two  words  ", "@qxSDK.windowText Two  words  ", "qxsdk.windowText:",
          "Two  words  " },
        { "Display Text", NULL, "@qxSDK.windowText Two  words  ", "qxsdk.windowText:",
          "Two  words  " },
        { "Display Text", "", "@qxSDK.windowText ", "qxsdk.windowText:", "" },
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
    EXPECT_EQ(windowAlpha(window), 255);
    EXPECT_FALSE(isTopmost(window));
}

TEST_F(MenuChoiceTest, WhatNoClickCouldSendIsRefusedAndNothingIsSent)
{
    ASSERT_NE(rightClickMenu(), (const Menu *)NULL);
    std::string settings = readSettings();
    const struct {
        const char *label;
        const char *answer;
    } refused[] = {
        { "Alpha Value", "256" },      // above the item's range
        { "Alpha Value", "-1" },       // below it
        { "Alpha Value", "12x" },      // not a number
        { "Alpha Value", " 12" },
        { "Alpha Value", "" },
        { "Alpha Value", "-" },
        { "Alpha Value", "99999999999" },
        { "Configuration", NULL },     // a submenu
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
    EXPECT_FALSE(hostChooseMenuItem("Draw Border", NULL));
    pumpMessages();
    EXPECT_EQ(hostRecords.broadcastCount, 0);
}

// A string answer that would make the command longer than the host takes is not cut short.
TEST_F(MenuChoiceTest, AnAnswerTooLongForACommandIsRefused)
{
    ASSERT_NE(rightClickMenu(), (const Menu *)NULL);
    std::string longest(HOST_COMMAND_MAX - strlen("@qxSDK.windowText "), 'x');
    EXPECT_FALSE(hostChooseMenuItem("Display Text", (longest + "y").c_str()));
    pumpMessages();
    EXPECT_EQ(lastBroadcast(NULL), "");

    EXPECT_TRUE(hostChooseMenuItem("Display Text", longest.c_str()));
    pumpMessages();
    EXPECT_EQ(lastBroadcast(NULL), "@qxSDK.windowText " + longest);
}

// The real show action with no menu open: a refresh (popup false) opens nothing.
TEST_F(PluginTest, ARefreshWithNoMenuOpenOpensNothing)
{
    rig.options.showMenuAction = hostShowMenuAsPopup;
    ASSERT_EQ(startByBeginPlugin(), 0);
    hostCommand("@qxSDK.drawBorder");
    ASSERT_NE(hostLastMenu(), (const Menu *)NULL);
    EXPECT_FALSE(hostLastMenu()->popup);
    EXPECT_EQ(hostOpenPopupMenu(NULL), (HMENU)NULL);
    EXPECT_EQ(hostRecords.showMenuCount, 1);
}
