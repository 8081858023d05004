// Pixels read back from the screen or a window, for tests that look at what is shown.
#ifndef QX_RIG_CAPTURES_H
#define QX_RIG_CAPTURES_H

#include <windows.h>

#include <string>
#include <vector>

struct Capture {
    int width;
    int height;
    std::vector<COLORREF> pixels;   // rows top to bottom
};

COLORREF pixelAt(const Capture &capture, int x, int y);

// A top-down 32-bit DIB section selected into a memory DC; its pixels are 0x00RRGGBB.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap;
    const DWORD *bits;
    int width;
    int height;
};

Canvas makeCanvas(int width, int height);
// The canvas's pixels; the canvas is gone afterwards.
Capture takeCanvas(Canvas *canvas);
// What the screen shows in area (screen coordinates).
Capture captureScreen(const RECT &area);
// With QX_SHOT_DIR set (a Windows path, e.g. Z:\tmp\shots), writes the capture there as
// NAME.bmp, to be looked at; otherwise nothing.
void saveShot(const Capture &capture, const std::string &name);

#endif
