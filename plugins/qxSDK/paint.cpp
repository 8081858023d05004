/*
 * Draws the style's gradient over the whole window, then the text on top unless it is empty.
 * Colours, margins and font come from state, so loadStyle must have run before the first paint.
 */
#include "paint.h"

#include "host_api.h"
#include "placement.h"
#include "plugin_state.h"

LRESULT onPaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // The state's size, not the paint record's: the whole window is drawn every time.
    RECT rect = { 0, 0, state.width, state.height };
    paintContent(dc, &rect);
    EndPaint(window, &paint);
    return 0;
}

void paintContent(HDC dc, RECT *rect)
{
    MakeStyleGradient(dc, rect, &state.style, state.drawBorder);
    if (state.windowText[0] == '\0')
        return;

    HGDIOBJ oldFont = SelectObject(dc, state.hFont);
    // With an inset of 5, an 80 by 40 window leaves the text the area from 5,5 to 75,35.
    int64_t inset = (int64_t)state.style.edgeInset + state.style.textMargin;
    if (state.drawBorder)
        inset += state.style.borderWidth;
    RECT textRect = { saturateToInt32(rect->left + inset), saturateToInt32(rect->top + inset),
                      saturateToInt32(rect->right - inset), saturateToInt32(rect->bottom - inset) };
    SetTextColor(dc, state.style.textColor);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, state.windowText, -1, &textRect,
              (UINT)state.style.justify | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    // Puts the old font back, so that state.hFont is not still selected when loadStyle deletes it.
    SelectObject(dc, oldFont);
}
