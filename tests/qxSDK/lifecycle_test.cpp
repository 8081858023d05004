// Starting and stopping the plug-in: the start guard, failures at start, the stop sequence,
// fresh loads, the identity texts and the window frame's own messages.
#include "plugin_fixture.h"

#include <algorithm>
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

// Compared whole against each start error box, so a missing flag or an extra one fails the test
// just as a wrong icon would.
static const UINT START_ERROR_STYLE = MB_OK | MB_ICONERROR | MB_TOPMOST;

// Sends one start through either entry point, so that a single test body can hold both to the same
// result.
static int startBy(bool ex)
{
    return ex ? startPlugin() : startByBeginPlugin();
}

// The first start is the same in both rows; only the refused second start goes through the entry
// under test. Everything read before that second start is compared again after it, so a refusal
// that moved, hid or replaced the running window would show.
TEST_F(PluginTest, SecondStartIsRefusedAndLeavesTheRunningInstanceAlone)
{
    const struct { const char *name; bool ex; } entries[] = {
        { "beginPluginEx", true },
        { "beginPlugin", false },
    };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(startPlugin(), 0);
        HWND window = pluginWindow();
        ASSERT_NE(window, (HWND)NULL);
        RECT rect = windowRect(window);
        // The log keeps growing while the plug-in runs. Remembering its length here lets logRows
        // leave out the calls that belong to the first start.
        size_t mark = pluginCalls.log.size();

        EXPECT_EQ(startBy(entry.ex), 1);

        // This has to be an ASSERT: the next line takes a reference to element 0, which does not
        // exist when no box was shown.
        ASSERT_EQ(pluginCalls.messageBoxes.size(), 1u);
        const MessageBoxCall &box = pluginCalls.messageBoxes[0];
        EXPECT_EQ(box.owner, hostMainWindow());
        EXPECT_EQ(box.text, "Do not load me twice!");
        EXPECT_EQ(box.caption, "qxSDK 0.2");
        EXPECT_EQ(box.style, START_ERROR_STYLE);
        // The message box is all the refused start did.
        EXPECT_SEQUENCE(logRows(mark, {}), { { "MessageBoxA", 0, 0, 0, "", 0 } });

        EXPECT_EQ(pluginWindow(), window);
        EXPECT_EQ(windowRect(window), rect);
        EXPECT_TRUE(isVisible(window));
        EXPECT_TRUE(isTopmost(window));
        // The whole list is compared, not just membership, so a second subscriber left by the
        // refused start would fail here too.
        EXPECT_EQ(subscribersOf(HOST_MSG_RELOAD), std::vector<HWND>{ window });
        EXPECT_EQ(subscribersOf(HOST_MSG_COMMAND), std::vector<HWND>{ window });
        EXPECT_EQ(stickyWindows(), std::vector<HWND>{ window });
        // The test wrote no settings, so a file found here would have been created by one of the
        // two starts.
        EXPECT_FALSE(fileExists(settingsPath()));
        // The start guard lasts as long as the load. Without this unload the next row's first
        // start would return 1 instead of 0.
        unloadPlugin();
    }
}

TEST_F(PluginTest, StartFailsWhenTheClassCannotBeRegistered)
{
    // The module has to be loaded before the start, because the class that gets in its way must
    // carry the module's own handle as its instance.
    loadPlugin();
    startHost();
    // A class of the same name and instance makes the plug-in's registration fail.
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = rig.module;
    taken.lpszClassName = "qxSDK";
    ASSERT_TRUE(RegisterClassA(&taken));

    EXPECT_EQ(startPlugin(), 1);

    ASSERT_EQ(pluginCalls.messageBoxes.size(), 1u);
    const MessageBoxCall &box = pluginCalls.messageBoxes[0];
    EXPECT_EQ(box.owner, hostMainWindow());
    EXPECT_EQ(box.text, "Error registering window class");
    EXPECT_EQ(box.caption, "qxSDK 0.2");
    EXPECT_EQ(box.style, START_ERROR_STYLE);
    EXPECT_EQ(pluginWindow(), (HWND)NULL);
    // No window and no font: registration comes before both, so a failure there leaves nothing to
    // give back. The next test fails one step later, when the font already exists.
    EXPECT_TRUE(pluginCalls.windowsCreated.empty());
    EXPECT_TRUE(pluginCalls.fontsCreated.empty());
    EXPECT_TRUE(subscribersOf(HOST_MSG_RELOAD).empty());
    EXPECT_TRUE(stickyWindows().empty());

    // The guard stays set: with the class free again, this load still refuses.
    ASSERT_TRUE(UnregisterClassA("qxSDK", rig.module));
    EXPECT_EQ(startPlugin(), 1);
    // The records run on within one load, so the first error box is still at index 0 and the
    // refusal is at index 1.
    ASSERT_EQ(pluginCalls.messageBoxes.size(), 2u);
    EXPECT_EQ(pluginCalls.messageBoxes[1].text, "Do not load me twice!");
    EXPECT_EQ(pluginWindow(), (HWND)NULL);
}

