// Moving (Ctrl+drag) and resizing (Alt+drag) through the system's own move and size loop.
#ifndef QXSDK_MOVE_SIZE_H
#define QXSDK_MOVE_SIZE_H

#include <windows.h>

LRESULT onLeftButtonDown(HWND window);
LRESULT onEnterSizeMove(void);
LRESULT onWindowPosChanging(WINDOWPOS *proposal);
LRESULT onWindowPosChanged(const WINDOWPOS *final);
LRESULT onExitSizeMove(HWND window);

#endif
