// The host program under real use of its modal loops: its popup menu driven with the real
// keyboard and mouse, and a quit while a menu, a move or size loop, message boxes or the input
// box is running. Injects input and opens menus, so it holds the display lock.
#include "helper_process.h"
#include "input.h"
#include "program_fixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

GUITHREADINFO guiInfo(DWORD thread)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread, &info);
    return info;
}

bool inMenu(DWORD thread)
{
    return (guiInfo(thread).flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0;
}

bool inMoveSize(DWORD thread)
{
    return (guiInfo(thread).flags & GUI_INMOVESIZE) != 0;
}

struct ClassCount {
    DWORD       process;
    const char *className;
    int         count;
};

BOOL CALLBACK countWindow(HWND window, LPARAM lParam)
{
    ClassCount *search = (ClassCount *)lParam;
    DWORD process = 0;
    char name[64] = "";
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && IsWindowVisible(window) &&
        GetClassNameA(window, name, sizeof name) && strcmp(name, search->className) == 0)
        search->count++;
    return TRUE;
}

// The process's visible top-level windows of a class.
int windowsOfClass(DWORD process, const char *className)
{
    ClassCount search = { process, className, 0 };
    EnumWindows(countWindow, (LPARAM)&search);
    return search.count;
}

const char MESSAGE_BOX_CLASS[] = "#32770";
const char MENU_CLASS[] = "#32768"; // each open popup menu or submenu is a window of it

struct ModalTest : ProgramTest {
    HWND window = NULL;

    // The host with its plug-in's window at a place of its own, away from other screen tests'.
    bool startWithWindow(const std::string &options, DWORD creationFlags = 0)
    {
        writeSettings("hostprobe.x: 600\nhostprobe.y: 420\nhostprobe.shown: true\n");
        if (!startHostProgram(options + " --no-slit", creationFlags))
            return false;
        window = pluginWindowOfHostProgram();
        return window != NULL;
    }

    DWORD hostThread(void) { return host.dwThreadId; }

    bool hostRunning(void)
    {
        return host.hProcess && WaitForSingleObject(host.hProcess, 0) == WAIT_TIMEOUT;
    }

