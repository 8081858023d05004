// The host's real popup menu and input box. Both run loops of their own inside the call that
// opens them; a thread timer, which those loops dispatch, looks at what is open and drives it
// with key presses or by pressing the box's buttons.
#include "plugin_fixture.h"

#include <string.h>

static std::string menuText(HMENU menu, int position)
{
    char text[256] = "";
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

static std::vector<std::string> menuTexts(HMENU menu)
{
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); i++)
        texts.push_back(menuText(menu, i));
    return texts;
}

static int positionOf(HMENU menu, const char *text)
{
    for (int i = 0; i < GetMenuItemCount(menu); i++)
        if (menuText(menu, i) == text)
            return i;
    return -1;
}

static bool ticked(HMENU menu, const char *submenu, const char *label)
{
    HMENU inner = GetSubMenu(menu, positionOf(menu, submenu));
    int at = inner ? positionOf(inner, label) : -1;
    return at >= 0 && (GetMenuState(inner, at, MF_BYPOSITION) & MF_CHECKED);
}

// A key press as the menu's loop reads it from the thread's queue. Posted rather than sent
// with SendInput: other tests' windows may be in the foreground and would get real keys.
static void postKeyPress(WORD key)
{
    HWND owner = hostMainWindow();
    if (key == VK_RETURN) {
        PostMessageA(owner, WM_CHAR, '\r', 1);
        return;
    }
    PostMessageA(owner, WM_KEYDOWN, key, 1);
    PostMessageA(owner, WM_KEYUP, key, 0xC0000001);
}

// What the timer saw, step by step.
struct Drive {
    int   ticks;
    int   step;
    HMENU first, second;
    POINT firstAt, secondAt;
    std::vector<std::string> firstTexts;
    bool  firstTicked, secondTicked;
    std::vector<WORD> keys;       // pressed one per tick once the menu is open
    std::string prompt, initial;  // of the input box
    bool  stayedOpen;             // after OK with a number out of range
    int   broadcastsWhileOpen;
};
static Drive drive;

enum { GIVE_UP_TICKS = 200 };

static void CALLBACK onRefreshTick(HWND, UINT, UINT_PTR, DWORD)
{
    POINT at;
    HMENU open = hostOpenPopupMenu(&at);
    if (++drive.ticks > GIVE_UP_TICKS) {
        EndMenu(); // never hang: the test fails on what it did not see
        return;
    }
    if (!open)
        return;
    if (!drive.first) {
        drive.first = open;
        drive.firstAt = at;
        drive.firstTexts = menuTexts(open);
        drive.firstTicked = ticked(open, "Options", "Flag");
        // As a command from another program would, while the menu is open.
        hostPostCommand("@hostprobe.flag false");
    } else if (open != drive.first && !drive.second) {
        drive.second = open;
        drive.secondAt = at;
        drive.secondTicked = ticked(open, "Options", "Flag");
        drive.broadcastsWhileOpen = hostRecords.broadcastCount;
        EndMenu();
    }
}

TEST_F(PluginTest, ARefreshReopensTheOpenMenuInPlaceWithTheNewContents)
{
    rig.options.showMenuAction = hostShowMenuAsPopup;
    writeSettings("hostprobe.flag: true\n");
    ASSERT_EQ(startByBeginPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    SetCursorPos(300, 200);
    drive = Drive();

    UINT_PTR timer = SetTimer(NULL, 0, 30, onRefreshTick);
    SendMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5)); // returns once the menu closed
    KillTimer(NULL, timer);
    pumpMessages();

    ASSERT_NE(drive.first, (HMENU)NULL) << "no popup opened";
    EXPECT_EQ(drive.firstTexts, (std::vector<std::string>{ "hostprobe", "", "Name the value...",
                                                           "Options", "", "About" }));
    EXPECT_TRUE(drive.firstTicked);
    ASSERT_NE(drive.second, (HMENU)NULL) << "the refresh did not reopen the menu";
    EXPECT_FALSE(drive.secondTicked);
    EXPECT_EQ(drive.secondAt.x, drive.firstAt.x);
    EXPECT_EQ(drive.secondAt.y, drive.firstAt.y);
    EXPECT_EQ(drive.broadcastsWhileOpen, 1);
    EXPECT_EQ(hostOpenPopupMenu(NULL), (HMENU)NULL);
    EXPECT_EQ(hostRecords.broadcastCount, 1) << "closed without a choice: nothing more is sent";
}

