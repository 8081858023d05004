// Long runs in one process: many load, start, stop and unload cycles, and many reloads of one
// running plug-in. What the plug-in makes it must give back every time: windows, its window
// class, fonts (counted through its import table and by the host, as Wine's GetGuiResources
// answers 0), the host's subscriptions and sticky list; and after a warm-up the process's
// private memory stays put. Each test prints one "long-run:" line with its figures;
// QX_LONG_RUN_FACTOR (default 1) multiplies the counts for longer runs.
#include "memory_use.h"
#include "plugin_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

static const long long KIB = 1024;
static const long long MEMORY_BUDGET = 256 * KIB;   // per 1,000 cycles or 9,000 reloads

static int factor(void)
{
    char value[16];
    DWORD n = GetEnvironmentVariableA("QX_LONG_RUN_FACTOR", value, sizeof value);
    int f = (n > 0 && n < sizeof value) ? atoi(value) : 1;
    return f > 0 ? f : 1;
}

static const char *arch(void)
{
    return sizeof(void *) == 8 ? "x64" : "x86";
}

static BOOL CALLBACK countOwnWindow(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId())
        ++*(int *)count;
    return TRUE;
}

// Top-level windows of this process: the host's, the plug-in's, any left behind.
static int ownWindows(void)
{
    int count = 0;
    EnumWindows(countOwnWindow, (LPARAM)&count);
    return count;
}

// What the plug-in made and gave back, summed over records that the rig clears per load (or
// per stretch of reloads).
struct Balance {
    long long windowsMade, windowsDestroyed;
    long long classesRegistered, classesUnregistered;
    long long fontsMade, fontsDeleted, otherDeletes;
    std::vector<HGDIOBJ> liveFonts;   // made and not yet deleted
    long long unbalanced;             // looks at the record that found something left over
    long long firstUnbalanced;        // the first of them, -1 when none
};

static Balance newBalance(void)
{
    Balance balance = { 0, 0, 0, 0, 0, 0, 0, {}, 0, -1 };
    return balance;
}

static void unbalancedAt(Balance *balance, long long index)
{
    if (balance->firstUnbalanced < 0)
        balance->firstUnbalanced = index;
    balance->unbalanced++;
}

// Adds the rig's record to the balance. Stopped, everything made must be gone again; running,
// the one font in use is all that is left.
static void takeRecord(Balance *balance, long long index, bool stopped)
{
    const PluginCalls &calls = pluginCalls;
    balance->windowsMade += (long long)calls.windowsCreated.size();
    balance->windowsDestroyed += (long long)calls.windowsDestroyed.size();
    balance->classesRegistered += calls.classesRegistered;
    balance->classesUnregistered += calls.classesUnregistered;
    balance->fontsMade += (long long)calls.fontsCreated.size();
    for (HFONT font : calls.fontsCreated)
        balance->liveFonts.push_back(font);
    for (HGDIOBJ object : calls.objectsDeleted) {
        auto live = std::find(balance->liveFonts.begin(), balance->liveFonts.end(), object);
        if (live == balance->liveFonts.end()) {
            balance->otherDeletes++;
            continue;
        }
        balance->liveFonts.erase(live);
        balance->fontsDeleted++;
    }
    bool even = stopped ? calls.windowsCreated.size() == calls.windowsDestroyed.size() &&
                              calls.classesRegistered == calls.classesUnregistered &&
                              balance->liveFonts.empty()
                        : balance->liveFonts.size() == 1;
    if (!even)
        unbalancedAt(balance, index);
}

static void writeEveryKey(void)
{
    writeSettings("qxsdk.xpos: 120\nqxsdk.ypos: 130\nqxsdk.width: 90\nqxsdk.height: 30\n"
                  "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 200\nqxsdk.alwaysOntop: true\n"
                  "qxsdk.drawBorder: true\nqxsdk.snapWindow: true\nqxsdk.pluginToggle: true\n"
                  "qxsdk.useSlit: false\nqxsdk.windowText: long run\n");
}

// The first activation of a window in a process loads the system's COM modules, about 1.2 MB
// under Wine. Other programs hand the activation over when they please (a test's window
// closing, say), so it is done once in the warm-up rather than left to fall into the measured
// run; within this thread only, so the foreground of other tests stays theirs.
static void activateOnce(HWND window)
{
    static bool activated;
    if (activated)
        return;
    activated = true;
    SetActiveWindow(window);
    pumpMessages();
}

struct LongRunTest : PluginTest {};

// One cycle: a fresh load, a start that reads every key, a reload, a menu and a command, a
// stop, the unload. Everything the start made is gone by the unload.
static void cycle(Balance *balance, long long index)
{
    loadPlugin();
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    activateOnce(window);
    hostReload();
    rightClickMenu();
    hostCommand("@qxSDK.drawBorder true");
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    stopPlugin();
    bool gone = !IsWindow(window) && !classRegistered("qxSDK", rig.module) &&
                hostStyleFontsAlive() == 0 && subscribersOf(HOST_MSG_RELOAD).empty() &&
                subscribersOf(HOST_MSG_COMMAND).empty() && stickyWindows().empty();
    takeRecord(balance, index, true);
    if (!gone)
        unbalancedAt(balance, index);
    unloadPlugin();
    hostForgetListedRecords(); // a cycle's messages and broadcasts: the run counts, it does not list
}

