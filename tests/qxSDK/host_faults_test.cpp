// Hosts that misbehave and a world that fails: odd version texts, a null text from ReadString,
// a font the host cannot make, the slit going away under a docked window, endPlugin twice, null
// command texts and settings writes that fail. The plug-in keeps running and cleans up; what
// the reference host cannot be made to do is faked by patching the plug-in's imports.
#include "import_patch.h"
#include "pages.h"
#include "plugin_fixture.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>


// Loads the module and points its import of a host function at a fake.
static void loadWithFake(const char *function, void *fake, void **original = NULL)
{
    loadPlugin();
    ASSERT_TRUE(rig.module);
    ASSERT_TRUE(patchImport(rig.module, "quenmoor.exe", function, fake, original)) << function;
}

static const char *fakeVersion;

static const char *answerVersion(void)
{
    return fakeVersion;
}

// The flavour shows in where "Edit Settings" goes: a Tessik host gets the editor message, any
// other host is asked to start the editor.
TEST_F(PluginTest, VersionTextsShortEmptyOrMissing)
{
    const struct {
        const char *name;
        const char *text;     // null: GetQXVersion answers null
        bool        atPageEnd;
        bool        tessik;
    } cases[] = {
        { "null", NULL, false, false },
        { "empty", "", false, false },
        { "empty, at the end of memory", "", true, false },
        { "one character", "T", false, false },
        { "five characters of the name", "Tessi", false, false },
        { "five characters, at the end of memory", "Tessi", true, false },
        { "three characters, at the end of memory", "Tes", true, false },
        { "exactly the name, at the end of memory", "Tessik", true, true },
        { "the name in other letter case", "tESSIK 0.9", false, true },
        { "another host", "Quenmoor 1.17", false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            PageBlock edge = { NULL, 0 };
            fakeVersion = c.text;
            if (c.text && c.atPageEnd)
                fakeVersion = placeAtPageEnd(&edge, std::string(c.text, strlen(c.text) + 1));
            loadWithFake("GetQXVersion", (void *)answerVersion);

            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            EXPECT_TRUE(isVisible(window));
            hostCommand("@qxSDK.editRC");
            EXPECT_EQ(hostRecords.editorCount, c.tessik ? 1 : 0);
            EXPECT_EQ(hostRecords.executeCount, c.tessik ? 0 : 1);

            unloadPlugin();
            hostResetRecords();
            releasePages(&edge);
        });
    }
}

static const char *fakeText;

static const char *answerText(const char *, const char *, const char *)
{
    return fakeText;
}

TEST_F(PluginTest, ReadStringAnsweringNullOrUnterminated)
{
    PageBlock edge = { NULL, 0 };
    const std::string ninetyNine(99, 'e');
    const struct {
        const char *name;
        const char *text;
        std::string shown;
    } cases[] = {
        { "null", NULL, "" },
        { "empty", "", "" },
        // The copy reads at most what the window holds, so no NUL is needed after that.
        { "99 characters without a NUL, at the end of memory",
          placeAtPageEnd(&edge, ninetyNine), ninetyNine },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            fakeText = c.text;
            loadWithFake("ReadString", (void *)answerText);

            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            EXPECT_TRUE(isVisible(window));
            UpdateWindow(window);
            const MenuItem *text = findMenuItem(rightClickMenu(), "Display Text");
            ASSERT_NE(text, (const MenuItem *)NULL);
            EXPECT_EQ(std::string(text->text), c.shown);
            hostReload();
            UpdateWindow(window);
            text = findMenuItem(rightClickMenu(), "Display Text");
            ASSERT_NE(text, (const MenuItem *)NULL);
            EXPECT_EQ(std::string(text->text), c.shown);

            // A text given by command still shows.
            hostCommand("@qxSDK.windowText back again");
            text = findMenuItem(rightClickMenu(), "Display Text");
            ASSERT_NE(text, (const MenuItem *)NULL);
            EXPECT_STREQ(text->text, "back again");
        });
        unloadPlugin();
    }
    releasePages(&edge);
}

typedef HFONT (*CreateStyleFontFn)(void *);
static CreateStyleFontFn passFontOn;   // the rig's recorder, which makes the font
static bool              failFont;