static void CALLBACK onChoiceTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (++drive.ticks > GIVE_UP_TICKS) {
        EndMenu();
        if (hostOpenInputBox())
            PostMessageA(hostOpenInputBox(), WM_CLOSE, 0, 0);
        return;
    }
    HWND box = hostOpenInputBox();
    if (box) {
        HWND edit = FindWindowExA(box, NULL, "Edit", NULL);
        HWND ok = FindWindowExA(box, NULL, "Button", "OK");
        char text[256] = "";
        if (drive.step == 0) {
            drive.broadcastsWhileOpen = hostRecords.broadcastCount;
            GetWindowTextA(FindWindowExA(box, NULL, "Static", NULL), text, sizeof text);
            drive.prompt = text;
            GetWindowTextA(edit, text, sizeof text);
            drive.initial = text;
            SetWindowTextA(edit, "256");
            SendMessageA(ok, BM_CLICK, 0, 0);
            drive.step = 1;
        } else if (drive.step == 1) {
            drive.stayedOpen = true;
            SetWindowTextA(edit, " 77 ");
            SendMessageA(ok, BM_CLICK, 0, 0);
            drive.step = 2;
        }
        return;
    }
    if (hostOpenPopupMenu(NULL) && !drive.keys.empty()) {
        postKeyPress(drive.keys.front());
        drive.keys.erase(drive.keys.begin());
    }
}

// Number chosen with the keyboard: the input box shows the range and the value, refuses a
// number out of range, and the command goes out with the number once menu and box are closed.
TEST_F(PluginTest, AnIntItemChosenInTheRealMenuAsksForItsNumber)
{
    rig.options.showMenuAction = hostShowMenuAsPopup;
    writeSettings("hostprobe.number: 192\n");
    ASSERT_EQ(startByBeginPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    SetCursorPos(300, 200);
    drive = Drive();
    // The title, Name the value, Options, into its submenu at Flag, down to Number, choose.
    drive.keys = { VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN };

    UINT_PTR timer = SetTimer(NULL, 0, 30, onChoiceTick);
    SendMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    KillTimer(NULL, timer);

    EXPECT_EQ(drive.prompt, "Number (0 to 255):");
    EXPECT_EQ(drive.initial, "192");
    EXPECT_TRUE(drive.stayedOpen) << "256 is out of range";
    EXPECT_EQ(drive.step, 2);
    EXPECT_EQ(drive.broadcastsWhileOpen, 0);
    EXPECT_EQ(hostOpenInputBox(), (HWND)NULL);
    // Posted: the plug-in gets it from the host's loop, after the menu's own call returned.
    EXPECT_EQ(hostRecords.broadcastCount, 0);
    pumpMessages();
    ASSERT_EQ(hostRecords.broadcastCount, 1);
    EXPECT_STREQ(hostRecords.broadcasts[0].text, "@hostprobe.number 77");
    std::string saved;
    EXPECT_TRUE(findSetting(readSettings(), "hostprobe.number:", &saved)) << readSettings();
    EXPECT_EQ(saved, "77");
}

static void CALLBACK onCancelTick(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = hostOpenInputBox();
    if (++drive.ticks > GIVE_UP_TICKS) {
        if (box)
            PostMessageA(box, WM_CLOSE, 0, 0);
        return;
    }
    if (!box || drive.step)
        return;
    char text[256] = "";
    GetWindowTextA(FindWindowExA(box, NULL, "Edit", NULL), text, sizeof text);
    drive.initial = text;
    SetWindowTextA(FindWindowExA(box, NULL, "Edit", NULL), "not taken");
    SendMessageA(FindWindowExA(box, NULL, "Button", "Cancel"), BM_CLICK, 0, 0);
    drive.step = 1;
}

TEST_F(PluginTest, TheInputBoxIsPrefilledAndCancelTakesNothing)
{
    startHost();
    drive = Drive();
    char answer[64] = "unchanged";
    UINT_PTR timer = SetTimer(NULL, 0, 30, onCancelTick);
    bool taken = hostAskText("A question", "The answer:", "as first shown", 1, 0, answer,
                             sizeof answer);
    KillTimer(NULL, timer);
    EXPECT_FALSE(taken);
    EXPECT_EQ(drive.initial, "as first shown");
    EXPECT_STREQ(answer, "unchanged");
    EXPECT_EQ(hostOpenInputBox(), (HWND)NULL);
}
