// The host program itself, run as a child process (program_fixture.h): options, --send, the
// settings a run leaves for the next and what --trace prints.
#include "helper_process.h"
#include "program_fixture.h"

#include <stdio.h>
#include <string.h>

// The window's title: the probe shows its value there.
static std::string windowTitle(HWND window)
{
    // The title may hold a whole command's text: HOST_COMMAND_MAX is 1023, and one byte more takes
    // the NUL. The window belongs to another process, so GetWindowTextA reads the stored caption
    // without sending that process a message.
    char text[HOST_COMMAND_MAX + 1] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Each --send is a program run of its own that has ended before the next begins, so the commands
// reach the probe in the order of the list. The settings file shows that order too, as new keys
// are added at its end.
TEST_F(ProgramTest, SendReachesThePluginAndChangesItsWindow)
{
    // There is no value: line here, so the probe falls back to an empty text and the title starts
    // empty. That makes the later change of title a sign of the command alone.
    writeSettings("hostprobe.x: 600\nhostprobe.y: 500\n");
    ASSERT_TRUE(startHostProgram("--no-slit"));
    HWND window = pluginWindowOfHostProgram();
    EXPECT_EQ(windowTitle(window), "");

    std::string output;
    const char *texts[] = { "@hostprobe.flag true", "@hostprobe.number 90",
                            "@hostprobe.set Sent from outside" };
    for (const char *text : texts)
        EXPECT_EQ(runProgram("--name " + name + " --send " + inQuotes(text), &output), 0)
            << text << ": " << output;

    // The title is polled because it changes in another process. The set command goes last, so
    // once its text shows, the flag and number commands have been handled as well.
    EXPECT_TRUE(waitFor("the value as the window's title", [&] {
        return windowTitle(window) == "Sent from outside";
    }))
        << windowTitle(window);
    // The file is compared only after the host has ended: the probe's stop adds the stopped: line,
    // and until then the contents are not final.
    EXPECT_EQ(quitHostProgram(), 0);
    EXPECT_EQ(readSettings(), "hostprobe.x: 600\nhostprobe.y: 500\nhostprobe.flag: true\n"
                              "hostprobe.number: 90\nhostprobe.value: Sent from outside\n"
                              "hostprobe.stopped: yes\n");
    // Without --trace the host names only what it runs.
    EXPECT_EQ(beyondRunningLines(readFile(hostOutput)), "");
    // The line about the running plug-in is printed without --trace too. The check above leaves
    // such lines out, so this one makes sure that it is there and names both paths.
    EXPECT_NE(readFile(hostOutput).find("quenmoor: running " + pluginPath() + ", settings " +
                                        settingsPath()),
              std::string::npos)
        << readFile(hostOutput);
}

TEST_F(ProgramTest, SendRefusesWhatNoHostTakesAndChangesNothing)
{
    writeSettings("hostprobe.x: 600\nhostprobe.y: 500\n");
    ASSERT_TRUE(startHostProgram("--no-slit"));
    // Taken after the start, so whatever the start itself may do to the file is part of the base
    // that the end is compared with.
    std::string settings = readSettings();
    std::string prefix = "@hostprobe.set ";
    // The limit counts the whole command, prefix included. "@hostprobe.set " has 15 characters, so
    // 1008 letters x fill it up to 1023, and the y added below makes 1024.
    std::string longest = prefix + std::string(HOST_COMMAND_MAX - prefix.size(), 'x');

    // Exit code 2 stands for arguments that are wrong in themselves, 1 for a well-formed command
    // that finds no host of that name.
    const struct {
        std::string arguments;
        int         exitCode;
        const char *says;
    } runs[] = {
        { "--name " + name + " --send \"\"", 2, "empty" },
        { "--name " + name + " --send " + inQuotes(longest + "y"), 2, "more than the 1023" },
        { "--name nobody-" + name + " --send @hostprobe.flag", 1, "no host named nobody-" },
        { "--name " + name + " --send", 2, "--send needs a command text" },
        { "--name " + name + " --send @hostprobe.flag " + inQuotes(pluginPath()), 2,
          "--send takes no plug-ins" },
    };
    for (const auto &run : runs) {
        // Cut to 120 characters, as one of the cases carries more than a thousand.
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
    EXPECT_TRUE(findSetting(readSettings(), "hostprobe.value:", &saved)) << readSettings();
    EXPECT_EQ(saved, longest.substr(prefix.size())) << "the longest text arrives whole";
    // The whole file is compared, not just value:, because two of the refused runs carry
    // @hostprobe.flag. Had either got through, there would be a flag: line as well.
    EXPECT_EQ(readSettings(), settings + "hostprobe.value: " + longest.substr(prefix.size()) +
                                  "\nhostprobe.stopped: yes\n")
        << "only the accepted text changed the settings";
}

// No host is started here, and --send does not start one itself: it ends with 1, as it does for an
// unknown name while another host runs.
TEST_F(ProgramTest, SendWithNoHostRunningSaysSo)
{
    std::string output;
    EXPECT_EQ(runProgram("--name " + name + " --send @QXReload", &output), 1);
    EXPECT_NE(output.find("no host named " + name + " is running"), std::string::npos)
        << output;
}

TEST_F(ProgramTest, BadUsageGetsTheUsageTextAndAFailingExit)
{
    // Mistakes end with 2 and the four spellings of help with 0, yet all of them print the usage
    // text. In the fourth case the word after --settings is an option, which is not taken as its
    // value. A name of 64 characters is refused.
    const struct {
        std::string arguments;
        int         exitCode;
        const char *says;
    } runs[] = {
        { "--frobnicate " + inQuotes(pluginPath()), 2, "unknown option: --frobnicate" },
        { "", 2, "no plug-in named" },
        { "--settings", 2, "--settings needs a value" },
        { "--settings --no-slit " + inQuotes(pluginPath()), 2, "--settings needs a value" },
        { "--name " + std::string(64, 'n') + " " + inQuotes(pluginPath()), 2, "--name needs" },
        { "--help", 0, "@QXQuit" },
        { "-h", 0, "@QXQuit" },
        { "/?", 0, "@QXQuit" },
        { "/help", 0, "@QXQuit" },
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
    // Loading fails in two ways here: missing.dll does not exist, while broken.dll does but holds
    // plain text. Both are reported in one run, so the first failure does not end the work on the
    // list.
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
    // The missing plug-in comes before the good one, so the host has to go on past a failure to
    // reach it. The program is started directly, with the process kept in host, because the
    // command line names two plug-ins.
    std::string arguments = "--no-slit --name " + name + " --settings " +
                            inQuotes(rig.settingsFolder) + " " + inQuotes(missing) + " " +
                            inQuotes(pluginPath());
    ASSERT_TRUE(startProgram(arguments, hostOutput, &host));
    EXPECT_TRUE(waitFor("the plug-in's window", [&] {
        return pluginWindowOfHostProgram() != NULL;
    }));
    EXPECT_EQ(quitHostProgram(), 0);
    EXPECT_NE(readFile(hostOutput).find("cannot load " + missing), std::string::npos);
}

// Two runs over the same settings folder: the first changes the values by command, the second must
// read them back at its start.
TEST_F(ProgramTest, EverySettingACommandChangesIsThereAfterARestart)
{
    ASSERT_TRUE(startHostProgram(""));
    // The text ends in two blanks, which have to survive both the writing to the file and the
    // reading back.
    const char *commands[] = { "@hostprobe.flag true", "@hostprobe.number 77",
                               "@hostprobe.set Spaces after  " };
    for (const char *command : commands)
        sendToHostProgram(command);
    // The first host has to be gone before the second starts: a second host of the same name would
    // be refused, and the stop is still writing to the file until then.
    ASSERT_EQ(quitHostProgram(), 0);

    // Flag and number do not show on the probe's window, so the second run is traced and the
    // values are taken from what its reads returned.
    ASSERT_TRUE(startHostProgram("--trace"));
    HWND window = pluginWindowOfHostProgram();
    EXPECT_TRUE(waitFor("the value as the window's title", [&] {
        return windowTitle(window) == "Spaces after  ";
    }))
        << windowTitle(window);
    ASSERT_EQ(quitHostProgram(), 0);

    std::string trace = readFile(hostOutput);
    // The trace puts texts in quotes, which makes the blanks at the end visible. Booleans and
    // numbers stand bare.
    const struct {
        const char *key;
        const char *read;
    } expected[] = {
        { "hostprobe.flag:", "true" },
        { "hostprobe.number:", "77" },
        { "hostprobe.value:", "\"Spaces after  \"" },
    };
    for (const auto &setting : expected)
        EXPECT_EQ(tracedReadValue(trace, setting.key), setting.read)
            << setting.key << "\n" << trace;
}

TEST_F(ProgramTest, TracePrintsOneLinePerHostCall)
{
    ASSERT_TRUE(startHostProgram("--trace --no-slit"));
    // Without a word the command flips the flag, so the probe makes one write and then rebuilds
    // its menu.
    sendToHostProgram("@hostprobe.flag");
    ASSERT_EQ(quitHostProgram(), 0);

    // Just the names and their order are compared. The other fields of a row get the same zero or
    // empty value on both sides.
    std::vector<SequenceRow> calls;
    for (const std::string &function : tracedCalls(readFile(hostOutput)))
        calls.push_back({ function, 0, 0, 0, "", 0 });
    // This follows the probe's code call by call. readSettings reads value, flag and number;
    // placeWindow then reads x, y, width, height and shown. showMenu makes both menus before it
    // fills them. A change to the order of calls in the probe has to be made here as well.
    // Subscribing is a message, not a function call, and so has no row.
    const char *expected[] = {
        // start: the settings, then the window placed
        "GetQXWnd", "FindRCFile", "ReadString", "ReadBool", "ReadInt",
        "ReadInt", "ReadInt", "ReadInt", "ReadInt", "ReadBool",
        // @hostprobe.flag: the value, the menu refreshed
        "WriteBool", "MakeNamedMenu", "MakeNamedMenu", "MakeMenuItemString", "MakeMenuItem",
        "MakeMenuItemInt", "MakeSubmenu", "MakeMenuNOP", "MakeMenuItem", "ShowMenu",
        // stop
        "WriteString",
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
    // Lines end in CR LF here, so the comparison after the quit would also notice a file rewritten
    // with other line ends.
    const std::string original = "hostprobe.x: 600\r\nhostprobe.y: 500\r\n";
    writeSettings(original);
    ASSERT_TRUE(startHostProgram("--no-slit --trace"));
    HWND window = pluginWindowOfHostProgram();
    // This process is the other program; it shares nothing.
    HANDLE held = CreateFileA(settingsPath().c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    // With a share mode of 0 any other attempt to open the file fails, for reading as well as for
    // writing, until this handle is closed.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    sendToHostProgram("@hostprobe.flag true");
    sendToHostProgram("@hostprobe.number 90");
    sendToHostProgram("@hostprobe.set Not saved");
    // The probe sets its title from its own memory, so the new text shows although the write to
    // the file could not be done.
    EXPECT_TRUE(waitFor("the value as the window's title", [&] {
        return windowTitle(window) == "Not saved";
    }));
    // The file is still held while the host stops, so its last attempt to save fails too. The exit
    // code is 0 all the same: settings that were not saved are reported in the output only.
    EXPECT_EQ(quitHostProgram(), 0);
    // Closed before the file is read back, since the share mode shuts out further opens from this
    // process as well.
    CloseHandle(held);

    EXPECT_EQ(readSettings(), original);
    std::string output = readFile(hostOutput);
    std::string kept, notSaved;
    // Both messages are recognised by how the line begins. If one occurs several times, the last
    // is kept.
    for (const std::string &line : splitLines(output)) {
        if (line.find("quenmoor: cannot save settings in " + settingsPath()) == 0)
            kept = line;
        if (line.find("quenmoor: settings not saved, the file " + settingsPath()) == 0)
            notSaved = line;
    }
    EXPECT_NE(kept, "") << output;
    EXPECT_NE(output.find("\"hostprobe.value:\", \"Not saved\") -> kept, not yet written"),
              std::string::npos)
        << output;
    // The keys are named without their colon, in the order they were written. The probe writes
    // stopped: while it is being stopped, which puts it last and shows that the message comes
    // after the plug-in's own stop.
    EXPECT_NE(notSaved.find(": hostprobe.flag, hostprobe.number, hostprobe.value, "
                            "hostprobe.stopped"),
              std::string::npos)
        << output;
}

TEST_F(ProgramTest, ASettingsFolderThatCannotBeUsedIsRefusedAtStart)
{
    ASSERT_TRUE(writeFile(testPath("a-file"), "not a folder"));
    // 248 is the shortest length refused; the next test runs with 247. The length is judged by the
    // folder alone, before a plug-in is started. The last two cases are short enough but are not
    // existing folders.
    const struct {
        std::string folder;
        const char *says;
    } runs[] = {
        { folderOfLength(248), "248 characters" },
        { folderOfLength(250), "250 characters" },
        { folderOfLength(251), "251 characters" },
        { folderOfLength(259), "259 characters" },
        { testPath("no-such-folder"), "does not exist" },
        { testPath("a-file"), "is not a folder" },
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.folder);
        std::string output;
        // A host that starts regardless is ended after 15 s.
        EXPECT_EQ(runProgram("--no-slit --name " + name + " --settings " + inQuotes(run.folder) +
                                 " " + inQuotes(pluginPath()),
                             &output, 15000),
                  2);
        EXPECT_NE(output.find(run.says), std::string::npos) << output;
    }
}

TEST_F(ProgramTest, TheLongestSettingsFolderKeepsItsSettings)
{
    // The longest folder leaves room for a file name of eight and three letters: a copy of the
    // plug-in named so.
    rig.settingsFolder = folderOfLength(247);
    // The probe takes its name from its file, so this copy reads probe.rc and answers to
    // "@probe.". The keys inside the file are fixed in its code and still begin with "hostprobe.".
    const std::string plugin = testPath("probe.dll");
    // 247 characters, a backslash and the 8 of probe.rc make a path of 256, which fits in MAX_PATH
    // with its NUL.
    const std::string settings = rig.settingsFolder + "\\probe.rc";
    ASSERT_TRUE(CopyFileA(pluginPath().c_str(), plugin.c_str(), FALSE));
    ASSERT_TRUE(writeFile(settings, "hostprobe.x: 600\nhostprobe.y: 500\n"));
    ASSERT_TRUE(startHostProgramWide(widened("--no-slit --settings " +
                                             inQuotes(rig.settingsFolder) + " " +
                                             inQuotes(plugin))));
    // The window may be seen before it is placed.
    EXPECT_TRUE(waitFor("the window at x 600", [&] {
        return windowRect(pluginWindowOfHostProgram()).left == 600;
    }))
        << windowRect(pluginWindowOfHostProgram());
    sendToHostProgram("@probe.number 77");
    EXPECT_EQ(quitHostProgram(), 0);
    EXPECT_EQ(readFile(settings), "hostprobe.x: 600\nhostprobe.y: 500\nhostprobe.number: 77\n"
                                  "hostprobe.stopped: yes\n");
}

// Folders named with a letter the ANSI code page (1252 here) lacks: the plug-ins' ANSI paths
// reach them by their short names.
TEST_F(ProgramTest, FoldersNamedOutsideTheCodePageKeepTheirSettings)
{
    // The letter must come out as exactly one byte. With UTF-8 as the ANSI code page the call
    // fails on this flag and returns 0, which stops the test here.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"\u0416", 1, NULL, 0, NULL,
                                  NULL),
              1);
    BOOL lossy = FALSE;
    char ansi[8];
    // lossy becomes TRUE when the code page has no such letter and a default character is put in
    // its place. The flag keeps Windows from choosing a similar-looking letter instead, which
    // would not count as a loss.
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"\u0416", 1, ansi, sizeof ansi, NULL,
                        &lossy);
    ASSERT_TRUE(lossy) << "this code page holds the letter: the test shows nothing";

    const std::wstring settings = widened(rig.testFolder) + L"\\settings-\u0416";
    ASSERT_TRUE(CreateDirectoryW(settings.c_str(), NULL));
    // The expected x differs from the probe's default of 10, so a window at 456 proves that this
    // very file was found and read.
    ASSERT_TRUE(writeFileWide(settings + L"\\hostprobe.rc",
                              "hostprobe.x: 456\nhostprobe.y: 500\n"));
    ASSERT_TRUE(startHostProgramWide(L"--no-slit --settings \"" + settings + L"\" " +
                                     widened(inQuotes(pluginPath()))));
    // The window may be seen before it is placed.
    EXPECT_TRUE(waitFor("the window at x 456", [&] {
        return windowRect(pluginWindowOfHostProgram()).left == 456;
    }))
        << windowRect(pluginWindowOfHostProgram());
    sendToHostProgram("@hostprobe.number 77");
    EXPECT_EQ(quitHostProgram(), 0);
    EXPECT_EQ(readFileWide(settings + L"\\hostprobe.rc"),
              "hostprobe.x: 456\nhostprobe.y: 500\nhostprobe.number: 77\nhostprobe.stopped: yes\n");
    EXPECT_EQ(beyondRunningLines(readFile(hostOutput)), "");

    // Without --settings the file is beside the plug-in, in such a folder too.
    const std::wstring plugins = widened(rig.testFolder) + L"\\plug-ins-\u0416";
    ASSERT_TRUE(CreateDirectoryW(plugins.c_str(), NULL));
    ASSERT_TRUE(CopyFileW(widened(pluginPath()).c_str(), (plugins + L"\\hostprobe.dll").c_str(),
                          FALSE));
    ASSERT_TRUE(writeFileWide(plugins + L"\\hostprobe.rc", "hostprobe.x: 345\nhostprobe.y: 500\n"));
    ASSERT_TRUE(startHostProgramWide(L"--no-slit \"" + plugins + L"\\hostprobe.dll\""));
    // The window may be seen before it is placed.
    EXPECT_TRUE(waitFor("the window at x 345", [&] {
        return windowRect(pluginWindowOfHostProgram()).left == 345;
    }))
        << windowRect(pluginWindowOfHostProgram());
    sendToHostProgram("@hostprobe.number 66");
    EXPECT_EQ(quitHostProgram(), 0);
    EXPECT_EQ(readFileWide(plugins + L"\\hostprobe.rc"),
              "hostprobe.x: 345\nhostprobe.y: 500\nhostprobe.number: 66\nhostprobe.stopped: yes\n");
}

// Two hosts of one name started at the same moment: one runs, the other is refused as it is
// when it comes later.
TEST_F(ProgramTest, OfTwoHostsOfOneNameStartedTogetherOneRuns)
{
    std::string arguments = "--no-slit --name " + name + " --settings " +
                            inQuotes(rig.settingsFolder) + " " + inQuotes(pluginPath());
    // Which host wins depends on timing, so the start is repeated to give different orders a
    // chance.
    for (int round = 0; round < 4; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        PROCESS_INFORMATION hosts[2] = {};
        std::string outputs[2] = { testPath("first.txt"), testPath("second.txt") };
        ASSERT_TRUE(startProgram(arguments, outputs[0], &hosts[0]));
        ASSERT_TRUE(startProgram(arguments, outputs[1], &hosts[1]));
        // Until one is refused, or both show their windows.
        HANDLE processes[2] = { hosts[0].hProcess, hosts[1].hProcess };
        DWORD ended = WAIT_TIMEOUT;
        // Seeing both windows ends the wait as well: it means that neither host was refused, and
        // there is no need to let the time run out. The windows are looked up by process ID,
        // because the two hosts share one name.
        waitFor("one host refused, or both hosts' windows", [&] {
            // A timeout of 0 only looks whether either process has ended and leaves the waiting to
            // waitFor.
            ended = WaitForMultipleObjects(2, processes, FALSE, 0);
            return ended != WAIT_TIMEOUT || (pluginWindowOfProcess(hosts[0].dwProcessId) &&
                                             pluginWindowOfProcess(hosts[1].dwProcessId));
        });
        // The result is WAIT_OBJECT_0 plus the index of the ended process: WAIT_OBJECT_0 + 1 means
        // that the second host was refused, and runner below becomes 1 - 1 = 0, the first. While
        // both still run it is -1.
        int refused = ended == WAIT_OBJECT_0 ? 0 : ended == WAIT_OBJECT_0 + 1 ? 1 : -1;
        EXPECT_NE(refused, -1) << "both hosts run";
        if (refused >= 0) {
            int runner = 1 - refused;
            EXPECT_EQ(finishProcess(&hosts[refused]), 1);
            EXPECT_NE(readFile(outputs[refused]).find("running already"), std::string::npos)
                << readFile(outputs[refused]);
            EXPECT_TRUE(waitFor("the plug-in's window", [&] {
                return pluginWindowOfProcess(hosts[runner].dwProcessId) != NULL;
            }));
            // The name finds the remaining host, as the refused one has ended. Its window was
            // waited for first, so the quit reaches a host that has started its plug-in.
            EXPECT_TRUE(hostSendText(hostFindRunning(name.c_str()), HOST_COMMAND_QUIT));
            EXPECT_EQ(finishProcess(&hosts[runner]), 0) << readFile(outputs[runner]);
        }
        // When neither host was refused, the branch above was skipped and both are still running.
        // They are ended here, as the next round uses the same name.
        for (PROCESS_INFORMATION &process : hosts)
            if (process.hProcess) {
                TerminateProcess(process.hProcess, 99);
                finishProcess(&process);
            }
    }
}

// A copy of the plug-in with every occurrence of one byte text replaced by another of the
// same length (an export's or an import's name); its path.
static std::string patchedPlugin(const std::string &name, const std::string &from,
                                 const std::string &to)
{
    std::string bytes = readFile(pluginPath());
    int replaced = 0;
    // Replacing text with text of the same length leaves every offset in the DLL valid; a shorter
    // or longer name would shift all that follows it.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
        bytes.replace(at, from.size(), to);
        replaced++;
    }
    // Without a single replacement the copy would be the intact plug-in, and the host would start
    // it instead of refusing it.
    EXPECT_GT(replaced, 0) << from;
    std::string path = testPath(name);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
}

