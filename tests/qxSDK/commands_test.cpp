// Command texts: each text's effect on the settings file, the menu the plug-in rebuilds and the
// real window; the always-on-top key's spelling; commands given while docked; the editor for
// both host flavours; hiding and showing with the other plug-ins; and pointers that do not
// point at a text.
#include "menu_view.h"
#include "pages.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

static std::string lineKey(const std::string &line)
{
    size_t colon = line.find(':');
    return colon == std::string::npos ? "" : line.substr(0, colon + 1);
}

static bool sameKey(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// The file's lines that are not empty.
static std::vector<std::string> fileLines(const std::string &text)
{
    std::vector<std::string> lines;
    for (const std::string &line : splitLines(text))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The file's lines other than those of key (in any letter case, as the host matches keys).
static std::vector<std::string> otherLines(const std::string &text, const std::string &key)
{
    std::vector<std::string> lines;
    for (const std::string &line : fileLines(text))
        if (!sameKey(lineKey(line), key))
            lines.push_back(line);
    return lines;
}

static int linesOfKey(const std::string &text, const std::string &key)
{
    int count = 0;
    for (const std::string &line : fileLines(text))
        if (sameKey(lineKey(line), key))
            count++;
    return count;
}

// "0123456789012..." of the given length: where a cut falls shows.
static std::string digits(size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; i++)
        text += (char)('0' + i % 10);
    return text;
}

struct CommandCase {
    std::string file;      // the settings file before the command; empty: there is none
    std::string command;
    const char *key;       // the line the command writes, spelled exactly; null: none
    std::string value;     // that line's value
    const char *label;     // the menu item that shows the new state; null: none
    std::string shown;     // what it shows (see shownValue)
    bool        topmost;   // the window afterwards
    int         alpha;     // its layered alpha; -1 for values the host clamps its own way
    int         aboutBoxes;
    int         editorStarts;
};

static CommandCase sets(const std::string &file, const std::string &command, const char *key,
                        const std::string &value, const char *label, const std::string &shown,
                        bool topmost = true, int alpha = 255)
{
    return { file, command, key, value, label, shown, topmost, alpha, 0, 0 };
}

static CommandCase changesNothing(const std::string &command)
{
    return { "", command, NULL, "", NULL, "", true, 255, 0, 0 };
}

static CommandCase runs(const std::string &command, int aboutBoxes, int editorStarts)
{
    return { "", command, NULL, "", NULL, "", true, 255, aboutBoxes, editorStarts };
}

static const RECT PLACED = { 10, 10, 90, 50 };     // the defaults: (10, 10), 80 by 40
static const RECT ELSEWHERE = { 300, 300, 420, 360 };

// Starts the plug-in on the case's file with no slit, moves its window away from where the
// placement puts it, sends the command (straight to the window, or through the host's
// broadcast as a menu item does) and compares every effect.
static void runCommandCase(const CommandCase &c, bool viaHost)
{
    if (!c.file.empty())
        writeSettings(c.file);
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    ASSERT_EQ(windowRect(window), PLACED);
    SetWindowPos(window, NULL, ELSEWHERE.left, ELSEWHERE.top, ELSEWHERE.right - ELSEWHERE.left,
                 ELSEWHERE.bottom - ELSEWHERE.top, SWP_NOZORDER | SWP_NOACTIVATE);
    pumpMessages();
    ValidateRect(window, NULL);
    const std::string before = readSettings();
    const int menus = hostRecords.showMenuCount;
    const size_t boxes = pluginCalls.messageBoxes.size();
    const int executes = hostRecords.executeCount;

    bool repaint = false;
    if (viaHost) {
        hostCommand(c.command);
    } else {
        LRESULT result = SendMessageA(window, HOST_MSG_COMMAND, 0, (LPARAM)c.command.c_str());
        repaint = GetUpdateRect(window, NULL, FALSE) != 0;
        pumpMessages();
        EXPECT_EQ(result, 0);
    }

    const std::string after = readSettings();
    if (c.key) {
        std::string saved;
        EXPECT_TRUE(findSetting(after, c.key, &saved)) << "no line \"" << c.key << "\" in\n"
                                                       << after;
        EXPECT_EQ(saved, c.value);
        EXPECT_EQ(linesOfKey(after, c.key), 1) << after;
        EXPECT_EQ(otherLines(after, c.key), otherLines(before, c.key)) << after;
        // Placement re-applied, repaint asked for, menu rebuilt for an open one.
        EXPECT_EQ(windowRect(window), PLACED);
        if (!viaHost) {
            EXPECT_TRUE(repaint);
        }
        EXPECT_EQ(hostRecords.showMenuCount, menus + 1);
        const Menu *menu = hostLastMenu();
        ASSERT_NE(menu, (const Menu *)NULL);
        EXPECT_FALSE(menu->popup);
        if (c.label) {
            EXPECT_EQ(shownValue(menu, c.label), c.shown);
        }
    } else {
        EXPECT_EQ(after, before);
        EXPECT_EQ(windowRect(window), ELSEWHERE);
        if (!viaHost) {
            EXPECT_FALSE(repaint);
        }
        EXPECT_EQ(hostRecords.showMenuCount, menus);
    }
    EXPECT_EQ(isTopmost(window), c.topmost);
    if (c.alpha >= 0) {
        EXPECT_EQ(windowAlpha(window), c.alpha);
    }
    EXPECT_TRUE(isVisible(window));
    EXPECT_EQ(pluginWindow(), window);

    ASSERT_EQ(pluginCalls.messageBoxes.size(), boxes + c.aboutBoxes);
    for (size_t i = boxes; i < pluginCalls.messageBoxes.size(); i++) {
        EXPECT_EQ(pluginCalls.messageBoxes[i].caption, "About");
        EXPECT_EQ(pluginCalls.messageBoxes[i].owner, (HWND)NULL);
    }
    EXPECT_EQ(hostRecords.executeCount, executes + c.editorStarts);
    EXPECT_EQ(hostRecords.editorCount, 0);
}

TEST_F(PluginTest, EachCommandTextHasItsEffect)
{
    const std::string ALPHA_ON = "qxsdk.alphaEnabled: true\n";
    const std::string BORDER_OFF = "qxsdk.drawBorder: false\n";
    const std::vector<CommandCase> cases = {
        // Each setting alone, as its menu item sends it, toggles the default; the key carries
        // the word as the command table spells it.
        sets("", "@qxSDK.useSlit", "qxsdk.useSlit:", "false", "Use Slit", "<absent>"),
        sets("", "@qxSDK.alwaysOnTop", "qxsdk.alwaysOnTop:", "false", "Always On Top", "false",
             false),
        sets("", "@qxSDK.drawBorder", "qxsdk.drawBorder:", "false", "Draw Border", "false"),
        sets("", "@qxSDK.snapWindow", "qxsdk.snapWindow:", "false", "Snap To Edges", "false"),
        sets("", "@qxSDK.pluginToggle", "qxsdk.pluginToggle:", "false", "Toggle With Plugins",
             "false"),
        sets("", "@qxSDK.alphaEnabled", "qxsdk.alphaEnabled:", "true", "Transparency", "true",
             true, 192),
        sets(BORDER_OFF, "@qxSDK.drawBorder", "qxsdk.drawBorder:", "true", "Draw Border", "true"),

        // true and false in any letter case set it; every other argument toggles.
        sets("", "@qxSDK.drawBorder false", "qxsdk.drawBorder:", "false", "Draw Border", "false"),
        sets("", "@qxSDK.drawBorder FALSE", "qxsdk.drawBorder:", "false", "Draw Border", "false"),
        sets("", "@qxSDK.drawBorder true", "qxsdk.drawBorder:", "true", "Draw Border", "true"),
        sets("", "@qxSDK.drawBorder tRuE", "qxsdk.drawBorder:", "true", "Draw Border", "true"),
        sets("", "@qxSDK.drawBorder    false", "qxsdk.drawBorder:", "false", "Draw Border",
             "false"),
        sets(BORDER_OFF, "@qxSDK.drawBorder True", "qxsdk.drawBorder:", "true", "Draw Border",
             "true"),
        sets(BORDER_OFF, "@qxSDK.drawBorder false", "qxsdk.drawBorder:", "false", "Draw Border",
             "false"),
        sets("", "@qxSDK.drawBorder true ", "qxsdk.drawBorder:", "false", "Draw Border", "false"),
        sets("", "@qxSDK.drawBorder yes", "qxsdk.drawBorder:", "false", "Draw Border", "false"),
        sets("", "@qxSDK.drawBorder 1", "qxsdk.drawBorder:", "false", "Draw Border", "false"),
        sets("", "@qxSDK.drawBorder ", "qxsdk.drawBorder:", "false", "Draw Border", "false"),
        sets("", "@qxSDK.drawBorder true false", "qxsdk.drawBorder:", "false", "Draw Border",
             "false"),
        // Only spaces come off before the argument: a tab is part of it.
        sets("", "@qxSDK.drawBorder \ttrue", "qxsdk.drawBorder:", "false", "Draw Border",
             "false"),
        sets(BORDER_OFF, "@qxSDK.drawBorder falsey", "qxsdk.drawBorder:", "true", "Draw Border",
             "true"),
        sets("", "@qxSDK.alwaysOnTop true", "qxsdk.alwaysOnTop:", "true", "Always On Top", "true"),
        sets("", "@qxSDK.alwaysOnTop false", "qxsdk.alwaysOnTop:", "false", "Always On Top",
             "false", false),
        sets(ALPHA_ON, "@qxSDK.alphaEnabled false", "qxsdk.alphaEnabled:", "false", "Transparency",
             "false"),
        sets("", "@qxSDK.useSlit true", "qxsdk.useSlit:", "true", "Use Slit", "<absent>"),

        // Prefix and word in any letter case; the key as the table spells the word.
        sets("", "@QXSDK.DRAWBORDER", "qxsdk.drawBorder:", "false", "Draw Border", "false"),
        sets("", "@qxsdk.drawborder TRUE", "qxsdk.drawBorder:", "true", "Draw Border", "true"),
        sets("", "@QxSdK.AlWaYsOnToP false", "qxsdk.alwaysOnTop:", "false", "Always On Top",
             "false", false),
        sets("", "@qxsdk.alwaysontop", "qxsdk.alwaysOnTop:", "false", "Always On Top", "false",
             false),
        sets("", "@qxSDK.alwaysOntop false", "qxsdk.alwaysOnTop:", "false", "Always On Top",
             "false", false),
        sets("", "@QXSDK.PLUGINTOGGLE", "qxsdk.pluginToggle:", "false", "Toggle With Plugins",
             "false"),
        sets(ALPHA_ON, "@QXSDK.ALPHAVALUE 50", "qxsdk.alphaValue:", "50", "Alpha Value", "50",
             true, 50),
        sets("", "@qxsdk.WINDOWTEXT Case Kept", "qxsdk.windowText:", "Case Kept", "Display Text",
             "Case Kept"),

        // Integers are read as atoi reads them, saturating instead of overflowing.
        sets(ALPHA_ON, "@qxSDK.alphaValue", "qxsdk.alphaValue:", "0", "Alpha Value", "0", true, 0),
        sets(ALPHA_ON, "@qxSDK.alphaValue ", "qxsdk.alphaValue:", "0", "Alpha Value", "0", true,
             0),
        sets(ALPHA_ON, "@qxSDK.alphaValue abc", "qxsdk.alphaValue:", "0", "Alpha Value", "0", true,
             0),
        sets(ALPHA_ON, "@qxSDK.alphaValue 300", "qxsdk.alphaValue:", "300", "Alpha Value", "300",
             true, -1),
        sets(ALPHA_ON, "@qxSDK.alphaValue 12abc", "qxsdk.alphaValue:", "12", "Alpha Value", "12",
             true, 12),
        sets(ALPHA_ON, "@qxSDK.alphaValue -5", "qxsdk.alphaValue:", "-5", "Alpha Value", "-5",
             true, -1),
        sets(ALPHA_ON, "@qxSDK.alphaValue +100", "qxsdk.alphaValue:", "100", "Alpha Value", "100",
             true, 100),
        sets(ALPHA_ON, "@qxSDK.alphaValue \t 64", "qxsdk.alphaValue:", "64", "Alpha Value", "64",
             true, 64),
        sets(ALPHA_ON, "@qxSDK.alphaValue 0064", "qxsdk.alphaValue:", "64", "Alpha Value", "64",
             true, 64),
        sets(ALPHA_ON, "@qxSDK.alphaValue 1 2", "qxsdk.alphaValue:", "1", "Alpha Value", "1", true,
             1),
        sets(ALPHA_ON, "@qxSDK.alphaValue - 5", "qxsdk.alphaValue:", "0", "Alpha Value", "0", true,
             0),
        sets(ALPHA_ON, "@qxSDK.alphaValue -0", "qxsdk.alphaValue:", "0", "Alpha Value", "0", true,
             0),
        sets(ALPHA_ON, "@qxSDK.alphaValue 192", "qxsdk.alphaValue:", "192", "Alpha Value", "192",
             true, 192),
        sets(ALPHA_ON, "@qxSDK.alphaValue 000000000000000000000042", "qxsdk.alphaValue:", "42",
             "Alpha Value", "42", true, 42),
        sets(ALPHA_ON, "@qxSDK.alphaValue 2147483647", "qxsdk.alphaValue:", "2147483647",
             "Alpha Value", "2147483647", true, -1),
        sets(ALPHA_ON, "@qxSDK.alphaValue 2147483648", "qxsdk.alphaValue:", "2147483647",
             "Alpha Value", "2147483647", true, -1),
        sets(ALPHA_ON, "@qxSDK.alphaValue 99999999999", "qxsdk.alphaValue:", "2147483647",
             "Alpha Value", "2147483647", true, -1),
        sets(ALPHA_ON, "@qxSDK.alphaValue 99999999999999999999999999999999", "qxsdk.alphaValue:",
             "2147483647", "Alpha Value", "2147483647", true, -1),
        sets(ALPHA_ON, "@qxSDK.alphaValue -2147483648", "qxsdk.alphaValue:", "-2147483648",
             "Alpha Value", "-2147483648", true, -1),
        sets(ALPHA_ON, "@qxSDK.alphaValue -2147483649", "qxsdk.alphaValue:", "-2147483648",
             "Alpha Value", "-2147483648", true, -1),
        sets(ALPHA_ON, "@qxSDK.alphaValue -99999999999", "qxsdk.alphaValue:", "-2147483648",
             "Alpha Value", "-2147483648", true, -1),
        sets(ALPHA_ON, "@qxSDK.alphaValue 4294967338", "qxsdk.alphaValue:", "2147483647",
             "Alpha Value", "2147483647", true, -1), // 2^32 + 42 must not wrap to 42

        // The text is the whole argument after the spaces that follow the word.
        sets("", "@qxSDK.windowText", "qxsdk.windowText:", "", "Display Text", ""),
        sets("", "@qxSDK.windowText ", "qxsdk.windowText:", "", "Display Text", ""),
        sets("", "@qxSDK.windowText  two words", "qxsdk.windowText:", "two words", "Display Text",
             "two words"),
        sets("", "@qxSDK.windowText two  words  ", "qxsdk.windowText:", "two  words  ",
             "Display Text", "two  words  "),
        sets("", "@qxSDK.windowText true", "qxsdk.windowText:", "true", "Display Text", "true"),
        // The file reads back without the value's leading blanks; the text keeps them.
        sets("", "@qxSDK.windowText \t tab", "qxsdk.windowText:", "tab", "Display Text",
             "\t tab"),
        sets("", "@qxSDK.windowText " + digits(99), "qxsdk.windowText:", digits(99),
             "Display Text", digits(99)),
        sets("", "@qxSDK.windowText " + digits(100), "qxsdk.windowText:", digits(99),
             "Display Text", digits(99)),
        sets("", "@qxSDK.windowText " + digits(1000), "qxsdk.windowText:", digits(99),
             "Display Text", digits(99)),
        // The longest command a host sends, 1023 bytes, is read; a longer one is no command.
        sets("", "@qxSDK.windowText " + digits(HOST_COMMAND_MAX - 18), "qxsdk.windowText:",
             digits(99), "Display Text", digits(99)),
        changesNothing("@qxSDK.windowText " + digits(HOST_COMMAND_MAX - 17)),
        changesNothing("@qxSDK.windowText " + digits(5000)),

        // A word must end at the text's end or a space.
        changesNothing("@qxSDK.drawBorder\tfalse"),
        changesNothing("@qxSDK.drawBorder\t"),
        changesNothing("@qxSDK.drawBorder\nfalse"),
        changesNothing("@qxSDK.drawBorderX"),
        changesNothing("@qxSDK.drawBorderX false"),
        changesNothing("@qxSDK.drawBorde"),
        changesNothing("@qxSDK.alphaValue5"),
        changesNothing("@qxSDK.alphaValue\t5"),
        changesNothing("@qxSDK.windowTextHello"),
        changesNothing("@qxSDK.windowText\tHello"),
        changesNothing("@qxSDK.editRCX"),
        changesNothing("@qxSDK.AboutBox"),
        changesNothing("@qxSDK.About\tbox"),
        // Not this plug-in's prefix, or no known word after it.
        changesNothing("@qxSDK. drawBorder"),
        changesNothing("@qxSDKdrawBorder"),
        changesNothing("@qxSDK:drawBorder"),
        changesNothing("qxSDK.drawBorder"),
        changesNothing(" @qxSDK.drawBorder"),
        changesNothing("@qxSDK"),
        changesNothing("@qxSDK."),
        changesNothing("@qxSDK.nothing 1"),
        changesNothing("@qxSDK.xpos 50"),
        changesNothing("@qxSDK.width 200"),
        changesNothing("@qxSDK.alwaysOnTopx false"),
        changesNothing("@other.drawBorder"),
        changesNothing("@QXShowPlugins"), // nothing was hidden
        changesNothing(""),

        // The actions: neither saves, places nor rebuilds the menu.
        runs("@qxSDK.About", 1, 0),
        runs("@qxsdk.ABOUT", 1, 0),
        runs("@qxSDK.About more words", 1, 0),
        runs("@qxSDK.About   ", 1, 0),
        runs("@qxSDK.editRC", 0, 1),
        runs("@QXSDK.EDITRC now please", 0, 1),
    };
    for (const CommandCase &c : cases) {
        for (bool viaHost : { false, true }) {
            // The host takes texts of 1 to 1023 bytes only.
            if (viaHost && (c.command.empty() || c.command.size() > HOST_COMMAND_MAX))
                continue;
            SCOPED_TRACE(std::string(viaHost ? "through the host: \"" : "sent: \"") +
                         c.command.substr(0, 60) + "\"");
            runCommandCase(c, viaHost);
            unloadPlugin();
            DeleteFileA(settingsPath().c_str());
            hostResetRecords();
        }
    }
}

// The always-on-top key is written with the command word's capital T and read with a small
// t; the host matches keys without regard to case, so a reload and a fresh load read it back.
TEST_F(PluginTest, AlwaysOnTopIsSavedUnderItsCommandWordAndReadBack)
{
    const char *const files[] = {
        "",
        "qxsdk.alwaysOntop: true\n",
        "qxsdk.xpos: 20\nqxsdk.alwaysOntop: true\nqxsdk.ypos: 30\n",
    };
    for (const char *file : files) {
        SCOPED_TRACE(std::string("file: ") + file);
        if (*file)
            writeSettings(file);
        ASSERT_EQ(startPlugin(), 0);
        HWND window = pluginWindow();
        ASSERT_NE(window, (HWND)NULL);
        ASSERT_TRUE(isTopmost(window));

        hostCommand("@qxSDK.alwaysOnTop false");

        std::string text = readSettings();
        std::string value;
        EXPECT_TRUE(findSetting(text, "qxsdk.alwaysOnTop:", &value)) << text;
        EXPECT_EQ(value, "false");
        EXPECT_FALSE(findSetting(text, "qxsdk.alwaysOntop:", NULL)) << text;
        EXPECT_EQ(linesOfKey(text, "qxsdk.alwaysOnTop:"), 1) << text;
        EXPECT_FALSE(isTopmost(window));

        hostReload();
        EXPECT_FALSE(isTopmost(window));
        EXPECT_EQ(shownValue(rightClickMenu(), "Always On Top"), "false");

        unloadPlugin();
        ASSERT_EQ(startPlugin(), 0);
        window = pluginWindow();
        ASSERT_NE(window, (HWND)NULL);
        EXPECT_FALSE(isTopmost(window));
        EXPECT_EQ(shownValue(rightClickMenu(), "Always On Top"), "false");

        // Toggled back on, the same line changes and is read back too.
        hostCommand("@qxSDK.alwaysOnTop");
        EXPECT_TRUE(isTopmost(window));
        hostReload();
        EXPECT_TRUE(isTopmost(window));
        EXPECT_EQ(shownValue(rightClickMenu(), "Always On Top"), "true");
        text = readSettings();
        EXPECT_TRUE(findSetting(text, "qxsdk.alwaysOnTop:", &value)) << text;
        EXPECT_EQ(value, "true");
        EXPECT_EQ(linesOfKey(text, "qxsdk.alwaysOnTop:"), 1) << text;
        unloadPlugin();
        DeleteFileA(settingsPath().c_str());
    }
}

// Options the docked menu leaves out still work as commands: stored and saved at once, they
// take effect when the window floats again.
TEST_F(PluginTest, CommandsWhileDockedTakeEffectWhenTheWindowFloats)
{
    struct Change {
        const char *command;
        const char *key;
        const char *saved;
    };
    const struct {
        const char *name;
        const char *file;
        bool dockByCommand;             // start floating, then "useSlit true"
        std::vector<Change> changes;    // while docked
        bool topmost;                   // once floating again
        int alpha;
        bool hidesWithPlugins;
    } cases[] = {
        { "nothing changed while docked", "", false, {}, true, 255, true },
        { "alwaysOnTop false", "", false,
          { { "@qxSDK.alwaysOnTop false", "qxsdk.alwaysOnTop:", "false" } }, false, 255, true },
        // Topmost when it docked: the slit gives that back, the setting takes it away.
        { "alwaysOnTop false, docked from the topmost band", "qxsdk.useSlit: false\n", true,
          { { "@qxSDK.alwaysOnTop false", "qxsdk.alwaysOnTop:", "false" } }, false, 255, true },
        { "alwaysOnTop true, docked from the normal band",
          "qxsdk.useSlit: false\nqxsdk.alwaysOntop: false\n", true,
          { { "@qxSDK.alwaysOnTop true", "qxsdk.alwaysOnTop:", "true" } }, true, 255, true },
        { "transparency", "", false,
          { { "@qxSDK.alphaEnabled true", "qxsdk.alphaEnabled:", "true" },
            { "@qxSDK.alphaValue 100", "qxsdk.alphaValue:", "100" } }, true, 100, true },
        { "plug-in toggle and snapping off", "", false,
          { { "@qxSDK.pluginToggle false", "qxsdk.pluginToggle:", "false" },
            { "@qxSDK.snapWindow false", "qxsdk.snapWindow:", "false" } }, true, 255, false },
    };
    const std::vector<std::string> docked = { "Draw Border", "Use Slit" };
    const std::vector<std::string> floating = { "Draw Border", "Use Slit", "Always On Top",
                                                "Snap To Edges", "Toggle With Plugins",
                                                "Transparency", "Alpha Value" };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            startHost();
            ASSERT_TRUE(hostSlitStart());
            if (*c.file)
                writeSettings(c.file);
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            if (c.dockByCommand) {
                ASSERT_EQ(parentWindow(window), (HWND)NULL);
                hostCommand("@qxSDK.useSlit true");
            }
            ASSERT_EQ(parentWindow(window), hostSlitWindow());

            for (const Change &change : c.changes) {
                SCOPED_TRACE(change.command);
                hostResetRecords();
                hostCommand(change.command);
                std::string saved;
                EXPECT_TRUE(findSetting(readSettings(), change.key, &saved)) << readSettings();
                EXPECT_EQ(saved, change.saved);
                // Still docked and opaque; the slit lays the column out again; the refreshed menu
                // still leaves the floating options out.
                EXPECT_EQ(parentWindow(window), hostSlitWindow());
                EXPECT_EQ(dockedWindows(), std::vector<HWND>{ window });
                EXPECT_EQ(windowAlpha(window), 255);
                EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_RELAYOUT), 1);
                EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_DOCK), 0);
                EXPECT_EQ(configLabels(hostLastMenu()), docked);
            }
            // The plug-in's hide command does nothing while docked.
            hostCommand("@QXHidePlugins");
            EXPECT_TRUE(isVisible(window));

            hostCommand("@qxSDK.useSlit false");
            EXPECT_EQ(parentWindow(window), (HWND)NULL);
            EXPECT_TRUE(dockedWindows().empty());
            EXPECT_EQ(isTopmost(window), c.topmost);
            EXPECT_EQ(windowAlpha(window), c.alpha);
            EXPECT_EQ(configLabels(hostLastMenu()), floating);

            hostCommand("@QXHidePlugins");
            EXPECT_EQ(isVisible(window), !c.hidesWithPlugins);
            unloadPlugin();
            DeleteFileA(settingsPath().c_str());
        });
    }
}

