// Placing the floating window: its z-order band, keeping it on the desktop, sizes beyond any
// screen, and its transparency.
#include "plugin_fixture.h"

#include <limits.h>

#include <string>

static std::string geometry(long long x, long long y, long long width, long long height)
{
    return "qxsdk.xpos: " + std::to_string(x) + "\nqxsdk.ypos: " + std::to_string(y) +
           "\nqxsdk.width: " + std::to_string(width) + "\nqxsdk.height: " +
           std::to_string(height) + "\n";
}

// The z-order bands are the window's real state (WS_EX_TOPMOST). Whether a placement moved
// the window within its band is read from the placement's own call: under Wine the order of
// one process's windows may change by itself while other processes' windows come and go.
static int zOrderChanges(size_t from)
{
    int changes = 0;
    for (const SequenceRow &row : logRows(from, { "SetWindowPos" }))
        if (!(row.c & SWP_NOZORDER))
            changes++;
    return changes;
}

TEST_F(PluginTest, FirstPlacementMakesTheWindowTopmost)
{
    ASSERT_EQ(startPlugin(), 0);

    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_TRUE(isTopmost(window));
    EXPECT_EQ(zOrderChanges(0), 1);
}

TEST_F(PluginTest, LaterPlacementsLeaveTheZOrderAlone)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    size_t mark = pluginCalls.log.size();

    // Each of these places the window again with unchanged settings.
    hostReload();
    hostCommand("@qxSDK.drawBorder true");
    hostCommand("@qxSDK.alphaValue 192");
    hostReload();

    EXPECT_TRUE(isTopmost(window));
    EXPECT_EQ(logRows(mark, { "SetWindowPos" }).size(), 4u);
    EXPECT_EQ(zOrderChanges(mark), 0);
    EXPECT_EQ(windowRect(window), makeRect(10, 10, 80, 40));
}

TEST_F(PluginTest, AlwaysOnTopFollowsTheFile)
{
    writeSettings("qxsdk.alwaysOntop: false\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_FALSE(isTopmost(window));
    EXPECT_EQ(zOrderChanges(0), 0) << "placed in the normal band, its z-order untouched";

    const struct { const char *file; bool topmost; int zOrderChanges; } steps[] = {
        { "qxsdk.alwaysOntop: false\n", false, 0 },
        { "qxsdk.alwaysOntop: true\n", true, 1 },
        { "qxsdk.alwaysOntop: true\n", true, 0 },
        { "qxsdk.alwaysOntop: false\n", false, 1 },
        { "qxsdk.alwaysOntop: false\n", false, 0 },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.file);
        writeSettings(step.file);
        size_t mark = pluginCalls.log.size();
        hostReload();
        EXPECT_EQ(isTopmost(window), step.topmost);
        EXPECT_EQ(zOrderChanges(mark), step.zOrderChanges);
    }
}

TEST_F(PluginTest, PositionIsKeptOnTheDesktop)
{
    startHost();
    const RECT desk = desktopRect();
    const int deskWidth = desk.right - desk.left;
    const int deskHeight = desk.bottom - desk.top;
    const struct {
        const char *name;
        int x, y, width, height;
        int left, top;      // where the window ends
    } cases[] = {
        { "inside", 100, 200, 80, 40, 100, 200 },
        { "left of the desktop", desk.left - 50, 100, 80, 40, (int)desk.left, 100 },
        { "above the desktop", 100, desk.top - 30, 80, 40, 100, (int)desk.top },
        { "far up and left", -5000, -5000, 80, 40, (int)desk.left, (int)desk.top },
        { "right of the desktop", desk.right + 10, 100, 80, 40, desk.right - 80, 100 },
        { "below the desktop", 100, desk.bottom, 80, 40, 100, desk.bottom - 40 },
        { "exactly in the corner", desk.right - 80, desk.bottom - 40, 80, 40,
          desk.right - 80, desk.bottom - 40 },
        { "one past the corner", desk.right - 79, desk.bottom - 39, 80, 40,
          desk.right - 80, desk.bottom - 40 },
        // Wider or taller than the desktop: the far edge wins unless the position is before
        // the near edge.
        { "100 wider, at 0", 0, 100, deskWidth + 100, 40, desk.right - deskWidth - 100, 100 },
        { "100 wider, at 50", 50, 100, deskWidth + 100, 40, desk.right - deskWidth - 100, 100 },
        { "100 wider, at -1", desk.left - 1, 100, deskWidth + 100, 40, (int)desk.left, 100 },
        { "100 taller, at 0", 100, 0, 80, deskHeight + 100, 100, desk.bottom - deskHeight - 100 },
        { "100 taller, at -1", 100, desk.top - 1, 80, deskHeight + 100, 100, (int)desk.top },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            const std::string file = geometry(c.x, c.y, c.width, c.height);
            writeSettings(file);
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            EXPECT_EQ(windowRect(window), makeRect(c.left, c.top, c.width, c.height));
            // The clamped position is not saved.
            EXPECT_EQ(readSettings(), file);
        });
        unloadPlugin();
    }
}

