// What the window shows: its pixels, read back through its own device context (under Xvfb that
// gives the painted pixels even where another test's window covers the screen), against a
// style of flat, known colours. Fonts differ between machines, so the checks say where text
// pixels are and what colour they have, never which glyphs they form.
//
// With QX_SHOT_DIR set (a Windows path, e.g. Z:\tmp\shots), every capture is also written
// there as a BMP, to be looked at.
#include "captures.h"
#include "plugin_fixture.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const COLORREF BACK = RGB(0x30, 0x50, 0x70);
const COLORREF BORDER = RGB(0xD0, 0x60, 0x20);
const COLORREF TEXT = RGB(0xF0, 0xE0, 0x40);
const int EDGE_INSET = 2;
const int TEXT_MARGIN = 3;
const int BORDER_WIDTH = 4;
// Somewhere the tests without the display lock do not put their windows.
const int WINDOW_X = 560;
const int WINDOW_Y = 420;

int insetFor(bool border)
{
    return EDGE_INSET + TEXT_MARGIN + (border ? BORDER_WIDTH : 0);
}

// What the window shows now, read back through its device context.
Capture readWindow(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    Canvas canvas = makeCanvas(client.right, client.bottom);
    HDC windowDC = GetDC(window);
    BitBlt(canvas.dc, 0, 0, client.right, client.bottom, windowDC, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDC);
    return takeCanvas(&canvas);
}

// Has the window paint itself whole, then reads it back.
Capture captureWindow(HWND window, const std::string &shotName)
{
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    Capture capture = readWindow(window);
    saveShot(capture, shotName);
    return capture;
}

bool channelBetween(int value, int a, int b)
{
    return value >= (a < b ? a : b) && value <= (a < b ? b : a);
}

// c is a or b or lies between them in every channel.
bool blendOf(COLORREF c, COLORREF a, COLORREF b)
{
    return channelBetween(GetRValue(c), GetRValue(a), GetRValue(b)) &&
           channelBetween(GetGValue(c), GetGValue(a), GetGValue(b)) &&
           channelBetween(GetBValue(c), GetBValue(a), GetBValue(b));
}

// A pixel text may leave: the text colour, or a blend of it with the background (smoothed edges).
bool textBlend(COLORREF c)
{
    return blendOf(c, BACK, TEXT);
}

// The pixels of area that are not the background.
struct Ink {
    int pixels = 0;
    int inTextColor = 0;
    int foreign = 0;        // neither background nor text
    RECT box = { INT_MAX, INT_MAX, INT_MIN, INT_MIN }; // right and bottom exclusive
};

Ink inkIn(const Capture &capture, const RECT &area)
{
    Ink ink;
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++) {
            COLORREF c = pixelAt(capture, x, y);
            if (c == BACK)
                continue;
            ink.pixels++;
            if (c == TEXT)
                ink.inTextColor++;
            else if (!textBlend(c))
                ink.foreign++;
            if (x < ink.box.left)
                ink.box.left = x;
            if (y < ink.box.top)
                ink.box.top = y;
            if (x + 1 > ink.box.right)
                ink.box.right = x + 1;
            if (y + 1 > ink.box.bottom)
                ink.box.bottom = y + 1;
        }
    return ink;
}

// Pixels of the outer band of the border's width that are not color.
int bandPixelsNot(const Capture &capture, COLORREF color)
{
    int count = 0;
    for (int y = 0; y < capture.height; y++)
        for (int x = 0; x < capture.width; x++) {
            bool inBand = x < BORDER_WIDTH || y < BORDER_WIDTH || x >= capture.width - BORDER_WIDTH ||
                          y >= capture.height - BORDER_WIDTH;
            if (inBand && pixelAt(capture, x, y) != color)
                count++;
        }
    return count;
}

RECT innerArea(const Capture &capture)
{
    RECT area = { BORDER_WIDTH, BORDER_WIDTH, capture.width - BORDER_WIDTH,
                  capture.height - BORDER_WIDTH };
    if (area.right < area.left)
        area.right = area.left;
    if (area.bottom < area.top)
        area.bottom = area.top;
    return area;
}

void useFlatStyle(int justify)
{
    startHost();
    HostStyle *style = hostStyle();
    style->gradientKind = HOST_GRADIENT_SOLID;
    style->colorFrom = BACK;
    style->colorTo = BACK;
    style->borderColor = BORDER;
    style->borderWidth = BORDER_WIDTH;
    style->textColor = TEXT;
    style->edgeInset = EDGE_INSET;
    style->textMargin = TEXT_MARGIN;
    style->justify = justify;
}

