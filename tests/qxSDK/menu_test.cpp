// The configuration menu the plug-in describes to the host: the host menu calls in their
// order and the tree the host keeps, in each mode (no slit, docked, floating beside a slit),
// rebuilt with the current values after every change, and each item's command doing what the
// item shows.
#include "menu_view.h"

#include <string>
#include <vector>

static const unsigned ALL = CHECK_A | CHECK_B | CHECK_C | CHECK_TEXT;

// One entry of the configuration submenu: a ticked item, or the int item with its value.
struct ConfigEntry {
    const char *label;
    const char *command;
    bool        isInt;
    int         value;   // the tick (0 or 1), or the int item's value
};

static const ConfigEntry DRAW_BORDER   = { "Draw Border", "@qxSDK.drawBorder", false, 1 };
static const ConfigEntry USE_SLIT      = { "Use Slit", "@qxSDK.useSlit", false, 1 };
static const ConfigEntry USE_SLIT_OFF  = { "Use Slit", "@qxSDK.useSlit", false, 0 };
static const ConfigEntry ON_TOP        = { "Always On Top", "@qxSDK.alwaysOnTop", false, 1 };
static const ConfigEntry SNAP          = { "Snap To Edges", "@qxSDK.snapWindow", false, 1 };
static const ConfigEntry TOGGLE        = { "Toggle With Plugins", "@qxSDK.pluginToggle", false, 1 };
static const ConfigEntry TRANSPARENCY  = { "Transparency", "@qxSDK.alphaEnabled", false, 0 };
static const ConfigEntry ALPHA_VALUE   = { "Alpha Value", "@qxSDK.alphaValue", true, 192 };

static const std::vector<ConfigEntry> NO_SLIT_ENTRIES = {
    DRAW_BORDER, ON_TOP, SNAP, TOGGLE, TRANSPARENCY, ALPHA_VALUE
};
static const std::vector<ConfigEntry> DOCKED_ENTRIES = { DRAW_BORDER, USE_SLIT };
static const std::vector<ConfigEntry> DOCKED_CHANGED_ENTRIES = {
    { "Draw Border", "@qxSDK.drawBorder", false, 0 }, USE_SLIT
};
static const std::vector<ConfigEntry> FLOATING_ENTRIES = {
    DRAW_BORDER, USE_SLIT_OFF, ON_TOP, SNAP, TOGGLE, TRANSPARENCY, ALPHA_VALUE
};

static SequenceRow call(const char *name, INT_PTR a, const std::string &text, INT_PTR b = 0,
                        INT_PTR c = 0)
{
    return { name, a, b, c, text, ALL };
}

// The main menu's entries after the configuration submenu, in their order: the host call
// that makes each, and what the host keeps of it. Both expectations below come from here.
struct MainEntry {
    const char *call;      // the host function the plug-in calls
    INT_PTR     callValue; // its value argument
    const char *kept;      // the row the host's tree shows (see treeRows)
    const char *label;     // null for the separator
    const char *command;
    bool        showsText; // the entry carries the window's text
};

static const MainEntry MAIN_ENTRIES[] = {
    { "MakeMenuItemString", 0, "string",    "Display Text",  "@qxSDK.windowText", true },
    { "MakeMenuNOP",        1, "separator", NULL,            NULL,                false },
    { "MakeMenuItem",       0, "item",      "Edit Settings", "@qxSDK.editRC",     false },
    { "MakeMenuItem",       0, "item",      "About",         "@qxSDK.About",      false },
};

// "label / command", with " / text" when the entry shows the text; empty for the separator.
static std::string entryText(const MainEntry &entry, const std::string &text)
{
    if (!entry.label)
        return "";
    std::string shown = std::string(entry.label) + " / " + entry.command;
    return entry.showsText ? shown + " / " + text : shown;
}

// The host menu calls of one build: both menus named with the popup flag, the configuration
// items, the submenu as the main menu's first entry, then the main menu's own entries.
static std::vector<SequenceRow> expectedCalls(bool popup, const std::vector<ConfigEntry> &config,
                                              const std::string &text)
{
    std::vector<SequenceRow> rows = {
        call("MakeNamedMenu", popup, "qxSDK_IDMain / qxSDK"),
        call("MakeNamedMenu", popup, "qxSDK_IDConfig / Configuration"),
    };
    for (const ConfigEntry &entry : config) {
        std::string where = std::string("qxSDK_IDConfig / ") + entry.label + " / " + entry.command;
        rows.push_back(entry.isInt ? call("MakeMenuItemInt", entry.value, where, 0, 255)
                                   : call("MakeMenuItem", entry.value, where));
    }
    rows.push_back(call("MakeSubmenu", 0, "qxSDK_IDMain / Configuration / qxSDK_IDConfig"));
    for (const MainEntry &entry : MAIN_ENTRIES) {
        std::string shown = entry.label ? entryText(entry, text) : "<null>";
        rows.push_back(call(entry.call, entry.callValue, "qxSDK_IDMain / " + shown));
    }
    rows.push_back(call("ShowMenu", 0, "qxSDK_IDMain"));
    return rows;
}

