// The host style: the built-in default, the optional style file over it, and the three style
// functions plug-ins call (GetSettingPtr, CreateStyleFont, MakeStyleGradient).
//
// The style file follows the settings files' line rules (settings_text.cpp); a missing key or
// a value it cannot read keeps the built-in value. Keys:
//   style.gradient:    vertical | horizontal | solid
//   style.colorFrom:   #RRGGBB   (top or left)
//   style.colorTo:     #RRGGBB   (bottom or right)
//   style.borderColor: #RRGGBB
//   style.borderWidth: pixels
//   style.textColor:   #RRGGBB
//   style.font:        face name
//   style.fontHeight:  character height in pixels
//   style.fontWeight:  100..900, normal or bold
//   style.justify:     left | center | right
//   style.edgeInset:   pixels
//   style.textMargin:  pixels
#include "style/style.h"

#include "host_program.h"
#include "host_text.h"
#include "settings_text.h"
#include "trace.h"
#include "records/recording.h"
#include "settings/file_read.h"

#include <limits.h>
#include <string.h>

// All zero until hostReloadStyle fills it. Its address is handed out by hostStyle and
// GetSettingPtr as a writable pointer, so a change made through either shows in later calls that
// pass a null style.
static HostStyle currentStyle;

// The base each reload starts from, so a key removed from the style file goes back to its value
// here instead of keeping the one read earlier.
void hostDefaultStyle(HostStyle *style)
{
    // Clears the whole record first, so no field or padding byte holds leftovers when it is copied
    // over the shared one.
    memset(style, 0, sizeof *style);
    style->recordSize = sizeof *style;
    style->edgeInset = 2;
    style->colorFrom = RGB(0x56, 0x6A, 0x8C);
    style->colorTo = RGB(0x26, 0x30, 0x44);
    style->gradientKind = HOST_GRADIENT_VERTICAL;
    style->borderColor = RGB(0x9A, 0xAC, 0xC8);
    style->textColor = RGB(0xF2, 0xF4, 0xF8);
    style->fontHeight = 13;
    style->fontWeight = FW_NORMAL;
    style->justify = DT_CENTER;
    hostCopyText(style->fontName, sizeof style->fontName, "Tahoma");
    style->textMargin = 2;
    style->borderWidth = 1;
}

HostStyle *hostStyle(void)
{
    return &currentStyle;
}

// settingsFindValue keeps trailing blanks as part of a value. They are cut here because colours
// are checked by exact length and words by whole comparison.
static std::string trimmedEnd(const std::string &value)
{
    size_t n = value.size();
    while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == '\t'))
        n--;
    return value.substr(0, n);
}

// Writes *color only after all six digits have been read, so a malformed value leaves the caller's
// colour as it was. Short forms such as "#FFF" are refused by the length check.
static bool parseColor(const std::string &value, COLORREF *color)
{
    std::string text = trimmedEnd(value);
    if (text.size() != 7 || text[0] != '#')
        return false;
    unsigned channel[3];
    for (int i = 0; i < 3; i++) {
        unsigned number = 0;
        for (int j = 0; j < 2; j++) {
            // Channel i has its two digits at 1 + 2 * i and the place after it: blue (i = 2) is
            // read from 5 and 6. Lowering the letter lets one range cover both cases.
            char c = hostAsciiLower(text[1 + 2 * i + j]);
            int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                                                  : -1;
            if (digit < 0)
                return false;
            // The first digit ends up as the sixteens: "56" gives 5, then 5 * 16 + 6 = 86.
            number = number * 16 + (unsigned)digit;
        }
        channel[i] = number;
    }
    *color = RGB(channel[0], channel[1], channel[2]);
    return true;
}

// A word from a table, or a number when numbers are allowed.
struct StyleWord {
    const char *word;
    int         value;
};

