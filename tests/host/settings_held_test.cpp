// The settings file in the user's world: another program holding it open (a viewer, an
// editor, a backup tool), and two hosts writing it at once. No write may be lost, and a file
// that is merely held must never read as defaults. The holders and the second host are real
// processes: helpers of this test host.
#include "helper_process.h"
#include "plugin_fixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <iostream>
#include <string>

#define HOLDER_MODE "settings-holder"
#define WRITER_MODE "settings-two-hosts"

enum { HOSTS_WRITES = 300, READER_COMMANDS = 100 };

static const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The helper that holds a file: opens it with the sharing asked for, says so, and keeps it
// open until the parent lets go (or is gone, or a minute has passed).
static int holdFile(void)
{
    std::string path = environmentValue("QX_HOLD_FILE");
    DWORD share = (DWORD)strtoul(environmentValue("QX_HOLD_SHARE").c_str(), NULL, 10);
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, environmentValue("QX_HOLD_HELD").c_str());
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, environmentValue("QX_HOLD_RELEASE").c_str());
    DWORD parentId = (DWORD)strtoul(environmentValue("QX_HOLD_PARENT").c_str(), NULL, 10);
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, parentId);
    if (path.empty() || !held || !release || !parent)
        return 2;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, share, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    SetEvent(held);
    HANDLE either[2] = { release, parent };
    WaitForMultipleObjects(2, either, FALSE, 60000);
    CloseHandle(file);
    return 0;
}
QX_HELPER_MODE(HOLDER_MODE, holdFile);

// Another program holding the settings file from start() to release().
struct Holder {
    HANDLE process = NULL;
    HANDLE held = NULL;
    HANDLE release = NULL;

    bool start(const std::string &path, DWORD share)
    {
        static int count;
        char heldName[64], releaseName[64];
        snprintf(heldName, sizeof heldName, "qx-held-%lu-%d", GetCurrentProcessId(), ++count);
        snprintf(releaseName, sizeof releaseName, "qx-release-%lu-%d", GetCurrentProcessId(),
                 count);
        held = CreateEventA(NULL, TRUE, FALSE, heldName);
        release = CreateEventA(NULL, TRUE, FALSE, releaseName);
        const HelperArguments arguments = {
            { "QX_HOLD_FILE", path },
            { "QX_HOLD_SHARE", std::to_string(share) },
            { "QX_HOLD_HELD", heldName },
            { "QX_HOLD_RELEASE", releaseName },
            { "QX_HOLD_PARENT", std::to_string(GetCurrentProcessId()) },
        };
        if (!held || !release || !startHelper(HOLDER_MODE, arguments, &process))
            return false;
        HANDLE either[2] = { held, process };
        return WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
    }

    // Lets go of the file; true once the holder has closed it and ended.
    bool stop(void)
    {
        if (!process)
            return true;
        SetEvent(release);
        DWORD code = waitForHelper(process, 30000);
        CloseHandle(process);
        process = NULL;
        return code == 0;
    }

    ~Holder()
    {
        stop();
        if (held)
            CloseHandle(held);
        if (release)
            CloseHandle(release);
    }
};

static std::string settingIn(const std::string &text, const char *key)
{
    std::string value;
    return findSetting(text, key, &value) ? value : "<missing>";
}

static std::string menuText(void)
{
    const MenuItem *item = findMenuItem(rightClickMenu(), "Name the value");
    return item ? item->text : "<no item>";
}

// The number the plug-in holds, as its menu shows it.
static int menuNumber(void)
{
    const MenuItem *item = findMenuItem(rightClickMenu(), "Number");
    return item ? item->value : -1;
}

static void printCounts(const char *scenario, int asked, int written, int retried, int kept)
{
    std::cout << scenario << ": writes asked " << asked << ", written " << written
              << ", retried " << retried << " (kept while held " << kept << ")\n";
}

