// Desktops with several monitors. Wine here shows one, so the monitors a module sees are a
// layout of the test's own, handed out through the module's imports of the monitor functions
// (MonitorFromRect, MonitorFromWindow, MonitorFromPoint, GetMonitorInfoA): the floating
// plug-in window is kept on the monitor it lies on, and the host snaps to that monitor's edges.
#include "host_core.h"
#include "import_patch.h"
#include "plugin_fixture.h"

#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

// A monitor of a layout: its whole rectangle; its work area leaves out a taskbar along the
// bottom, so that a module using the work area instead of the whole monitor shows.
struct FakeMonitor {
    RECT whole;
};

enum { FAKE_TASKBAR = 30 };

// The layout in force; the first monitor is the primary. Empty: no monitor answers at all.
static std::vector<FakeMonitor> fakeMonitors;

// Handles that no real monitor has: 1-based indexes into the layout, offset.
static HMONITOR fakeHandle(size_t index)
{
    return (HMONITOR)(INT_PTR)(0x5150 + index);
}

static RECT workAreaOf(const RECT &whole)
{
    RECT work = whole;
    work.bottom -= FAKE_TASKBAR;
    return work;
}

static long long overlap(LONG aLow, LONG aHigh, LONG bLow, LONG bHigh)
{
    long long low = aLow > bLow ? aLow : bLow, high = aHigh < bHigh ? aHigh : bHigh;
    return high > low ? high - low : 0;
}

// How far apart two intervals are, 0 when they touch or overlap.
static long long gap(LONG aLow, LONG aHigh, LONG bLow, LONG bHigh)
{
    if (aHigh < bLow)
        return (long long)bLow - aHigh;
    if (bHigh < aLow)
        return (long long)aLow - bHigh;
    return 0;
}

// As the system chooses: the monitor sharing the largest area with the rectangle; with none,
// the nearest one (or none, or the primary, as the flags ask). An empty rectangle stands for
// its top-left point.
static HMONITOR WINAPI fakeMonitorFromRect(LPCRECT rect, DWORD flags)
{
    if (!rect || fakeMonitors.empty())
        return NULL;
    RECT r = *rect;
    if (r.right <= r.left)
        r.right = r.left + 1;
    if (r.bottom <= r.top)
        r.bottom = r.top + 1;
    size_t best = 0;
    long long bestArea = 0;
    for (size_t i = 0; i < fakeMonitors.size(); i++) {
        const RECT &m = fakeMonitors[i].whole;
        long long area = overlap(r.left, r.right, m.left, m.right) *
                         overlap(r.top, r.bottom, m.top, m.bottom);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (bestArea > 0)
        return fakeHandle(best);
    if (flags == MONITOR_DEFAULTTONULL)
        return NULL;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return fakeHandle(0);
    long long bestDistance = -1;
    for (size_t i = 0; i < fakeMonitors.size(); i++) {
        const RECT &m = fakeMonitors[i].whole;
        long long dx = gap(r.left, r.right, m.left, m.right);
        long long dy = gap(r.top, r.bottom, m.top, m.bottom);
        long long distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return fakeHandle(best);
}

static HMONITOR WINAPI fakeMonitorFromPoint(POINT point, DWORD flags)
{
    RECT rect = { point.x, point.y, point.x + 1, point.y + 1 };
    return fakeMonitorFromRect(&rect, flags);
}

static HMONITOR WINAPI fakeMonitorFromWindow(HWND window, DWORD flags)
{
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return flags == MONITOR_DEFAULTTONULL ? NULL : fakeMonitorFromPoint(POINT(), flags);
    return fakeMonitorFromRect(&rect, flags);
}

static BOOL WINAPI fakeGetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info)
{
    size_t index = (size_t)((INT_PTR)monitor - 0x5150);
    if (!info || info->cbSize < sizeof(MONITORINFO) || index >= fakeMonitors.size())
        return FALSE;
    info->rcMonitor = fakeMonitors[index].whole;
    info->rcWork = workAreaOf(fakeMonitors[index].whole);
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize >= sizeof(MONITORINFOEXA))
        snprintf(((MONITORINFOEXA *)info)->szDevice, CCHDEVICENAME, "\\\\.\\DISPLAY%u",
                 (unsigned)index + 1);
    return TRUE;
}

struct MonitorImport {
    const char *function;
    void       *fake;
};

static const MonitorImport monitorImports[] = {
    { "MonitorFromRect", (void *)fakeMonitorFromRect },
    { "MonitorFromWindow", (void *)fakeMonitorFromWindow },
    { "MonitorFromPoint", (void *)fakeMonitorFromPoint },
    { "GetMonitorInfoA", (void *)fakeGetMonitorInfoA },
};

// Points the module's monitor imports at the layout; answers the names of those it imports.
static std::string patchMonitors(HMODULE module)
{
    std::string patched;
    for (const MonitorImport &import : monitorImports)
        if (patchImport(module, "user32.dll", import.function, import.fake, NULL))
            patched += std::string(patched.empty() ? "" : " ") + import.function;
    return patched;
}