// The table is tried first, then a number if the caller allows one. *result is untouched when the
// answer is false, so callers may read it only after true.
static bool parseWord(const std::string &value, const StyleWord *words, int count, bool numbers,
                      int *result)
{
    std::string text = trimmedEnd(value);
    for (int i = 0; i < count; i++)
        if (hostEqualsIgnoreCase(text.c_str(), words[i].word)) {
            *result = words[i].value;
            return true;
        }
    return numbers && settingsParseInt(text, result);
}

// Each setting is looked up on its own, so one bad value does not affect the others. Fields whose
// key is missing or whose value does not parse keep what the caller put in *style.
static void applyStyleText(HostStyle *style, const std::string &text)
{
    static const StyleWord gradients[] = { { "solid", HOST_GRADIENT_SOLID },
                                           { "vertical", HOST_GRADIENT_VERTICAL },
                                           { "horizontal", HOST_GRADIENT_HORIZONTAL } };
    static const StyleWord weights[] = { { "normal", FW_NORMAL }, { "bold", FW_BOLD } };
    static const StyleWord justifications[] = { { "left", DT_LEFT },
                                                { "center", DT_CENTER },
                                                { "right", DT_RIGHT } };
    // Both are reused from key to key. number has no starting value, so each use stands behind a
    // successful parse in the same condition.
    std::string value;
    int number;
    if (settingsFindValue(text, "style.gradient:", &value) &&
        parseWord(value, gradients, 3, false, &number))
        style->gradientKind = number;
    if (settingsFindValue(text, "style.colorFrom:", &value))
        parseColor(value, &style->colorFrom);
    if (settingsFindValue(text, "style.colorTo:", &value))
        parseColor(value, &style->colorTo);
    if (settingsFindValue(text, "style.borderColor:", &value))
        parseColor(value, &style->borderColor);
    if (settingsFindValue(text, "style.textColor:", &value))
        parseColor(value, &style->textColor);
    if (settingsFindValue(text, "style.borderWidth:", &value) && settingsParseInt(value, &number))
        style->borderWidth = number;
    // A name of nothing but blanks counts as missing, which keeps the default face.
    if (settingsFindValue(text, "style.font:", &value) && !trimmedEnd(value).empty())
        hostCopyText(style->fontName, sizeof style->fontName, trimmedEnd(value).c_str());
    if (settingsFindValue(text, "style.fontHeight:", &value) && settingsParseInt(value, &number))
        style->fontHeight = number;
    // The one word setting that also takes a number: "bold" and "700" give the same weight. The
    // range is not checked here; CreateStyleFont clamps it.
    if (settingsFindValue(text, "style.fontWeight:", &value) &&
        parseWord(value, weights, 2, true, &number))
        style->fontWeight = number;
    if (settingsFindValue(text, "style.justify:", &value) &&
        parseWord(value, justifications, 3, false, &number))
        style->justify = number;
    if (settingsFindValue(text, "style.edgeInset:", &value) && settingsParseInt(value, &number))
        style->edgeInset = number;
    if (settingsFindValue(text, "style.textMargin:", &value) && settingsParseInt(value, &number))
        style->textMargin = number;
}

// Builds the new style in a local record and copies it over the shared one in a single assignment
// at the end. With no style file set, the defaults are used and the answer is true; a file that is
// missing or unreadable also gives the defaults, but answers false.
bool hostReloadStyle(void)
{
    // Written in place: plug-ins may keep the record's address.
    HostStyle style;
    hostDefaultStyle(&style);
    bool readable = true;
    if (hostOptions.styleFile[0]) {
        // A reload may run inside a plug-in's modal loop: nothing std::string throws leaves.
        try {
            std::string text;
            readable = readTextFile(hostOptions.styleFile, &text) == FILE_READ_OK;
            // Runs after a failed read too: readTextFile leaves the text empty then, no key is
            // found and the defaults stand.
            applyStyleText(&style, text);
        } catch (...) {
            // An exception may come halfway through the keys, so the defaults are set again rather
            // than keeping a partly applied style.
            hostDefaultStyle(&style);
            readable = false;
        }
    }
    currentStyle = style;
    return readable;
}

