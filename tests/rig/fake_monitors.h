// Desktops with several monitors for the tests. Wine here shows one, so the monitors a module
// sees are a layout of the test's own, handed out through the module's imports of the monitor
// functions (MonitorFromRect, MonitorFromWindow, MonitorFromPoint, GetMonitorInfoA).
#ifndef QX_RIG_FAKE_MONITORS_H
#define QX_RIG_FAKE_MONITORS_H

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
inline std::vector<FakeMonitor> fakeMonitors;

// Handles that no real monitor has: 1-based indexes into the layout, offset.
inline HMONITOR fakeHandle(size_t index)
{
    return (HMONITOR)(INT_PTR)(0x5150 + index);
}

inline RECT workAreaOf(const RECT &whole)
{
    RECT work = whole;
    work.bottom -= FAKE_TASKBAR;
    return work;
}

inline long long overlap(LONG aLow, LONG aHigh, LONG bLow, LONG bHigh)
{
    long long low = aLow > bLow ? aLow : bLow, high = aHigh < bHigh ? aHigh : bHigh;
    return high > low ? high - low : 0;
}

// How far apart two intervals are, 0 when they touch or overlap.
inline long long gap(LONG aLow, LONG aHigh, LONG bLow, LONG bHigh)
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
inline HMONITOR WINAPI fakeMonitorFromRect(LPCRECT rect, DWORD flags)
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

inline HMONITOR WINAPI fakeMonitorFromPoint(POINT point, DWORD flags)
{
    RECT rect = { point.x, point.y, point.x + 1, point.y + 1 };
    return fakeMonitorFromRect(&rect, flags);
}

inline HMONITOR WINAPI fakeMonitorFromWindow(HWND window, DWORD flags)
{
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return flags == MONITOR_DEFAULTTONULL ? NULL : fakeMonitorFromPoint(POINT(), flags);
    return fakeMonitorFromRect(&rect, flags);
}

inline BOOL WINAPI fakeGetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info)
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

inline const MonitorImport monitorImports[] = {
    { "MonitorFromRect", (void *)fakeMonitorFromRect },
    { "MonitorFromWindow", (void *)fakeMonitorFromWindow },
    { "MonitorFromPoint", (void *)fakeMonitorFromPoint },
    { "GetMonitorInfoA", (void *)fakeGetMonitorInfoA },
};

// Points the module's monitor imports at the layout; answers the names of those it imports.
inline std::string patchMonitors(HMODULE module)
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

inline RECT monitorRect(int left, int top, int width, int height)
{
    return makeRect(left, top, width, height);
}

// The primary matches the real screen under Xvfb, so that a module that asks the desktop
// window instead of the monitors is told the same primary.
inline const RECT PRIMARY = monitorRect(0, 0, 1024, 768);

struct Layout {
    const char              *name;
    std::vector<FakeMonitor> monitors;
};

inline const Layout SIDE_BY_SIDE = { "side by side, the second larger",
                                     { { PRIMARY }, { monitorRect(1024, 0, 1280, 1024) } } };
inline const Layout LEFT_OF_PRIMARY = { "the second left of the primary, at negative x",
                                        { { PRIMARY }, { monitorRect(-1280, -256, 1280, 1024) } } };
inline const Layout ABOVE = { "the second above, wider",
                              { { PRIMARY }, { monitorRect(-200, -900, 1600, 900) } } };
inline const Layout SMALL_AND_LOWER = { "the second smaller, right and lower",
                                        { { PRIMARY }, { monitorRect(1024, 300, 800, 600) } } };
inline const Layout NO_MONITORS = { "no monitor answers", {} };

#endif