// The same menu as the host keeps it (see treeRows).
static std::vector<SequenceRow> expectedTree(bool popup, const std::vector<ConfigEntry> &config,
                                             const std::string &text)
{
    std::vector<SequenceRow> rows = {
        call("menu", popup, "qxSDK_IDMain / qxSDK"),
        call("submenu", 0, "Configuration / "),
        call("menu", popup, "qxSDK_IDConfig / Configuration"),
    };
    for (const ConfigEntry &entry : config) {
        std::string item = std::string(entry.label) + " / " + entry.command;
        rows.push_back(entry.isInt ? call("int", entry.value, item, 0, 255)
                                   : call("item", entry.value, item));
    }
    rows.push_back(call("end", 0, ""));
    for (const MainEntry &entry : MAIN_ENTRIES)
        rows.push_back(call(entry.kept, 0, entryText(entry, text)));
    rows.push_back(call("end", 0, ""));
    return rows;
}

enum StartKind { START_BY_BEGIN_PLUGIN, START_BY_BEGIN_PLUGIN_EX_NULL_SLIT, START_BY_BEGIN_PLUGIN_EX_HOST_SLIT };

static int startBy(StartKind kind)
{
    switch (kind) {
    case START_BY_BEGIN_PLUGIN:   return startByBeginPlugin();
    case START_BY_BEGIN_PLUGIN_EX_NULL_SLIT: return startByBeginPluginEx(NULL);
    case START_BY_BEGIN_PLUGIN_EX_HOST_SLIT: return startPlugin();
    }
    return -1;
}

// Host running with or without its slit, the plug-in freshly loaded with the recorder on.
static void loadWithRecorder(bool slit)
{
    ASSERT_TRUE(startHostWithSlit(slit));
    loadPlugin();
    installMenuRecorder();
}

TEST_F(PluginTest, RightClickBuildsTheMenuOfTheMode)
{
    const struct {
        const char *name;
        bool        hostSlit;
        StartKind   start;
        const char *file;
        const std::vector<ConfigEntry> *config;
        const char *text;
    } modes[] = {
        { "beginPlugin: no slit", false, START_BY_BEGIN_PLUGIN, "", &NO_SLIT_ENTRIES, "qxSDK 0.2" },
        // What counts is the slit the plug-in was given, not whether the host has one.
        { "beginPluginEx with a null slit beside the host's slit", true, START_BY_BEGIN_PLUGIN_EX_NULL_SLIT, "",
          &NO_SLIT_ENTRIES, "qxSDK 0.2" },
        { "a slit, docked", true, START_BY_BEGIN_PLUGIN_EX_HOST_SLIT, "", &DOCKED_ENTRIES, "qxSDK 0.2" },
        { "a slit, floating", true, START_BY_BEGIN_PLUGIN_EX_HOST_SLIT, "qxsdk.useSlit: false\n",
          &FLOATING_ENTRIES, "qxSDK 0.2" },
        // Docked: the floating-only entries stay out whatever their values.
        { "docked with every value changed", true, START_BY_BEGIN_PLUGIN_EX_HOST_SLIT,
          "qxsdk.drawBorder: false\nqxsdk.alwaysOntop: false\nqxsdk.alphaEnabled: true\n"
          "qxsdk.windowText: Docked text\n",
          &DOCKED_CHANGED_ENTRIES, "Docked text" },
    };
    for (const auto &mode : modes) {
        SCOPED_TRACE(mode.name);
        checkRow([&] {
            if (*mode.file)
                writeSettings(mode.file);
            loadWithRecorder(mode.hostSlit);
            ASSERT_EQ(startBy(mode.start), 0);
            EXPECT_SEQUENCE(menuCalls, {}); // starting builds no menu
            EXPECT_EQ(hostRecords.showMenuCount, 0);

            const Menu *menu = rightClickMenu();

            EXPECT_SEQUENCE(menuCalls, expectedCalls(true, *mode.config, mode.text));
            EXPECT_SEQUENCE(treeRows(menu), expectedTree(true, *mode.config, mode.text));
            EXPECT_EQ(hostRecords.showMenuCount, 1);

            // Every click builds the same menu afresh, under the same ids.
            menuCalls.clear();
            menu = rightClickMenu();
            EXPECT_SEQUENCE(menuCalls, expectedCalls(true, *mode.config, mode.text));
            EXPECT_SEQUENCE(treeRows(menu), expectedTree(true, *mode.config, mode.text));
            EXPECT_EQ(hostRecords.showMenuCount, 2);
            unloadPlugin();
            hostResetRecords();
            DeleteFileA(settingsPath().c_str());
        });
    }
}