// The probe built for the other architecture, when that build is there.
static std::string otherArchitecturePlugin(void)
{
    // Three steps up from the program's own path: its file name, the folder it is in and the
    // architecture's folder are dropped. What is left holds x86 and x64 side by side.
    std::string build = folderOf(folderOf(folderOf(programPath())));
    // The tests and the host are of one architecture, so the pointer size here tells which one the
    // other is.
    std::string other = sizeof(void *) == 8 ? "x86" : "x64";
    return build + "\\" + other + "\\tests\\host\\" + testedDllName();
}

// The host run on one plug-in it cannot start: it ends with 1, naming the file and the reason
// in words.
static void expectRefusedWithReason(const std::string &hostArguments, const std::string &path,
                                    const char *says)
{
    SCOPED_TRACE(path);
    std::string output;
    EXPECT_EQ(runProgram(hostArguments + " " + inQuotes(path), &output, 15000), 1);
    EXPECT_NE(output.find(path), std::string::npos) << output;
    EXPECT_NE(output.find(says), std::string::npos) << output;
    EXPECT_EQ(output.find("(error "), std::string::npos) << "a number, not a reason: " << output;
}

TEST_F(ProgramTest, APluginOfTheOtherArchitectureIsNamedAsSuch)
{
    const std::string other = otherArchitecturePlugin();
    if (!fileExists(other))
        GTEST_SKIP() << "the other architecture's build is not there: " << other;
    expectRefusedWithReason("--no-slit --name " + name + " --settings " +
                                inQuotes(rig.settingsFolder),
                            other,
                            sizeof(void *) == 8 ? "is a 32-bit DLL; this host is 64-bit"
                                                : "is a 64-bit DLL; this host is 32-bit");
}

