// Quitting whatever loop is running. The system's menu and move/size loops take a posted
// WM_QUIT out of the queue and do not post it again, and a plug-in's own loop may throw it
// away: so a quit ends those loops itself (the menu, the capture of a move or size, dialog
// boxes, modeless dialogs) and repeats, from a thread timer that every such loop dispatches,
// until the host's own loop has the quit (hostQuitArrived). A loop that holds it up for
// QUIT_HELD_MS with nothing left to end is given up on: the host stops from inside it. The input box's own loop
// ends on hostQuitRequested.
#include "quit.h"

#include "host_program.h"
#include "settings/settings_store.h"

#include <stdio.h>
#include <string.h>

enum {
    QUIT_REPEAT_MS = 20,
    QUIT_HELD_MS   = 1000
};

static bool     quitRequested;
static bool     quitArrived;
static DWORD    quitBusyAt; // when the quit was asked for, or last found a loop to end
static UINT_PTR quitTimer;
static bool     endedNow;

static bool isDialog(HWND window)
{
    char name[16];
    // "#32770": the dialog class, message boxes included.
    return GetClassNameA(window, name, sizeof name) && strcmp(name, "#32770") == 0;
}

// A dialog box runs a loop of its own and disables its owner while it runs; a message box
// with no owner runs one too. A dialog with an owner that is enabled is modeless: it has no
// loop that EndDialog could end (EndDialog would only hide it), so it is destroyed.
static bool isModalDialog(HWND window)
{
    HWND owner = GetWindow(window, GW_OWNER);
    return !owner || !IsWindowEnabled(owner);
}

static BOOL CALLBACK endDialog(HWND window, LPARAM found)
{
    if (isDialog(window)) {
        *(bool *)found = true;
        if (isModalDialog(window))
            EndDialog(window, IDCANCEL);
        else
            DestroyWindow(window);
    }
    return TRUE;
}

// Once the host's loop has the quit no dialog's loop runs any more: what is left is modeless.
static BOOL CALLBACK destroyDialog(HWND window, LPARAM)
{
    if (isDialog(window))
        DestroyWindow(window);
    return TRUE;
}

// True when there was a loop to end.
static bool endModalLoops(void)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    bool found = GetGUIThreadInfo(GetCurrentThreadId(), &info) &&
                 (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_INMOVESIZE));
    EndMenu();
    HWND captured = GetCapture();
    if (captured) {
        found = true;
        SendMessageA(captured, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    EnumThreadWindows(GetCurrentThreadId(), endDialog, (LPARAM)&found);
    return found;
}

static void CALLBACK onQuitTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (quitArrived)
        return;
    // Held up: nothing left to end for a while, and still the host's loop has not had it.
    if (endModalLoops())
        quitBusyAt = GetTickCount();
    else if (GetTickCount() - quitBusyAt >= QUIT_HELD_MS) {
        fprintf(stderr, "quenmoor: a message loop that is not the host's kept the quit from "
                        "the host for %d ms; stopping from inside it\n", QUIT_HELD_MS);
        hostEndNow();
        ExitProcess(0);
    }
    PostQuitMessage(0);
}

void hostRequestQuit(void)
{
    if (quitArrived)
        return;
    quitBusyAt = GetTickCount();
    quitRequested = true;
    endModalLoops();
    PostQuitMessage(0);
    if (!quitTimer)
        quitTimer = SetTimer(NULL, 0, QUIT_REPEAT_MS, onQuitTick);
}

bool hostQuitRequested(void)
{
    return quitRequested;
}

void hostQuitArrived(void)
{
    if (quitTimer)
        KillTimer(NULL, quitTimer);
    quitTimer = 0;
    quitArrived = true;
    // A repeat may still be pending: a box a plug-in shows in its stop would end at once.
    MSG message;
    while (PeekMessageA(&message, NULL, WM_QUIT, WM_QUIT, PM_REMOVE))
        ;
    EnumThreadWindows(GetCurrentThreadId(), destroyDialog, 0);
}

void hostEndNow(void)
{
    if (endedNow)
        return;
    endedNow = true;
    if (hostOptions.stopPluginsAction)
        hostOptions.stopPluginsAction();
    hostSettingsStop();
}

LRESULT quitOnEndSession(WPARAM ending)
{
    if (ending) {
        hostEndNow();
        hostRequestQuit();
    }
    return 0;
}

void quitByOption(void)
{
    if (hostOptions.quitAction)
        hostOptions.quitAction();
    else
        hostRequestQuit();
}

void quitReset(void)
{
    if (quitTimer)
        KillTimer(NULL, quitTimer);
    quitTimer = 0;
    quitRequested = false;
    quitArrived = false;
    endedNow = false;
}