TEST_F(PluginTest, FailedWindowCreationCleansUpAndReportsFailure)
{
    loadPlugin();
    // Only the window creation is made to fail. The class and the font exist by then, and the
    // failed start must undo both.
    pluginSteering.failCreateWindow = true;

    EXPECT_EQ(startPlugin(), 1);

    // Unlike a failed class registration, this failure shows no box; the return value 1 is the
    // only report.
    EXPECT_TRUE(pluginCalls.messageBoxes.empty());
    EXPECT_EQ(pluginWindow(), (HWND)NULL);
    EXPECT_FALSE(classRegistered("qxSDK", rig.module));
    ASSERT_EQ(pluginCalls.fontsCreated.size(), 1u);
    HFONT font = pluginCalls.fontsCreated[0];
    // Two separate checks on the font: the record shows that the plug-in asked for the deletion,
    // and GetObjectType answering 0 shows that the object is really gone.
    EXPECT_NE(std::find(pluginCalls.objectsDeleted.begin(), pluginCalls.objectsDeleted.end(),
                        (HGDIOBJ)font), pluginCalls.objectsDeleted.end());
    EXPECT_EQ(GetObjectType(font), 0u) << "the font still exists";
    EXPECT_EQ(hostStyleFontsAlive(), 0);
    EXPECT_TRUE(subscribersOf(HOST_MSG_RELOAD).empty());

    // The start guard stays set.
    pluginSteering.failCreateWindow = false;
    // Window creation works again at this point, so the 1 can come only from the guard, which the
    // box text below confirms.
    EXPECT_EQ(startPlugin(), 1);
    ASSERT_EQ(pluginCalls.messageBoxes.size(), 1u);
    EXPECT_EQ(pluginCalls.messageBoxes[0].text, "Do not load me twice!");
}

TEST_F(PluginTest, StoppedModuleRefusesAndAFreshLoadStartsClean)
{
    // Only the position is given. The 80 by 40 expected at the end is therefore the plug-in's own
    // default size, while 120 and 130 prove that the fresh load read the file.
    writeSettings("qxsdk.xpos: 120\nqxsdk.ypos: 130\n");
    ASSERT_EQ(startPlugin(), 0);
    stopPlugin();
    EXPECT_EQ(pluginWindow(), (HWND)NULL);

    // Stopping does not clear the guard: the same load cannot be started twice, even with its
    // window gone.
    EXPECT_EQ(startPlugin(), 1);
    ASSERT_EQ(pluginCalls.messageBoxes.size(), 1u);
    EXPECT_EQ(pluginCalls.messageBoxes[0].text, "Do not load me twice!");
    EXPECT_EQ(pluginWindow(), (HWND)NULL);

    loadFresh();
    EXPECT_EQ(startPlugin(), 0);
    // The refusal above left one box in the records. They are empty now because the fresh load
    // begins new ones, which is also why one registered class is expected and not two.
    EXPECT_TRUE(pluginCalls.messageBoxes.empty());
    EXPECT_EQ(pluginCalls.classesRegistered, 1);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(windowRect(window), makeRect(120, 130, 80, 40));
    EXPECT_TRUE(isVisible(window));
    EXPECT_EQ(subscribersOf(HOST_MSG_RELOAD), std::vector<HWND>{ window });
}