    // The popup menu opened with a real right-click on the plug-in's window.
    bool openMenuByRightClick(void)
    {
        POINT centre = { 640, 440 };
        if (!waitFor("the plug-in's window under the mouse", [&] {
            return WindowFromPoint(centre) == window;
        })) {
            ADD_FAILURE() << "another window covers the plug-in's";
            return false;
        }
        clickAt(centre.x, centre.y, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
        return waitFor("the host in its menu loop", [&] {
            return inMenu(hostThread()) || !hostRunning();
        }) &&
               hostRunning();
    }
};

// Every way of closing the menu without a choice, with the Options submenu opened by
// Return first: the menu gives back no item, and the host runs on and takes the next command.
TEST_F(ModalTest, MenuClosedByKeysOrAClickOutsideLeavesTheHostRunning)
{
    ASSERT_TRUE(startWithWindow(""));
    const struct {
        const char       *what;
        std::vector<WORD> keys;        // after Down, Down, Down (to Options), Return
        bool              clickOutside;
    } cases[] = {
        { "Escape, Escape", { VK_ESCAPE, VK_ESCAPE }, false },
        { "Left, Escape",   { VK_LEFT, VK_ESCAPE },   false },
        { "a click outside", {},                      true },
    };
    int number = 0;
    for (const auto &closing : cases) {
        SCOPED_TRACE(closing.what);
        ASSERT_TRUE(openMenuByRightClick()) << "no menu opened";
        pressKey(VK_DOWN);
        pressKey(VK_DOWN);
        pressKey(VK_DOWN);
        pressKey(VK_RETURN);
        // The keys taken: what closes it then closes a menu with its submenu open.
        ASSERT_TRUE(waitFor("the Options submenu open", [&] {
            return windowsOfClass(host.dwProcessId, MENU_CLASS) == 2 || !hostRunning();
        }));
        for (WORD key : closing.keys)
            pressKey(key);
        if (closing.clickOutside)
            clickAt(100, 100, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
        EXPECT_TRUE(waitFor("the menu to close", [&] {
            return !inMenu(hostThread()) || !hostRunning();
        }))
            << "the menu stayed open";

        // The command goes through the host's loop after the menu's call has returned.
        std::string text = "after the menu " + std::to_string(++number);
        HWND hostWindow = hostFindRunning(name.c_str());
        EXPECT_TRUE(hostWindow && hostSendText(hostWindow, ("@hostprobe.set " + text).c_str()));
        EXPECT_TRUE(waitFor("the text saved", [&] {
            std::string saved;
            return (findSetting(readSettings(), "hostprobe.value:", &saved) && saved == text) ||
                   !hostRunning();
        }));
        ASSERT_TRUE(hostRunning()) << "the host ended with " << finishProcess(&host);
    }
    EXPECT_EQ(quitHostProgram(), 0);
    EXPECT_EQ(readSettings(), "hostprobe.x: 600\nhostprobe.y: 420\nhostprobe.shown: true\n"
                              "hostprobe.value: after the menu 3\nhostprobe.stopped: yes\n")
        << "a closed menu sends nothing";
}

// What is running when the quit comes; each answers true once it runs.
enum Situation { POPUP_MENU, CTRL_DRAG, ALT_DRAG, MESSAGE_BOXES, INPUT_BOX };
enum Request { QUIT_COMMAND, CLOSE_MESSAGE, CTRL_C };

const int OPEN_BOXES = 3;

// Ctrl+C in the host's own console, as a user presses it there. A helper process presses it:
// under Wine a process that has left one console and joined another once sends no second
// console event.
int pressCtrlCHelper(void)
{
    DWORD process = (DWORD)strtoul(environmentValue("QX_CONSOLE_OF").c_str(), NULL, 10);
    FreeConsole();
    if (!AttachConsole(process))
        return 1;
    SetConsoleCtrlHandler(NULL, TRUE); // this process ignores it
    return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : 2;
}
QX_HELPER_MODE("press-ctrl-c", pressCtrlCHelper);

bool pressCtrlC(DWORD process)
{
    HANDLE helper = NULL;
    if (!startHelper("press-ctrl-c", { { "QX_CONSOLE_OF", std::to_string(process) } }, &helper))
        return false;
    DWORD code = waitForHelper(helper, 30000);
    CloseHandle(helper);
    return code == 0;
}

bool openSituation(ModalTest *test, Situation situation)
{
    DWORD thread = test->hostThread();
    DWORD process = test->host.dwProcessId;
    HWND window = test->window;
    switch (situation) {
    case POPUP_MENU:
        PostMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
        return waitFor("the host in its menu loop", [&] { return inMenu(thread); });
    case CTRL_DRAG:
        PostMessageA(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return waitFor("the host in its move loop", [&] { return inMoveSize(thread); });
    case ALT_DRAG:
        PostMessageA(window, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, 0);
        return waitFor("the host in its size loop", [&] { return inMoveSize(thread); });
    case MESSAGE_BOXES:
        // Each box's loop takes the next command, which opens the next box inside it.
        for (int i = 1; i <= OPEN_BOXES; i++) {
            test->sendToHostProgram("@hostprobe.about");
            if (!waitFor("the next message box", [&] {
                return windowsOfClass(process, MESSAGE_BOX_CLASS) == i;
            }))
                return false;
        }
        return true;
    case INPUT_BOX: {
        PostMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
        if (!waitFor("the host in its menu loop", [&] { return inMenu(thread); }))
            return false;
        // The title, Name the value..., chosen.
        HWND owner = guiInfo(thread).hwndMenuOwner;
        for (int i = 0; i < 2; i++) {
            PostMessageA(owner, WM_KEYDOWN, VK_DOWN, 1);
            PostMessageA(owner, WM_KEYUP, VK_DOWN, 0xC0000001);
        }
        PostMessageA(owner, WM_CHAR, '\r', 1);
        return waitFor("the input box", [&] {
            return windowsOfClass(process, "QuenmoorInputBox") == 1;
        });
    }
    }
    return false;
}

// The quit comes once, whatever loop runs: the loop ends, the plug-in is stopped, and the host
// exits (in some tens of milliseconds; under Xvfb, where no window manager answers, Wine waits
// up to 2 s for each captioned window it hides, so each open box costs that much more).
TEST_F(ModalTest, OneQuitEndsTheHostWhateverModalLoopIsRunning)
{
    const int QUIT_BOUND_MS = 30000; // ends it: the test waits for the end, not for a time
    const char *situationNames[] = { "popup menu", "Ctrl+drag", "Alt+drag", "message boxes",
                                     "input box" };
    const char *requestNames[] = { "@QXQuit", "WM_CLOSE", "Ctrl+C" };
    for (int s = POPUP_MENU; s <= INPUT_BOX; s++) {
        for (int r = QUIT_COMMAND; r <= CTRL_C; r++) {
            SCOPED_TRACE(std::string(situationNames[s]) + ", " + requestNames[r]);
            ASSERT_TRUE(startWithWindow("--trace", r == CTRL_C ? CREATE_NEW_CONSOLE : 0));
            ASSERT_TRUE(openSituation(this, (Situation)s)) << "the loop did not start";

            HWND hostWindow = hostFindRunning(name.c_str());
            DWORD start = GetTickCount();
            if (r == QUIT_COMMAND)
                sendToHostProgram(HOST_COMMAND_QUIT);
            else if (r == CLOSE_MESSAGE)
                PostMessageA(hostWindow, WM_CLOSE, 0, 0);
            else {
                EXPECT_TRUE(pressCtrlC(host.dwProcessId));
                start = GetTickCount(); // from the press, not from the helper's start
            }
            DWORD waited = WaitForSingleObject(host.hProcess, QUIT_BOUND_MS);
            DWORD elapsed = GetTickCount() - start;
            EXPECT_EQ(waited, (DWORD)WAIT_OBJECT_0) << "still running after " << elapsed << " ms";
            if (waited != WAIT_OBJECT_0)
                TerminateProcess(host.hProcess, 99);
            printf("%s, %s: ended after %lu ms\n", situationNames[s], requestNames[r],
                   (unsigned long)elapsed);
            EXPECT_EQ(finishProcess(&host), 0);
            std::vector<std::string> lines = splitLines(readFile(hostOutput));
            while (!lines.empty() && lines.back().empty())
                lines.pop_back();
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.back().find("\"hostprobe.stopped:\""), std::string::npos)
                << "the plug-in's stop is the last thing it does: " << lines.back();
        }
    }
}

} // namespace
