// The plug-in window's procedure: each message handed to the handler of its concern.
#ifndef QXSDK_WINDOW_PROC_H
#define QXSDK_WINDOW_PROC_H

#include <windows.h>

LRESULT CALLBACK pluginWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