TEST_F(PluginTest, StartCreatesSubscribesAndShowsWithoutActivating)
{
    HWND active = makeMarkerWindow(false);
    SetActiveWindow(active);
    // Without this check the later comparison would prove nothing: if the marker never became
    // active, the plug-in would have had no activation to take away.
    ASSERT_EQ(GetActiveWindow(), active) << "the marker window could not be activated";

    ASSERT_EQ(startPlugin(), 0);

    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_TRUE(isVisible(window));
    EXPECT_EQ(GetActiveWindow(), active);
    // WS_VISIBLE is masked out because the window is already shown; the remaining style bits must
    // match exactly. The extended style below is tested for one bit only, so others may be set
    // beside it.
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & ~WS_VISIBLE,
              (LONG)(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    // Windows sends WM_LBUTTONDBLCLK only to windows whose class has CS_DBLCLKS. The about box
    // test sends that message itself and would not notice the style missing, so it is checked
    // here.
    EXPECT_EQ(GetClassLongA(window, GCL_STYLE) & CS_DBLCLKS, (DWORD)CS_DBLCLKS);
    EXPECT_EQ((HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE), (HINSTANCE)rig.module);
    EXPECT_EQ(subscribersOf(HOST_MSG_RELOAD), std::vector<HWND>{ window });
    EXPECT_EQ(subscribersOf(HOST_MSG_COMMAND), std::vector<HWND>{ window });
    EXPECT_EQ(stickyWindows(), std::vector<HWND>{ window });
    // One subscribe message covers both the reload and the command subscription seen above.
    EXPECT_EQ(hostMessagesOf(HOST_RECEIVER_MAIN, HOST_MSG_SUBSCRIBE), 1);
    EXPECT_EQ(hostStyleFontsAlive(), 1);
}

TEST_F(PluginTest, StopTellsTheSlitFirstThenDestroysAndCleansUp)
{
    const struct { const char *name; bool slit; } cases[] = {
        { "docked", true },
        { "floating", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT returns only from the function it stands in, here the lambda. The unload
        // after it still runs, so one failed row does not leave a loaded plug-in to the next.
        checkRow([&] {
            ASSERT_TRUE(startHostWithSlit(c.slit));
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            ASSERT_EQ(parentWindow(window), c.slit ? hostSlitWindow() : (HWND)NULL);
            ASSERT_EQ(pluginCalls.fontsCreated.size(), 1u);
            HFONT font = pluginCalls.fontsCreated[0];
            // The start's own messages would otherwise appear in hostMessageRows. The mark on the
            // next line does the same for the plug-in's call log.
            hostResetRecords();
            size_t mark = pluginCalls.log.size();

            stopPlugin();

            std::vector<SequenceRow> expected;
            // The last field of a row names the columns to compare. The undock is checked in full,
            // with the window in the third column; a floating window has no slit to tell, so its
            // sequence starts at DestroyWindow.
            if (c.slit)
                expected.push_back({ "SendMessageA", (INT_PTR)hostSlitWindow(), SLIT_MSG_UNDOCK,
                                     (INT_PTR)window, "", CHECK_A | CHECK_B | CHECK_C });
            expected.push_back({ "DestroyWindow", (INT_PTR)window, 0, 0, "", CHECK_A });
            expected.push_back({ "RemoveSticky", (INT_PTR)window, 0, 0, "", CHECK_A });
            expected.push_back({ "SendMessageA", (INT_PTR)hostMainWindow(), HOST_MSG_UNSUBSCRIBE,
                                 0, "", CHECK_A | CHECK_B });
            // The font goes only after the window that draws with it.
            expected.push_back({ "DeleteObject", (INT_PTR)font, 0, 0, "", CHECK_A });
            // Unregistering comes last because Windows refuses to unregister a class while a
            // window of it still exists.
            expected.push_back({ "UnregisterClassA", (INT_PTR)rig.module, TRUE, 0, "qxSDK",
                                 CHECK_A | CHECK_B | CHECK_TEXT });
            // ShowWindow is in the filter but has no expected row, so a stop that hid the window
            // first would fail.
            EXPECT_SEQUENCE(logRows(mark, { "SendMessageA", "DestroyWindow", "RemoveSticky",
                                            "DeleteObject", "UnregisterClassA", "ShowWindow" }),
                            expected);

            // What the host saw: the slit's undock came before the window went (its
            // unsubscription is sent while it is destroyed).
            std::vector<SequenceRow> seen;
            if (c.slit)
                seen.push_back({ "slit", SLIT_MSG_UNDOCK, 0, (INT_PTR)window, "",
                                 CHECK_A | CHECK_B | CHECK_C });
            seen.push_back({ "main", HOST_MSG_UNSUBSCRIBE, (INT_PTR)window, 0, "",
                             CHECK_A | CHECK_B });
            EXPECT_SEQUENCE(hostMessageRows(), seen);

            EXPECT_FALSE(IsWindow(window));
            EXPECT_TRUE(subscribersOf(HOST_MSG_RELOAD).empty());
            EXPECT_TRUE(subscribersOf(HOST_MSG_COMMAND).empty());
            EXPECT_TRUE(stickyWindows().empty());
            EXPECT_TRUE(dockedWindows().empty());
            EXPECT_EQ(GetObjectType(font), 0u) << "the font still exists";
            EXPECT_EQ(hostStyleFontsAlive(), 0);
            EXPECT_FALSE(classRegistered("qxSDK", rig.module));

            // The next load registers the class again and starts.
            loadFresh();
            EXPECT_EQ(startPlugin(), 0);
            EXPECT_EQ(pluginCalls.classesRegistered, 1);
            EXPECT_NE(pluginWindow(), (HWND)NULL);
        });
        unloadPlugin();
    }
}

TEST_F(PluginTest, StopIsHarmlessWhenNothingRuns)
{
    const struct { const char *name; bool startFirst; } cases[] = {
        { "never started", false },
        { "stopped already", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            loadPlugin();
            startHost();
            if (c.startFirst) {
                ASSERT_EQ(startPlugin(), 0);
                stopPlugin();
            }
            // A window that may take over the old handle's place must survive.
            HWND bystander = makeMarkerWindow(false);
            // Taken after the marker window is made and, in the second row, after the first stop,
            // so only the stop under test is looked at.
            size_t mark = pluginCalls.log.size();
            size_t deleted = pluginCalls.objectsDeleted.size();

            stopPlugin();

            // The empty filter lets every logged call through, and none is expected: an idle stop
            // makes no recorded call at all.
            EXPECT_SEQUENCE(logRows(mark, {}), {});
            // In the "stopped already" row the font has been deleted once. Deleting it again could
            // hit another object that has since been given the same handle value.
            EXPECT_EQ(pluginCalls.objectsDeleted.size(), deleted);
            EXPECT_TRUE(IsWindow(bystander));
            EXPECT_TRUE(pluginCalls.messageBoxes.empty());
        });
        unloadPlugin();
    }
}

// The window can go without endPlugin: its new parent destroyed after someone re-parented it,
// or destroyed outright. endPlugin then destroys no handle that is no longer its window (by
// then it may be another's), and still deletes its font and unregisters its class.
TEST_F(PluginTest, StopAfterTheWindowWasDestroyedByAnother)
{
    enum Loss { PARENT_DESTROYED, DESTROYED_FLOATING, DESTROYED_DOCKED };
    const struct { const char *name; Loss loss; } cases[] = {
        { "re-parented, then its parent destroyed", PARENT_DESTROYED },
        { "destroyed while floating", DESTROYED_FLOATING },
        { "destroyed while docked", DESTROYED_DOCKED },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the docked row runs with a slit; the other two need a window that starts without a
        // parent.
        ASSERT_TRUE(startHostWithSlit(c.loss == DESTROYED_DOCKED));
        ASSERT_EQ(startPlugin(), 0);
        HWND window = pluginWindow();
        ASSERT_NE(window, (HWND)NULL);
        ASSERT_EQ(pluginCalls.fontsCreated.size(), 1u);
        HFONT font = pluginCalls.fontsCreated[0];

        if (c.loss == PARENT_DESTROYED) {
            HWND parent = makeMarkerWindow(false);
            // Windows destroys child windows along with their parent, so the plug-in's window goes
            // without anyone naming its handle.
            SetParent(window, parent);
            ASSERT_EQ(parentWindow(window), parent);
            DestroyWindow(parent);
        } else {
            ASSERT_EQ(parentWindow(window),
                      c.loss == DESTROYED_DOCKED ? hostSlitWindow() : (HWND)NULL);
            DestroyWindow(window);
        }
        ASSERT_FALSE(IsWindow(window));
        // Delivers whatever was posted during the destruction before the host's lists are read.
        pumpMessages();
        // Going, it still unsubscribed and stopped being sticky.
        EXPECT_TRUE(subscribersOf(HOST_MSG_RELOAD).empty());
        EXPECT_TRUE(stickyWindows().empty());
        // Made after the loss, so that it may be given the handle value just freed; a stop that
        // destroyed its remembered handle unchecked could then take this window down.
        HWND bystander = makeMarkerWindow(false);
        size_t mark = pluginCalls.log.size();

        stopPlugin();

        // The loop accepts a stop that never calls DestroyWindow. If it does call it, each call
        // must be marked in column b as aimed at a window of its own.
        for (const SequenceRow &row : logRows(mark, { "DestroyWindow" }))
            EXPECT_TRUE(row.b) << "destroyed " << (void *)row.a << ", no window of its own";
        EXPECT_TRUE(IsWindow(bystander));
        EXPECT_EQ(GetObjectType(font), 0u) << "the font still exists";
        EXPECT_EQ(hostStyleFontsAlive(), 0);
        EXPECT_FALSE(classRegistered("qxSDK", rig.module));
        EXPECT_TRUE(dockedWindows().empty());
        EXPECT_TRUE(pluginCalls.messageBoxes.empty());

        // A second stop does nothing at all; the next load starts clean.
        mark = pluginCalls.log.size();
        stopPlugin();
        EXPECT_SEQUENCE(logRows(mark, {}), {});
        loadFresh();
        EXPECT_EQ(startPlugin(), 0);
        EXPECT_NE(pluginWindow(), (HWND)NULL);
        unloadPlugin();
    }
}

TEST_F(PluginTest, CloseLeavesTheWindowOpen)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    RECT rect = windowRect(window);

    // Three roads to the same end: WM_CLOSE sent, WM_CLOSE posted, and SC_CLOSE, which the default
    // window procedure turns into WM_CLOSE. That procedure answers WM_CLOSE by destroying the
    // window, so the plug-in must not pass it on.
    SendMessageA(window, WM_CLOSE, 0, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The posted message arrives only here; without the pump that road would go untested.
    pumpMessages();

    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(isVisible(window));
    EXPECT_EQ(windowRect(window), rect);
    EXPECT_EQ(pluginWindow(), window);
}

TEST_F(PluginTest, DoubleClickShowsTheAboutBox)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);

    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));

    ASSERT_EQ(pluginCalls.messageBoxes.size(), 1u);
    const MessageBoxCall &box = pluginCalls.messageBoxes[0];
    // The about box has no owner, while the start error boxes belong to the host's main window.
    EXPECT_EQ(box.owner, (HWND)NULL);
    EXPECT_EQ(box.caption, "About");
    EXPECT_EQ(box.style, (UINT)(MB_OK | MB_TOPMOST));
    const std::string start = "qxSDK 0.2 - A plugin example for Quenmoor for Windows.\n\xA9 ";
    EXPECT_EQ(box.text.compare(0, start.size(), start), 0) << box.text;

    // Three lines: the title line, the copyright with the e-mail address, the web address.
    size_t first = box.text.find('\n');
    // If there is no first line break, first is npos and first + 1 wraps to 0. The search then
    // finds nothing again, so checking second alone is enough.
    size_t second = box.text.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << box.text;
    EXPECT_EQ(box.text.find('\n', second + 1), std::string::npos) << box.text;
    std::string copyright = box.text.substr(first + 1, second - first - 1);
    std::string email = rig.pluginInfo(6);
    // Keeps the unsigned subtractions below from wrapping. With a 10-character address the line
    // needs at least 13 characters: the address then begins at index 3 and the blank before it is
    // at index 2.
    ASSERT_GE(copyright.size(), email.size() + 3);
    EXPECT_EQ(copyright.substr(copyright.size() - email.size()), email) << copyright;
    EXPECT_EQ(copyright[copyright.size() - email.size() - 1], ' ') << copyright;
    EXPECT_EQ(box.text.substr(second + 1), rig.pluginInfo(5));

    // The window stays as it was; a plain button release does nothing.
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    pumpMessages();
    EXPECT_EQ(pluginCalls.messageBoxes.size(), 1u);
    EXPECT_TRUE(isVisible(window));
}

