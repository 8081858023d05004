// What a plug-in leaves while it runs and after it stops, as every plug-in of this host must
// keep it: each timer it sets (seen through its import table) is gone after endPlugin, and
// once it is unloaded the thread's messages run with no call into the module that is gone;
// running with its own timers and messages, repainting and reloading, it holds no more drawing
// objects, windows, menus or timers than it did at the start.
#include "conformance_checks.h"
#include "gdi_counter.h"
#include "import_patch.h"

#include <algorithm>
#include <string>
#include <vector>

struct Conformance : PluginTest {};

struct PluginTimer {
    HWND     window;   // null for a thread timer
    UINT_PTR id;       // the caller's id with a window, SetTimer's answer without
    UINT     elapse;
    bool     killed;
};

static std::vector<PluginTimer> timers;

typedef UINT_PTR (WINAPI *SetTimerFn)(HWND, UINT_PTR, UINT, TIMERPROC);
typedef BOOL (WINAPI *KillTimerFn)(HWND, UINT_PTR);
static SetTimerFn  realSetTimer;
static KillTimerFn realKillTimer;

static PluginTimer *liveTimer(HWND window, UINT_PTR id)
{
    for (PluginTimer &timer : timers)
        if (!timer.killed && timer.window == window && timer.id == id)
            return &timer;
    return NULL;
}

static UINT_PTR WINAPI recordSetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    UINT_PTR made = realSetTimer(window, id, elapse, proc);
    if (!made)
        return made;
    const UINT_PTR key = window ? id : made;
    // Setting a timer again replaces it.
    if (PluginTimer *again = liveTimer(window, key))
        again->elapse = elapse;
    else
        timers.push_back({ window, key, elapse, false });
    return made;
}

static BOOL WINAPI recordKillTimer(HWND window, UINT_PTR id)
{
    BOOL done = realKillTimer(window, id);
    if (done)
        if (PluginTimer *timer = liveTimer(window, id))
            timer->killed = true;
    return done;
}

// Records the plug-in's timers from now on; answers whether it imports SetTimer at all.
static bool recordTimers(void)
{
    timers.clear();
    patchImport(rig.module, "user32.dll", "KillTimer", (void *)recordKillTimer,
                (void **)&realKillTimer);
    return patchImport(rig.module, "user32.dll", "SetTimer", (void *)recordSetTimer,
                       (void **)&realSetTimer);
}

// A timer still running: not killed, and not gone with its window.
static bool stillRuns(const PluginTimer &timer)
{
    return !timer.killed && (timer.window == NULL || IsWindow(timer.window));
}

static int timersRunning(void)
{
    return (int)std::count_if(timers.begin(), timers.end(), stillRuns);
}

// The pace to run messages at: the slowest timer the plug-in set, within 10 ms to a second
// (a slower one is not waited for; the record shows whether it was killed).
static UINT timerPace(void)
{
    UINT pace = 50;
    for (const PluginTimer &timer : timers)
        pace = std::max(pace, std::min<UINT>(std::max<UINT>(timer.elapse, 10), 1000));
    return pace;
}