// A docked value command re-applies the docked placement; an action leaves the slit alone.
TEST_F(PluginTest, DockedValueCommandsRelayOutTheSlitAndActionsDoNot)
{
    startHost();
    ASSERT_TRUE(hostSlitStart());
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    ASSERT_EQ(parentWindow(window), hostSlitWindow());

    const struct { const char *command; int relayouts; int menus; } commands[] = {
        { "@qxSDK.useSlit true", 1, 1 },      // unchanged: placed again all the same
        { "@qxSDK.drawBorder", 1, 1 },
        { "@qxSDK.windowText docked", 1, 1 },
        { "@qxSDK.About", 0, 0 },
        { "@qxSDK.editRC", 0, 0 },
        { "@qxSDK.unknown", 0, 0 },
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.command);
        RECT rect = windowRect(window);
        hostResetRecords();
        hostCommand(c.command);
        EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_RELAYOUT), c.relayouts);
        EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_DOCK), 0);
        EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_UNDOCK), 0);
        EXPECT_EQ(hostRecords.showMenuCount, c.menus);
        EXPECT_EQ(parentWindow(window), hostSlitWindow());
        EXPECT_EQ(windowRect(window), rect);
    }
}

// "Edit Settings": a Tessik-flavoured host is asked to open the file; any other host's editor
// is started by the plug-in with the file, quoted, as its argument.
TEST_F(PluginTest, EditSettingsOpensTheFileInTheEditor)
{
    const struct { bool tessik; const char *command; } cases[] = {
        { true, "@qxSDK.editRC" },
        { true, "@QXSDK.editrc with words" },
        { false, "@qxSDK.editRC" },
        { false, "@qxsdk.EDITRC with words" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tessik ? "Tessik: " : "other host: ") + c.command);
        checkRow([&] {
            rig.options.tessik = c.tessik;
            snprintf(rig.options.editor, sizeof rig.options.editor, "%s", "C:\\Tools\\Edit It.exe");
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            hostResetRecords();

            hostCommand(c.command);

            if (c.tessik) {
                ASSERT_EQ(hostRecords.editorCount, 1);
                EXPECT_EQ(std::string(hostRecords.editors[0].path), settingsPath());
                EXPECT_EQ(hostRecords.executeCount, 0);
                // The message as the host received it: wParam -1 (all bits).
                std::vector<SequenceRow> seen;
                for (const SequenceRow &row : hostMessageRows())
                    if (row.a == HOST_MSG_OPEN_EDITOR)
                        seen.push_back(row);
                EXPECT_SEQUENCE(seen, { { "main", HOST_MSG_OPEN_EDITOR, (INT_PTR)-1, 0, "",
                                          CHECK_A | CHECK_B } });
            } else {
                ASSERT_EQ(hostRecords.executeCount, 1);
                const HostExecuteRecord &run = hostRecords.executes[0];
                EXPECT_EQ(run.owner, (HWND)NULL);
                EXPECT_STREQ(run.verb, "");
                EXPECT_STREQ(run.program, "C:\\Tools\\Edit It.exe");
                EXPECT_EQ(std::string(run.arguments), "\"" + settingsPath() + "\"");
                EXPECT_STREQ(run.directory, "");
                EXPECT_EQ(run.show, SW_SHOWNORMAL);
                EXPECT_FALSE(run.quiet);
                EXPECT_EQ(hostRecords.editorCount, 0);
                EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_MAIN, HOST_MSG_OPEN_EDITOR), 0);
            }
            // An action: no file, no menu, no placement.
            EXPECT_FALSE(fileExists(settingsPath()));
            EXPECT_EQ(hostRecords.showMenuCount, 0);
            EXPECT_TRUE(pluginCalls.messageBoxes.empty());
            unloadPlugin();
            hostCoreStop();
            hostResetRecords();
        });
    }
}

