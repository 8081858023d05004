// The host program itself, run as a child process (program_fixture.h): options, --send, the
// settings a run leaves for the next and what --trace prints.
#include "program_fixture.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

TEST_F(ProgramTest, SendReachesThePluginAndChangesItsWindow)
{
    writeSettings("qxsdk.xpos: 600\nqxsdk.ypos: 500\n");
    ASSERT_TRUE(startHostProgram("--no-slit"));
    HWND window = windowOfHost();
    EXPECT_TRUE(isTopmost(window));
    EXPECT_EQ(windowAlpha(window), 255);

    std::string output;
    const char *texts[] = { "@qxSDK.alwaysOnTop false", "@qxSDK.alphaValue 90",
                            "@qxSDK.alphaEnabled true", "@qxSDK.windowText Sent from outside" };
    for (const char *text : texts)
        EXPECT_EQ(runProgram("--name " + name + " --send " + inQuotes(text), &output), 0)
            << text << ": " << output;

    EXPECT_TRUE(eventually([&] { return !isTopmost(window) && windowAlpha(window) == 90; }))
        << "topmost " << isTopmost(window) << ", alpha " << windowAlpha(window);
    EXPECT_EQ(quitHostProgram(), 0);
    std::string saved;
    EXPECT_TRUE(findSetting(readSettings(), "qxsdk.windowText:", &saved)) << readSettings();
    EXPECT_EQ(saved, "Sent from outside");
    EXPECT_EQ(readFile(hostOutput), ""); // without --trace the host says nothing
}

TEST_F(ProgramTest, SendRefusesWhatNoHostTakesAndChangesNothing)
{
    writeSettings("qxsdk.xpos: 600\nqxsdk.ypos: 500\n");
    ASSERT_TRUE(startHostProgram("--no-slit"));
    std::string settings = readSettings();
    std::string prefix = "@qxSDK.windowText ";
    std::string longest = prefix + std::string(HOST_COMMAND_MAX - prefix.size(), 'x');

    const struct {
        std::string arguments;
        int         exitCode;
        const char *says;
    } runs[] = {
        { "--name " + name + " --send \"\"", 2, "empty" },
        { "--name " + name + " --send " + inQuotes(longest + "y"), 2, "more than the 1023" },
        { "--name nobody-" + name + " --send @qxSDK.drawBorder", 1, "no host named nobody-" },
        { "--name " + name + " --send", 2, "--send needs a command text" },
        { "--name " + name + " --send @qxSDK.drawBorder " + inQuotes(pluginPath()), 2,
          "--send takes no plug-ins" },
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.arguments.substr(0, 120));
        std::string output;
        EXPECT_EQ(runProgram(run.arguments, &output), run.exitCode);
        EXPECT_NE(output.find(run.says), std::string::npos) << output;
    }
    // The longest text a host takes goes through.
    std::string output;
    EXPECT_EQ(runProgram("--name " + name + " --send " + inQuotes(longest), &output), 0) << output;

    EXPECT_EQ(quitHostProgram(), 0);
    std::string saved;
    EXPECT_TRUE(findSetting(readSettings(), "qxsdk.windowText:", &saved)) << readSettings();
    EXPECT_EQ(saved, std::string(99, 'x')) << "the plug-in keeps at most 99 characters";
    EXPECT_EQ(readSettings(), settings + "qxsdk.windowText: " + std::string(99, 'x') + "\n")
        << "only the accepted text changed the settings";
}

TEST_F(ProgramTest, SendWithNoHostRunningSaysSo)
{
    std::string output;
    EXPECT_EQ(runProgram("--name " + name + " --send @QXReload", &output), 1);
    EXPECT_NE(output.find("no host named " + name + " is running"), std::string::npos)
        << output;
}

TEST_F(ProgramTest, BadUsageGetsTheUsageTextAndAFailingExit)
{
    const struct {
        std::string arguments;
        int         exitCode;
        const char *says;
    } runs[] = {
        { "--frobnicate " + inQuotes(pluginPath()), 2, "unknown option: --frobnicate" },
        { "", 2, "no plug-in named" },
        { "--settings", 2, "--settings needs a folder" },
        { "--name " + std::string(64, 'n') + " " + inQuotes(pluginPath()), 2, "--name needs" },
        { "--help", 0, "@QXQuit" },
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.arguments);
        std::string output;
        EXPECT_EQ(runProgram(run.arguments, &output), run.exitCode);
        EXPECT_NE(output.find(run.says), std::string::npos) << output;
        EXPECT_NE(output.find("usage: quenmoor.exe"), std::string::npos) << output;
        EXPECT_NE(output.find("@QXReload"), std::string::npos) << output;
    }
}