void *GetSettingPtr(int setting)
{
    // The host has one record, the style (HOST_SETTING_STYLE): every number gets it.
    traceCall("GetSettingPtr", "i>p", setting, &currentStyle);
    return &currentStyle;
}

static int clampInt(int value, int lower, int upper)
{
    return value < lower ? lower : value > upper ? upper : value;
}

// Works from the caller's record, or from the shared style when style is null. The numbers are
// clamped here because a record can hold any int, whether from the style file or from a plug-in.
// Returns null when Windows cannot make the font.
HFONT CreateStyleFont(void *style)
{
    const HostStyle *record = style ? (const HostStyle *)style : &currentStyle;
    LOGFONTA font = {};
    // A positive height asks for that character height; none (0) for the system's default.
    font.lfHeight = record->fontHeight > 0 ? -clampInt(record->fontHeight, 1, 2000) : 0;
    font.lfWeight = clampInt(record->fontWeight, 0, 1000);
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    hostCopyTextN(font.lfFaceName, sizeof font.lfFaceName, record->fontName, sizeof record->fontName);
    // Only a font that was really made is recorded; the trace below reports a null result as well.
    HFONT made = CreateFontIndirectA(&font);
    if (made)
        recordFontMade(made);
    traceCall("CreateStyleFont", "p>p", style, made);
    return made;
}

// Integer interpolation that gives exactly from at step 0 and exactly to at step == steps. From 86
// to 38 over 10 steps, step 5 gives 86 + (-48 * 5) / 10 = 62. The long long operands keep the
// product from overflowing on very long rectangles.
static BYTE channelBetween(int from, int to, long long step, long long steps)
{
    // A rectangle one pixel long has zero steps; it gets the first colour instead of a division by
    // zero.
    if (steps <= 0)
        return (BYTE)from;
    return (BYTE)(from + (to - from) * step / steps);
}

static COLORREF colorBetween(COLORREF from, COLORREF to, long long step, long long steps)
{
    return RGB(channelBetween(GetRValue(from), GetRValue(to), step, steps),
               channelBetween(GetGValue(from), GetGValue(to), step, steps),
               channelBetween(GetBValue(from), GetBValue(to), step, steps));
}

// Uses the stock DC brush, so no brush has to be created or deleted for each band. It leaves the
// DC's brush colour changed; drawStyleGradient puts the old one back.
static void fillColor(HDC dc, const RECT *area, COLORREF color)
{
    SetDCBrushColor(dc, color);
    FillRect(dc, area, (HBRUSH)GetStockObject(DC_BRUSH));
}

// Only the visible part is drawn, with the colours the whole rectangle gives it, so a
// rectangle far larger than the screen costs no more than the screen.
static void fillGradient(HDC dc, const RECT *whole, const RECT *visible,
                         const HostStyle *style)
{
    bool vertical = style->gradientKind == HOST_GRADIENT_VERTICAL;
    // Any kind other than the two directions is drawn solid in colorFrom, including unknown
    // numbers in a plug-in's record.
    if (!vertical && style->gradientKind != HOST_GRADIENT_HORIZONTAL) {
        fillColor(dc, visible, style->colorFrom);
        return;
    }
    long long origin = vertical ? whole->top : whole->left;
    // One less than the length, so that the last row or column gets exactly colorTo. Widened
    // before subtracting, since the distance between two LONG edges may not fit in a LONG.
    long long steps = (vertical ? (long long)whole->bottom - whole->top
                                : (long long)whole->right - whole->left) - 1;
    LONG first = vertical ? visible->top : visible->left;
    LONG end = vertical ? visible->bottom : visible->right;
    // Runs of rows (or columns) of one colour are filled at once.
    LONG runStart = first;
    COLORREF runColor = colorBetween(style->colorFrom, style->colorTo, first - origin, steps);
    // Goes one past the last row on purpose: at == end closes the final run. For rows coloured A A
    // B B, at = 2 fills 0 to 2 with A and at = 4 fills 2 to 4 with B.
    for (LONG at = first + 1; at <= end; at++) {
        COLORREF color = at < end ? colorBetween(style->colorFrom, style->colorTo, at - origin,
                                                 steps)
                                  : runColor;
        if (at < end && color == runColor)
            continue;
        RECT band = *visible;
        if (vertical) {
            band.top = runStart;
            band.bottom = at;
        } else {
            band.left = runStart;
            band.right = at;
        }
        fillColor(dc, &band, runColor);
        runStart = at;
        runColor = color;
    }
}

