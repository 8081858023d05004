// The screen changing size while the host runs: a real mode change of Wine's virtual desktop.
// These tests run in the prefix made for them (scripts/lib.sh), whose desktop starts at
// 1600x1200; each one starts from that size and leaves the screen at it.
#include "helper_process.h"
#include "plugin_fixture.h"

#include <stdlib.h>

#include <functional>
#include <string>

enum { LARGE_WIDTH = 1600, LARGE_HEIGHT = 1200, SMALL_WIDTH = 800, SMALL_HEIGHT = 600 };

static RECT screenRect(void)
{
    return makeRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

static bool changeScreen(int width, int height)
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = (DWORD)width;
    mode.dmPelsHeight = (DWORD)height;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsExA(NULL, &mode, NULL, 0, NULL) == DISP_CHANGE_SUCCESSFUL &&
           screenRect() == makeRect(0, 0, width, height);
}

static int changeScreenHelper(void)
{
    int width = atoi(environmentValue("QX_SCREEN_WIDTH").c_str());
    int height = atoi(environmentValue("QX_SCREEN_HEIGHT").c_str());
    return changeScreen(width, height) ? 0 : 1;
}
QX_HELPER_MODE("change-screen", changeScreenHelper);

// Another program changes the mode, as a display control panel does; the system tells every
// top-level window while this thread waits and takes its messages.
static bool changeScreenFromAnotherProgram(int width, int height)
{
    HANDLE process;
    if (!startHelper("change-screen",
                     { { "QX_SCREEN_WIDTH", std::to_string(width) },
                       { "QX_SCREEN_HEIGHT", std::to_string(height) } },
                     &process))
        return false;
    DWORD code = waitForHelper(process, 30000);
    CloseHandle(process);
    return code == 0 && screenRect() == makeRect(0, 0, width, height);
}

static bool inside(const RECT &inner, const RECT &outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

struct ScreenChangeTest : PluginTest {
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_TRUE(changeScreen(LARGE_WIDTH, LARGE_HEIGHT))
            << "needs Wine's virtual desktop (the prefix scripts/lib.sh makes for these tests)";
    }

    void TearDown() override
    {
        PluginTest::TearDown();
        EXPECT_TRUE(changeScreen(LARGE_WIDTH, LARGE_HEIGHT));
    }
};

TEST_F(ScreenChangeTest, FloatingWindowComesBackOntoASmallerScreen)
{
    writeSettings("qxsdk.xpos: 1400\nqxsdk.ypos: 1000\nqxsdk.useSlit: false\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    ASSERT_EQ(windowRect(window), makeRect(1400, 1000, 80, 40));

    ASSERT_TRUE(changeScreenFromAnotherProgram(SMALL_WIDTH, SMALL_HEIGHT));
    RECT corner = makeRect(SMALL_WIDTH - 80, SMALL_HEIGHT - 40, 80, 40);
    EXPECT_TRUE(waitFor("the window in the corner", [&] { return windowRect(window) == corner; }))
        << windowRect(window) << " on " << screenRect();
    // Where the user put it stays saved: the screen may grow again.
    std::string settings = readSettings(), x, y;
    EXPECT_TRUE(findSetting(settings, "qxsdk.xpos:", &x) && x == "1400") << settings;
    EXPECT_TRUE(findSetting(settings, "qxsdk.ypos:", &y) && y == "1000") << settings;

    // A command places it again and keeps it on the screen.
    hostCommand("@qxSDK.drawBorder false");
    EXPECT_EQ(windowRect(window), corner);

    ASSERT_TRUE(changeScreenFromAnotherProgram(LARGE_WIDTH, LARGE_HEIGHT));
    EXPECT_TRUE(waitFor("the window back where it was put", [&] {
        return windowRect(window) == makeRect(1400, 1000, 80, 40);
    }))
        << windowRect(window);
}

TEST_F(ScreenChangeTest, SlitAndDockedWindowFollowTheScreen)
{
    rig.options.slit = true;
    writeSettings("qxsdk.width: 90\nqxsdk.height: 30\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    HWND slit = hostSlitWindow();
    ASSERT_NE(window, (HWND)NULL);
    ASSERT_EQ(parentWindow(window), slit);
    ASSERT_EQ(windowRect(slit).right, LARGE_WIDTH);

    ASSERT_TRUE(changeScreenFromAnotherProgram(SMALL_WIDTH, SMALL_HEIGHT));
    EXPECT_TRUE(waitFor("the slit on the smaller screen", [&] {
        RECT rect = windowRect(slit);
        return rect.right == SMALL_WIDTH && inside(rect, screenRect());
    })) << windowRect(slit) << " on " << screenRect();
    EXPECT_TRUE(inside(windowRect(window), windowRect(slit)))
        << windowRect(window) << " in " << windowRect(slit);

    // Neither a command nor a reload puts it back where the larger screen had it.
    hostCommand("@qxSDK.width 100");
    hostReload();
    RECT slitRect = windowRect(slit);
    EXPECT_EQ(slitRect.right, SMALL_WIDTH) << slitRect;
    EXPECT_TRUE(inside(slitRect, screenRect())) << slitRect;
    EXPECT_TRUE(inside(windowRect(window), slitRect)) << windowRect(window) << " in " << slitRect;

    ASSERT_TRUE(changeScreenFromAnotherProgram(LARGE_WIDTH, LARGE_HEIGHT));
    EXPECT_TRUE(waitFor("the slit on the larger screen", [&] {
        return windowRect(slit).right == LARGE_WIDTH;
    }))
        << windowRect(slit);
}

// Windows tells every top-level window when a taskbar or a shell changes the work area (Wine
// does not change it, so the news is sent here as the system sends it).
TEST_F(ScreenChangeTest, WorkAreaChangeLaysTheSlitOutAgain)
{
    rig.options.slit = true;
    ASSERT_EQ(startPlugin(), 0);
    HWND slit = hostSlitWindow();
    ASSERT_NE(slit, (HWND)NULL);
    RECT placed = windowRect(slit);
    SetWindowPos(slit, NULL, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(windowRect(slit).left, 100);

    SendMessageA(hostMainWindow(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_TRUE(waitFor("the slit back in place", [&] { return windowRect(slit) == placed; }))
        << windowRect(slit) << ", was " << placed;
}

static RECT boxSeen;

static void CALLBACK onBoxTick(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = hostOpenInputBox();
    if (box) {
        boxSeen = windowRect(box);
        PostMessageA(box, WM_CLOSE, 0, 0);
    }
}

// Opens the box a menu item asks its value with, notes where it opened, and closes it.
static RECT inputBoxPlace(void)
{
    boxSeen = RECT();
    UINT_PTR timer = SetTimer(NULL, 0, 30, onBoxTick);
    char answer[64];
    EXPECT_FALSE(hostAskText("Alpha Value", "Alpha Value (0 to 255):", "192", 0, 255, answer,
                             sizeof answer));
    KillTimer(NULL, timer);
    EXPECT_GT(boxSeen.right, boxSeen.left) << "the box did not open";
    return boxSeen;
}

// Opened once before the screen shrank, the box opens on the smaller screen the next time.
TEST_F(ScreenChangeTest, InputBoxOpensOnTheScreenAsItIsNow)
{
    startHost();
    RECT before = inputBoxPlace();
    EXPECT_TRUE(inside(before, screenRect())) << before << " on " << screenRect();

    ASSERT_TRUE(changeScreenFromAnotherProgram(SMALL_WIDTH, SMALL_HEIGHT));
    RECT after = inputBoxPlace();
    EXPECT_TRUE(inside(after, screenRect())) << after << " on " << screenRect();
}
