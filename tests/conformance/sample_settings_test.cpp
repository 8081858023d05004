// The sample settings file a plug-in ships beside its DLL (QX_PLUGIN_SAMPLE names it; the
// validator, given a DLL alone, has none and skips) says the defaults: started with it as its
// settings file, the plug-in shows what it shows with no settings file at all.
#include "conformance_checks.h"

// Every row of a menu and of its submenus, and the texts of its text items.
static void addMenuRows(const Menu *menu, std::vector<SequenceRow> *rows)
{
    std::vector<SequenceRow> own = menuRows(menu);
    for (int i = 0; menu && i < menu->itemCount && i < MENU_MAX_ITEMS && i < (int)own.size(); i++) {
        const MenuItem &item = menu->items[i];
        if (item.kind == MENU_ITEM_STRING)
            own[i].text += std::string(" = ") + item.text;
        rows->push_back(own[i]);
        if (item.kind == MENU_ITEM_SUBMENU)
            addMenuRows(item.submenu, rows);
    }
}

// What a start shows of the settings: the window and every row of the menu built from them.
static void observeStart(RECT *rect, bool *topmost, int *alpha, std::vector<SequenceRow> *menu)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = onlyPluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    *rect = windowRect(window);
    *topmost = isTopmost(window);
    *alpha = windowAlpha(window);
    addMenuRows(rightClickMenu(), menu);
    unloadPlugin();
}

TEST_F(PluginTest, TheSampleSettingsAsShippedAreTheDefaults)
{
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("QX_PLUGIN_SAMPLE", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        GTEST_SKIP() << "no sample settings file named (QX_PLUGIN_SAMPLE)";
    std::string sample = readFile(path);
    ASSERT_FALSE(sample.empty()) << "no sample settings file at " << path;
    RECT sampleRect, defaultRect;
    bool sampleTopmost, defaultTopmost;
    int sampleAlpha, defaultAlpha;
    std::vector<SequenceRow> sampleMenu, defaultMenu;

    writeSettings(sample);
    observeStart(&sampleRect, &sampleTopmost, &sampleAlpha, &sampleMenu);
    ASSERT_TRUE(DeleteFileA(settingsPath().c_str()));
    loadPlugin();
    observeStart(&defaultRect, &defaultTopmost, &defaultAlpha, &defaultMenu);

    EXPECT_EQ(sampleRect, defaultRect);
    EXPECT_EQ(sampleTopmost, defaultTopmost);
    EXPECT_EQ(sampleAlpha, defaultAlpha);
    ASSERT_FALSE(defaultMenu.empty());
    for (SequenceRow &row : defaultMenu)
        row.check = CHECK_A | CHECK_B | CHECK_C | CHECK_TEXT;
    EXPECT_SEQUENCE(sampleMenu, defaultMenu);
}