// A real editor started for "Edit Settings" gets the settings file as its one argument,
// whatever spaces or signs the folders' names hold.
TEST_F(PluginTest, EditSettingsHandsTheEditorThePathAsOneArgument)
{
    const std::string editor = exeFolder() + "\\editor_recorder.exe";
    ASSERT_TRUE(fileExists(editor)) << editor;
    const char *folders[] = { "set with spaces", "plain", "Rock & Roll (2)", "  two  spaces" };
    int number = 0;
    for (const char *folder : folders) {
        SCOPED_TRACE(folder);
        rig.settingsFolder = testPath(folder);
        ASSERT_TRUE(makeFolder(rig.settingsFolder));
        snprintf(rig.options.settingsFolder, sizeof rig.options.settingsFolder, "%s",
                 rig.settingsFolder.c_str());
        snprintf(rig.options.editor, sizeof rig.options.editor, "%s", editor.c_str());
        rig.options.executeAction = hostExecuteWithShell;
        rig.options.tessik = false;
        const std::string record = testPath("editor-" + std::to_string(++number) + ".txt");
        SetEnvironmentVariableA("QX_EDITOR_RECORD", record.c_str());
        ASSERT_EQ(startPlugin(), 0);

        hostCommand("@qxSDK.editRC");

        EXPECT_TRUE(waitFor("the editor's record", [&] { return !readFile(record).empty(); }));
        EXPECT_EQ(readFile(record), "arguments: 1\n" + settingsPath() + "\n");
        SetEnvironmentVariableA("QX_EDITOR_RECORD", NULL);
        unloadPlugin();
        hostCoreStop();
        hostResetRecords();
    }
}