// Whatever the holder shares, the changes apply at once, a reload keeps them, and they reach
// the file once it is free.
TEST_F(PluginTest, SettingsFileHeldByAnotherProgram)
{
    const struct {
        const char *name;
        DWORD       share;
    } cases[] = {
        { "no sharing", 0 },
        { "sharing reads", FILE_SHARE_READ },
        { "sharing reads and writes, as a viewer does", FILE_SHARE_READ | FILE_SHARE_WRITE },
        { "sharing reads, writes and delete", SHARE_ALL },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings("hostprobe.x: 100\r\nhostprobe.y: 120\r\nhostprobe.value: before\r\n");
        ASSERT_EQ(startPlugin(), 0);
        HWND window = pluginWindow();
        ASSERT_EQ(windowRect(window), makeRect(100, 120, 80, 40));
        hostResetRecords();

        Holder holder;
        ASSERT_TRUE(holder.start(settingsPath(), c.share));
        hostCommand("@hostprobe.set during");
        hostCommand("@hostprobe.flag true");
        hostCommand("@hostprobe.number 77");
        hostReload();
        EXPECT_EQ(windowRect(window), makeRect(100, 120, 80, 40));
        EXPECT_EQ(menuNumber(), 77);
        EXPECT_EQ(menuText(), "during");

        ASSERT_TRUE(holder.stop());
        std::string text;
        EXPECT_TRUE(waitFor("number 77 in the file", [&] {
            text = readSettings();
            return settingIn(text, "hostprobe.number:") == "77";
        })) << text;
        EXPECT_EQ(settingIn(text, "hostprobe.value:"), "during");
        EXPECT_EQ(settingIn(text, "hostprobe.flag:"), "true");
        EXPECT_EQ(settingIn(text, "hostprobe.x:"), "100");
        EXPECT_EQ(hostSettingsPendingCount(), 0);
        EXPECT_EQ(hostSettingsRecord.writesWritten, hostSettingsRecord.writesAsked);
        EXPECT_EQ(hostSettingsRecord.writesAsked, 3);
        EXPECT_FALSE(fileExists(settingsPath() + ".tmp"));
        unloadPlugin();
    }
}

// The second host: its own host core in its own process, writing keys of its own into the
// shared file as fast as it can, from the moment both are told to go, and reading each back
// (a read holds the file open for a moment, as a plug-in's reload does, in the other host's
// way). It leaves its counts in a file: asked, written, retried, kept.
static int writeAsASecondHost(void)
{
    std::string path = environmentValue("QX_SHARED_FILE");
    std::string prefix = environmentValue("QX_KEY_PREFIX");
    std::string counts = environmentValue("QX_COUNTS_FILE");
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, environmentValue("QX_GO").c_str());
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, environmentValue("QX_READY").c_str());
    if (path.empty() || prefix.empty() || !go || !ready)
        return 2;
    HostOptions options;
    hostDefaultOptions(&options);
    options.slit = false;
    if (!hostCoreStart(NULL, &options))
        return 3;
    SetEvent(ready);
    if (WaitForSingleObject(go, 30000) != WAIT_OBJECT_0)
        return 4;
    int misread = 0;
    for (int i = 0; i < HOSTS_WRITES; i++) {
        std::string key = prefix + "." + std::to_string(i) + ":";
        WriteInt(path.c_str(), key.c_str(), i);
        if (ReadInt(path.c_str(), key.c_str(), -1) != i)
            misread++;
        hostPumpMessages();
    }
    if (misread)
        return 6;
    hostCoreStop();
    const HostSettingsRecord &r = hostSettingsRecord;
    std::string line = std::to_string(r.writesAsked) + " " + std::to_string(r.writesWritten) +
                       " " + std::to_string(r.writesRetried) + " " + std::to_string(r.writesKept);
    return writeFile(counts, line) ? 0 : 5;
}
QX_HELPER_MODE(WRITER_MODE, writeAsASecondHost);