// Brings an edge computed in long long back into the range a RECT can hold; a plain cast could
// wrap it to the opposite side.
static LONG clampToLong(long long value)
{
    return value < LONG_MIN ? LONG_MIN : value > LONG_MAX ? LONG_MAX : (LONG)value;
}

static void fillVisiblePart(HDC dc, long long left, long long top, long long right,
                            long long bottom, const RECT *visible, COLORREF color)
{
    RECT band = { clampToLong(left), clampToLong(top), clampToLong(right), clampToLong(bottom) };
    RECT shown;
    // IntersectRect answers false for an empty or inverted band, so callers need not check for
    // those.
    if (IntersectRect(&shown, &band, visible))
        fillColor(dc, &shown, color);
}

static void drawBorderBands(HDC dc, const RECT *whole, const RECT *visible,
                            const HostStyle *style)
{
    // Held in long long, as adding a large width to an edge near the end of the LONG range would
    // overflow.
    long long width = style->borderWidth;
    long long left = whole->left, top = whole->top, right = whole->right, bottom = whole->bottom;
    COLORREF color = style->borderColor;
    fillVisiblePart(dc, left, top, right, top + width, visible, color);
    fillVisiblePart(dc, left, bottom - width, right, bottom, visible, color);
    // The side bands run between the top and bottom ones, which own the corners. When the border
    // is too thick they vanish: at height 10 and width 6 they would run from 6 to 4, while the
    // other two already cover everything.
    fillVisiblePart(dc, left, top + width, left + width, bottom - width, visible, color);
    fillVisiblePart(dc, right - width, top + width, right, bottom - width, visible, color);
}

// The plug-ins' entry: a null style means the shared one here, whereas drawStyleGradient draws
// nothing for a null record.
void MakeStyleGradient(HDC dc, RECT *rect, void *style, bool drawBorder)
{
    traceCall("MakeStyleGradient", "prpb", dc, rect, style, drawBorder);
    drawStyleGradient(dc, rect, style ? (const HostStyle *)style : &currentStyle,
                      drawBorder);
}

void drawStyleGradient(HDC dc, const RECT *rect, const HostStyle *record, bool drawBorder)
{
    if (!dc || !rect || !record)
        return;
    RECT clip, visible;
    // The clip box is in the DC's logical units, like rect, so the two can be intersected
    // directly. With nothing visible the function returns before the DC is touched.
    int clipKind = GetClipBox(dc, &clip);
    if (clipKind == ERROR || clipKind == NULLREGION || !IntersectRect(&visible, rect, &clip))
        return;
    // Called here to learn the colour to restore; the fills below set their own.
    COLORREF oldBrushColor = SetDCBrushColor(dc, record->colorFrom);
    fillGradient(dc, rect, &visible, record);
    // The border goes on after the gradient because it covers the gradient's edges. A zero or
    // negative width draws none.
    if (drawBorder && record->borderWidth > 0)
        drawBorderBands(dc, rect, &visible, record);
    SetDCBrushColor(dc, oldBrushColor);
}