// "@QXHidePlugins", a whole text in any letter case, hides a floating window that follows the
// plug-ins; "@QXShowPlugins" then shows it again.
TEST_F(PluginTest, HidePluginsHidesOnlyAFloatingWindowThatFollowsThePlugins)
{
    const struct {
        const char *name;
        bool slit;
        const char *file;
        const char *command;
        bool hides;
    } cases[] = {
        { "floating", false, "", "@QXHidePlugins", true },
        { "lower case", false, "", "@qxhideplugins", true },
        { "upper case", false, "", "@QXHIDEPLUGINS", true },
        { "floating beside a slit", true, "qxsdk.useSlit: false\n", "@QXHidePlugins", true },
        { "more words", false, "", "@QXHidePlugins x", false },
        { "a trailing space", false, "", "@QXHidePlugins ", false },
        { "a leading space", false, "", " @QXHidePlugins", false },
        { "longer", false, "", "@QXHidePluginsX", false },
        { "shorter", false, "", "@QXHidePlugin", false },
        { "as a plug-in command", false, "", "@qxSDK.QXHidePlugins", false },
        { "toggle off", false, "qxsdk.pluginToggle: false\n", "@QXHidePlugins", false },
        { "docked", true, "", "@QXHidePlugins", false },
        { "docked, toggle off", true, "qxsdk.pluginToggle: false\n", "@QXHidePlugins", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            ASSERT_TRUE(startHostWithSlit(c.slit));
            if (*c.file)
                writeSettings(c.file);
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            ASSERT_TRUE(isVisible(window));
            RECT rect = windowRect(window);
            std::string file = readSettings();

            hostCommand(c.command);

            EXPECT_EQ(isVisible(window), !c.hides);
            EXPECT_EQ(IsWindowVisible(window) != 0, !c.hides);
            EXPECT_EQ(windowRect(window), rect);
            EXPECT_EQ(readSettings(), file);
            EXPECT_EQ(hostRecords.showMenuCount, 0);

            hostCommand("@QXShowPlugins");
            EXPECT_TRUE(isVisible(window));
            EXPECT_EQ(windowRect(window), rect);
            unloadPlugin();
            DeleteFileA(settingsPath().c_str());
            hostResetRecords();
        });
    }
}