// One of them names the file by its long name, the other by its short (8.3) one, as the host
// itself hands out for folders the ANSI code page cannot name: one file, one turn.
TEST_F(PluginTest, TwoHostsWritingOneFileLoseNothing)
{
    const std::string folder = testPath("Shared Settings Folder");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    const std::string longName = folder + "\\shared settings file.rc";
    const std::string head = "# shared by two hosts\r\n";
    ASSERT_TRUE(writeFile(longName, head + "hostprobe.value: kept\r\n"));
    char shortName[MAX_PATH];
    DWORD n = GetShortPathNameA(longName.c_str(), shortName, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    ASSERT_STRCASENE(shortName, longName.c_str());
    const std::string paths[2] = { longName, shortName };
    char goName[64];
    snprintf(goName, sizeof goName, "qx-two-hosts-go-%lu", GetCurrentProcessId());
    HANDLE go = CreateEventA(NULL, TRUE, FALSE, goName);
    ASSERT_NE(go, (HANDLE)NULL);
    const char *prefixes[2] = { "first", "second" };
    HANDLE hosts[2] = {};
    HANDLE ready[2] = {};
    for (int h = 0; h < 2; h++) {
        char readyName[64];
        snprintf(readyName, sizeof readyName, "qx-two-hosts-ready-%lu-%d", GetCurrentProcessId(),
                 h);
        ready[h] = CreateEventA(NULL, TRUE, FALSE, readyName);
        ASSERT_NE(ready[h], (HANDLE)NULL);
        const HelperArguments arguments = {
            { "QX_SHARED_FILE", paths[h] },
            { "QX_KEY_PREFIX", prefixes[h] },
            { "QX_COUNTS_FILE", testPath(std::string(prefixes[h]) + ".counts") },
            { "QX_GO", goName },
            { "QX_READY", readyName },
        };
        ASSERT_TRUE(startHelper(WRITER_MODE, arguments, &hosts[h]));
    }
    // Both write at once: neither starts before the other is ready.
    ASSERT_EQ(WaitForMultipleObjects(2, ready, TRUE, 30000), WAIT_OBJECT_0);
    SetEvent(go);
    for (int h = 0; h < 2; h++) {
        EXPECT_EQ(waitForHelper(hosts[h], 120000), 0u) << prefixes[h];
        CloseHandle(hosts[h]);
    }
    CloseHandle(go);
    CloseHandle(ready[0]);
    CloseHandle(ready[1]);

    std::string text = readFile(longName);
    int lost = 0;
    for (const char *prefix : prefixes)
        for (int i = 0; i < HOSTS_WRITES; i++)
            if (settingIn(text, (std::string(prefix) + "." + std::to_string(i) + ":").c_str()) !=
                std::to_string(i))
                lost++;
    EXPECT_EQ(lost, 0) << "of " << 2 * HOSTS_WRITES << " writes";
    EXPECT_EQ(settingIn(text, "hostprobe.value:"), "kept");
    EXPECT_EQ(text.compare(0, head.size(), head), 0);
    for (int h = 0; h < 2; h++) {
        const char *prefix = prefixes[h];
        int asked = -1, written = -1, retried = -1, kept = -1;
        std::string counts = readFile(testPath(std::string(prefix) + ".counts"));
        sscanf(counts.c_str(), "%d %d %d %d", &asked, &written, &retried, &kept);
        EXPECT_EQ(asked, HOSTS_WRITES) << prefix;
        EXPECT_EQ(written, HOSTS_WRITES) << prefix;
        printCounts(h == 0 ? "first host, by the long name" : "second host, by the short name",
                    asked, written, retried, kept);
    }
}

// A viewer keeps the file open, sharing reads and writes, while the user sends 100 commands;
// every one of them is in the file once the viewer closes it.
TEST_F(PluginTest, ReaderHoldingTheFileDuringAHundredCommands)
{
    writeSettings("hostprobe.x: 200\r\nhostprobe.y: 150\r\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    hostResetRecords();
    Holder viewer;
    ASSERT_TRUE(viewer.start(settingsPath(), FILE_SHARE_READ | FILE_SHARE_WRITE));
    for (int i = 1; i <= READER_COMMANDS; i++) {
        if (i % 2)
            hostCommand("@hostprobe.number " + std::to_string(i));
        else
            hostCommand("@hostprobe.set text " + std::to_string(i));
    }
    EXPECT_EQ(menuText(), "text 100");
    ASSERT_TRUE(viewer.stop());
    std::string text;
    EXPECT_TRUE(waitFor("the last text in the file", [&] {
        text = readSettings();
        return settingIn(text, "hostprobe.value:") == "text 100";
    })) << text;
    EXPECT_EQ(settingIn(text, "hostprobe.number:"), "99");
    EXPECT_EQ(windowRect(window), makeRect(200, 150, 80, 40));
    const HostSettingsRecord &r = hostSettingsRecord;
    EXPECT_EQ(r.writesAsked, READER_COMMANDS);
    EXPECT_EQ(r.writesWritten, READER_COMMANDS);
    printCounts("reader sharing reads and writes", r.writesAsked, r.writesWritten,
                r.writesRetried, r.writesKept);
}

// A holder that shares nothing across a reload: the window stays where the file and the last
// commands put it, with its text; nothing falls back to a default.
TEST_F(PluginTest, ReloadWhileTheFileIsHeldWithoutSharing)
{
    writeSettings("hostprobe.x: 300\r\nhostprobe.y: 250\r\nhostprobe.width: 120\r\n"
                  "hostprobe.flag: true\r\nhostprobe.value: Mine\r\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_EQ(windowRect(window), makeRect(300, 250, 120, 40));
    hostResetRecords();
    Holder holder;
    ASSERT_TRUE(holder.start(settingsPath(), 0));
    hostReload();
    EXPECT_EQ(windowRect(window), makeRect(300, 250, 120, 40));
    EXPECT_EQ(menuText(), "Mine");
    const MenuItem *flag = findMenuItem(rightClickMenu(), "Flag");
    ASSERT_NE(flag, (const MenuItem *)NULL);
    EXPECT_TRUE(flag->ticked);

    hostCommand("@hostprobe.set Changed while held");
    hostReload();
    EXPECT_EQ(windowRect(window), makeRect(300, 250, 120, 40));
    EXPECT_EQ(menuText(), "Changed while held");
    ASSERT_TRUE(holder.stop());
    EXPECT_TRUE(waitFor("no setting kept", [&] { return hostSettingsPendingCount() == 0; }));
    EXPECT_EQ(settingIn(readSettings(), "hostprobe.value:"), "Changed while held");
    EXPECT_EQ(settingIn(readSettings(), "hostprobe.x:"), "300");
    const HostSettingsRecord &r = hostSettingsRecord;
    EXPECT_EQ(r.writesWritten, r.writesAsked);
    printCounts("holder without sharing across a reload", r.writesAsked, r.writesWritten,
                r.writesRetried, r.writesKept);
}

// A reload opens the file once, not once per setting, and still sees an edit made by hand a
// moment after the store's own write, even one that keeps the file's size and time.
TEST_F(PluginTest, ReloadReadsTheFileOnceAndSeesAHandEdit)
{
    writeSettings("hostprobe.x: 100\r\nhostprobe.y: 120\r\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    for (int round = 0; round < 5; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        hostCommand("@hostprobe.set written by the host");
        std::string edited = readSettings();
        std::string from = "hostprobe.x: " + std::to_string(100 + round);
        std::string to = "hostprobe.x: " + std::to_string(101 + round);
        ASSERT_EQ(edited.compare(0, from.size(), from), 0) << edited;
        edited.replace(0, to.size(), to);
        // Within one tick of the file system's clock: the same size and the same time.
        WIN32_FILE_ATTRIBUTE_DATA before;
        ASSERT_TRUE(GetFileAttributesExA(settingsPath().c_str(), GetFileExInfoStandard, &before));
        ASSERT_TRUE(writeFile(settingsPath(), edited));
        HANDLE file = CreateFileA(settingsPath().c_str(), FILE_WRITE_ATTRIBUTES, SHARE_ALL, NULL,
                                  OPEN_EXISTING, 0, NULL);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetFileTime(file, NULL, NULL, &before.ftLastWriteTime));
        CloseHandle(file);
        hostResetRecords();
        hostReload();
        EXPECT_EQ(windowRect(window), makeRect(101 + round, 120, 80, 40));
        EXPECT_LE(hostSettingsRecord.fileOpens, 1);
    }
}

struct ThreadWriter {
    std::string path;
    const char *prefix;
};

static DWORD WINAPI writeFromAThread(void *context)
{
    const ThreadWriter *writer = (const ThreadWriter *)context;
    for (int i = 0; i < HOSTS_WRITES; i++) {
        std::string key = std::string(writer->prefix) + "." + std::to_string(i) + ":";
        WriteInt(writer->path.c_str(), key.c_str(), i);
    }
    return 0;
}

// Two threads of one host writing one file take turns as two hosts do.
TEST_F(PluginTest, TwoThreadsWritingOneFileLoseNothing)
{
    writeSettings("hostprobe.value: kept\r\n");
    ThreadWriter writers[2] = { { settingsPath(), "left" }, { settingsPath(), "right" } };
    HANDLE threads[2];
    for (int t = 0; t < 2; t++) {
        threads[t] = CreateThread(NULL, 0, writeFromAThread, &writers[t], 0, NULL);
        ASSERT_NE(threads[t], (HANDLE)NULL);
    }
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, 120000), WAIT_OBJECT_0);
    CloseHandle(threads[0]);
    CloseHandle(threads[1]);
    std::string text = readSettings();
    int lost = 0;
    for (const ThreadWriter &writer : writers)
        for (int i = 0; i < HOSTS_WRITES; i++)
            if (settingIn(text, (std::string(writer.prefix) + "." + std::to_string(i) + ":")
                                    .c_str()) != std::to_string(i))
                lost++;
    EXPECT_EQ(lost, 0) << "of " << 2 * HOSTS_WRITES << " writes";
    EXPECT_EQ(settingIn(text, "hostprobe.value:"), "kept");
}