std::string windowSettings(int width, int height, bool border, const std::string &text)
{
    return "qxsdk.xpos: " + std::to_string(WINDOW_X) + "\nqxsdk.ypos: " +
           std::to_string(WINDOW_Y) + "\nqxsdk.width: " + std::to_string(width) +
           "\nqxsdk.height: " + std::to_string(height) + "\nqxsdk.drawBorder: " +
           (border ? "true" : "false") + "\nqxsdk.windowText:" + (text.empty() ? "" : " ") + text +
           "\n";
}

// Starts the plug-in with the flat style and answers its window.
HWND startShowing(int justify, int width, int height, bool border, const std::string &text)
{
    useFlatStyle(justify);
    writeSettings(windowSettings(width, height, border, text));
    EXPECT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    EXPECT_NE(window, (HWND)NULL);
    if (window) {
        EXPECT_EQ(windowRect(window), makeRect(WINDOW_X, WINDOW_Y, width, height));
    }
    return window;
}

// The border band is the border colour or the background; inside it there is background and
// text only, and the text keeps to the rectangle inset from the window's edges.
Ink expectBackgroundAndInsetText(const Capture &capture, bool border)
{
    EXPECT_EQ(bandPixelsNot(capture, border ? BORDER : BACK), 0)
        << (border ? "border band not all border colour" : "border drawn with drawBorder off");
    Ink ink = inkIn(capture, innerArea(capture));
    EXPECT_EQ(ink.foreign, 0) << "pixels neither background nor text inside the border";
    if (ink.pixels > 0) {
        int inset = insetFor(border);
        EXPECT_GE(ink.box.left, inset);
        EXPECT_GE(ink.box.top, inset);
        EXPECT_LE(ink.box.right, capture.width - inset);
        EXPECT_LE(ink.box.bottom, capture.height - inset);
    }
    return ink;
}

// The font the plug-in holds: the last one the host made for it.
HFONT pluginFont(void)
{
    return pluginCalls.fontsCreated.empty() ? NULL : pluginCalls.fontsCreated.back();
}

// DrawText of text in the plug-in's font, as a reference: background by the host's own
// MakeStyleGradient, then the text in the inset rectangle with format.
Capture drawReference(int width, int height, bool border, const char *text, UINT format)
{
    Canvas canvas = makeCanvas(width, height);
    HostStyle style = *hostStyle();
    RECT whole = { 0, 0, width, height };
    MakeStyleGradient(canvas.dc, &whole, &style, border);
    int inset = insetFor(border);
    RECT textRect = { inset, inset, width - inset, height - inset };
    HGDIOBJ oldFont = SelectObject(canvas.dc, pluginFont());
    SetTextColor(canvas.dc, TEXT);
    SetBkMode(canvas.dc, TRANSPARENT);
    DrawTextA(canvas.dc, text, -1, &textRect, format);
    SelectObject(canvas.dc, oldFont);
    return takeCanvas(&canvas);
}

// The text as DrawText with format shows it in the inset rectangle, cut where it is cut.
std::string shownText(int width, int height, bool border, const char *text, UINT format)
{
    Canvas canvas = makeCanvas(width, height);
    char shown[256];
    snprintf(shown, sizeof shown, "%s", text);
    int inset = insetFor(border);
    RECT textRect = { inset, inset, width - inset, height - inset };
    HGDIOBJ oldFont = SelectObject(canvas.dc, pluginFont());
    DrawTextA(canvas.dc, shown, -1, &textRect, format | DT_MODIFYSTRING);
    SelectObject(canvas.dc, oldFont);
    takeCanvas(&canvas);
    return shown;
}

int differingPixels(const Capture &a, const Capture &b)
{
    if (a.width != b.width || a.height != b.height)
        return INT_MAX;
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); i++)
        if (a.pixels[i] != b.pixels[i])
            count++;
    return count;
}

// The size of text in the plug-in's font.
SIZE textExtent(const char *text)
{
    Canvas canvas = makeCanvas(1, 1);
    HGDIOBJ old = SelectObject(canvas.dc, pluginFont());
    SIZE size = { 0, 0 };
    GetTextExtentPoint32A(canvas.dc, text, (int)strlen(text), &size);
    SelectObject(canvas.dc, old);
    takeCanvas(&canvas);
    return size;
}

// The height of a line in the plug-in's font.
int lineHeight(void)
{
    Canvas canvas = makeCanvas(1, 1);
    HGDIOBJ old = SelectObject(canvas.dc, pluginFont());
    TEXTMETRICA metrics = {};
    GetTextMetricsA(canvas.dc, &metrics);
    SelectObject(canvas.dc, old);
    takeCanvas(&canvas);
    return metrics.tmHeight;
}

const UINT FIXED_FORMAT = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

struct PaintScreen : PluginTest {};

} // namespace

