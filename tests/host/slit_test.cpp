// The host's slit with more than the plug-in's window in it: the column is laid out without
// overlap, and a window the slit gives back is as it was before it was docked.
#include "fake_monitors.h"
#include "plugin_fixture.h"

#include <algorithm>
#include <memory>

// Fixture for tests that dock extra windows beside the plug-in's own. SetUp asks for a slit before
// a test body starts the host, makeWindow records what it creates, and TearDown destroys whatever
// is still recorded.
struct SlitTest : PluginTest {
    // Windows TearDown has to destroy. A test that destroys one itself must take it out of here
    // first.
    std::vector<HWND> made;

    void SetUp() override
    {
        PluginTest::SetUp();
        rig.options.slit = true;
    }

    void TearDown() override
    {
        // Windows destroys children together with their parent, and a window still docked is a
        // child of the slit, so these go before the base class tears down.
        for (HWND window : made)
            DestroyWindow(window);
        PluginTest::TearDown();
    }

    HWND makeWindow(DWORD style, DWORD exStyle, HWND parent, int x, int y, int width, int height)
    {
        // Zero until the class is registered, then kept for the whole process, because registering
        // the same name a second time would fail. A failed registration leaves it zero, and the
        // next call tries again.
        static ATOM windowClass;
        if (!windowClass) {
            WNDCLASSA description = {};
            description.lpfnWndProc = DefWindowProcA;
            description.hInstance = GetModuleHandleA(NULL);
            description.lpszClassName = "QxSlitTestWindow";
            windowClass = RegisterClassA(&description);
        }
        HWND window = CreateWindowExA(exStyle, "QxSlitTestWindow", NULL, style, x, y, width,
                                      height, parent, NULL, GetModuleHandleA(NULL), NULL);
        // EXPECT rather than ASSERT: googletest's ASSERT macros return without a value, which a
        // function returning HWND cannot do. The caller gets NULL after a failure, and NULL is not
        // recorded.
        EXPECT_NE(window, (HWND)NULL);
        if (window)
            made.push_back(window);
        return window;
    }
};

