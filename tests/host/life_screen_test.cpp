// After a quit, a plug-in's stop may still ask the user something: the box it shows stays up
// until the user answers it with the keyboard; and the host's input box at high DPI. Injects
// input and reads the screen, so it holds the display lock (QX_SHOT_DIR: see captures.h).
#include "captures.h"
#include "input.h"
#include "probe_fixture.h"

TEST_F(ProbeTest, ABoxShownInAPluginsStopAfterAQuitWaitsForTheUser)
{
    ASSERT_TRUE(writeFile(probeSettingsPath(), ""));
    ASSERT_TRUE(startProbeHost("", { probePath() }));
    sendToHostProgram("@hostprobe.askAtStop");
    sendToHostProgram(HOST_COMMAND_QUIT);

    HWND box = NULL;
    ASSERT_TRUE(waitFor("a message box", [&] {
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
    EXPECT_TRUE(waitFor("the box in the foreground", [&] { return GetForegroundWindow() == box; }));
    pressKey('N');
    EXPECT_EQ(hostExitCode(), 0);
    EXPECT_EQ(probeSetting("answer"), "no");
}

namespace {

// The system's DPI for the processes started while it is set: Wine reads it once, as a process
// starts. Screen tests run one at a time, so no other test's process starts meanwhile.
struct SystemDpi {
    HKEY  key = NULL;
    DWORD before = 0;
    bool  had = false;

    explicit SystemDpi(DWORD dpi)
    {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, NULL, 0,
                            KEY_READ | KEY_WRITE, NULL, &key, NULL) != ERROR_SUCCESS) {
            key = NULL;
            return;
        }
        DWORD size = sizeof before;
        had = RegQueryValueExA(key, "LogPixels", NULL, NULL, (BYTE *)&before, &size) ==
              ERROR_SUCCESS;
        RegSetValueExA(key, "LogPixels", 0, REG_DWORD, (const BYTE *)&dpi, sizeof dpi);
    }
    ~SystemDpi() { restore(); }

    void restore(void)
    {
        if (!key)
            return;
        if (had)
            RegSetValueExA(key, "LogPixels", 0, REG_DWORD, (const BYTE *)&before, sizeof before);
        else
            RegDeleteValueA(key, "LogPixels");
        RegCloseKey(key);
        key = NULL;
    }
};

bool dark(COLORREF colour)
{
    return GetRValue(colour) < 96 && GetGValue(colour) < 96 && GetBValue(colour) < 96;
}

// The box of the dark pixels (text) within inner, in screen coordinates, of a capture of area;
// empty when there are none.
RECT inkIn(const Capture &pixels, const RECT &area, const RECT &inner)
{
    RECT ink = { inner.right, inner.bottom, inner.left, inner.top };
    for (int y = inner.top; y < inner.bottom; y++)
        for (int x = inner.left; x < inner.right; x++)
            if (dark(pixelAt(pixels, x - area.left, y - area.top))) {
                ink.left = x < ink.left ? x : ink.left;
                ink.top = y < ink.top ? y : ink.top;
                ink.right = x + 1 > ink.right ? x + 1 : ink.right;
                ink.bottom = y + 1 > ink.bottom ? y + 1 : ink.bottom;
            }
    return ink;
}

BOOL CALLBACK addChild(HWND window, LPARAM lParam)
{
    ((std::vector<HWND> *)lParam)->push_back(window);
    return TRUE;
}

RECT clientOnScreen(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    MapWindowPoints(window, NULL, (POINT *)&client, 2);
    return client;
}

} // namespace

// The input box at 144 and 192 DPI: every control inside the box, every text inside its control
// with room to spare below its baseline (the texts have no descenders: a text its control cuts
// reaches the control's last row), and the field as tall as the prompt's line.
TEST_F(ProbeTest, TheInputBoxFitsItsTextsAtHighDpi)
{
    for (DWORD dpi : { 96u, 144u, 192u }) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        ASSERT_TRUE(writeFile(probeSettingsPath(), "hostprobe.value: A short value\n"));
        SystemDpi system(dpi);
        ASSERT_TRUE(startProbeHost("", { probePath() }));
        system.restore(); // the host has read it

        sendToHostProgram("@hostprobe.menu");
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        ASSERT_TRUE(waitFor("the host in its menu", [&] {
            return GetGUIThreadInfo(host.dwThreadId, &info) &&
                   (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) && info.hwndMenuOwner;
        }));
        // The title, then "Name the value...", chosen.
        for (int i = 0; i < 2; i++) {
            PostMessageA(info.hwndMenuOwner, WM_KEYDOWN, VK_DOWN, 1);
            PostMessageA(info.hwndMenuOwner, WM_KEYUP, VK_DOWN, 0xC0000001);
        }
        PostMessageA(info.hwndMenuOwner, WM_CHAR, '\r', 1);
        HWND box = NULL;
        ASSERT_TRUE(waitFor("the input box", [&] {
            std::vector<HWND> boxes = hostWindows("QuenmoorInputBox");
            box = boxes.empty() ? NULL : boxes[0];
            return box && IsWindowVisible(box);
        }));
        std::vector<HWND> controls;
        EnumChildWindows(box, addChild, (LPARAM)&controls);
        ASSERT_EQ(controls.size(), 4u);
        RECT client = clientOnScreen(box);
        // Every text shows once the box has painted (the field's text shows selected: light on
        // dark, so it is left out).
        auto isField = [](HWND control) {
            char kind[32] = "";
            GetClassNameA(control, kind, sizeof kind);
            return _stricmp(kind, "Edit") == 0;
        };
        Capture pixels = {};
        EXPECT_TRUE(waitFor("every text of the box painted", [&] {
            pixels = captureScreen(client);
            for (HWND control : controls) {
                RECT inner = clientOnScreen(control), common;
                if (!IntersectRect(&common, &inner, &client))
                    return false;
                RECT ink = inkIn(pixels, client, common);
                if (!isField(control) && ink.top >= ink.bottom)
                    return false;
            }
            return true;
        })) << "a control shows no text";
        int lineHeight = 0;
        for (HWND control : controls) {
            char kind[32] = "", text[128] = "";
            GetClassNameA(control, kind, sizeof kind);
            GetWindowTextA(control, text, sizeof text);
            SCOPED_TRACE(std::string(kind) + " \"" + text + "\"");
            RECT inner = clientOnScreen(control);
            RECT common;
            EXPECT_TRUE(IntersectRect(&common, &inner, &client) && EqualRect(&common, &inner))
                << "the box cuts the control";
            if (isField(control)) {
                EXPECT_GE(inner.bottom - inner.top, lineHeight) << "a field lower than a line";
                continue;
            }
            if (_stricmp(kind, "Static") == 0)
                lineHeight = inner.bottom - inner.top;
            else
                InflateRect(&inner, -3, -3); // a button's text, inside its frame
            if (!IntersectRect(&inner, &inner, &client))
                continue;
            RECT ink = inkIn(pixels, client, inner);
            ASSERT_LT(ink.top, ink.bottom) << "no text shown";
            EXPECT_LT(ink.bottom, inner.bottom) << "the text reaches the control's bottom";
            EXPECT_GE(ink.bottom - ink.top, (int)(dpi / 16)) << "a text too small for the DPI";
        }
        saveShot(pixels, "input-box-" + std::to_string(dpi));
        PostMessageA(box, WM_CLOSE, 0, 0);
        EXPECT_EQ(quitHostProgram(), 0);
    }
}
