// Docking into the host's slit and leaving it, and what a reload re-applies.
#include "plugin_fixture.h"

// Runs the plug-in beside a host slit and checks where its window ends up: docked at start,
// undocked and docked again by a reload, or floating when the setting or the start call gives no
// slit. SetUp switches the slit on in the rig's options before a test body starts the plug-in.
// Tests write the settings file, start or reload, then compare the window with the messages the
// host recorded. The last two tests use the plain PluginTest fixture and cover what a reload does
// to a floating window's position and size.
struct DockingTest : PluginTest {
    void SetUp() override
    {
        PluginTest::SetUp();
        rig.options.slit = true;
    }
};

TEST_F(DockingTest, DockingIgnoresPositionBandAndTransparency)
{
    // Of these values only the size is expected to survive docking. The alpha of 50 must show up
    // as 255, and 300,200 gives way to a place inside the slit.
    writeSettings("qxsdk.xpos: 300\nqxsdk.ypos: 200\nqxsdk.width: 90\nqxsdk.height: 30\n"
                  "qxsdk.alwaysOntop: false\nqxsdk.alphaEnabled: true\nqxsdk.alphaValue: 50\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);

    EXPECT_EQ(parentWindow(window), hostSlitWindow());
    EXPECT_EQ(dockedWindows(), std::vector<HWND>{ window });
    EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_DOCK), 1);
    RECT rect = windowRect(window);
    RECT slit = windowRect(hostSlitWindow());
    EXPECT_EQ(rect.right - rect.left, 90);
    EXPECT_EQ(rect.bottom - rect.top, 30);
    // The slit picks the place, so the test asks only that the window lies within it, not for
    // exact coordinates.
    EXPECT_TRUE(rect.left >= slit.left && rect.right <= slit.right && rect.top >= slit.top &&
                rect.bottom <= slit.bottom) << rect << " in " << slit;
    EXPECT_EQ(windowAlpha(window), 255);
    EXPECT_TRUE(isVisible(window));
}

TEST_F(DockingTest, ReloadWhileDockedResizesAndAsksForALayout)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    ASSERT_EQ(parentWindow(window), hostSlitWindow());
    // Drops the dock message from the start, so the sequence below holds only what the reload
    // sends.
    hostResetRecords();

    writeSettings("qxsdk.width: 100\nqxsdk.height: 30\nqxsdk.xpos: 400\n");
    hostReload();

    EXPECT_EQ(parentWindow(window), hostSlitWindow());
    EXPECT_EQ(dockedWindows(), std::vector<HWND>{ window });
    RECT rect = windowRect(window);
    EXPECT_EQ(rect.right - rect.left, 100);
    EXPECT_EQ(rect.bottom - rect.top, 30);
    // One relayout request and nothing else: a second dock or an undock here would mean the window
    // left the slit on its way to the new size.
    EXPECT_SEQUENCE(hostMessageRows(), {
        { "slit", SLIT_MSG_RELAYOUT, 0, (INT_PTR)window, "", CHECK_A | CHECK_B | CHECK_C },
    });
}

TEST_F(DockingTest, ReloadUndocksWhenTheFileTurnsTheSlitOff)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    ASSERT_EQ(parentWindow(window), hostSlitWindow());
    // Counts start from zero here and are not reset again in this test, so the dock count reads 0
    // after the first reload and 1 after the second.
    hostResetRecords();

    writeSettings("qxsdk.useSlit: false\nqxsdk.xpos: 200\nqxsdk.ypos: 100\n"
                  "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 128\n");
    hostReload();

    EXPECT_EQ(parentWindow(window), (HWND)NULL);
    EXPECT_TRUE(dockedWindows().empty());
    // The file names no size, so the window has the default 80 by 40 at the saved 200,100.
    EXPECT_EQ(windowRect(window), makeRect(200, 100, 80, 40));
    EXPECT_TRUE(isTopmost(window));
    EXPECT_EQ(windowAlpha(window), 128);
    EXPECT_TRUE(isVisible(window));
    EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_UNDOCK), 1);
    EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_DOCK), 0);

    // Back on: docked again, transparency given up before the slit takes the window.
    writeSettings("qxsdk.useSlit: true\nqxsdk.alphaEnabled: true\nqxsdk.alphaValue: 128\n");
    // Marks the end of the log so far; the rows compared below come from the second reload alone.
    size_t mark = pluginCalls.log.size();
    hostReload();
    EXPECT_SEQUENCE(logRows(mark, { "SetTransparency", "SendMessageA" }), {
        { "SetTransparency", (INT_PTR)window, 255, 0, "", CHECK_A | CHECK_B },
        { "SendMessageA", (INT_PTR)hostSlitWindow(), SLIT_MSG_DOCK, (INT_PTR)window, "",
          CHECK_A | CHECK_B | CHECK_C },
    });
    EXPECT_EQ(parentWindow(window), hostSlitWindow());
    EXPECT_EQ(dockedWindows(), std::vector<HWND>{ window });
    EXPECT_EQ(windowAlpha(window), 255);
    EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_DOCK), 1);
}