TEST_F(PluginTest, PluginInfoAnswersItsTable)
{
    loadPlugin();
    // Fields outside 1 to 6 answer name and version together. The values just outside, 0 and 7,
    // and the ends of the int range make sure no field number is used unchecked.
    const struct { int field; const char *text; } known[] = {
        { 1, "qxSDK" },
        { 2, "0.2" },
        { 4, "2009-05-20" },
        { 0, "qxSDK 0.2" },
        { 7, "qxSDK 0.2" },
        { -1, "qxSDK 0.2" },
        { INT_MAX, "qxSDK 0.2" },
        { INT_MIN, "qxSDK 0.2" },
    };
    for (const auto &row : known)
        EXPECT_STREQ(rig.pluginInfo(row.field), row.text) << "field " << row.field;

    // Author, web address and e-mail address: the module's own, each a distinct text.
    for (int field : { 3, 5, 6 }) {
        const char *text = rig.pluginInfo(field);
        ASSERT_NE(text, (const char *)NULL) << "field " << field;
        EXPECT_GT(strlen(text), 0u) << "field " << field;
        // The combined text is the answer for unknown fields, so getting it here would mean that
        // the field has no entry of its own.
        EXPECT_STRNE(text, "qxSDK 0.2") << "field " << field;
    }
    EXPECT_NE(strchr(rig.pluginInfo(6), '@'), (char *)NULL) << rig.pluginInfo(6);
    // The answers stay valid: the texts are the module's constants, not a buffer that the
    // next call overwrites.
    const char *name = rig.pluginInfo(1);
    for (int field = 0; field <= 7; field++)
        rig.pluginInfo(field);
    EXPECT_STREQ(name, "qxSDK") << "the first answer changed under later calls";
    HMODULE owner = NULL;
    // Finds the module whose memory holds the text. The second flag leaves the reference count
    // alone; otherwise the module would stay loaded after the fixture's unload.
    EXPECT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   name, &owner));
    EXPECT_EQ(owner, rig.module) << "the text lies outside the module";
}

