#include "move_size.h"

#include "host_api.h"
#include "placement.h"
#include "plugin_state.h"
#include "settings.h"

enum {
    MIN_WIDTH = 40,
    MIN_HEIGHT = 20,
    SNAP_DISTANCE = 10,
    SNAP_TO_SCREEN = 1,
    SC_SIZE_BOTTOMRIGHT = SC_SIZE | WMSZ_BOTTOMRIGHT, // 0xF008
    SC_MOVE_CAPTION = SC_MOVE | HTCAPTION             // 0xF012
};

static bool keyDown(int key)
{
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

LRESULT onLeftButtonDown(HWND window)
{
    UpdateWindow(window);
    if (keyDown(VK_MENU)) {
        PostMessageA(window, WM_SYSCOMMAND, SC_SIZE_BOTTOMRIGHT, 0);
        state.isSizing = true;
    } else if (keyDown(VK_CONTROL)) {
        PostMessageA(window, WM_SYSCOMMAND, SC_MOVE_CAPTION, 0);
    }
    return 0;
}

LRESULT onEnterSizeMove(void)
{
    // A loop whose end is still due carries on into this one, which saves for both.
    state.isEnding = false;
    state.isMoving = true;
    return 0;
}

// The flags are not read: the minimum binds whatever SWP_NOSIZE says.
LRESULT onWindowPosChanging(WINDOWPOS *proposal)
{
    if (!state.isMoving)
        return 0;
    if (state.snapWindow && !state.isSizing)
        SnapWindowToEdge(proposal, SNAP_DISTANCE, SNAP_TO_SCREEN);
    if (proposal->cx < MIN_WIDTH)
        proposal->cx = MIN_WIDTH;
    if (proposal->cy < MIN_HEIGHT)
        proposal->cy = MIN_HEIGHT;
    return 0;
}

LRESULT onWindowPosChanged(const WINDOWPOS *applied)
{
    if (!state.isMoving)
        return 0;
    if (state.isSizing) {
        state.width = applied->cx;
        state.height = applied->cy;
        invalidateContent();
    }
    if (!state.isInSlit) {
        state.xpos = applied->x;
        state.ypos = applied->y;
    }
    return 0;
}

// Saves the geometry the loop left and places the window again.
static void finishMoveSize(HWND window)
{
    if (state.isInSlit) {
        SendMessageA(hwndSlit, SLIT_MSG_RELAYOUT, 0, (LPARAM)window);
    } else {
        savePosition();
    }
    if (state.isSizing)
        saveSize();
    state.isSizing = false;
    state.isMoving = false;
    state.isEnding = false;
    applyPlacement();
}

// A window dragged as an outline gets its final position from the system only after this
// message, within the same move or size command. So the loop stays open, snapping, limiting and
// recording, until the message posted here comes back, once that command has returned.
LRESULT onExitSizeMove(HWND window)
{
    if (!state.isMoving) {
        state.isSizing = false;
        applyPlacement();
        return 0;
    }
    state.isEnding = true;
    if (!PostMessageA(window, MSG_MOVE_SIZE_ENDED, 0, 0))
        finishMoveSize(window);
    return 0;
}

// The same number from anyone else, or during a loop, ends nothing.
LRESULT onMoveSizeEnded(HWND window)
{
    if (state.isEnding)
        finishMoveSize(window);
    return 0;
}