// "@QXShowPlugins" shows the window when this plug-in hid it, and at no other time.
TEST_F(PluginTest, ShowPluginsShowsOnlyWhatThisPluginHid)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);

    const char *const TEST_HIDES = "(the test hides the window)";
    const char *const TEST_SHOWS = "(the test shows the window)";
    const struct { const char *step; bool visible; } steps[] = {
        { TEST_HIDES, false },
        { "@QXShowPlugins", false },          // hidden by someone else
        { TEST_SHOWS, true },
        { "@QXHidePlugins", false },
        { "@QXShowPlugins x", false },        // whole texts only
        { "@QXShowPlugins ", false },
        { "@QXShowPluginsX", false },
        { "@qxshowplugins", true },
        { "@QXShowPlugins", true },           // nothing left to show
        { TEST_HIDES, false },
        { "@QXShowPlugins", false },          // shown once already: no longer this plug-in's
        { TEST_SHOWS, true },
        { "@QXHidePlugins", false },
        { "@QXHidePlugins", false },
        { "@QXSHOWPLUGINS", true },           // hidden twice, shown once
        { "@QXHidePlugins", false },
        { TEST_SHOWS, true },                 // shown meanwhile by someone else...
        { TEST_HIDES, false },
        { "@QXShowPlugins", true },           // ...it is still this plug-in's hiding
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        SCOPED_TRACE(std::to_string(i) + ": " + steps[i].step);
        if (steps[i].step == TEST_HIDES)
            ShowWindow(window, SW_HIDE);
        else if (steps[i].step == TEST_SHOWS)
            ShowWindow(window, SW_SHOWNA);
        else
            hostCommand(steps[i].step);
        pumpMessages();
        EXPECT_EQ(isVisible(window), steps[i].visible);
    }
}

