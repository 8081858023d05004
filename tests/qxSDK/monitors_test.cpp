// Desktops with several monitors (layouts of the test's own, see fake_monitors.h): the
// floating plug-in window is kept on the monitor it lies on.
#include "fake_monitors.h"
#include "plugin_fixture.h"

#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

static std::string geometry(int x, int y, int width, int height)
{
    return "qxsdk.xpos: " + std::to_string(x) + "\nqxsdk.ypos: " + std::to_string(y) +
           "\nqxsdk.width: " + std::to_string(width) + "\nqxsdk.height: " +
           std::to_string(height) + "\n";
}

// Where the floating window ends for a stored position, on each layout: on the monitor it
// lies on (the one it shares most with, else the nearest), within that monitor's whole
// rectangle, taskbar or not. The stored position is never rewritten.
TEST_F(PluginTest, FloatingWindowStaysOnTheMonitorItLiesOn)
{
    const struct {
        const Layout *layout;
        const char   *name;
        int x, y, width, height;
        int left, top;   // where the window ends
    } cases[] = {
        { &SIDE_BY_SIDE, "inside the second", 1500, 600, 80, 40, 1500, 600 },
        { &SIDE_BY_SIDE, "on the second below the primary's bottom", 1100, 900, 80, 40,
          1100, 900 },
        { &SIDE_BY_SIDE, "across, mostly on the second", 1000, 100, 80, 40, 1024, 100 },
        { &SIDE_BY_SIDE, "across, mostly on the primary", 980, 100, 80, 40, 944, 100 },
        { &SIDE_BY_SIDE, "past the second's far edges", 2290, 1020, 80, 40, 2224, 984 },
        { &SIDE_BY_SIDE, "over the second's taskbar", 1500, 970, 80, 40, 1500, 970 },
        { &SIDE_BY_SIDE, "on the primary", 200, 300, 80, 40, 200, 300 },
        { &SIDE_BY_SIDE, "on no monitor, below the primary", 500, 900, 80, 40, 500, 728 },
        { &SIDE_BY_SIDE, "on no monitor, far right", 5000, 500, 80, 40, 2224, 500 },
        { &SIDE_BY_SIDE, "wider than the second", 1500, 100, 1400, 40, 904, 100 },
        { &LEFT_OF_PRIMARY, "inside the second", -1000, -200, 80, 40, -1000, -200 },
        { &LEFT_OF_PRIMARY, "above the primary, on the second", -100, -100, 80, 40,
          -100, -100 },
        { &LEFT_OF_PRIMARY, "across, mostly on the second", -60, 300, 80, 40, -80, 300 },
        { &LEFT_OF_PRIMARY, "across, mostly on the primary", -20, 300, 80, 40, 0, 300 },
        { &LEFT_OF_PRIMARY, "on no monitor, far left", -9000, 100, 80, 40, -1280, 100 },
        { &LEFT_OF_PRIMARY, "on no monitor, above both", -500, -2000, 80, 40, -500, -256 },
        { &ABOVE, "inside the second", 1300, -500, 80, 40, 1300, -500 },
        { &ABOVE, "across, mostly on the second", 100, -30, 80, 40, 100, -40 },
        { &ABOVE, "across, mostly on the primary", 100, -10, 80, 40, 100, 0 },
        { &ABOVE, "on no monitor, right of the primary", 1200, 400, 80, 40, 944, 400 },
        { &ABOVE, "on no monitor, right of the second", 1500, -300, 80, 40, 1320, -300 },
        { &SMALL_AND_LOWER, "inside the second", 1500, 800, 80, 40, 1500, 800 },
        { &SMALL_AND_LOWER, "on no monitor, just above the second", 1300, 200, 80, 40,
          1300, 300 },
        { &SMALL_AND_LOWER, "taller than the second", 1100, 400, 80, 700, 1100, 200 },
        { &SMALL_AND_LOWER, "on the primary", 100, 100, 80, 40, 100, 100 },
        // With no answer from the monitors, the desktop window's rectangle still holds it.
        { &NO_MONITORS, "on no monitor", 5000, 5000, 80, 40, 944, 728 },
    };
    startHost();
    ASSERT_EQ(desktopRect(), PRIMARY) << "the layouts expect the screen of the test display";
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout->name) + ": " + c.name);
        fakeMonitors = c.layout->monitors;
        const std::string file = geometry(c.x, c.y, c.width, c.height);
        writeSettings(file);
        loadPlugin();
        EXPECT_NE(patchMonitors(rig.module).find("MonitorFromRect"), std::string::npos)
            << "the plug-in does not ask which monitor its rectangle is on";
        ASSERT_EQ(startPlugin(), 0);
        HWND window = pluginWindow();
        ASSERT_NE(window, (HWND)NULL);
        const RECT expected = makeRect(c.left, c.top, c.width, c.height);
        EXPECT_EQ(windowRect(window), expected);

        // Placed again, as after a drag or a command, it stays where it is.
        hostCommand("@qxSDK.drawBorder true");
        hostReload();
        EXPECT_EQ(windowRect(window), expected);
        EXPECT_EQ(readSettings(), file + "qxsdk.drawBorder: true\n");
        unloadPlugin();
    }
    fakeMonitors.clear();
}

static BOOL WINAPI failingGetWindowRect(HWND, LPRECT)
{
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

// With no monitor answering and no rectangle for the desktop window either, no screen is
// known: the window goes where its settings put it, and stays there when placed again.
TEST_F(PluginTest, WithNoScreenKnownTheWindowGoesWhereItsSettingsSay)
{
    startHost();
    fakeMonitors.clear();
    const std::string file = geometry(3000, 2000, 80, 40);
    writeSettings(file);
    loadPlugin();
    EXPECT_NE(patchMonitors(rig.module).find("GetMonitorInfoA"), std::string::npos);
    ASSERT_TRUE(patchImport(rig.module, "user32.dll", "GetWindowRect",
                            (void *)failingGetWindowRect, NULL))
        << "the plug-in does not ask for the desktop window's rectangle";
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    const RECT expected = makeRect(3000, 2000, 80, 40);
    EXPECT_EQ(windowRect(window), expected);

    hostCommand("@qxSDK.drawBorder true");
    EXPECT_EQ(windowRect(window), expected);
    EXPECT_EQ(readSettings(), file + "qxsdk.drawBorder: true\n");
}
