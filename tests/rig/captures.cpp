/*
 * Copies pixels from the screen or from an off-screen canvas into a plain array of colours, and
 * can write such a capture as a 24-bit BMP. A canvas owns its GDI objects from makeCanvas() until
 * takeCanvas(), which copies the pixels out, frees the objects and resets the canvas.
 * captureScreen() runs that whole path with a blit in between.
 */
#include "captures.h"

#include "files.h"

#include <stdlib.h>

// Rows lie one after another from the top: at width 80, (3, 2) is index 163. The caller keeps x
// and y within the capture.
COLORREF pixelAt(const Capture &capture, int x, int y)
{
    return capture.pixels[(size_t)y * capture.width + x];
}

Canvas makeCanvas(int width, int height)
{
    Canvas canvas = {};
    canvas.width = width;
    canvas.height = height;
    canvas.dc = CreateCompatibleDC(NULL);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, the order pixelAt() indexes.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = NULL;
    canvas.bitmap = CreateDIBSection(canvas.dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    canvas.bits = (const DWORD *)bits;
    canvas.oldBitmap = SelectObject(canvas.dc, canvas.bitmap);
    return canvas;
}

Capture takeCanvas(Canvas *canvas)
{
    // GDI may still hold batched drawing; it must be finished before the bits are read directly.
    GdiFlush();
    Capture capture = { canvas->width, canvas->height, {} };
    for (int i = 0; canvas->bits && i < canvas->width * canvas->height; i++) {
        DWORD p = canvas->bits[i];
        // The bitmap holds 0x00RRGGBB and COLORREF is 0x00BBGGRR, so 0x00112233 becomes
        // 0x00332211.
        capture.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(canvas->dc, canvas->oldBitmap);
    DeleteObject(canvas->bitmap);
    DeleteDC(canvas->dc);
    *canvas = Canvas();
    return capture;
}

// Does nothing unless QX_SHOT_DIR is set, so tests can call it unconditionally.
void saveShot(const Capture &capture, const std::string &name)
{
    const char *folder = getenv("QX_SHOT_DIR");
    if (!folder || !*folder || capture.width <= 0)
        return;
    std::string path = std::string(folder) + "\\" + name + ".bmp";
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
    int rowBytes = (capture.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = capture.width;
    info.biHeight = -capture.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + rowBytes * capture.height;
    std::string data((const char *)&file, sizeof file);
    data.append((const char *)&info, sizeof info);
    for (int y = 0; y < capture.height; y++) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < capture.width; x++) {
            COLORREF c = pixelAt(capture, x, y);
            row[x * 3] = (char)GetBValue(c);
            row[x * 3 + 1] = (char)GetGValue(c);
            row[x * 3 + 2] = (char)GetRValue(c);
        }
        data += row;
    }
    writeFile(path, data);
}

Capture captureScreen(const RECT &area)
{
    Canvas canvas = makeCanvas(area.right - area.left, area.bottom - area.top);
    HDC screen = GetDC(NULL);
    BitBlt(canvas.dc, 0, 0, canvas.width, canvas.height, screen, area.left, area.top, SRCCOPY);
    ReleaseDC(NULL, screen);
    return takeCanvas(&canvas);
}
