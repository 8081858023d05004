// Drawing the window: the host style's background, then the text on one line.
#ifndef QXSDK_PAINT_H
#define QXSDK_PAINT_H

#include <windows.h>

LRESULT onPaint(HWND window);
void    paintContent(HDC dc, RECT *rect);

#endif