TEST_F(PluginTest, OnlyTheRightButtonReleaseOpensTheMenu)
{
    loadWithRecorder(false);
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);

    const UINT others[] = { WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_LBUTTONUP, WM_MBUTTONUP };
    for (UINT message : others)
        SendMessageA(window, message, 0, MAKELPARAM(5, 5));
    pumpMessages();
    EXPECT_SEQUENCE(menuCalls, {});

    EXPECT_EQ(SendMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5)), 0);
    EXPECT_SEQUENCE(menuCalls, expectedCalls(true, NO_SLIT_ENTRIES, "qxSDK 0.2"));
}

// After each value command the host gets the whole menu again with popup false, showing the
// value just set; a right-click afterwards shows all of them.
TEST_F(PluginTest, EachValueCommandRebuildsTheMenuWithTheNewValue)
{
    loadWithRecorder(false);
    ASSERT_EQ(startPlugin(), 0);

    const struct {
        const char *command;
        const char *label;
        const char *shown;
    } changes[] = {
        { "@qxSDK.drawBorder", "Draw Border", "false" },
        { "@qxSDK.alwaysOnTop false", "Always On Top", "false" },
        { "@qxSDK.snapWindow false", "Snap To Edges", "false" },
        { "@qxSDK.pluginToggle false", "Toggle With Plugins", "false" },
        { "@qxSDK.alphaEnabled true", "Transparency", "true" },
        { "@qxSDK.alphaValue 77", "Alpha Value", "77" },
        { "@qxSDK.windowText Changed  text ", "Display Text", "Changed  text " },
        // Unchanged values rebuild it all the same.
        { "@qxSDK.alphaValue 77", "Alpha Value", "77" },
        { "@qxSDK.drawBorder false", "Draw Border", "false" },
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.command);
        checkRow([&] {
            menuCalls.clear();
            int shown = hostRecords.showMenuCount;

            hostCommand(change.command);

            EXPECT_EQ(hostRecords.showMenuCount, shown + 1);
            const Menu *menu = hostLastMenu();
            ASSERT_NE(menu, (const Menu *)NULL);
            EXPECT_EQ(shownValue(menu, change.label), change.shown);
            // One whole build, both menus named with popup false.
            ASSERT_GE(menuCalls.size(), 2u);
            EXPECT_EQ(menuCalls[0].text, "qxSDK_IDMain / qxSDK");
            EXPECT_EQ(menuCalls[0].a, 0);
            EXPECT_EQ(menuCalls[1].text, "qxSDK_IDConfig / Configuration");
            EXPECT_EQ(menuCalls[1].a, 0);
            EXPECT_EQ(menuCalls.back().name, "ShowMenu");
            EXPECT_FALSE(menu->popup);
        });
    }

    const std::vector<ConfigEntry> changed = {
        { "Draw Border", "@qxSDK.drawBorder", false, 0 },
        { "Always On Top", "@qxSDK.alwaysOnTop", false, 0 },
        { "Snap To Edges", "@qxSDK.snapWindow", false, 0 },
        { "Toggle With Plugins", "@qxSDK.pluginToggle", false, 0 },
        { "Transparency", "@qxSDK.alphaEnabled", false, 1 },
        { "Alpha Value", "@qxSDK.alphaValue", true, 77 },
    };
    menuCalls.clear();
    hostCommand("@qxSDK.alphaValue 300"); // no range check in the menu either
    std::vector<ConfigEntry> wide = changed;
    wide.back().value = 300;
    EXPECT_SEQUENCE(menuCalls, expectedCalls(false, wide, "Changed  text "));

    menuCalls.clear();
    hostCommand("@qxSDK.alphaValue 77");
    const Menu *menu = rightClickMenu();
    // Two builds: the refresh after the command, then the right-click.
    std::vector<SequenceRow> both = expectedCalls(false, changed, "Changed  text ");
    std::vector<SequenceRow> click = expectedCalls(true, changed, "Changed  text ");
    both.insert(both.end(), click.begin(), click.end());
    EXPECT_SEQUENCE(menuCalls, both);
    EXPECT_SEQUENCE(treeRows(menu), expectedTree(true, changed, "Changed  text "));
}