// Placements and setting changes of the plug-in's own never show a window that is hidden.
TEST_F(PluginTest, OwnChangesNeverShowAHiddenWindow)
{
    const struct { const char *name; bool byPlugin; } hiders[] = {
        { "hidden by @QXHidePlugins", true },
        { "hidden by the test", false },
    };
    for (const auto &hider : hiders) {
        SCOPED_TRACE(hider.name);
        checkRow([&] {
            startHost();
            ASSERT_TRUE(hostSlitStart());
            writeSettings("qxsdk.useSlit: false\n");
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            if (hider.byPlugin)
                hostCommand("@QXHidePlugins");
            else
                ShowWindow(window, SW_HIDE);
            ASSERT_FALSE(isVisible(window));
            size_t mark = pluginCalls.log.size();

            const char *const changes[] = {
                "@qxSDK.drawBorder", "@qxSDK.alwaysOnTop false", "@qxSDK.alwaysOnTop true",
                "@qxSDK.alphaEnabled true", "@qxSDK.alphaValue 50", "@qxSDK.alphaEnabled false",
                "@qxSDK.snapWindow", "@qxSDK.windowText still hidden", "@qxSDK.pluginToggle false",
                "@qxSDK.pluginToggle true", "@qxSDK.useSlit true", "@qxSDK.drawBorder",
                "@qxSDK.useSlit false", "@qxSDK.About", "@qxSDK.editRC", "reload", "reload moved",
                "move loop",
            };
            for (const char *change : changes) {
                SCOPED_TRACE(change);
                std::string step = change;
                if (step == "reload") {
                    hostReload();
                } else if (step == "reload moved") {
                    writeSettings("qxsdk.useSlit: false\nqxsdk.xpos: 200\nqxsdk.ypos: 150\n");
                    hostReload();
                    EXPECT_EQ(windowRect(window), makeRect(200, 150, 80, 40));
                } else if (step == "move loop") {
                    // The end of a move or size loop places the window again.
                    SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
                    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
                    pumpMessages();
                } else {
                    hostCommand(step);
                }
                EXPECT_FALSE(isVisible(window));
                EXPECT_FALSE(IsWindowVisible(window));
            }
            // The plug-in showed nothing itself meanwhile.
            for (const SequenceRow &row : logRows(mark, { "ShowWindow" }))
                EXPECT_EQ(row.b, SW_HIDE) << describeRow(row, CHECK_A | CHECK_B);

            hostCommand("@QXShowPlugins");
            EXPECT_EQ(isVisible(window), hider.byPlugin);
            unloadPlugin();
            DeleteFileA(settingsPath().c_str());
            hostResetRecords();
        });
    }
}

