// After a quit, a plug-in's stop may still ask the user something: the box it shows stays up
// until the user answers it with the keyboard. Injects input, so it holds the display lock.
#include "input.h"
#include "probe_fixture.h"

TEST_F(ProbeTest, ABoxShownInAPluginsStopAfterAQuitWaitsForTheUser)
{
    ASSERT_TRUE(writeFile(probeSettingsPath(), ""));
    ASSERT_TRUE(startProbeHost("", { probePath() }));
    sendToHostProgram("@hostprobe.askAtStop");
    sendToHostProgram(HOST_COMMAND_QUIT);

    HWND box = NULL;
    ASSERT_TRUE(eventually([&] {
        for (HWND window : hostWindows("#32770"))
            if (IsWindowVisible(window))
                box = window;
        return box != NULL || hostEnded();
    })) << "no box was shown";
    ASSERT_NE(box, (HWND)NULL) << "the host ended without asking: " << readFile(hostOutput);
    char title[64] = "";
    GetWindowTextA(box, title, sizeof title);
    EXPECT_STREQ(title, "hostprobe");
    // Still up after everything the quit does: the host's loop has had it when the stop runs.
    EXPECT_FALSE(hostEnded());
    EXPECT_EQ(probeSetting("answer"), "<none>");

    // The user answers No with its key.
    SetForegroundWindow(box);
    EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == box; }));
    pressKey('N');
    EXPECT_EQ(hostExitCode(), 0);
    EXPECT_EQ(probeSetting("answer"), "no");
}