// Docking and undocking change the menu in the very refresh that follows the command.
TEST_F(PluginTest, MenuFollowsDockingAtOnce)
{
    loadWithRecorder(true);
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    ASSERT_EQ(parentWindow(window), hostSlitWindow());

    const struct {
        const char *command;
        const std::vector<ConfigEntry> *config;
        bool docked;
    } steps[] = {
        { "@qxSDK.useSlit", &FLOATING_ENTRIES, false },
        { "@qxSDK.useSlit true", &DOCKED_ENTRIES, true },
        { "@qxSDK.useSlit false", &FLOATING_ENTRIES, false },
        { "@qxSDK.useSlit false", &FLOATING_ENTRIES, false },
        { "@qxSDK.useSlit", &DOCKED_ENTRIES, true },
        { "@qxSDK.useSlit true", &DOCKED_ENTRIES, true },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.command);
        menuCalls.clear();
        hostCommand(step.command);
        EXPECT_EQ(parentWindow(window), step.docked ? hostSlitWindow() : (HWND)NULL);
        EXPECT_SEQUENCE(menuCalls, expectedCalls(false, *step.config, "qxSDK 0.2"));
        EXPECT_SEQUENCE(treeRows(hostLastMenu()),
                        expectedTree(false, *step.config, "qxSDK 0.2"));
    }
}

// Choosing an item makes the host send the item's command (an int item adds a space and the
// number, a string item a space and the text): each then shows its new value in the menu, the
// settings file and the window.
TEST_F(PluginTest, ChoosingEachItemChangesWhatItShows)
{
    startHost();
    ASSERT_TRUE(hostSlitStart());
    writeSettings("qxsdk.useSlit: false\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);

    const struct {
        const char *label;
        const char *argument;   // what the host appends after a space; null for none
        const char *key;
        const char *saved;
        const char *shown;
    } choices[] = {
        { "Draw Border", NULL, "qxsdk.drawBorder:", "false", "false" },
        { "Always On Top", NULL, "qxsdk.alwaysOnTop:", "false", "false" },
        { "Snap To Edges", NULL, "qxsdk.snapWindow:", "false", "false" },
        { "Toggle With Plugins", NULL, "qxsdk.pluginToggle:", "false", "false" },
        { "Transparency", NULL, "qxsdk.alphaEnabled:", "true", "true" },
        { "Alpha Value", "100", "qxsdk.alphaValue:", "100", "100" },
        { "Display Text", "Chosen text", "qxsdk.windowText:", "Chosen text", "Chosen text" },
        { "Draw Border", NULL, "qxsdk.drawBorder:", "true", "true" },
        { "Use Slit", NULL, "qxsdk.useSlit:", "true", "true" },
    };
    for (const auto &choice : choices) {
        SCOPED_TRACE(choice.label);
        checkRow([&] {
            const Menu *menu = rightClickMenu();
            const MenuItem *item = findMenuItem(menu, choice.label);
            ASSERT_NE(item, (const MenuItem *)NULL);
            std::string command = item->command;
            if (choice.argument)
                command += std::string(" ") + choice.argument;

            hostCommand(command);

            std::string saved;
            EXPECT_TRUE(findSetting(readSettings(), choice.key, &saved)) << readSettings();
            EXPECT_EQ(saved, choice.saved);
            EXPECT_EQ(shownValue(hostLastMenu(), choice.label), choice.shown);
        });
    }
    // What the window shows of those choices.
    EXPECT_EQ(parentWindow(window), hostSlitWindow());
    hostCommand("@qxSDK.useSlit");
    EXPECT_EQ(parentWindow(window), (HWND)NULL);
    EXPECT_FALSE(isTopmost(window));
    EXPECT_EQ(windowAlpha(window), 100);

    // The actions: neither changes the file nor rebuilds the menu.
    const Menu *menu = rightClickMenu();
    std::string file = readSettings();
    int shown = hostRecords.showMenuCount;
    for (const char *label : { "Edit Settings", "About" }) {
        const MenuItem *item = findMenuItem(menu, label);
        ASSERT_NE(item, (const MenuItem *)NULL) << label;
        hostCommand(item->command);
    }
    EXPECT_EQ(hostRecords.executeCount, 1);
    ASSERT_EQ(pluginCalls.messageBoxes.size(), 1u);
    EXPECT_EQ(pluginCalls.messageBoxes[0].caption, "About");
    EXPECT_EQ(readSettings(), file);
    EXPECT_EQ(hostRecords.showMenuCount, shown);
}