// Pointers that are no text are ignored by every plug-in (the conformance tests); this one's
// readable texts that end right at the edge of memory work.
TEST_F(PluginTest, CommandTextsAtTheEdgeOfMemoryWork)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    const std::string command = "@qxSDK.drawBorder false";
    const std::string withNul(command.c_str(), command.size() + 1);
    const size_t page = pageSize();

    enum Kind { NUL_AT_REGION_END, ACROSS_TWO_REGIONS, READ_ONLY };
    const struct { const char *name; Kind kind; } cases[] = {
        { "NUL as the region's last byte", NUL_AT_REGION_END },
        { "a text across two regions", ACROSS_TWO_REGIONS },
        { "a read-only page", READ_ONLY },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            const int menus = hostRecords.showMenuCount;
            PageBlock pages = { NULL, 0 };
            const char *text = NULL;
            switch (c.kind) {
            case NUL_AT_REGION_END:
                text = placeAtPageEnd(&pages, withNul, PAGE_READWRITE, PAGE_NOACCESS);
                break;
            case ACROSS_TWO_REGIONS: {
                // The first page writable, the second read-only: two regions, one text.
                text = placeAtPageEnd(&pages, "@qxSDK.drawBorder", PAGE_READWRITE,
                                      PAGE_READWRITE);
                ASSERT_NE(text, (const char *)NULL);
                const char *rest = " false";
                memcpy(pages.base + page, rest, strlen(rest) + 1);
                DWORD old;
                ASSERT_TRUE(VirtualProtect(pages.base + page, page, PAGE_READONLY, &old));
                break;
            }
            case READ_ONLY:
                text = placeAtPageEnd(&pages, withNul, PAGE_READONLY);
                break;
            }
            ASSERT_NE(text, (const char *)NULL);
            EXPECT_EQ(SendMessageA(window, HOST_MSG_COMMAND, 0, (LPARAM)text), 0);
            pumpMessages();

            EXPECT_EQ(pluginWindow(), window);
            EXPECT_TRUE(isVisible(window));
            std::string saved;
            EXPECT_TRUE(findSetting(readSettings(), "qxsdk.drawBorder:", &saved));
            EXPECT_EQ(saved, "false");
            EXPECT_EQ(hostRecords.showMenuCount, menus + 1);
            releasePages(&pages);
            DeleteFileA(settingsPath().c_str());
        });
    }
    // Still answering commands.
    hostCommand("@qxSDK.windowText alive");
    EXPECT_EQ(shownValue(hostLastMenu(), "Display Text"), "alive");
}