// Edges may coincide: a rectangle equal to the outer one counts as inside.
static bool inside(const RECT &inner, const RECT &outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

static bool overlap(const RECT &a, const RECT &b)
{
    RECT common;
    // IntersectRect returns zero for an empty intersection, so windows that merely touch do not
    // overlap: one spanning 0 to 80 and the next 80 to 160 pass.
    return IntersectRect(&common, &a, &b) != 0;
}

TEST_F(SlitTest, TwoDockedWindowsShareTheColumnWithoutOverlap)
{
    // Written before the plug-in starts, so that 90 by 30 is the size it docks with; the size
    // checks below rely on it.
    writeSettings("hostprobe.width: 90\nhostprobe.height: 30\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND plugin = pluginWindow();
    ASSERT_NE(plugin, (HWND)NULL);
    HWND slit = hostSlitWindow();
    ASSERT_EQ(parentWindow(plugin), slit);

    // Wider than the plug-in's window, 120 against 90, and created well away as a top-level
    // window, so docking has to change both its parent and its place.
    HWND other = makeWindow(WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, NULL, 300, 200, 120, 50);
    ASSERT_EQ(SendMessageA(slit, SLIT_MSG_DOCK, 0, (LPARAM)other), 1);

    // The comparison includes the order: the window docked first comes first.
    EXPECT_EQ(dockedWindows(), (std::vector<HWND>{ plugin, other }));
    EXPECT_EQ(parentWindow(other), slit);
    RECT slitRect = windowRect(slit);
    RECT pluginRect = windowRect(plugin);
    RECT otherRect = windowRect(other);
    EXPECT_TRUE(isVisible(slit));
    EXPECT_TRUE(inside(pluginRect, slitRect)) << pluginRect << " in " << slitRect;
    EXPECT_TRUE(inside(otherRect, slitRect)) << otherRect << " in " << slitRect;
    EXPECT_FALSE(overlap(pluginRect, otherRect)) << pluginRect << " and " << otherRect;
    // Docking keeps each window's size.
    EXPECT_EQ(pluginRect.right - pluginRect.left, 90);
    EXPECT_EQ(pluginRect.bottom - pluginRect.top, 30);
    EXPECT_EQ(otherRect.right - otherRect.left, 120);
    EXPECT_EQ(otherRect.bottom - otherRect.top, 50);

    // The plug-in grows: the column is laid out again, still without overlap.
    writeSettings("hostprobe.width: 200\nhostprobe.height: 70\n");
    hostReload();
    // Rectangles are snapshots, so all three are read again after the reload before they are
    // compared.
    pluginRect = windowRect(plugin);
    otherRect = windowRect(other);
    slitRect = windowRect(slit);
    EXPECT_EQ(pluginRect.right - pluginRect.left, 200);
    EXPECT_TRUE(inside(pluginRect, slitRect)) << pluginRect << " in " << slitRect;
    EXPECT_TRUE(inside(otherRect, slitRect)) << otherRect << " in " << slitRect;
    EXPECT_FALSE(overlap(pluginRect, otherRect)) << pluginRect << " and " << otherRect;

    // The plug-in leaves: the other window keeps its place in a slit of its own size.
    hostCommand("@hostprobe.undock");
    EXPECT_EQ(parentWindow(plugin), (HWND)NULL);
    EXPECT_EQ(dockedWindows(), std::vector<HWND>{ other });
    slitRect = windowRect(slit);
    otherRect = windowRect(other);
    EXPECT_TRUE(inside(otherRect, slitRect)) << otherRect << " in " << slitRect;
    // While the plug-in's 200 pixel window lay inside, the slit was at least that wide. With only
    // the 120 pixel window left, a width below 200 shows that it shrank.
    EXPECT_LT(slitRect.right - slitRect.left, 200);
}

TEST_F(SlitTest, AWindowComesBackAsItWasBeforeDocking)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND slit = hostSlitWindow();
    // Parent for the child row, so that undocking has a parent other than the desktop to restore.
    HWND holder = makeWindow(WS_POPUP | WS_VISIBLE, 0, NULL, 500, 400, 200, 150);

    const struct {
        const char *name;
        DWORD style, exStyle;
        bool child;         // a child of holder, placed in its client area
        int alpha;          // layered with this alpha; -1: not layered
    } cases[] = {
        { "topmost translucent tool window", WS_POPUP | WS_VISIBLE,
          WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED, false, 100 },
        { "plain popup", WS_POPUP | WS_VISIBLE | WS_BORDER, 0, false, -1 },
        { "hidden popup", WS_POPUP, WS_EX_TOOLWINDOW, false, -1 },
        { "child of another window", WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE, true, -1 },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // A failed ASSERT inside the lambda returns from the lambda only, not from the test body.
        checkRow([&] {
            // A child's position counts from its parent's client area: 15, 25 in the borderless
            // holder at 500, 400 is 515, 425 on the screen.
            HWND window = makeWindow(test.style, test.exStyle, test.child ? holder : NULL,
                                     test.child ? 15 : 320, test.child ? 25 : 240, 64, 32);
            ASSERT_NE(window, (HWND)NULL);
            if (test.alpha >= 0)
                SetLayeredWindowAttributes(window, 0, (BYTE)test.alpha, LWA_ALPHA);
            // Read back from the window instead of taken from the table, because Windows adjusts
            // style bits at creation, such as adding WS_CLIPSIBLINGS to a top-level window.
            LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
            LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
            RECT before = windowRect(window);

            ASSERT_EQ(SendMessageA(slit, SLIT_MSG_DOCK, 0, (LPARAM)window), 1);
            ASSERT_EQ(parentWindow(window), slit);
            EXPECT_TRUE(inside(windowRect(window), windowRect(slit)));

            ASSERT_EQ(SendMessageA(slit, SLIT_MSG_UNDOCK, 0, (LPARAM)window), 1);
            EXPECT_EQ(parentWindow(window), test.child ? holder : (HWND)NULL);
            EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE), style);
            EXPECT_EQ(GetWindowLongPtrA(window, GWL_EXSTYLE), exStyle);
            EXPECT_EQ(windowRect(window), before);
            // A window that is not layered is expected to report full opacity, 255.
            EXPECT_EQ(windowAlpha(window), test.alpha >= 0 ? test.alpha : 255);
            std::vector<HWND> docked = dockedWindows();
            EXPECT_EQ(std::count(docked.begin(), docked.end(), window), 0);
            // The plug-in's window stays docked throughout.
            EXPECT_EQ(parentWindow(pluginWindow()), slit);
        });
    }
}