// The file's version resource names the plug-in and the version pluginInfo answers: both come
// from the one definition, so a new version cannot reach one and miss the other.
TEST_F(PluginTest, VersionResourceSaysWhatPluginInfoSays)
{
    loadPlugin();
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(rig.module, path, MAX_PATH);
    // 0 means failure, and a result equal to the buffer size means the path was cut off.
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << path;
    // VerQueryValueA copies nothing: the pointers it returns lead into this buffer, so it must
    // outlive them.
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, data.data()));

    VS_FIXEDFILEINFO *fixed = NULL;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", (void **)&fixed, &length));
    ASSERT_GE(length, sizeof *fixed);
    // The high word is the major number and the low word the minor one: 0 and 2 give "0.2". The
    // two lowest parts of the version must be zero, as pluginInfo has no place to show them.
    EXPECT_EQ(std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                  std::to_string(LOWORD(fixed->dwFileVersionMS)),
              rig.pluginInfo(2));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);

    const struct { const char *name; const char *expected; } texts[] = {
        { "FileVersion", rig.pluginInfo(2) },
        { "ProductVersion", rig.pluginInfo(2) },
        { "ProductName", rig.pluginInfo(1) },
    };
    for (const auto &text : texts) {
        // The block name is the language and code page in hex: 0409 is US English, 04E4 is code
        // page 1252. A resource built under another pair would not be found.
        std::string query = std::string("\\StringFileInfo\\040904E4\\") + text.name;
        char *value = NULL;
        ASSERT_TRUE(VerQueryValueA(data.data(), query.c_str(), (void **)&value, &length))
            << text.name;
        EXPECT_STREQ(value, text.expected) << text.name;
    }
}
