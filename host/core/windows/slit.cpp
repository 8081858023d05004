// The slit: a small topmost tool window at the right edge of its monitor's work area that
// holds plug-in windows, in a column, or in several side by side where one would pass the
// work area's height. SLIT_MSG_DOCK makes a window its child, SLIT_MSG_UNDOCK gives it back
// as it was (parent, style, extended style, topmost state and position), SLIT_MSG_RELAYOUT
// lays the column out again, as does a change of the screen or its work area. The slit shows
// only while it holds a window.
#include "windows/slit.h"

#include "host_program.h"
#include "quit.h"
#include "records/recording.h"
#include "style/style.h"
#include "windows/work_area.h"

#include <string.h>

enum {
    SLIT_PADDING    = 2,     // around the column
    SLIT_GAP        = 2,     // between two docked windows
    SLIT_MAX_EXTENT = 16384  // a docked window counts as at most this wide and high
};

struct DockedWindow {
    HWND     window;
    HWND     oldParent;   // null for a top-level window
    LONG_PTR oldStyle;
    LONG_PTR oldExStyle;
    bool     wasTopmost;
    POINT    oldPosition; // in the old parent's client coordinates, or the screen's
    BYTE     oldAlpha;    // for a window that was layered with an alpha
    bool     hadAlpha;
};

static HINSTANCE    slitInstance;
static HWND         slitWindow;
static DockedWindow docked[HOST_MAX_DOCKED]; // top to bottom
static int          dockedCount;
static bool         layingOut;

HWND hostSlitWindow(void)
{
    return slitWindow;
}

int hostSlitDocked(HWND *windows, int capacity)
{
    for (int i = 0; i < dockedCount && i < capacity; i++)
        windows[i] = docked[i].window;
    return dockedCount;
}

static int findDocked(HWND window)
{
    for (int i = 0; i < dockedCount; i++)
        if (docked[i].window == window)
            return i;
    return -1;
}

static void forget(int index)
{
    for (int i = index + 1; i < dockedCount; i++)
        docked[i - 1] = docked[i];
    dockedCount--;
}

static int extentOf(LONG low, LONG high)
{
    long long extent = (long long)high - low;
    return extent < 0 ? 0 : extent > SLIT_MAX_EXTENT ? SLIT_MAX_EXTENT : (int)extent;
}

// The slit's window reaches down to the bottom of its monitor's work area, and only its top
// part, as large as its windows need, is shown (its window region): the system keeps a docked
// window's move or size loop inside the slit's client area, so the part not shown is the room a
// docked window grows into.
static SIZE shownSize;

static void showOnly(SIZE size)
{
    if (size.cx == shownSize.cx && size.cy == shownSize.cy)
        return;
    HRGN shown = CreateRectRgn(0, 0, size.cx, size.cy);
    if (shown && SetWindowRgn(slitWindow, shown, TRUE))
        shownSize = size;
    else if (shown)
        DeleteObject(shown);
}