// Takes and dispatches this thread's messages until a thread timer of the test's own, at the
// given pace, has fired `rounds` times: by then every timer at that pace or faster has fired
// too, however busy the machine is.
static void runMessages(UINT pace, int rounds)
{
    UINT_PTR own = SetTimer(NULL, 0, pace, NULL);
    ASSERT_NE(own, (UINT_PTR)0);
    int fired = 0;
    MSG message;
    while (fired < rounds && GetMessageA(&message, NULL, 0, 0) > 0) {
        if (message.hwnd == NULL && message.message == WM_TIMER && message.wParam == own) {
            fired++;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    KillTimer(NULL, own);
}

TEST_F(Conformance, NoTimerOutlivesTheStopAndNothingCallsTheUnloadedModule)
{
    const struct { const char *name; bool slit; } cases[] = {
        { "with the host's slit", true },
        { "without a slit", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            ASSERT_TRUE(startHostWithSlit(c.slit));
            loadPlugin();
            recordTimers();
            ASSERT_EQ(startPlugin(), 0);
            HWND window = onlyPluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            // Long enough for timers set on the first tick, a reload or a repaint to be set.
            runMessages(timerPace(), 3);
            hostReload();
            RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            runMessages(timerPace(), 3);
            stopPlugin();
            for (const PluginTimer &timer : timers)
                EXPECT_FALSE(stillRuns(timer))
                    << "a timer (window " << timer.window << ", id " << timer.id << ", every "
                    << timer.elapse << " ms) still runs after endPlugin";
            const UINT pace = timerPace();
            unloadPlugin();
            // A timer left behind calls code that is gone: the fault is swallowed by the
            // dispatch, but not before the watch has counted it.
            FaultWatch watch;
            runMessages(pace, 4);
            EXPECT_EQ(watch.faults(), 0) << "a call into the unloaded module faulted";
        });
    }
}

typedef BOOL (WINAPI *DeleteDCFn)(HDC);
typedef HMENU (WINAPI *CreateMenuFn)(void);
typedef BOOL (WINAPI *DestroyMenuFn)(HMENU);
static DeleteDCFn    realDeleteDC;
static CreateMenuFn  realCreateMenu;
static CreateMenuFn  realCreatePopupMenu;
static DestroyMenuFn realDestroyMenu;
static long dcsDeleted, menusMade, menusDestroyed;

static BOOL WINAPI countedDeleteDC(HDC dc)
{
    dcsDeleted++;
    return realDeleteDC(dc);
}

static HMENU WINAPI countedCreateMenu(void)
{
    menusMade++;
    return realCreateMenu();
}

static HMENU WINAPI countedCreatePopupMenu(void)
{
    menusMade++;
    return realCreatePopupMenu();
}

static BOOL WINAPI countedDestroyMenu(HMENU menu)
{
    menusDestroyed++;
    return realDestroyMenu(menu);
}

// What the plug-in holds: drawing objects (its own, and the host's fonts made for it) not
// deleted, and windows, menus and timers not gone.
struct Held {
    long gdi;
    long windows;
    long menus;
    int  timers;
};

static Held heldNow(void)
{
    long windows = 0;
    for (HWND window : pluginCalls.windowsCreated)
        if (window && IsWindow(window))
            windows++;
    return { gdiObjectsCreated() + (long)pluginCalls.fontsCreated.size() -
                 (long)pluginCalls.objectsDeleted.size() - dcsDeleted,
             windows, menusMade - menusDestroyed, timersRunning() };
}

static void expectNoMoreHeld(const Held &before, const char *after)
{
    const Held now = heldNow();
    EXPECT_LE(now.gdi, before.gdi) << "drawing objects not deleted, after " << after;
    EXPECT_LE(now.windows, before.windows) << "windows, after " << after;
    EXPECT_LE(now.menus, before.menus) << "menus not destroyed, after " << after;
    EXPECT_LE(now.timers, before.timers) << "timers, after " << after;
}

TEST_F(Conformance, RunningRepaintingAndReloadingHoldNoMoreThanTheStart)
{
    loadPlugin();
    const GdiCounting counting = countGdiCreations(rig.module);
    EXPECT_EQ(counting.uncounted, std::vector<std::string>())
        << "GDI32 functions that may create an object the counters do not see";
    recordTimers();
    dcsDeleted = menusMade = menusDestroyed = 0;
    patchImport(rig.module, "gdi32.dll", "DeleteDC", (void *)countedDeleteDC,
                (void **)&realDeleteDC);
    patchImport(rig.module, "user32.dll", "CreateMenu", (void *)countedCreateMenu,
                (void **)&realCreateMenu);
    patchImport(rig.module, "user32.dll", "CreatePopupMenu", (void *)countedCreatePopupMenu,
                (void **)&realCreatePopupMenu);
    patchImport(rig.module, "user32.dll", "DestroyMenu", (void *)countedDestroyMenu,
                (void **)&realDestroyMenu);
    ASSERT_EQ(startPlugin(), 0);
    HWND window = onlyPluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    // The first round of everything: what is made once and kept is made now.
    runMessages(timerPace(), 3);
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    hostReload();
    runMessages(timerPace(), 2);
    const Held start = heldNow();

    // Its own timers and messages for a while: sixty rounds of the slowest timer (three seconds
    // at least).
    runMessages(timerPace(), 60);
    expectNoMoreHeld(start, "running with its timers");
    for (int i = 0; i < 200; i++)
        RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    runMessages(timerPace(), 1);
    expectNoMoreHeld(start, "200 repaints");
    for (int i = 0; i < 20; i++) {
        hostReload();
        hostResetRecords();
    }
    runMessages(timerPace(), 1);
    expectNoMoreHeld(start, "20 reloads");

    stopPlugin();
    expectNothingLeft();
}
