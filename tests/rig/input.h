// Input through the system, as a user gives it (SendInput): for the screen tests, which hold
// the display lock while they inject it.
#ifndef QX_RIG_INPUT_H
#define QX_RIG_INPUT_H

#include <windows.h>

void sendKey(WORD key, bool up);
void pressKey(WORD key);                      // down, then up
// Mouse button events (MOUSEEVENTF_* flags) where the cursor is.
void sendMouseButtons(DWORD flags);
// A move to the screen pixel (x, y) with the given button flags.
void sendMouseAt(int x, int y, DWORD flags);
// A click at a screen pixel, wherever the cursor was; down and up are the button's events.
void clickAt(int x, int y, DWORD down, DWORD up);

#endif
