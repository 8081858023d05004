// Desktops with several monitors (layouts of the test's own, see fake_monitors.h): the host
// snaps to the edges of the monitor a window lies on.
#include "fake_monitors.h"
#include "host_core.h"
#include "plugin_fixture.h"

#include <string>

// The host's SnapWindowToEdge takes the edges of the monitor the proposed rectangle lies on:
// its whole rectangle in mode 1, its work area otherwise.
TEST_F(PluginTest, HostSnapsToTheEdgesOfTheMonitorTheWindowIsOn)
{
    HostMonitorsPatched patched;
    ASSERT_TRUE(patched.patched[0] && patched.patched[3])
        << "the host does not ask which monitor a rectangle is on";
    const struct {
        const Layout *layout;
        const char   *name;
        int x, y, width, height, mode;
        int snappedX, snappedY;
    } cases[] = {
        { &SIDE_BY_SIDE, "near the second's left and top", 1030, 6, 80, 40, 1, 1024, 0 },
        { &SIDE_BY_SIDE, "near the second's far corner", 2220, 980, 80, 40, 1, 2224, 984 },
        { &SIDE_BY_SIDE, "near the second's work area bottom", 1500, 950, 80, 40, 2, 1500, 954 },
        { &SIDE_BY_SIDE, "near the primary's right, inside it", 940, 300, 80, 40, 1, 944, 300 },
        { &SIDE_BY_SIDE, "in the middle of the second", 1500, 500, 80, 40, 1, 1500, 500 },
        { &SIDE_BY_SIDE, "below the primary's bottom, on the second", 1100, 735, 80, 40, 1,
          1100, 735 },
        { &LEFT_OF_PRIMARY, "near the second's left", -1275, 100, 80, 40, 1, -1280, 100 },
        { &LEFT_OF_PRIMARY, "near the second's top", -600, -250, 80, 40, 1, -600, -256 },
        { &LEFT_OF_PRIMARY, "near the second's right, inside it", -85, -200, 80, 40, 1,
          -80, -200 },
        { &ABOVE, "near the second's bottom, on it", 1300, -45, 80, 40, 1, 1300, -40 },
        { &ABOVE, "near the second's left", -195, -500, 80, 40, 1, -200, -500 },
        { &SMALL_AND_LOWER, "near the second's top", 1500, 305, 80, 40, 1, 1500, 300 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.layout->name) + ": " + c.name);
        fakeMonitors = c.layout->monitors;
        WINDOWPOS proposal = {};
        proposal.x = c.x;
        proposal.y = c.y;
        proposal.cx = c.width;
        proposal.cy = c.height;
        proposal.flags = SWP_NOZORDER;
        SnapWindowToEdge(&proposal, 10, c.mode);
        EXPECT_EQ(proposal.x, c.snappedX);
        EXPECT_EQ(proposal.y, c.snappedY);
        EXPECT_EQ(proposal.cx, c.width);
        EXPECT_EQ(proposal.cy, c.height);
    }
}
