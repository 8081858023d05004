// The settings the plug-in reads at start: every key with its default, each key on its own (so
// that two crossed keys show), and the window text's limit. Values show in the real window and
// in the configuration menu the plug-in builds from its state.
#include "plugin_fixture.h"

#include <functional>

// What a floating window shows of its settings.
struct Seen {
    RECT        rect;
    bool        topmost;
    int         alpha;          // the window's layered alpha
    bool        border;         // the menu's ticks and values from here on
    bool        onTop;
    bool        snap;
    bool        toggle;
    bool        transparency;
    // The configured number, which differs from alpha while transparency is off: a file holding
    // only alphaValue 100 gives 100 here and 255 in alpha.
    int         alphaValue;
    std::string text;
};

// A missing item is reported under its label and then counts as unticked, so the remaining items
// are still looked at.
static bool ticked(const Menu *menu, const char *label)
{
    const MenuItem *item = findMenuItem(menu, label);
    EXPECT_NE(item, (const MenuItem *)NULL) << label;
    return item && item->ticked;
}

// Reads the window's own state first and then opens the menu by a right click, so the plug-in must
// already be started. Without a window it records a failure and returns a zeroed Seen.
static Seen observe(void)
{
    Seen seen = {};
    HWND window = pluginWindow();
    EXPECT_NE(window, (HWND)NULL);
    if (!window)
        return seen;
    seen.rect = windowRect(window);
    seen.topmost = isTopmost(window);
    seen.alpha = windowAlpha(window);
    const Menu *menu = rightClickMenu();
    EXPECT_NE(menu, (const Menu *)NULL);
    seen.border = ticked(menu, "Draw Border");
    seen.onTop = ticked(menu, "Always On Top");
    seen.snap = ticked(menu, "Snap To Edges");
    seen.toggle = ticked(menu, "Toggle With Plugins");
    seen.transparency = ticked(menu, "Transparency");
    const MenuItem *alpha = findMenuItem(menu, "Alpha Value");
    seen.alphaValue = alpha ? alpha->value : -1;
    const MenuItem *text = findMenuItem(menu, "Display Text");
    seen.text = text ? text->text : "<no item>";
    return seen;
}

// The baseline the table rows start from. Alpha is 255 beside an alphaValue of 192 because the
// value takes effect only once transparency is on.
static Seen defaults(void)
{
    Seen seen = {};
    seen.rect = makeRect(10, 10, 80, 40);
    seen.topmost = true;
    seen.alpha = 255;
    seen.border = true;
    seen.onTop = true;
    seen.snap = true;
    seen.toggle = true;
    seen.transparency = false;
    seen.alphaValue = 192;
    seen.text = "qxSDK 0.2";
    return seen;
}

// Compares field by field without stopping, so one run shows every setting that differs. A field
// added to Seen goes unchecked until it gets a line here.
static void expectSeen(const Seen &actual, const Seen &expected)
{
    EXPECT_EQ(actual.rect, expected.rect);
    EXPECT_EQ(actual.topmost, expected.topmost);
    EXPECT_EQ(actual.alpha, expected.alpha);
    EXPECT_EQ(actual.border, expected.border);
    EXPECT_EQ(actual.onTop, expected.onTop);
    EXPECT_EQ(actual.snap, expected.snap);
    EXPECT_EQ(actual.toggle, expected.toggle);
    EXPECT_EQ(actual.transparency, expected.transparency);
    EXPECT_EQ(actual.alphaValue, expected.alphaValue);
    EXPECT_EQ(actual.text, expected.text);
}

TEST_F(PluginTest, DefaultsWithoutASettingsFile)
{
    // The defaults prove something only if no file supplies them, so its absence is a
    // precondition; the same check after the start shows that none was created.
    ASSERT_FALSE(fileExists(settingsPath()));
    ASSERT_EQ(startPlugin(), 0);

    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    expectSeen(observe(), defaults());
    EXPECT_TRUE(isVisible(window));
    EXPECT_EQ(parentWindow(window), (HWND)NULL);
    // The window is not layered at all here, so the alpha of 255 compared above stands for plain
    // opaque.
    EXPECT_FALSE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    // Reading never writes.
    EXPECT_FALSE(fileExists(settingsPath()));

    // It hides with the other plug-ins.
    hostCommand("@QXHidePlugins");
    // This relies on pluginToggle being on by default;
    // PluginToggleOffKeepsTheWindowWhenPluginsHide covers the opposite setting.
    EXPECT_FALSE(isVisible(window));
}

TEST_F(PluginTest, DefaultsDockIntoTheHostsSlit)
{
    // Must be set before startPlugin(). The test above leaves it alone and gets a window without a
    // parent, although useSlit is at its default in both.
    rig.options.slit = true;
    ASSERT_EQ(startPlugin(), 0);

    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(parentWindow(window), hostSlitWindow());
    EXPECT_EQ(dockedWindows(), std::vector<HWND>{ window });
    // Only the size is compared: where a docked window sits is a matter for the slit, not for xpos
    // and ypos.
    RECT rect = windowRect(window);
    EXPECT_EQ(rect.right - rect.left, 80);
    EXPECT_EQ(rect.bottom - rect.top, 40);
    EXPECT_EQ(windowAlpha(window), 255);

    const Menu *menu = rightClickMenu();
    ASSERT_NE(menu, (const Menu *)NULL);
    const MenuItem *config = findMenuItem(menu, "Configuration");
    ASSERT_NE(config, (const MenuItem *)NULL);
    // The whole submenu is compared in order, so an extra, lost or moved item fails as well as a
    // wrong one.
    EXPECT_SEQUENCE(menuRows(config->submenu), {
        { "item", 1, 0, 0, "Draw Border", CHECK_A | CHECK_TEXT },
        { "item", 1, 0, 0, "Use Slit", CHECK_A | CHECK_TEXT },
    });
    const MenuItem *text = findMenuItem(menu, "Display Text");
    ASSERT_NE(text, (const MenuItem *)NULL);
    EXPECT_STREQ(text->text, "qxSDK 0.2");
}