static HFONT makeOrFailFont(void *style)
{
    return failFont ? NULL : passFontOn(style);
}

// What DrawTextA was asked to draw, and the font the device context held at that moment.
struct DrawnText {
    std::string text;
    HGDIOBJ     font;
    int         height;   // DrawTextA's answer: 0 when nothing was drawn
};
static std::vector<DrawnText> drawn;

typedef int (WINAPI *DrawTextFn)(HDC, LPCSTR, int, LPRECT, UINT);
static DrawTextFn realDrawText;

static int WINAPI recordDrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    int height = realDrawText(dc, text, length, rect, format);
    drawn.push_back({ text ? text : "", font, height });
    return height;
}

static int deletesOf(HGDIOBJ object)
{
    return (int)std::count(pluginCalls.objectsDeleted.begin(), pluginCalls.objectsDeleted.end(),
                           object);
}

static bool madeByTheHost(HGDIOBJ font)
{
    return std::find(pluginCalls.fontsCreated.begin(), pluginCalls.fontsCreated.end(), font) !=
           pluginCalls.fontsCreated.end();
}

// No font: the text is drawn in the device context's own font, and no null handle is deleted.
TEST_F(PluginTest, FontTheHostFailsToMake)
{
    const struct {
        const char *name;
        bool failAtStart;
        bool failAtReload;
    } cases[] = {
        { "fails at start", true, false },
        { "fails at reload", false, true },
        { "fails at start and reload", true, true },
    };
    const HGDIOBJ contextFont = GetStockObject(SYSTEM_FONT);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            loadWithFake("CreateStyleFont", (void *)makeOrFailFont, (void **)&passFontOn);
            ASSERT_TRUE(patchImport(rig.module, "user32.dll", "DrawTextA", (void *)recordDrawText,
                                    (void **)&realDrawText));
            drawn.clear();
            failFont = c.failAtStart;
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            EXPECT_TRUE(isVisible(window));
            RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(drawn.back().text, "qxSDK 0.2");
            EXPECT_GT(drawn.back().height, 0);
            if (c.failAtStart)
                EXPECT_EQ(drawn.back().font, contextFont);
            else
                EXPECT_TRUE(madeByTheHost(drawn.back().font));

            failFont = c.failAtReload;
            hostReload();
            hostReload();
            hostCommand("@qxSDK.windowText still drawn");
            drawn.clear();
            RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(drawn.back().text, "still drawn");
            EXPECT_GT(drawn.back().height, 0);
            if (c.failAtReload)
                EXPECT_EQ(drawn.back().font, contextFont);
            else
                EXPECT_TRUE(madeByTheHost(drawn.back().font));
            EXPECT_EQ(pluginWindow(), window);
            stopPlugin();

            EXPECT_EQ(deletesOf(NULL), 0) << "a null font was deleted";
            for (HFONT font : pluginCalls.fontsCreated)
                EXPECT_EQ(deletesOf(font), 1) << "font " << (void *)font;
            EXPECT_EQ(pluginCalls.objectsDeleted.size(), pluginCalls.fontsCreated.size());
            EXPECT_EQ(hostStyleFontsAlive(), 0);
            EXPECT_FALSE(classRegistered("qxSDK", rig.module));
            unloadPlugin();
            hostResetRecords();
            DeleteFileA(settingsPath().c_str());
        });
    }
    failFont = false;
}

// A slit window of someone else's making: it takes docked windows as children and, unlike the
// host's, does not give them back when it goes, so they go with it.
static LRESULT CALLBACK bareSlitProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == SLIT_MSG_DOCK && IsWindow((HWND)lParam)) {
        HWND docked = (HWND)lParam;
        SetWindowLongPtrA(docked, GWL_STYLE,
                          (GetWindowLongPtrA(docked, GWL_STYLE) & ~(LONG_PTR)WS_POPUP) | WS_CHILD);
        SetParent(docked, window);
        return 1;
    }
    if (message >= SLIT_MSG_DOCK && message <= SLIT_MSG_RELAYOUT)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