// A file held without sharing while the host starts (backup and sync programs do this at
// logon): the plug-in starts with its defaults, the host says so, and once the file is free the
// plug-in has the file's values without any command.
TEST_F(PluginTest, SettingsFileHeldAtStartThenFree)
{
    writeSettings("hostprobe.x: 300\r\nhostprobe.y: 250\r\nhostprobe.value: From the file\r\n");
    Holder holder;
    ASSERT_TRUE(holder.start(settingsPath(), 0));
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    EXPECT_EQ(windowRect(window), makeRect(10, 10, 80, 40));
    char report[512];
    hostSettingsLastReport(report, sizeof report);
    EXPECT_NE(std::string(report).find("cannot read the settings in " + settingsPath()),
              std::string::npos)
        << report;

    ASSERT_TRUE(holder.stop());
    EXPECT_TRUE(waitFor("the window placed from the file", [&] {
        return windowRect(window) == makeRect(300, 250, 80, 40);
    }))
        << "the window stays at " << windowRect(window);
    EXPECT_EQ(menuText(), "From the file");
    EXPECT_EQ(hostSettingsRecord.writesAsked, 0);
}

struct KeptFromAThread {
    std::string path;
    HANDLE      kept; // set once its write has returned, kept
};

static DWORD WINAPI writeOnceFromAThread(void *context)
{
    KeptFromAThread *writer = (KeptFromAThread *)context;
    WriteInt(writer->path.c_str(), "hostprobe.fromThread:", 1);
    return 0;
}

