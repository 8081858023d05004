#include "input.h"

void sendKey(WORD key, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

void pressKey(WORD key)
{
    sendKey(key, false);
    sendKey(key, true);
}

void sendMouseButtons(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void sendMouseAt(int x, int y, DWORD flags)
{
    // Absolute coordinates are 0..65535 over the screen; a quarter pixel in keeps the
    // conversion back from rounding into the neighbour.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (LONG)(((4LL * x + 1) * 65536) / (4LL * width));
    input.mi.dy = (LONG)(((4LL * y + 1) * 65536) / (4LL * height));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    SendInput(1, &input, sizeof input);
}

// Each button event carries the position. A button event without one goes where the system
// has the cursor when it queues the event, and that need not be where SetCursorPos put it:
// while another program holds the pointer (a popup menu's loop under Wine), SetCursorPos does
// not move the real pointer, and anyone's GetCursorPos more than 100 ms later puts the cursor
// back where that pointer is.
void clickAt(int x, int y, DWORD down, DWORD up)
{
    sendMouseAt(x, y, down);
    sendMouseAt(x, y, up);
}