static HWND makeBareSlit(void)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = bareSlitProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "QxTestBareSlit";
    RegisterClassA(&windowClass);
    // Never shown: Wine takes two seconds to unmap a shown window that holds a window which
    // was top-level before.
    return CreateWindowExA(WS_EX_TOOLWINDOW, "QxTestBareSlit", NULL, WS_POPUP, 700, 100, 120,
                           200, NULL, NULL, GetModuleHandleA(NULL), NULL);
}

static BOOL CALLBACK firstChild(HWND child, LPARAM found)
{
    *(HWND *)found = child;
    return FALSE;
}

TEST_F(PluginTest, SlitDestroyedWhileDocked)
{
    enum End { HOST_STOPS_ITS_SLIT, SLIT_DESTROYED, BARE_SLIT_DESTROYED };
    const struct {
        const char *name;
        End         end;
    } cases[] = {
        { "the host stops its slit", HOST_STOPS_ITS_SLIT },
        { "the host's slit window destroyed", SLIT_DESTROYED },
        { "a slit that takes its windows with it", BARE_SLIT_DESTROYED },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            rig.options.slit = c.end != BARE_SLIT_DESTROYED;
            startHost();
            HWND slit = c.end == BARE_SLIT_DESTROYED ? makeBareSlit() : hostSlitWindow();
            ASSERT_NE(slit, (HWND)NULL);
            ASSERT_EQ(startByBeginPluginEx(slit), 0);
            HWND window = pluginWindow();
            if (c.end == BARE_SLIT_DESTROYED)
                EnumChildWindows(slit, firstChild, (LPARAM)&window);
            ASSERT_NE(window, (HWND)NULL);
            ASSERT_EQ(parentWindow(window), slit);

            if (c.end == HOST_STOPS_ITS_SLIT)
                hostSlitStop();
            else
                DestroyWindow(slit);
            pumpMessages();
            ASSERT_FALSE(IsWindow(slit));

            if (c.end == BARE_SLIT_DESTROYED) {
                // The window went with the slit and left the host's lists as it went.
                EXPECT_FALSE(IsWindow(window));
                EXPECT_TRUE(subscribersOf(HOST_MSG_COMMAND).empty());
                EXPECT_TRUE(stickyWindows().empty());
                // Nothing of the plug-in answers any more: a command changes no setting and
                // brings no window back.
                const std::string settings = readSettings();
                hostCommand("@qxSDK.useSlit false");
                hostReload();
                EXPECT_EQ(readSettings(), settings);
                EXPECT_EQ(pluginWindow(), (HWND)NULL);
            } else {
                // Given back by the host: a top-level window the plug-in still counts as docked.
                ASSERT_TRUE(IsWindow(window));
                EXPECT_EQ(parentWindow(window), (HWND)NULL);
                hostCommand("@qxSDK.drawBorder false");     // placed as docked: a dead slit asked
                hostReload();
                const MenuItem *border = findMenuItem(rightClickMenu(), "Draw Border");
                ASSERT_NE(border, (const MenuItem *)NULL);
                EXPECT_FALSE(border->ticked);

                hostCommand("@qxSDK.useSlit false");        // undocks from the dead slit: floats
                EXPECT_EQ(windowRect(window), makeRect(10, 10, 80, 40));
                EXPECT_TRUE(isTopmost(window));
                EXPECT_TRUE(isVisible(window));

                hostCommand("@qxSDK.useSlit true");         // docks into the dead slit: no one takes it
                EXPECT_TRUE(IsWindow(window));
                EXPECT_EQ(parentWindow(window), (HWND)NULL);
                hostCommand("@qxSDK.useSlit false");
                EXPECT_EQ(windowRect(window), makeRect(10, 10, 80, 40));
            }
            stopPlugin();

            EXPECT_FALSE(IsWindow(window));
            for (HFONT font : pluginCalls.fontsCreated)
                EXPECT_EQ(deletesOf(font), 1) << "font " << (void *)font;
            EXPECT_EQ(hostStyleFontsAlive(), 0);
            EXPECT_FALSE(classRegistered("qxSDK", rig.module));
            EXPECT_TRUE(subscribersOf(HOST_MSG_RELOAD).empty());
            EXPECT_TRUE(stickyWindows().empty());
            EXPECT_TRUE(pluginCalls.messageBoxes.empty());
            unloadPlugin();
            if (hostCoreRunning())
                hostCoreStop();
            hostResetRecords();
            DeleteFileA(settingsPath().c_str());
        });
    }
}

