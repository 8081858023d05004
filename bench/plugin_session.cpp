/*
 * Keeps one plug-in module and whether it has started in two file-wide variables, and pumps this
 * thread's messages while its window settles. pluginLoad must succeed before pluginBegin can, and
 * pluginStop clears both variables for the next load.
 */
#include "plugin_session.h"

#include "bench_clock.h"
#include "host_core.h"
#include "plugin_api.h"

static HMODULE module;
static bool    started;

bool pluginLoad(const char *path)
{
    module = LoadLibraryA(path);
    return module != NULL;
}

bool pluginBegin(void)
{
    if (!module)
        return false;
    BeginPluginExFn begin = (BeginPluginExFn)(void *)GetProcAddress(module, "beginPluginEx");
    started = begin && begin(module, NULL) == 0;
    // started is false here, so pluginStop unloads the module without calling endPlugin.
    if (!started)
        pluginStop();
    return started;
}

HMODULE pluginModule(void)
{
    return module;
}

HWND pluginWindow(void)
{
    HWND windows[HOST_MAX_SUBSCRIPTIONS];
    int count = hostSubscribers(HOST_MSG_RELOAD, windows, HOST_MAX_SUBSCRIPTIONS);
    for (int i = 0; module && i < count && i < HOST_MAX_SUBSCRIPTIONS; i++)
        if ((HMODULE)GetWindowLongPtrA(windows[i], GWLP_HINSTANCE) == module)
            return windows[i];
    return NULL;
}

void pluginStop(void)
{
    if (!module)
        return;
    EndPluginFn end = (EndPluginFn)(void *)GetProcAddress(module, "endPlugin");
    if (started && end)
        end(module);
    started = false;
    char path[MAX_PATH];
    // The path is read while the handle is still valid; the loop below needs it to find the module
    // again.
    DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    FreeLibrary(module);
    // GetModuleHandleA adds no reference, so each pass drops one that is left, until the name is
    // no longer found.
    if (n > 0 && n < MAX_PATH)
        while (HMODULE left = GetModuleHandleA(path))
            FreeLibrary(left);
    module = NULL;
}

static bool dispatchOne(void)
{
    MSG message;
    if (!PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
        return false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
}

bool pumpUntilPainted(HWND window, double timeout)
{
    double start = clockSeconds();
    while (GetUpdateRect(window, NULL, FALSE)) {
        if (dispatchOne())
            continue;
        if (clockSeconds() - start > timeout)
            return false;
        // Sleeps until input arrives or 1 ms passes, so the loop neither spins nor misses the
        // deadline by much.
        MsgWaitForMultipleObjects(0, NULL, FALSE, 1, QS_ALLINPUT);
    }
    return true;
}

void pumpFor(double seconds)
{
    double start = clockSeconds();
    while (clockSeconds() - start < seconds)
        if (!dispatchOne())
            MsgWaitForMultipleObjects(0, NULL, FALSE, 1, QS_ALLINPUT);
}