// The retry is the host's, not the writing thread's: a write kept by a thread that has ended,
// then one kept by this thread, both land once the file is free, this thread pumping nothing.
TEST_F(PluginTest, KeptWritesLandAfterTheirThreadHasEnded)
{
    writeSettings("hostprobe.x: 5\r\n");
    startHost();
    Holder holder;
    ASSERT_TRUE(holder.start(settingsPath(), 0));
    KeptFromAThread writer = { settingsPath(), NULL };
    HANDLE thread = CreateThread(NULL, 0, writeOnceFromAThread, &writer, 0, NULL);
    ASSERT_NE(thread, (HANDLE)NULL);
    ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
    CloseHandle(thread);
    WriteInt(settingsPath().c_str(), "hostprobe.fromWindow:", 2);
    EXPECT_EQ(hostSettingsPendingCount(), 2);

    ASSERT_TRUE(holder.stop());
    DWORD start = GetTickCount();
    std::string text;
    while (GetTickCount() - start < 20000) {
        text = readSettings();
        if (settingIn(text, "hostprobe.fromThread:") == "1" &&
            settingIn(text, "hostprobe.fromWindow:") == "2")
            break;
        Sleep(20); // no messages pumped: no timer of this thread can do it
    }
    EXPECT_EQ(settingIn(text, "hostprobe.fromThread:"), "1") << text;
    EXPECT_EQ(settingIn(text, "hostprobe.fromWindow:"), "2") << text;
    EXPECT_EQ(settingIn(text, "hostprobe.x:"), "5") << text;
    EXPECT_EQ(hostSettingsPendingCount(), 0);
}

