// The style for the host's own windows.
#ifndef QX_HOST_STYLE_DRAW_H
#define QX_HOST_STYLE_DRAW_H

#include <windows.h>

#include "host_style.h"

// MakeStyleGradient without the trace line.
void drawStyleGradient(HDC dc, const RECT *rect, const HostStyle *style, bool drawBorder);

#endif