TEST_F(ProgramTest, APluginThatCannotStartIsNamedWithTheReason)
{
    writeFile(testPath("text.dll"), "not a module");
    // The first 1024 bytes are those of a real DLL, so it begins as a module should and the rest
    // is gone. The host tells this apart from a file that was plain text from the start.
    writeFile(testPath("cut.dll"), readFile(pluginPath()).substr(0, 1024));
    // Changing "beginPlugin" also changes "beginPluginEx", which begins with it, so one
    // replacement removes both entries. For endPlugin the NUL is part of the text, hence the
    // explicit length of 10: 9 letters and the NUL. Without that length the string would stop
    // before it. msvcrq.dll is an import that no file answers to.
    const struct {
        std::string path;
        const char *says;
    } runs[] = {
        { testPath("text.dll"), "is not a Windows DLL" },
        { testPath("cut.dll"), "is damaged or not a DLL" },
        { testPath("missing.dll"), "not found" },
        { patchedPlugin("needs.dll", "msvcrt.dll", "msvcrq.dll"), "a DLL it needs is missing" },
        { patchedPlugin("nobegin.dll", "beginPlugin", "ceginPlugin"),
          "exports neither beginPluginEx nor beginPlugin" },
        { patchedPlugin("noend.dll", std::string("endPlugin\0", 10),
                        std::string("endPlugiX\0", 10)),
          "does not export endPlugin" },
    };
    for (const auto &run : runs)
        expectRefusedWithReason("--no-slit --name " + name + " --settings " +
                                    inQuotes(rig.settingsFolder),
                                run.path, run.says);
}