// The columns of docked windows: each as high as the work area allows; a window that does not
// fit below the others starts the next column to the right. Answers the slit's size.
static SIZE placeColumns(const int *widths, const int *heights, int room)
{
    SIZE size = { 0, 0 };
    int first = 0;
    int left = SLIT_PADDING;
    while (first < dockedCount) {
        // The column: from first, as many as fit (at least one).
        int last = first, columnWidth = widths[first];
        long long columnHeight = heights[first];
        while (last + 1 < dockedCount &&
               columnHeight + SLIT_GAP + heights[last + 1] <= room) {
            last++;
            columnHeight += SLIT_GAP + heights[last];
            if (widths[last] > columnWidth)
                columnWidth = widths[last];
        }
        int y = SLIT_PADDING;
        for (int i = first; i <= last; i++) {
            SetWindowPos(docked[i].window, NULL, left + (columnWidth - widths[i]) / 2, y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            y += heights[i] + SLIT_GAP;
        }
        left += columnWidth + SLIT_GAP;
        if (columnHeight > size.cy)
            size.cy = (LONG)(columnHeight > SLIT_MAX_EXTENT ? (long long)SLIT_MAX_EXTENT : columnHeight);
        first = last + 1;
    }
    size.cx = dockedCount ? left - SLIT_GAP + SLIT_PADDING : 2 * SLIT_PADDING;
    size.cy += 2 * SLIT_PADDING;
    return size;
}

static void layoutSlit(void)
{
    if (!slitWindow || layingOut)
        return;
    layingOut = true;
    // Windows that died or were taken away by someone else are no longer ours to place.
    for (int i = dockedCount - 1; i >= 0; i--)
        if (!IsWindow(docked[i].window) || GetParent(docked[i].window) != slitWindow)
            forget(i);

    int widths[HOST_MAX_DOCKED], heights[HOST_MAX_DOCKED];
    for (int i = 0; i < dockedCount; i++) {
        RECT rect; // a window that gives no rectangle takes no room
        if (!GetWindowRect(docked[i].window, &rect))
            SetRectEmpty(&rect);
        widths[i] = extentOf(rect.left, rect.right);
        heights[i] = extentOf(rect.top, rect.bottom);
    }

    // The slit's monitor; the primary one while the slit lies on none (before it is first
    // placed, or when the screen it was on went away from under it).
    RECT work = monitorWorkArea(MonitorFromWindow(slitWindow, MONITOR_DEFAULTTOPRIMARY));
    SIZE size = placeColumns(widths, heights, (int)(work.bottom - work.top) - 2 * SLIT_PADDING);
    int top = work.top + ((int)(work.bottom - work.top) - size.cy) / 2;
    if (top < work.top)
        top = work.top;
    int height = (int)(work.bottom - top) > size.cy ? (int)(work.bottom - top) : size.cy;
    UINT show = dockedCount ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    SetWindowPos(slitWindow, HWND_TOPMOST, work.right - size.cx, top, size.cx, height,
                 SWP_NOACTIVATE | show);
    showOnly(size);
    InvalidateRect(slitWindow, NULL, TRUE);
    layingOut = false;
}

void slitScreenChanged(void)
{
    layoutSlit();
}

static LRESULT onDock(HWND window)
{
    if (!IsWindow(window) || window == slitWindow || IsChild(window, slitWindow))
        return 0;
    if (findDocked(window) < 0) {
        if (dockedCount >= HOST_MAX_DOCKED)
            return 0;
        DockedWindow *entry = &docked[dockedCount];
        memset(entry, 0, sizeof *entry);
        entry->window = window;
        entry->oldStyle = GetWindowLongPtrA(window, GWL_STYLE);
        entry->oldExStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
        entry->oldParent = (entry->oldStyle & WS_CHILD) ? GetAncestor(window, GA_PARENT) : NULL;
        entry->wasTopmost = (entry->oldExStyle & WS_EX_TOPMOST) != 0;
        RECT rect; // given back at the screen's origin when not known
        if (!GetWindowRect(window, &rect))
            SetRectEmpty(&rect);
        entry->oldPosition.x = rect.left;
        entry->oldPosition.y = rect.top;
        if (entry->oldParent)
            ScreenToClient(entry->oldParent, &entry->oldPosition);
        DWORD flags = 0;
        if ((entry->oldExStyle & WS_EX_LAYERED) &&
            GetLayeredWindowAttributes(window, NULL, &entry->oldAlpha, &flags))
            entry->hadAlpha = (flags & LWA_ALPHA) != 0;
        dockedCount++;
        // A child cannot be layered, and a top-level style must go before the new parent comes.
        SetWindowLongPtrA(window, GWL_EXSTYLE, entry->oldExStyle & ~(LONG_PTR)WS_EX_LAYERED);
        SetWindowLongPtrA(window, GWL_STYLE, (entry->oldStyle & ~(LONG_PTR)WS_POPUP) | WS_CHILD);
        SetParent(window, slitWindow);
    }
    layoutSlit();
    return 1;
}

static void giveBack(const DockedWindow *entry)
{
    HWND window = entry->window;
    // Visibility stays as it is now: the owner may have shown the window while it was docked.
    LONG_PTR visible = GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE;
    HWND parent = IsWindow(entry->oldParent) ? entry->oldParent : NULL;
    LONG_PTR style = entry->oldStyle;
    if (!parent && (style & WS_CHILD))
        style = (style & ~(LONG_PTR)WS_CHILD) | WS_POPUP; // its parent went while it was docked
    SetParent(window, parent);
    SetWindowLongPtrA(window, GWL_STYLE, (style & ~(LONG_PTR)WS_VISIBLE) | visible);
    SetWindowLongPtrA(window, GWL_EXSTYLE, entry->oldExStyle);
    if (entry->hadAlpha)
        SetLayeredWindowAttributes(window, 0, entry->oldAlpha, LWA_ALPHA);
    HWND band = parent ? HWND_TOP : entry->wasTopmost ? HWND_TOPMOST : HWND_NOTOPMOST;
    SetWindowPos(window, band, entry->oldPosition.x, entry->oldPosition.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

static LRESULT onUndock(HWND window)
{
    int index = findDocked(window);
    if (index < 0)
        return 0;
    DockedWindow entry = docked[index];
    forget(index);
    if (IsWindow(window))
        giveBack(&entry);
    layoutSlit();
    return 1;
}

static LRESULT onRelayout(void)
{
    layoutSlit();
    return 1;
}

// A docked window being destroyed tells its parent first: it leaves the column at once.
static LRESULT onParentNotify(WPARAM event, LPARAM lParam)
{
    if (LOWORD(event) != WM_DESTROY)
        return 0;
    int index = findDocked((HWND)lParam);
    if (index >= 0) {
        forget(index);
        layoutSlit();
    }
    return 0;
}

// Destroying the slit would destroy its children: every docked window is given back first.
static LRESULT onDestroy(void)
{
    while (dockedCount > 0) {
        DockedWindow entry = docked[dockedCount - 1];
        dockedCount--;
        if (IsWindow(entry.window))
            giveBack(&entry);
    }
    slitWindow = NULL;
    shownSize.cx = shownSize.cy = 0;
    return 0;
}

static LRESULT onPaint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT shown = { 0, 0, shownSize.cx, shownSize.cy };
    drawStyleGradient(dc, &shown, hostStyle(), true);
    EndPaint(window, &paint);
    return 0;
}


static LRESULT CALLBACK slitWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= 11000 && message < 12000)
        recordMessage(HOST_RECEIVER_SLIT, message, wParam, lParam);
    switch (message) {
    case SLIT_MSG_DOCK:     return onDock((HWND)lParam);
    case SLIT_MSG_UNDOCK:   return onUndock((HWND)lParam);
    case SLIT_MSG_RELAYOUT: return onRelayout();
    case WM_PARENTNOTIFY:   return onParentNotify(wParam, lParam);
    case WM_DESTROY:        return onDestroy();
    case WM_ERASEBKGND:     return 1; // the paint covers every pixel
    case WM_PAINT:          return onPaint(window);
    case WM_MOUSEACTIVATE:  return MA_NOACTIVATE;
    case WM_ENDSESSION:     return quitOnEndSession(wParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool slitRegister(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = slitWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.lpszClassName = HOST_SLIT_CLASS;
    if (!RegisterClassExA(&windowClass))
        return false;
    slitInstance = instance;
    return true;
}

void slitUnregister(void)
{
    hostSlitStop();
    if (slitInstance)
        UnregisterClassA(HOST_SLIT_CLASS, slitInstance);
    slitInstance = NULL;
}

bool hostSlitStart(void)
{
    if (slitWindow)
        return true;
    if (!slitInstance)
        return false;
    dockedCount = 0;
    slitWindow = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, HOST_SLIT_CLASS, "Slit",
                                 WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, NULL, NULL, slitInstance,
                                 NULL);
    if (slitWindow)
        layoutSlit();
    return slitWindow != NULL;
}

void hostSlitStop(void)
{
    if (slitWindow)
        DestroyWindow(slitWindow); // WM_DESTROY gives the docked windows back
}