TEST_F(SlitTest, ANonWindowOrTheSlitItselfIsNotDocked)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND slit = hostSlitWindow();
    HWND gone = makeWindow(WS_POPUP, 0, NULL, 0, 0, 10, 10);
    // Removes the handle makeWindow has just recorded; otherwise TearDown would destroy it again,
    // and by then Windows may have given the same value to another window.
    made.pop_back();
    DestroyWindow(gone);
    EXPECT_EQ(SendMessageA(slit, SLIT_MSG_DOCK, 0, (LPARAM)gone), 0);
    EXPECT_EQ(SendMessageA(slit, SLIT_MSG_DOCK, 0, (LPARAM)slit), 0);
    EXPECT_EQ(SendMessageA(slit, SLIT_MSG_UNDOCK, 0, (LPARAM)gone), 0);
    // The refused requests must leave the list untouched, with the plug-in's window as its sole
    // entry.
    EXPECT_EQ(dockedWindows(), std::vector<HWND>{ pluginWindow() });
}

// Where one column would pass the work area, the slit wraps into another: every docked window
// lies wholly on its monitor's work area, none over another. A tall window first on the real
// screen, and three that pass a work area smaller than the monitor (a taskbar along the bottom).
TEST_F(SlitTest, EveryDockedWindowLiesWhollyInTheWorkArea)
{
    startHost();
    HWND slit = hostSlitWindow();
    ASSERT_NE(slit, (HWND)NULL);
    const RECT screen = desktopRect();
    const struct {
        const char      *name;
        bool             taskbar;  // the work area leaves out FAKE_TASKBAR pixels at the bottom
        // In the first row, a window 4 pixels shorter than the screen leaves no room below it for
        // the 40 pixel one, which must go into another column.
        std::vector<int> heights;
    } cases[] = {
        { "a tall window first", false, { (int)(screen.bottom - screen.top) - 4, 40 } },
        { "three passing a work area smaller than the monitor", true, { 300, 300, 300 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Scoped to one row: it outlives the undocking at the end of the row and is destroyed
        // before the next row starts.
        std::unique_ptr<HostMonitorsPatched> patched;
        RECT work = screen;
        if (c.taskbar) {
            patched.reset(new HostMonitorsPatched);
            ASSERT_TRUE(patched->patched[1] && patched->patched[3]);
            fakeMonitors = { { PRIMARY } };
            work = workAreaOf(PRIMARY);
        }
        std::vector<HWND> windows;
        for (int height : c.heights) {
            HWND window = makeWindow(WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, NULL, 100, 100, 80,
                                     height);
            ASSERT_EQ(SendMessageA(slit, SLIT_MSG_DOCK, 0, (LPARAM)window), 1);
            windows.push_back(window);
        }
        // Checked only once all are docked, since a later window may move the earlier ones.
        // Comparing with lower indexes covers each pair once: 1-0, 2-0, 2-1.
        for (size_t i = 0; i < windows.size(); i++) {
            RECT rect = windowRect(windows[i]);
            EXPECT_TRUE(inside(rect, work)) << "window " << i << " " << rect << " not in " << work;
            for (size_t j = 0; j < i; j++)
                EXPECT_FALSE(overlap(rect, windowRect(windows[j]))) << i << " over " << j;
        }
        // Left docked, these would take up room in the next row's layout. The windows themselves
        // live on until TearDown.
        for (HWND window : windows)
            SendMessageA(slit, SLIT_MSG_UNDOCK, 0, (LPARAM)window);
    }
}