// WM_COPYDATA as another program may send it: cbData bytes, a NUL optional.
TEST_F(ProgramTest, ACopyDataTextTooLongForTheHostIsRefused)
{
    writeSettings("hostprobe.x: 600\nhostprobe.y: 500\n");
    ASSERT_TRUE(startHostProgram("--no-slit"));
    HWND target = hostFindRunning(name.c_str());
    ASSERT_NE(target, (HWND)NULL);
    std::string prefix = "@hostprobe.set ";
    // The limit applies to the text, not to the bytes sent: 1024 bytes are taken when the last is
    // a NUL, as that leaves 1023 of text, and refused when all of them are text.
    const struct {
        char  fill;
        size_t bytes;      // sent, the NUL included when there is one
        bool  nul;
        BOOL  taken;
    } sends[] = {
        { 'a', HOST_COMMAND_MAX, false, TRUE },
        { 'b', HOST_COMMAND_MAX + 1, true, TRUE },
        { 'c', HOST_COMMAND_MAX + 1, false, FALSE },  // 1024 bytes of text
        { 'd', HOST_COMMAND_MAX + 2, true, FALSE },
    };
    for (const auto &test : sends) {
        SCOPED_TRACE(std::string(1, test.fill) + " " + std::to_string(test.bytes));
        // The prefix counts towards the bytes: for 1024 there are 15 of prefix and 1009 letters.
        // With a NUL the last letter gives way to it, which leaves 1008.
        std::string text = prefix + std::string(test.bytes - prefix.size(), test.fill);
        if (test.nul)
            text.back() = '\0';
        COPYDATASTRUCT data = { HOST_COPYDATA_COMMAND, (DWORD)test.bytes, &text[0] };
        DWORD_PTR answer = 0;
        // Sent, not posted: Windows carries the bytes to the other process just for the length of
        // the call. The return value tells whether the host replied within 5 seconds, and answer
        // whether it took the text.
        ASSERT_TRUE(SendMessageTimeoutA(target, WM_COPYDATA, 0, (LPARAM)&data,
                                        SMTO_ABORTIFHUNG, 5000, &answer));
        EXPECT_EQ((BOOL)answer, test.taken);
    }
    EXPECT_EQ(quitHostProgram(), 0);
    std::string saved;
    EXPECT_TRUE(findSetting(readSettings(), "hostprobe.value:", &saved)) << readSettings();
    // Case b replaced the text of case a. Had c or d been taken, its letters would stand here
    // instead.
    EXPECT_EQ(saved, std::string(HOST_COMMAND_MAX - prefix.size(), 'b'))
        << "the last text taken is the last one the plug-in got";
}