TEST_F(DockingTest, UseSlitOffFloatsBesideASlit)
{
    writeSettings("qxsdk.useSlit: false\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);

    EXPECT_EQ(parentWindow(window), (HWND)NULL);
    EXPECT_EQ(windowRect(window), makeRect(10, 10, 80, 40));
    EXPECT_TRUE(dockedWindows().empty());
    EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_DOCK), 0);
    // With a slit at hand the item stays in the menu, unticked, so the user can still dock. A
    // start without a slit has no such item.
    const MenuItem *useSlit = findMenuItem(rightClickMenu(), "Use Slit");
    ASSERT_NE(useSlit, (const MenuItem *)NULL);
    EXPECT_FALSE(useSlit->ticked);
}

TEST_F(DockingTest, StartWithoutASlitAlwaysFloats)
{
    const struct { const char *name; bool plain; } starts[] = {
        { "beginPlugin", true },
        { "beginPluginEx with no slit", false },
    };
    for (const auto &start : starts) {
        SCOPED_TRACE(start.name);
        // A failed ASSERT returns only from the lambda, so it does not itself leave the loop over
        // the rows.
        checkRow([&] {
            // Docking is asked for on purpose: the window must float because no slit was passed,
            // not because of the setting.
            writeSettings("qxsdk.useSlit: true\n");
            ASSERT_EQ(start.plain ? startByBeginPlugin() : startByBeginPluginEx(NULL), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);

            EXPECT_EQ(parentWindow(window), (HWND)NULL);
            EXPECT_EQ(windowRect(window), makeRect(10, 10, 80, 40));
            EXPECT_TRUE(isTopmost(window));
            EXPECT_TRUE(dockedWindows().empty());
            EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_DOCK), 0);
            const Menu *menu = rightClickMenu();
            ASSERT_NE(menu, (const Menu *)NULL);
            EXPECT_EQ(findMenuItem(menu, "Use Slit"), (const MenuItem *)NULL);
            // Finding this item shows that the lookup works on this menu, which gives the missing
            // "Use Slit" its meaning.
            EXPECT_NE(findMenuItem(menu, "Always On Top"), (const MenuItem *)NULL);

            // The reload reads useSlit: true again and still must not dock.
            hostReload();
            EXPECT_EQ(parentWindow(window), (HWND)NULL);
            unloadPlugin();
            // Cleared after unloading, so records made while the plug-in goes away do not reach
            // the next row.
            hostResetRecords();
        });
    }
}

TEST_F(PluginTest, ReloadRestoresTheSavedGeometry)
{
    writeSettings("qxsdk.xpos: 100\nqxsdk.ypos: 120\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);

    // Moved and sized by someone else: nothing of it is saved.
    SetWindowPos(window, NULL, 400, 300, 50, 25, SWP_NOZORDER | SWP_NOACTIVATE);
    // Makes sure the move took effect; otherwise the check after the reload could pass without
    // anything being restored.
    ASSERT_EQ(windowRect(window), makeRect(400, 300, 50, 25));
    hostReload();
    EXPECT_EQ(windowRect(window), makeRect(100, 120, 80, 40));

    // The file changed: the window follows it.
    writeSettings("qxsdk.xpos: 300\nqxsdk.ypos: 200\nqxsdk.width: 90\nqxsdk.height: 30\n");
    hostReload();
    EXPECT_EQ(windowRect(window), makeRect(300, 200, 90, 30));
    EXPECT_TRUE(isTopmost(window));
    EXPECT_TRUE(isVisible(window));
}

TEST_F(PluginTest, ReloadClampsAgainFromTheSavedPosition)
{
    writeSettings("qxsdk.xpos: -50\nqxsdk.ypos: 20\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    // An xpos of -50 would put the window off the left edge, so it is clamped to 0; the ypos of 20
    // fits and stays.
    ASSERT_EQ(windowRect(window), makeRect(0, 20, 80, 40));

    // SWP_NOSIZE makes the two zeros for the size ignored, so only the position changes.
    SetWindowPos(window, NULL, 500, 500, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    hostReload();

    EXPECT_EQ(windowRect(window), makeRect(0, 20, 80, 40));
    // Clamping moves the window but leaves the file alone: -50 is still there for the next reload
    // to clamp afresh.
    EXPECT_EQ(readSettings(), "qxsdk.xpos: -50\nqxsdk.ypos: 20\n");
}