TEST_F(LongRunTest, LoadStartStopUnloadCycles)
{
    const long long warmUp = 100;
    const long long measured = 1000LL * factor();
    writeEveryKey();
    startHost();
    const int windowsBefore = ownWindows();
    Balance balance = newBalance();

    for (long long i = 0; i < warmUp; i++)
        ASSERT_NO_FATAL_FAILURE(cycle(&balance, i));
    const long long memoryBefore = privateBytes();
    for (long long i = warmUp; i < warmUp + measured; i++)
        ASSERT_NO_FATAL_FAILURE(cycle(&balance, i));
    const long long memoryAfter = privateBytes();
    const long long added = memoryAfter - memoryBefore;

    std::cout << "long-run: " << warmUp + measured << " load/start/stop/unload cycles ["
              << arch() << "]: windows " << balance.windowsMade << " made, "
              << balance.windowsDestroyed << " destroyed, " << ownWindows() - windowsBefore
              << " left; classes " << balance.classesRegistered << " registered, "
              << balance.classesUnregistered << " unregistered; fonts " << balance.fontsMade
              << " made (host: " << hostRecords.fontsMade << "), " << balance.fontsDeleted
              << " deleted, " << hostStyleFontsAlive() << " alive; private memory "
              << memoryBefore / KIB << " KiB after " << warmUp << " cycles, "
              << (added >= 0 ? "+" : "") << added / KIB << " KiB over the next " << measured
              << "\n";

    const long long cycles = warmUp + measured;
    EXPECT_EQ(balance.unbalanced, 0) << "first at cycle " << balance.firstUnbalanced;
    EXPECT_EQ(balance.windowsMade, cycles);
    EXPECT_EQ(balance.windowsDestroyed, cycles);
    EXPECT_EQ(ownWindows(), windowsBefore);
    EXPECT_EQ(balance.classesRegistered, cycles);
    EXPECT_EQ(balance.classesUnregistered, cycles);
    EXPECT_EQ(balance.fontsMade, hostRecords.fontsMade);
    EXPECT_EQ(balance.fontsDeleted, balance.fontsMade);
    EXPECT_EQ(balance.otherDeletes, 0);
    EXPECT_EQ(hostStyleFontsAlive(), 0);
    ASSERT_GE(memoryBefore, 0) << "no memory figures";
    EXPECT_LT(added, MEMORY_BUDGET * factor());
}

TEST_F(LongRunTest, Reloads)
{
    const long long warmUp = 1000;
    const long long measured = 9000LL * factor();
    const long long stretch = 100;   // reloads between two looks at the record
    writeEveryKey();
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    activateOnce(window);
    const int windowsBefore = ownWindows();
    Balance balance = newBalance();
    // The start's record, then a record per stretch, cleared so that it does not grow.
    takeRecord(&balance, 0, false);
    resetPluginCalls();

    long long memoryBefore = -1;
    for (long long i = 1; i <= warmUp + measured; i++) {
        hostReload();
        if (i % stretch == 0) {
            RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            takeRecord(&balance, i, false);
            resetPluginCalls();
            hostForgetListedRecords();
            if (hostStyleFontsAlive() != 1 || pluginWindow() != window)
                unbalancedAt(&balance, i);
        }
        if (i == warmUp)
            memoryBefore = privateBytes();
    }
    const long long memoryAfter = privateBytes();
    const long long added = memoryAfter - memoryBefore;
    const long long reloads = warmUp + measured;

    std::cout << "long-run: " << reloads << " reloads [" << arch() << "]: fonts "
              << balance.fontsMade << " made (host: " << hostRecords.fontsMade << "), "
              << balance.fontsDeleted << " deleted, " << hostStyleFontsAlive()
              << " alive; windows " << ownWindows() - windowsBefore
              << " added; private memory " << memoryBefore / KIB << " KiB after " << warmUp
              << " reloads, " << (added >= 0 ? "+" : "") << added / KIB << " KiB over the next "
              << measured << "\n";

    EXPECT_EQ(balance.unbalanced, 0) << "first at reload " << balance.firstUnbalanced;
    EXPECT_EQ(balance.fontsMade, reloads + 1);
    EXPECT_EQ(balance.fontsMade, hostRecords.fontsMade);
    EXPECT_EQ(balance.fontsDeleted, reloads);
    EXPECT_EQ(balance.otherDeletes, 0);
    EXPECT_EQ(hostStyleFontsAlive(), 1);
    EXPECT_EQ(balance.windowsMade, 1);
    EXPECT_EQ(balance.classesRegistered, 1);
    EXPECT_EQ(ownWindows(), windowsBefore);
    EXPECT_EQ(pluginWindow(), window);
    ASSERT_GE(memoryBefore, 0) << "no memory figures";
    EXPECT_LT(added, MEMORY_BUDGET * factor());

    stopPlugin();
    EXPECT_EQ(hostStyleFontsAlive(), 0);
    EXPECT_FALSE(classRegistered("qxSDK", rig.module));
}