static int logCount(const char *name)
{
    return (int)logRows(0, { name }).size();
}

TEST_F(PluginTest, EndPluginTwiceReleasesEverythingOnce)
{
    const struct {
        const char *name;
        bool slit;
        bool failFontAtStart;
    } cases[] = {
        { "floating", false, false },
        { "docked", true, false },
        { "without a font", false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            rig.options.slit = c.slit;
            loadWithFake("CreateStyleFont", (void *)makeOrFailFont, (void **)&passFontOn);
            failFont = c.failFontAtStart;
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);

            rig.endPlugin(rig.module);
            pumpMessages();
            size_t mark = pluginCalls.log.size();
            int undocks = hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_UNDOCK);
            rig.endPlugin(rig.module);
            pumpMessages();
            rig.started = false;

            EXPECT_SEQUENCE(logRows(mark, {}), {});
            EXPECT_EQ(logCount("DestroyWindow"), 1);
            EXPECT_EQ(logCount("UnregisterClassA"), 1);
            EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_SLIT, SLIT_MSG_UNDOCK), undocks);
            EXPECT_EQ(deletesOf(NULL), 0);
            for (HGDIOBJ object : pluginCalls.objectsDeleted)
                EXPECT_EQ(deletesOf(object), 1) << "deleted twice: " << (void *)object;
            EXPECT_EQ(pluginCalls.objectsDeleted.size(), pluginCalls.fontsCreated.size());
            EXPECT_FALSE(IsWindow(window));
            EXPECT_FALSE(classRegistered("qxSDK", rig.module));
            unloadPlugin();
            if (hostCoreRunning())
                hostCoreStop();
            hostResetRecords();
        });
    }
    failFont = false;
}

TEST_F(PluginTest, NullCommandTextIsIgnored)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    int menus = hostRecords.showMenuCount;

    EXPECT_EQ(SendMessageA(window, HOST_MSG_COMMAND, 0, 0), 0);
    EXPECT_EQ(SendMessageA(window, HOST_MSG_COMMAND, (WPARAM)-1, 0), 0);
    PostMessageA(window, HOST_MSG_COMMAND, 0, 0);
    pumpMessages();

    EXPECT_EQ(pluginWindow(), window);
    EXPECT_EQ(hostRecords.showMenuCount, menus);
    EXPECT_FALSE(fileExists(settingsPath()));
    hostCommand("@qxSDK.drawBorder false");
    std::string saved;
    EXPECT_TRUE(findSetting(readSettings(), "qxsdk.drawBorder:", &saved));
    EXPECT_EQ(saved, "false");
}

