// Where the host's own windows may go on a monitor. Not SPI_GETWORKAREA: under Wine a running
// process keeps the answer it had before the screen changed, while the monitor's own record
// follows the change.
#include "windows/work_area.h"

RECT monitorWorkArea(HMONITOR monitor)
{
    RECT area = { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info) && !IntersectRect(&area, &info.rcWork, &info.rcMonitor))
        area = info.rcMonitor;
    return area;
}