TEST_F(PaintScreen, BorderAndAlignmentFollowTheStyle)
{
    const int width = 140, height = 40;
    const char *const text = "HIH";
    const struct {
        const char *name;
        int justify;
        bool border;
    } cases[] = {
        { "left-border", DT_LEFT, true },
        { "center-border", DT_CENTER, true },
        { "right-border", DT_RIGHT, true },
        { "left-noborder", DT_LEFT, false },
        { "center-noborder", DT_CENTER, false },
        { "right-noborder", DT_RIGHT, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = startShowing(c.justify, width, height, c.border, text);
        ASSERT_NE(window, (HWND)NULL);
        Capture shot = captureWindow(window, std::string("paint-") + c.name);

        Ink ink = expectBackgroundAndInsetText(shot, c.border);
        ASSERT_TRUE(ink.pixels > 0) << "no text drawn";
        EXPECT_GT(ink.inTextColor, 0) << "no pixel in the text colour";

        // Where the line sits: against the inset edge the style's alignment names, or centred.
        // A glyph's side bearing may keep its ink a pixel or two from the edge.
        int inset = insetFor(c.border);
        int leftGap = ink.box.left - inset;
        int rightGap = (width - inset) - ink.box.right;
        if (c.justify == DT_LEFT) {
            EXPECT_LE(leftGap, 3);
            EXPECT_GT(rightGap, 40);
        } else if (c.justify == DT_RIGHT) {
            EXPECT_LE(rightGap, 3);
            EXPECT_GT(leftGap, 40);
        } else {
            EXPECT_LE(abs(leftGap - rightGap), 3) << "left gap " << leftGap << ", right gap "
                                                  << rightGap;
        }
        // Centred vertically: the ink's middle is the window's, give or take the descent.
        EXPECT_LE(abs((ink.box.top + ink.box.bottom) - height), 6)
            << "ink from " << ink.box.top << " to " << ink.box.bottom;
        unloadPlugin();
    }
}

TEST_F(PaintScreen, TextTooWideEndsInAnEllipsisOnOneLine)
{
    const int width = 100, height = 30;
    const char *const text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    HWND window = startShowing(DT_LEFT, width, height, true, text);
    ASSERT_NE(window, (HWND)NULL);
    Capture shot = captureWindow(window, "paint-ellipsis");

    Ink ink = expectBackgroundAndInsetText(shot, true);
    ASSERT_TRUE(ink.pixels > 0);
    ASSERT_GT(textExtent(text).cx, width) << "the text must not fit for this test";
    EXPECT_LE(ink.box.bottom - ink.box.top, lineHeight()) << "more than one line";

    // The shown text is cut and ends in "...", as DrawText with an end ellipsis cuts it.
    std::string shown = shownText(width, height, true, text, DT_LEFT | FIXED_FORMAT);
    ASSERT_GT(shown.size(), 3u);
    EXPECT_LT(shown.size(), strlen(text));
    EXPECT_EQ(shown.substr(shown.size() - 3), "...") << shown;

    // The window's pixels are exactly those of that DrawText ...
    EXPECT_EQ(differingPixels(shot, drawReference(width, height, true, text,
                                                  DT_LEFT | FIXED_FORMAT)), 0);
    // ... and not those of the text merely clipped at the rectangle.
    EXPECT_NE(differingPixels(shot, drawReference(width, height, true, text,
                                                  DT_LEFT | DT_VCENTER | DT_SINGLELINE)), 0);

    // The last ink is three dots standing on the line's bottom.
    int dotsWidth = textExtent("...").cx;
    int runs = 0;
    bool inRun = false;
    int lowestTop = INT_MAX;
    for (int x = ink.box.right - dotsWidth; x < ink.box.right; x++) {
        bool column = false;
        for (int y = ink.box.top; y < ink.box.bottom; y++)
            if (pixelAt(shot, x, y) != BACK) {
                column = true;
                if (y < lowestTop)
                    lowestTop = y;
            }
        if (column && !inRun)
            runs++;
        inRun = column;
    }
    EXPECT_EQ(runs, 3) << "separate marks at the end of the text";
    EXPECT_GT(lowestTop, ink.box.top + (ink.box.bottom - ink.box.top) / 2)
        << "the marks at the end reach above the middle of the line";
}

TEST_F(PaintScreen, TextWithLineBreaksStaysOnOneLine)
{
    const int width = 200, height = 60;
    HWND window = startShowing(DT_LEFT, width, height, true, "placeholder");
    ASSERT_NE(window, (HWND)NULL);
    const struct {
        const char *name;
        const char *text;
    } cases[] = {
        { "lf", "upper\nlower" },
        { "crlf", "upper\r\nlower" },
        { "cr", "upper\rlower" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hostCommand(std::string("@qxSDK.windowText ") + c.text);
        Capture shot = captureWindow(window, std::string("paint-linebreak-") + c.name);

        Ink ink = expectBackgroundAndInsetText(shot, true);
        ASSERT_TRUE(ink.pixels > 0);
        EXPECT_LE(ink.box.bottom - ink.box.top, lineHeight()) << "more than one line";
        EXPECT_LE(abs((ink.box.top + ink.box.bottom) - height), 6) << "not centred";
        // Both words side by side: wider than either alone.
        EXPECT_GT(ink.box.right - ink.box.left, textExtent("upper").cx + textExtent("lower").cx / 2);
    }
}

TEST_F(PaintScreen, WindowSmallerThanTwiceTheInsetDrawsItsBackground)
{
    const struct {
        const char *name;
        int width, height;
        bool border;
    } cases[] = {
        { "tiny-border", 12, 10, true },        // inset 9 on each side: the text rectangle is inverted
        { "tiny-noborder", 10, 8, false },      // inset 5
        { "exactly-twice-border", 18, 18, true }, // an empty text rectangle
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = startShowing(DT_CENTER, c.width, c.height, c.border, "qxSDK 0.2");
        ASSERT_NE(window, (HWND)NULL);
        Capture shot = captureWindow(window, std::string("paint-") + c.name);
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        // Every pixel has a colour of the style: the border's in its band, the background's
        // inside. The text's rectangle is empty or inverted, so where DrawText still puts marks
        // is left open; they may only be in the text colour.
        int unpainted = 0, border = 0;
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                COLORREF pixel = pixelAt(shot, x, y);
                bool inBand = x < BORDER_WIDTH || y < BORDER_WIDTH || x >= c.width - BORDER_WIDTH ||
                              y >= c.height - BORDER_WIDTH;
                if (c.border && inBand) {
                    border += pixel == BORDER;
                    unpainted += !(blendOf(pixel, BORDER, TEXT) || textBlend(pixel));
                } else {
                    unpainted += !textBlend(pixel);
                }
            }
        EXPECT_EQ(unpainted, 0) << "pixels not in the style's colours";
        if (c.border) {
            EXPECT_GT(border, 0) << "no border";
        }
        unloadPlugin();
    }
}

TEST_F(PaintScreen, EmptyTextDrawsOnlyTheBackground)
{
    for (bool border : { true, false }) {
        SCOPED_TRACE(border ? "border" : "no border");
        HWND window = startShowing(DT_CENTER, 120, 30, border, "");
        ASSERT_NE(window, (HWND)NULL);
        Capture shot = captureWindow(window, border ? "paint-empty-border" : "paint-empty");
        EXPECT_EQ(bandPixelsNot(shot, border ? BORDER : BACK), 0);
        EXPECT_FALSE(inkIn(shot, innerArea(shot)).pixels > 0) << "text pixels with an empty text";
        unloadPlugin();
    }
}

// The default style's vertical gradient runs over the whole window whatever part of it is
// repainted: the paint uses the window's size, not the part to update.
TEST_F(PaintScreen, GradientSpansTheWindowInEveryRepaint)
{
    startHost();
    const HostStyle style = *hostStyle();
    ASSERT_EQ(style.gradientKind, HOST_GRADIENT_VERTICAL);
    ASSERT_NE(style.colorFrom, style.colorTo);
    const int width = 90, height = 50;
    writeSettings(windowSettings(width, height, true, ""));
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    Capture whole = captureWindow(window, "paint-gradient");

    // Border colour around, colorFrom at the top and colorTo at the bottom.
    int band = style.borderWidth;
    ASSERT_GT(band, 0);
    EXPECT_EQ(pixelAt(whole, 0, 0), style.borderColor);
    EXPECT_EQ(pixelAt(whole, width - 1, height - 1), style.borderColor);
    auto closeTo = [](COLORREF a, COLORREF b) {
        return abs(GetRValue(a) - GetRValue(b)) <= 4 && abs(GetGValue(a) - GetGValue(b)) <= 4 &&
               abs(GetBValue(a) - GetBValue(b)) <= 4;
    };
    EXPECT_TRUE(closeTo(pixelAt(whole, width / 2, band), style.colorFrom));
    EXPECT_TRUE(closeTo(pixelAt(whole, width / 2, height - 1 - band), style.colorTo));
    EXPECT_NE(pixelAt(whole, width / 2, band), pixelAt(whole, width / 2, height - 1 - band));

    // Only a strip in the middle is repainted: the pixels stay those of the whole.
    RECT strip = { 20, 15, 70, 35 };
    InvalidateRect(window, &strip, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(differingPixels(readWindow(window), whole), 0);
}