// A write that cannot happen: the change still applies to the window, no message box comes up,
// and the file stays as it was; once the cause is gone, writes work again and bring in what
// was kept meanwhile.
TEST_F(PluginTest, SettingsWriteThatFails)
{
    enum Fault { FOLDER_REMOVED, FOLDER_AS_FILE, HELD_UNSHARED, HELD_READ_SHARED,
                 FOLDER_AS_TEMPORARY };
    const struct {
        const char *name;
        Fault       fault;
    } cases[] = {
        { "the settings folder removed", FOLDER_REMOVED },
        { "a folder where the file should be", FOLDER_AS_FILE },
        { "the file held open without sharing", HELD_UNSHARED },
        { "the file held open, sharing reads only", HELD_READ_SHARED },
        { "a folder where the temporary file goes", FOLDER_AS_TEMPORARY },
    };
    const std::string original = "qxsdk.xpos: 100\nqxsdk.ypos: 120\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            const std::string path = settingsPath();
            const std::string temporary = settingsTemporaryPath(path);
            writeSettings(original);
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            ASSERT_EQ(windowRect(window), makeRect(100, 120, 80, 40));

            HANDLE held = INVALID_HANDLE_VALUE;
            switch (c.fault) {
            case FOLDER_REMOVED:
                ASSERT_TRUE(DeleteFileA(path.c_str()));
                ASSERT_TRUE(RemoveDirectoryA(rig.settingsFolder.c_str()));
                break;
            case FOLDER_AS_FILE:
                ASSERT_TRUE(DeleteFileA(path.c_str()));
                ASSERT_TRUE(CreateDirectoryA(path.c_str(), NULL));
                break;
            case HELD_UNSHARED:
                held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, NULL);
                ASSERT_NE(held, INVALID_HANDLE_VALUE);
                break;
            case HELD_READ_SHARED:
                held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, NULL);
                ASSERT_NE(held, INVALID_HANDLE_VALUE);
                break;
            case FOLDER_AS_TEMPORARY:
                ASSERT_TRUE(CreateDirectoryA(temporary.c_str(), NULL));
                break;
            }

            hostCommand("@qxSDK.alphaEnabled true");
            hostCommand("@qxSDK.alphaValue 100");
            hostCommand("@qxSDK.alwaysOnTop false");
            hostCommand("@qxSDK.windowText changed");
            // The end of a move saves the position: it fails alike, and the window stays moved.
            SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
            SetWindowPos(window, NULL, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
            pumpMessages();

            EXPECT_EQ(pluginWindow(), window);
            EXPECT_EQ(windowRect(window), makeRect(300, 200, 80, 40));
            EXPECT_EQ(windowAlpha(window), 100);
            EXPECT_FALSE(isTopmost(window));
            const Menu *menu = rightClickMenu();
            const MenuItem *text = findMenuItem(menu, "Display Text");
            ASSERT_NE(text, (const MenuItem *)NULL);
            EXPECT_STREQ(text->text, "changed");
            EXPECT_TRUE(pluginCalls.messageBoxes.empty());

            // What the fault left is checked while it lasts: once it is gone, the store's own
            // thread may bring the kept settings in at any moment.
            switch (c.fault) {
            case FOLDER_REMOVED:
                EXPECT_EQ(GetFileAttributesA(rig.settingsFolder.c_str()), INVALID_FILE_ATTRIBUTES)
                    << "the folder was made again";
                ASSERT_TRUE(makeFolder(rig.settingsFolder));
                break;
            case FOLDER_AS_FILE:
                EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
                ASSERT_TRUE(RemoveDirectoryA(path.c_str())) << "something was written into it";
                break;
            case HELD_UNSHARED:
                CloseHandle(held);
                break;
            case HELD_READ_SHARED:
                EXPECT_EQ(readSettings(), original);
                CloseHandle(held);
                break;
            case FOLDER_AS_TEMPORARY:
                EXPECT_EQ(readSettings(), original);
                ASSERT_TRUE(RemoveDirectoryA(temporary.c_str()));
                break;
            }
            // The file is whole at every moment: as it was, or with what was kept.
            const bool removed = c.fault == FOLDER_REMOVED || c.fault == FOLDER_AS_FILE;
            std::string now = readSettings(), kept;
            EXPECT_TRUE(now == (removed ? "" : original) ||
                        (findSetting(now, "qxsdk.windowText:", &kept) && kept == "changed"))
                << now;
            // A try of the store's thread writes its temporary file and renames it; none stays.
            EXPECT_TRUE(waitFor("no temporary file", [&] { return !fileExists(temporary); }))
                << "a temporary file was left behind";

            hostCommand("@qxSDK.drawBorder false");
            std::string saved;
            EXPECT_TRUE(findSetting(readSettings(), "qxsdk.drawBorder:", &saved)) << readSettings();
            EXPECT_EQ(saved, "false");
            // What could not be written was kept, and the next write brought it in.
            EXPECT_TRUE(findSetting(readSettings(), "qxsdk.alphaValue:", &saved));
            EXPECT_EQ(saved, "100");
            EXPECT_TRUE(findSetting(readSettings(), "qxsdk.windowText:", &saved));
            EXPECT_EQ(saved, "changed");
            unloadPlugin();
            DeleteFileA(path.c_str());
        });
    }
}
