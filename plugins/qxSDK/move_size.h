// Moving (Ctrl+drag) and resizing (Alt+drag) through the system's own move and size loop.
#ifndef QXSDK_MOVE_SIZE_H
#define QXSDK_MOVE_SIZE_H

#include <windows.h>

// Posted to the window at the end of a move or size loop; it arrives after the system has
// applied the loop's final position, whichever order it chose.
enum { MSG_MOVE_SIZE_ENDED = WM_APP + 1 };

LRESULT onLeftButtonDown(HWND window);
LRESULT onEnterSizeMove(void);
LRESULT onWindowPosChanging(WINDOWPOS *proposal);
LRESULT onWindowPosChanged(const WINDOWPOS *applied);
LRESULT onExitSizeMove(HWND window);
LRESULT onMoveSizeEnded(HWND window);

#endif