struct Answerer {
    HWND            window;
    HANDLE          go;
    volatile LONG   answered; // 1 once the host's window answered
};

static DWORD WINAPI sendToTheHost(void *context)
{
    Answerer *answerer = (Answerer *)context;
    WaitForSingleObject(answerer->go, 60000);
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(answerer->window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result))
        InterlockedExchange(&answerer->answered, 1);
    return 0;
}

// A write that waits for a held file keeps the host's window thread answering: a message sent
// to the host's window from another thread is answered before the write returns.
TEST_F(PluginTest, AWriteThatWaitsForAHeldFileKeepsTheHostAnswering)
{
    writeSettings("hostprobe.x: 5\r\n");
    startHost();
    Holder holder;
    ASSERT_TRUE(holder.start(settingsPath(), 0));
    Answerer answerer = { hostMainWindow(), CreateEventA(NULL, TRUE, FALSE, NULL), 0 };
    HANDLE thread = CreateThread(NULL, 0, sendToTheHost, &answerer, 0, NULL);
    ASSERT_NE(thread, (HANDLE)NULL);
    SetEvent(answerer.go);
    // The thread's message is on its way while the write waits: give the write the time of
    // its whole wait, and look only once it returns.
    WriteInt(settingsPath().c_str(), "hostprobe.y:", 6);
    LONG answeredDuringTheWrite = answerer.answered;
    ASSERT_TRUE(holder.stop());
    waitFor("the message answered", [&] { return answerer.answered != 0; });
    WaitForSingleObject(thread, 60000);
    CloseHandle(thread);
    CloseHandle(answerer.go);
    EXPECT_EQ(answeredDuringTheWrite, 1);
}

struct BriefHold {
    std::string path;
    HANDLE      held;  // set once the file is open
    DWORD       holdMs;
};

static DWORD WINAPI holdBriefly(void *context)
{
    BriefHold *hold = (BriefHold *)context;
    HANDLE file = CreateFileA(hold->path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    SetEvent(hold->held);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    Sleep(hold->holdMs); // what a brief hold is: its length is the case
    CloseHandle(file);
    return 0;
}

// A file held for a moment (a virus scanner, a backup's snapshot) during a command: the value
// is in the file when the command returns, and nothing is kept.
TEST_F(PluginTest, ABriefHoldDuringACommandLandsInTheSameCall)
{
    writeSettings("hostprobe.x: 100\r\nhostprobe.y: 120\r\n");
    ASSERT_EQ(startPlugin(), 0);
    hostResetRecords();
    BriefHold hold = { settingsPath(), CreateEventA(NULL, TRUE, FALSE, NULL), 200 };
    HANDLE thread = CreateThread(NULL, 0, holdBriefly, &hold, 0, NULL);
    ASSERT_NE(thread, (HANDLE)NULL);
    WaitForSingleObject(hold.held, 60000);
    hostCommand("@hostprobe.set briefly held");
    EXPECT_EQ(settingIn(readSettings(), "hostprobe.value:"), "briefly held");
    EXPECT_EQ(hostSettingsRecord.writesKept, 0);
    EXPECT_EQ(hostSettingsPendingCount(), 0);
    EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 0u) << "the file was not held";
    CloseHandle(thread);
    CloseHandle(hold.held);
}