// A screen change during a move leaves the window where the drag has it: it is placed, and its
// position saved, when the move ends.
TEST_F(PluginTest, AScreenChangeDuringAMoveLeavesTheWindowToTheMove)
{
    const std::string file = geometry(100, 120, 80, 40);
    writeSettings(file);
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);

    SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(window, NULL, 250, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(window, WM_DISPLAYCHANGE, 24, MAKELPARAM(800, 600));
    pumpMessages();
    EXPECT_EQ(windowRect(window), makeRect(250, 200, 80, 40)) << "placed during the move";
    EXPECT_EQ(readSettings(), file) << "saved before the move ended";

    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    pumpMessages();
    EXPECT_EQ(windowRect(window), makeRect(250, 200, 80, 40));
    EXPECT_EQ(readSettings(), geometry(250, 200, 80, 40));
}

TEST_F(PluginTest, HugeAndNegativeSizesDoNotOverflow)
{
    startHost();
    const RECT desk = desktopRect();
    const struct {
        const char *name;
        long long width, height;
        bool keepsPosition;   // else it goes before the desktop's near edges
    } cases[] = {
        // The far edge minus the size would overflow; kept in range, the position stays.
        { "INT_MIN", INT_MIN, INT_MIN, true },
        { "negative", -5, -5, true },
        { "zero", 0, 0, true },
        // The far edge minus the size lies far before the near edge, and the far-edge rule
        // puts the window there (the system keeps coordinates within 16 bits).
        { "INT_MAX", INT_MAX, INT_MAX, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            writeSettings(geometry(10, 10, c.width, c.height));
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            RECT rect = windowRect(window);
            if (c.keepsPosition) {
                EXPECT_EQ(rect.left, 10);
                EXPECT_EQ(rect.top, 10);
            } else {
                EXPECT_LT(rect.left, desk.left);
                EXPECT_LT(rect.top, desk.top);
            }
            // Still alive and answering.
            hostReload();
            EXPECT_EQ(pluginWindow(), window);
        });
        unloadPlugin();
    }
}

TEST_F(PluginTest, TransparencyFollowsTheSettings)
{
    const struct {
        const char *file;
        int alpha;
    } cases[] = {
        { "qxsdk.alphaEnabled: false\nqxsdk.alphaValue: 100\n", 255 },
        { "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 100\n", 100 },
        { "qxsdk.alphaEnabled: true\n", 192 },
        { "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 0\n", 0 },
        { "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 255\n", 255 },
        { "qxsdk.alphaEnabled: false\nqxsdk.alphaValue: 0\n", 255 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        checkRow([&] {
            writeSettings(c.file);
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            EXPECT_EQ(windowAlpha(window), c.alpha);
            EXPECT_TRUE(isVisible(window));
        });
        unloadPlugin();
    }
}

TEST_F(PluginTest, TransparencyChangesOnReload)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(windowAlpha(window), 255);

    writeSettings("qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 0\n");
    hostReload();
    EXPECT_EQ(windowAlpha(window), 0);

    writeSettings("qxsdk.alphaEnabled: false\nqxsdk.alphaValue: 0\n");
    hostReload();
    EXPECT_EQ(windowAlpha(window), 255);
}
