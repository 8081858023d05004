// A real double-click, through the system's input, opens the About box: the window class asks
// for double-clicks. Injects input, so it holds the display lock.
#include "input.h"
#include "plugin_fixture.h"

TEST_F(PluginTest, RealDoubleClickOpensTheAboutBox)
{
    // Away from where other tests put their windows.
    writeSettings("qxsdk.xpos: 720\nqxsdk.ypos: 520\nqxsdk.width: 80\nqxsdk.height: 40\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    pumpMessages();
    POINT centre = { 760, 540 };
    ASSERT_EQ(WindowFromPoint(centre), window) << "another window covers the plug-in's";

    SetCursorPos(centre.x, centre.y);
    sendMouseButtons(MOUSEEVENTF_LEFTDOWN);
    sendMouseButtons(MOUSEEVENTF_LEFTUP);
    sendMouseButtons(MOUSEEVENTF_LEFTDOWN);
    sendMouseButtons(MOUSEEVENTF_LEFTUP);
    // The input arrives through the queue.
    EXPECT_TRUE(waitFor("the About box", [] { return !pluginCalls.messageBoxes.empty(); }));
    ASSERT_EQ(pluginCalls.messageBoxes.size(), 1u);
    EXPECT_EQ(pluginCalls.messageBoxes[0].caption, "About");
    EXPECT_EQ(pluginCalls.messageBoxes[0].owner, (HWND)NULL);
    // A plain click moves nothing.
    EXPECT_EQ(windowRect(window), makeRect(720, 520, 80, 40));
}