// Held, a command, freed, and the host stops at once: the stop's last try writes it.
TEST_F(PluginTest, AKeptWriteFreedJustBeforeTheStopIsWritten)
{
    writeSettings("hostprobe.x: 100\r\n");
    ASSERT_EQ(startPlugin(), 0);
    Holder holder;
    ASSERT_TRUE(holder.start(settingsPath(), 0));
    hostCommand("@hostprobe.set saved at the stop");
    EXPECT_EQ(hostSettingsPendingCount(), 1);
    ASSERT_TRUE(holder.stop());
    unloadPlugin();
    hostCoreStop();
    EXPECT_EQ(settingIn(readSettings(), "hostprobe.value:"), "saved at the stop");
    EXPECT_EQ(hostSettingsRecord.notSavedAtStop, 0);
}

// The content in memory is trusted only while both the file's size and time are unchanged: an
// edit by hand that changes the size but keeps the time is seen by the next read.
TEST_F(PluginTest, AHandEditThatKeepsTheTimeButNotTheSizeIsSeen)
{
    writeSettings("hostprobe.x: 100\r\n");
    std::string spelled = settingsPath();
    EXPECT_EQ(ReadInt(spelled.c_str(), "hostprobe.x:", -1), 100);
    WIN32_FILE_ATTRIBUTE_DATA before;
    ASSERT_TRUE(GetFileAttributesExA(spelled.c_str(), GetFileExInfoStandard, &before));
    ASSERT_TRUE(writeFile(spelled, "hostprobe.x: 2000\r\n"));
    HANDLE file = CreateFileA(spelled.c_str(), FILE_WRITE_ATTRIBUTES, SHARE_ALL, NULL,
                              OPEN_EXISTING, 0, NULL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, NULL, NULL, &before.ftLastWriteTime));
    CloseHandle(file);
    EXPECT_EQ(ReadInt(spelled.c_str(), "hostprobe.x:", -1), 2000);
}

static std::string lastReport(void)
{
    char text[512];
    hostSettingsLastReport(text, sizeof text);
    return text;
}

// Each kept write says why in words; a file that will not come back by itself is tried less
// and less often, not every quarter of a second for ever.
TEST_F(PluginTest, KeptWritesSayWhyAndBackOff)
{
    startHost();
    const struct {
        const char *name;
        const char *says;
        bool        permanent;
    } cases[] = {
        { "held by another program", "another program holds the file", false },
        { "the folder gone", "its folder is gone", true },
        { "a folder in the file's place", "a folder is in the file's place", true },
        { "a file of 17 MB", "the file is larger than 16 MiB", true },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = testPath("why" + std::to_string(n++));
        std::string path = folder + "\\hostprobe.rc";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
        ASSERT_TRUE(writeFile(path, "hostprobe.x: 1\r\n"));
        EXPECT_EQ(ReadInt(path.c_str(), "hostprobe.x:", -1), 1);
        Holder holder;
        if (n == 1) {
            ASSERT_TRUE(holder.start(path, 0));
        } else if (n == 2) {
            ASSERT_TRUE(DeleteFileA(path.c_str()));
            ASSERT_TRUE(RemoveDirectoryA(folder.c_str()));
        } else if (n == 3) {
            ASSERT_TRUE(DeleteFileA(path.c_str()));
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), NULL));
        } else {
            ASSERT_TRUE(writeFile(path, "hostprobe.x: 1\r\n" + std::string(17 << 20, '#')));
        }
        int retriesBefore = hostSettingsRecord.retries;
        DWORD kept = GetTickCount();
        WriteInt(path.c_str(), "hostprobe.x:", 2);
        EXPECT_EQ(ReadInt(path.c_str(), "hostprobe.x:", -1), 2);
        std::string said = lastReport();
        EXPECT_NE(said.find("cannot save settings in " + path), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        if (c.permanent) {
            // Four retries: a quarter, a half, one and two seconds apart at least, so not
            // before 3.75 s (give or take the clock's tick). A busy machine only makes them
            // later.
            EXPECT_TRUE(waitFor("four retries", [&] {
                return hostSettingsRecord.retries >= retriesBefore + 4;
            }))
                << hostSettingsRecord.retries - retriesBefore << " retries; " << lastReport();
            EXPECT_GE(GetTickCount() - kept, 3500u);
        }
        holder.stop();
        hostCoreStop(); // what is kept for this case goes no further
        startHost();
    }
}
