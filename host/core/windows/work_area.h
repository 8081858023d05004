// Where the host's own windows may go on a monitor.
#ifndef QX_HOST_WORK_AREA_H
#define QX_HOST_WORK_AREA_H

#include <windows.h>

// The monitor's work area within its rectangle (the screen's rectangle when the monitor is
// not known): up to date after the screen changed, unlike SPI_GETWORKAREA under Wine.
RECT monitorWorkArea(HMONITOR monitor);

#endif