// The same for the test host itself (the host core is linked into it), put back at the end.
struct HostMonitorsPatched {
    void *originals[sizeof monitorImports / sizeof monitorImports[0]];
    bool  patched[sizeof monitorImports / sizeof monitorImports[0]];
    HostMonitorsPatched()
    {
        for (size_t i = 0; i < sizeof monitorImports / sizeof monitorImports[0]; i++)
            patched[i] = patchImport(GetModuleHandleA(NULL), "user32.dll",
                                     monitorImports[i].function, monitorImports[i].fake,
                                     &originals[i]);
    }
    ~HostMonitorsPatched()
    {
        for (size_t i = 0; i < sizeof monitorImports / sizeof monitorImports[0]; i++)
            if (patched[i])
                patchImport(GetModuleHandleA(NULL), "user32.dll", monitorImports[i].function,
                            originals[i], NULL);
        fakeMonitors.clear();
    }
};

static RECT monitorRect(int left, int top, int width, int height)
{
    return makeRect(left, top, width, height);
}

// The primary matches the real screen under Xvfb, so that a module that asks the desktop
// window instead of the monitors is told the same primary.
static const RECT PRIMARY = monitorRect(0, 0, 1024, 768);

struct Layout {
    const char              *name;
    std::vector<FakeMonitor> monitors;
};

static const Layout SIDE_BY_SIDE = { "side by side, the second larger",
                                     { { PRIMARY }, { monitorRect(1024, 0, 1280, 1024) } } };
static const Layout LEFT_OF_PRIMARY = { "the second left of the primary, at negative x",
                                        { { PRIMARY }, { monitorRect(-1280, -256, 1280, 1024) } } };
static const Layout ABOVE = { "the second above, wider",
                              { { PRIMARY }, { monitorRect(-200, -900, 1600, 900) } } };
static const Layout SMALL_AND_LOWER = { "the second smaller, right and lower",
                                        { { PRIMARY }, { monitorRect(1024, 300, 800, 600) } } };
static const Layout NO_MONITORS = { "no monitor answers", {} };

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

// The host's SnapWindowToEdge takes the edges of the monitor the proposed rectangle lies on:
// its whole rectangle in mode 1, its work area otherwise.
TEST_F(PluginTest, HostSnapsToTheEdgesOfTheMonitorTheWindowIsOn)
{
    HostMonitorsPatched patched;
    ASSERT_TRUE(patched.patched[0] && patched.patched[3])
        << "the host does not ask which monitor a rectangle is on";
    const struct {
        const Layout *layout;
        const char   *name;
        int x, y, width, height, mode;
        int snappedX, snappedY;
    } cases[] = {
        { &SIDE_BY_SIDE, "near the second's left and top", 1030, 6, 80, 40, 1, 1024, 0 },
        { &SIDE_BY_SIDE, "near the second's far corner", 2220, 980, 80, 40, 1, 2224, 984 },
        { &SIDE_BY_SIDE, "near the second's work area bottom", 1500, 950, 80, 40, 2, 1500, 954 },
        { &SIDE_BY_SIDE, "near the primary's right, inside it", 940, 300, 80, 40, 1, 944, 300 },
        { &SIDE_BY_SIDE, "in the middle of the second", 1500, 500, 80, 40, 1, 1500, 500 },
        { &SIDE_BY_SIDE, "below the primary's bottom, on the second", 1100, 735, 80, 40, 1,
          1100, 735 },
        { &LEFT_OF_PRIMARY, "near the second's left", -1275, 100, 80, 40, 1, -1280, 100 },
        { &LEFT_OF_PRIMARY, "near the second's top", -600, -250, 80, 40, 1, -600, -256 },
        { &LEFT_OF_PRIMARY, "near the second's right, inside it", -85, -200, 80, 40, 1,
          -80, -200 },
        { &ABOVE, "near the second's bottom, on it", 1300, -45, 80, 40, 1, 1300, -40 },
        { &ABOVE, "near the second's left", -195, -500, 80, 40, 1, -200, -500 },
        { &SMALL_AND_LOWER, "near the second's top", 1500, 305, 80, 40, 1, 1500, 300 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout->name) + ": " + c.name);
        fakeMonitors = c.layout->monitors;
        WINDOWPOS proposal = {};
        proposal.x = c.x;
        proposal.y = c.y;
        proposal.cx = c.width;
        proposal.cy = c.height;
        proposal.flags = SWP_NOZORDER;
        SnapWindowToEdge(&proposal, 10, c.mode);
        EXPECT_EQ(proposal.x, c.snappedX);
        EXPECT_EQ(proposal.y, c.snappedY);
        EXPECT_EQ(proposal.cx, c.width);
        EXPECT_EQ(proposal.cy, c.height);
    }
}