// A helper that starts the host program and ends with it still running, as a test does that a
// failed check stops half-way.
static int startHostAndLeaveItHelper(void)
{
    // The helper is a process of its own without the test's fixture, so the host's name and its
    // output file come in through the environment.
    const std::string name = environmentValue("QX_LEFT_HOST");
    PROCESS_INFORMATION host = {};
    if (!startProgram("--no-slit --name " + name + " " + inQuotes(pluginPath()),
                      environmentValue("QX_LEFT_OUTPUT"), &host))
        return 1;
    // The helper ends once the host can be found. Its exit code tells the test how far it got: 1
    // if the host did not start, 2 if it did not show up in time, 0 if it was running.
    bool runs = waitFor("the host", [&] { return hostFindRunning(name.c_str()) != NULL; });
    return runs ? 0 : 2;
}
QX_HELPER_MODE("start-host-and-leave-it", startHostAndLeaveItHelper);

// A host a test started ends when the test's process does, however the test ended: none is
// left running (and holding the output ctest waits on).
TEST_F(ProgramTest, AHostATestLeftRunningEndsWithTheTest)
{
    HANDLE helper = NULL;
    ASSERT_TRUE(startHelper("start-host-and-leave-it",
                            { { "QX_LEFT_HOST", name },
                              { "QX_LEFT_OUTPUT", testPath("left.txt") } },
                            &helper));
    // The 0 matters for the check that follows: it proves that a host was running when the helper
    // ended. Otherwise finding none afterwards would say nothing.
    EXPECT_EQ(waitForHelper(helper, 60000), 0u) << readFile(testPath("left.txt"));
    CloseHandle(helper);
    // The host ends a little after the helper or together with it, so its absence is waited for
    // rather than checked once.
    EXPECT_TRUE(waitFor("the host it left to end", [&] {
        return hostFindRunning(name.c_str()) == NULL;
    }));
    // If the wait failed, the host is asked to quit, so that a failing run leaves none behind
    // either.
    if (HWND left = hostFindRunning(name.c_str()))
        hostSendText(left, HOST_COMMAND_QUIT);
}