TEST_F(ProgramTest, APluginThatCannotLoadIsReportedAndSkipped)
{
    std::string missing = testPath("missing.dll");
    writeFile(testPath("broken.dll"), "not a module");
    std::string output;
    EXPECT_EQ(runProgram("--name " + name + " " + inQuotes(missing) + " " +
                             inQuotes(testPath("broken.dll")),
                         &output),
              1);
    EXPECT_NE(output.find("cannot load " + missing), std::string::npos) << output;
    EXPECT_NE(output.find("broken.dll"), std::string::npos) << output;
    EXPECT_NE(output.find("no plug-in started"), std::string::npos) << output;

    // Skipped, not fatal: the good one next to them starts.
    hostOutput = testPath("skip.txt");
    std::string arguments = "--no-slit --name " + name + " --settings " +
                            inQuotes(rig.settingsFolder) + " " + inQuotes(missing) + " " +
                            inQuotes(pluginPath());
    ASSERT_TRUE(startProgram(arguments, hostOutput, &host));
    EXPECT_TRUE(eventually([&] { return windowOfHost() != NULL; }));
    EXPECT_EQ(quitHostProgram(), 0);
    EXPECT_NE(readFile(hostOutput).find("cannot load " + missing), std::string::npos);
}

// The values a host's trace shows the plug-in reading, by key: "qxsdk.xpos:" -> "10".
static std::string readValue(const std::string &trace, const std::string &key)
{
    for (const std::string &line : splitLines(trace)) {
        if (line.compare(0, 4, "Read") != 0 || line.find("\"" + key + "\"") == std::string::npos)
            continue;
        size_t arrow = line.rfind(") -> ");
        return arrow == std::string::npos ? "?" : line.substr(arrow + 5);
    }
    return "<not read>";
}

TEST_F(ProgramTest, EverySettingACommandChangesIsThereAfterARestart)
{
    ASSERT_TRUE(startHostProgram(""));
    const char *commands[] = {
        "@qxSDK.useSlit false",     "@qxSDK.alwaysOnTop false", "@qxSDK.drawBorder false",
        "@qxSDK.snapWindow false",  "@qxSDK.pluginToggle false", "@qxSDK.alphaEnabled true",
        "@qxSDK.alphaValue 77",     "@qxSDK.windowText Spaces after  ",
    };
    for (const char *command : commands)
        send(command);
    ASSERT_EQ(quitHostProgram(), 0);

    ASSERT_TRUE(startHostProgram("--trace"));
    HWND window = windowOfHost();
    EXPECT_EQ(parentWindow(window), (HWND)NULL) << "docked, though useSlit was turned off";
    EXPECT_FALSE(isTopmost(window));
    EXPECT_EQ(windowAlpha(window), 77);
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
        EXPECT_EQ(readValue(trace, setting.key), setting.read) << setting.key << "\n" << trace;
}

TEST_F(ProgramTest, TracePrintsOneLinePerHostCall)
{
    ASSERT_TRUE(startHostProgram("--trace --no-slit"));
    send("@qxSDK.drawBorder");
    ASSERT_EQ(quitHostProgram(), 0);

    // Paints come as often as the system asks (perhaps not at all before the quit): they are
    // kept out of the sequence.
    std::vector<SequenceRow> calls;
    for (const std::string &line : splitLines(readFile(hostOutput))) {
        size_t open = line.find('(');
        bool wellFormed = open != std::string::npos && open > 0 &&
                          (line.back() == ')' || line.find(") -> ") != std::string::npos);
        for (size_t i = 0; wellFormed && i < open; i++)
            wellFormed = isalpha((unsigned char)line[i]) != 0;
        EXPECT_TRUE(wellFormed) << "not a trace line: " << line;
        std::string function = line.substr(0, open);
        if (function != "MakeStyleGradient")
            calls.push_back({ function, 0, 0, 0, "", 0 });
    }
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

// Another program holds the settings file until after the quit: the changes apply, the host
// says it keeps them, and at the quit it names every setting it could not save.
TEST_F(ProgramTest, SettingsThatCannotBeSavedByTheQuitAreNamed)
{
    const std::string original = "qxsdk.xpos: 600\r\nqxsdk.ypos: 500\r\n";
    writeSettings(original);
    ASSERT_TRUE(startHostProgram("--no-slit --trace"));
    HWND window = windowOfHost();
    // This process is the other program; it shares nothing.
    HANDLE held = CreateFileA(settingsPath().c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    send("@qxSDK.alphaEnabled true");
    send("@qxSDK.alphaValue 90");
    send("@qxSDK.windowText Not saved");
    EXPECT_TRUE(eventually([&] { return windowAlpha(window) == 90; }));
    EXPECT_EQ(quitHostProgram(), 0);
    CloseHandle(held);

    EXPECT_EQ(readSettings(), original);
    std::string output = readFile(hostOutput);
    std::string kept, notSaved;
    for (const std::string &line : splitLines(output)) {
        if (line.find("quenmoor: cannot save settings in " + settingsPath()) == 0)
            kept = line;
        if (line.find("quenmoor: settings not saved, the file " + settingsPath()) == 0)
            notSaved = line;
    }
    EXPECT_NE(kept, "") << output;
    EXPECT_NE(output.find("\"qxsdk.alphaValue:\", \"90\") -> kept, not yet written"),
              std::string::npos)
        << output;
    EXPECT_NE(notSaved.find(": qxsdk.alphaEnabled, qxsdk.alphaValue, qxsdk.windowText"),
              std::string::npos)
        << output;
}