// Each row states only its difference from defaults(), and every other field must keep its
// default. With xpos 200 the rectangle must be at (200, 10); if the two position keys were crossed
// it would be at (10, 200).
TEST_F(PluginTest, EachSettingIsReadFromTheFile)
{
    const struct {
        const char *file;
        std::function<void(Seen &)> change;
    } cases[] = {
        { "qxsdk.xpos: 200\n",        [](Seen &s) { s.rect = makeRect(200, 10, 80, 40); } },
        { "qxsdk.ypos: 150\n",        [](Seen &s) { s.rect = makeRect(10, 150, 80, 40); } },
        { "qxsdk.width: 120\n",       [](Seen &s) { s.rect = makeRect(10, 10, 120, 40); } },
        { "qxsdk.height: 30\n",       [](Seen &s) { s.rect = makeRect(10, 10, 80, 30); } },
        { "qxsdk.alphaEnabled: true\n",
          [](Seen &s) { s.transparency = true; s.alpha = 192; } },
        { "qxsdk.alphaValue: 100\n",  [](Seen &s) { s.alphaValue = 100; } },
        { "qxsdk.alwaysOntop: false\n", [](Seen &s) { s.onTop = false; s.topmost = false; } },
        // As the command writes it: the host's keys do not depend on letter case.
        { "qxsdk.alwaysOnTop: false\n", [](Seen &s) { s.onTop = false; s.topmost = false; } },
        { "qxsdk.drawBorder: false\n",  [](Seen &s) { s.border = false; } },
        { "qxsdk.snapWindow: false\n",  [](Seen &s) { s.snap = false; } },
        { "qxsdk.pluginToggle: false\n", [](Seen &s) { s.toggle = false; } },
        { "qxsdk.windowText: Hello there\n", [](Seen &s) { s.text = "Hello there"; } },
        { "qxsdk.windowText:\n",      [](Seen &s) { s.text = ""; } },
        { "qxsdk.xpos: 300\nqxsdk.ypos: 200\nqxsdk.width: 60\nqxsdk.height: 25\n"
          "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 64\nqxsdk.alwaysOntop: false\n"
          "qxsdk.drawBorder: false\nqxsdk.snapWindow: false\nqxsdk.pluginToggle: false\n"
          "qxsdk.useSlit: false\nqxsdk.windowText: every key\n",
          [](Seen &s) {
              // The numbers 300, 200, 60, 25 and 64 differ from each other and from the defaults,
              // so any two swapped keys show. Alpha equals alphaValue because this row also turns
              // transparency on. The row's useSlit has no field in Seen.
              s.rect = makeRect(300, 200, 60, 25);
              s.transparency = true;
              s.alphaValue = 64;
              s.alpha = 64;
              s.onTop = false;
              s.topmost = false;
              s.border = false;
              s.snap = false;
              s.toggle = false;
              s.text = "every key";
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // A failed ASSERT returns only from the lambda, so unloadPlugin() below still runs and the
        // next row starts with a fresh load.
        checkRow([&] {
            writeSettings(c.file);
            ASSERT_EQ(startPlugin(), 0);
            Seen expected = defaults();
            c.change(expected);
            expectSeen(observe(), expected);
        });
        unloadPlugin();
    }
}

// The same command hides the window when the setting is left at its default, so the file's line
// alone makes the difference.
TEST_F(PluginTest, PluginToggleOffKeepsTheWindowWhenPluginsHide)
{
    writeSettings("qxsdk.pluginToggle: false\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);

    hostCommand("@QXHidePlugins");

    EXPECT_TRUE(isVisible(window));
}

TEST_F(PluginTest, WindowTextIsKeptUpToNinetyNineCharacters)
{
    // The characters past the limit differ from those before it: the 100th is an X after 99 h's,
    // and the 51 Y's begin at the 100th place. A text cut one character late therefore differs in
    // content as well as length.
    const std::string ninetyNine(99, 'n');
    const std::string hundred = std::string(99, 'h') + "X";
    const std::string long150 = std::string(99, 'l') + std::string(51, 'Y');
    const struct { const char *name; std::string value; std::string shown; } cases[] = {
        { "empty", "", "" },
        { "one", "a", "a" },
        { "99 characters", ninetyNine, ninetyNine },
        { "100 characters", hundred, hundred.substr(0, 99) },
        { "150 characters", long150, long150.substr(0, 99) },
        { "inner and trailing spaces", "two  words  ", "two  words  " },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            // The newline follows the value directly, so the two trailing spaces of the last case
            // really are in the file and must survive the reading.
            writeSettings("qxsdk.windowText: " + c.value + "\n");
            ASSERT_EQ(startPlugin(), 0);
            const MenuItem *text = findMenuItem(rightClickMenu(), "Display Text");
            ASSERT_NE(text, (const MenuItem *)NULL);
            EXPECT_EQ(std::string(text->text), c.shown);
        });
        unloadPlugin();
    }
}
