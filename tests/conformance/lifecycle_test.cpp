// Starting and stopping, as every plug-in of this host must: a start with no slit and with
// one, a second start refused, and many cycles of load, start, reload, stop and unload that
// leave no window, class, font, host registration or memory behind.
#include "conformance_checks.h"
#include "memory_use.h"

#include <iostream>

struct Conformance : PluginTest {};

enum StartKind { BY_BEGIN_PLUGIN, BY_BEGIN_PLUGIN_EX_NULL_SLIT, BY_BEGIN_PLUGIN_EX_HOST_SLIT };

static int startBy(StartKind kind)
{
    switch (kind) {
    case BY_BEGIN_PLUGIN:              return startByBeginPlugin();
    case BY_BEGIN_PLUGIN_EX_NULL_SLIT: return startByBeginPluginEx(NULL);
    case BY_BEGIN_PLUGIN_EX_HOST_SLIT: return startPlugin();
    }
    return -1;
}

TEST_F(Conformance, StartsWithNoSlitAndWithOne)
{
    const struct { const char *name; StartKind start; bool slit; } cases[] = {
        { "beginPlugin", BY_BEGIN_PLUGIN, false },
        { "beginPluginEx with a null slit", BY_BEGIN_PLUGIN_EX_NULL_SLIT, false },
        { "beginPluginEx with a null slit beside the host's slit", BY_BEGIN_PLUGIN_EX_NULL_SLIT,
          true },
        { "beginPluginEx with the host's slit", BY_BEGIN_PLUGIN_EX_HOST_SLIT, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            ASSERT_TRUE(startHostWithSlit(c.slit));
            ASSERT_EQ(startBy(c.start), 0);
            pumpMessages();
            HWND window = onlyPluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            EXPECT_TRUE(isVisible(window));
            // Docked or floating beside it, as the plug-in chooses; never inside anything else.
            HWND parent = parentWindow(window);
            EXPECT_TRUE(parent == NULL || (c.slit && parent == hostSlitWindow()))
                << "parent " << parent;
            EXPECT_TRUE(stillAnswers(window));
            stopPlugin();
            expectNothingLeft();
            unloadPlugin();
        });
    }
}

TEST_F(Conformance, ASecondStartIsRefusedAndLeavesTheFirstAlone)
{
    const struct { const char *name; StartKind start; } cases[] = {
        { "again by beginPluginEx", BY_BEGIN_PLUGIN_EX_HOST_SLIT },
        { "again by beginPlugin", BY_BEGIN_PLUGIN },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            ASSERT_EQ(startPlugin(), 0);
            HWND window = onlyPluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            const RECT rect = windowRect(window);
            const size_t windowsMade = pluginCalls.windowsCreated.size();

            EXPECT_NE(startBy(c.start), 0);
            pumpMessages();

            EXPECT_EQ(onlyPluginWindow(), window);
            EXPECT_EQ(windowRect(window), rect);
            EXPECT_TRUE(isVisible(window));
            EXPECT_EQ(pluginCalls.windowsCreated.size(), windowsMade);
            EXPECT_EQ(subscribersOf(HOST_MSG_COMMAND), std::vector<HWND>{ window });
            // The first start is still the one a stop ends, completely.
            stopPlugin();
            expectNothingLeft();
            unloadPlugin();
        });
    }
}

TEST_F(Conformance, StartReloadStopAndUnloadManyTimesLeaveNothing)
{
    const int warmUp = 20, measured = 60;
    const long long KIB = 1024, MEMORY_BUDGET = 192 * KIB;
    startHost();
    long long memoryBefore = -1;
    for (int i = 0; i < warmUp + measured; i++) {
        SCOPED_TRACE("cycle " + std::to_string(i));
        loadPlugin();
        ASSERT_EQ(startBy(i % 2 ? BY_BEGIN_PLUGIN : BY_BEGIN_PLUGIN_EX_HOST_SLIT), 0);
        HWND window = onlyPluginWindow();
        ASSERT_NE(window, (HWND)NULL);
        // The first activation in a process loads Wine's COM modules (about 1.2 MB): in the
        // warm-up, not in the measured cycles.
        if (i == 0) {
            SetActiveWindow(window);
            pumpMessages();
        }
        hostReload();
        RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(onlyPluginWindow(), window);
        stopPlugin();
        expectNothingLeft();
        unloadPlugin();
        if (HasFailure())
            return;
        // The host keeps a bounded record; each cycle was looked at.
        hostResetRecords();
        if (i == warmUp - 1)
            memoryBefore = privateBytes();
    }
    const long long added = privateBytes() - memoryBefore;
    std::cout << measured << " cycles after " << warmUp << ": private memory "
              << (added >= 0 ? "+" : "") << added / KIB << " KiB\n";
    ASSERT_GE(memoryBefore, 0) << "no memory figures";
    EXPECT_LT(added, MEMORY_BUDGET);
}
