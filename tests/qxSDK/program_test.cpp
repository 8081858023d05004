// The example in the host program itself, run as a child process (program_fixture.h): what it
// reads back after a restart, and the host calls it makes, as the host's --trace prints them.
#include "program_fixture.h"


TEST_F(ProgramTest, EverySettingACommandChangesIsThereAfterARestart)
{
    ASSERT_TRUE(startHostProgram(""));
    const char *commands[] = {
        "@qxSDK.useSlit false",     "@qxSDK.alwaysOnTop false", "@qxSDK.drawBorder false",
        "@qxSDK.snapWindow false",  "@qxSDK.pluginToggle false", "@qxSDK.alphaEnabled true",
        "@qxSDK.alphaValue 77",     "@qxSDK.windowText Spaces after  ",
    };
    for (const char *command : commands)
        sendToHostProgram(command);
    ASSERT_EQ(quitHostProgram(), 0);

    ASSERT_TRUE(startHostProgram("--trace"));
    HWND window = pluginWindowOfHostProgram();
    EXPECT_TRUE(waitFor("alpha 77", [&] { return windowAlpha(window) == 77; }))
        << "alpha " << windowAlpha(window);
    EXPECT_EQ(parentWindow(window), (HWND)NULL) << "docked, though useSlit was turned off";
    EXPECT_FALSE(isTopmost(window));
    ASSERT_EQ(quitHostProgram(), 0);

    std::string trace = readFile(hostOutput);
    const struct {
        const char *key;
        const char *read;
    } expected[] = {
        { "qxsdk.useSlit:", "false" },
        { "qxsdk.alwaysOntop:", "false" },  // written as alwaysOnTop, read with a small t
        { "qxsdk.drawBorder:", "false" },
        { "qxsdk.snapWindow:", "false" },
        { "qxsdk.pluginToggle:", "false" },
        { "qxsdk.alphaEnabled:", "true" },
        { "qxsdk.alphaValue:", "77" },
        { "qxsdk.windowText:", "\"Spaces after  \"" },
    };
    for (const auto &setting : expected)
        EXPECT_EQ(tracedReadValue(trace, setting.key), setting.read)
            << setting.key << "\n" << trace;
}

TEST_F(ProgramTest, TracePrintsOneLinePerHostCall)
{
    ASSERT_TRUE(startHostProgram("--trace --no-slit"));
    sendToHostProgram("@qxSDK.drawBorder");
    ASSERT_EQ(quitHostProgram(), 0);

    // Paints come as often as the system asks (perhaps not at all before the quit): they are
    // kept out of the sequence.
    std::vector<SequenceRow> calls;
    for (const std::string &function : tracedCalls(readFile(hostOutput)))
        if (function != "MakeStyleGradient")
            calls.push_back({ function, 0, 0, 0, "", 0 });
    const char *expected[] = {
        // start
        "GetQXWnd", "GetQXVersion", "FindRCFile",
        "ReadInt", "ReadInt", "ReadInt", "ReadInt", "ReadBool", "ReadInt",
        "ReadBool", "ReadBool", "ReadBool", "ReadBool", "ReadBool", "ReadString",
        "GetSettingPtr", "CreateStyleFont", "MakeSticky", "SetTransparency",
        // @qxSDK.drawBorder: the value, the placement, the menu refreshed
        "WriteBool", "SetTransparency",
        "MakeNamedMenu", "MakeNamedMenu",
        "MakeMenuItem", "MakeMenuItem", "MakeMenuItem", "MakeMenuItem", "MakeMenuItem",
        "MakeMenuItemInt", "MakeSubmenu", "MakeMenuItemString", "MakeMenuNOP",
        "MakeMenuItem", "MakeMenuItem", "ShowMenu",
        // stop
        "RemoveSticky",
    };
    std::vector<SequenceRow> rows;
    for (const char *function : expected)
        rows.push_back({ function, 0, 0, 0, "", 0 });
    EXPECT_SEQUENCE(calls, rows);
}
