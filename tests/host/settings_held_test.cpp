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

// Pumps this thread's messages (the store's retries run from them) until the condition holds,
// at most 20 s.
template <typename Condition> static bool pumpUntil(Condition condition)
{
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > 20000)
            return false;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
        pumpMessages();
    }
    return true;
}

static std::string settingIn(const std::string &text, const char *key)
{
    std::string value;
    return findSetting(text, key, &value) ? value : "<missing>";
}

static std::string menuText(void)
{
    const MenuItem *item = findMenuItem(rightClickMenu(), "Display Text");
    return item ? item->text : "<no item>";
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
        writeSettings("qxsdk.xpos: 100\r\nqxsdk.ypos: 120\r\nqxsdk.windowText: before\r\n");
        ASSERT_EQ(startPlugin(), 0);
        HWND window = pluginWindow();
        ASSERT_EQ(windowRect(window), makeRect(100, 120, 80, 40));
        hostResetRecords();

        Holder holder;
        ASSERT_TRUE(holder.start(settingsPath(), c.share));
        hostCommand("@qxSDK.windowText during");
        hostCommand("@qxSDK.alphaEnabled true");
        hostCommand("@qxSDK.alphaValue 77");
        hostReload();
        EXPECT_EQ(windowRect(window), makeRect(100, 120, 80, 40));
        EXPECT_EQ(windowAlpha(window), 77);
        EXPECT_EQ(menuText(), "during");

        ASSERT_TRUE(holder.stop());
        std::string text;
        EXPECT_TRUE(pumpUntil([&] {
            text = readSettings();
            return settingIn(text, "qxsdk.alphaValue:") == "77";
        })) << text;
        EXPECT_EQ(settingIn(text, "qxsdk.windowText:"), "during");
        EXPECT_EQ(settingIn(text, "qxsdk.alphaEnabled:"), "true");
        EXPECT_EQ(settingIn(text, "qxsdk.xpos:"), "100");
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

TEST_F(PluginTest, TwoHostsWritingOneFileLoseNothing)
{
    const std::string path = settingsPath();
    const std::string head = "# shared by two hosts\r\n";
    writeSettings(head + "qxsdk.windowText: kept\r\n");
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
            { "QX_SHARED_FILE", path },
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

    std::string text = readSettings();
    int lost = 0;
    for (const char *prefix : prefixes)
        for (int i = 0; i < HOSTS_WRITES; i++)
            if (settingIn(text, (std::string(prefix) + "." + std::to_string(i) + ":").c_str()) !=
                std::to_string(i))
                lost++;
    EXPECT_EQ(lost, 0) << "of " << 2 * HOSTS_WRITES << " writes";
    EXPECT_EQ(settingIn(text, "qxsdk.windowText:"), "kept");
    EXPECT_EQ(text.compare(0, head.size(), head), 0);
    for (const char *prefix : prefixes) {
        int asked = -1, written = -1, retried = -1, kept = -1;
        std::string counts = readFile(testPath(std::string(prefix) + ".counts"));
        sscanf(counts.c_str(), "%d %d %d %d", &asked, &written, &retried, &kept);
        EXPECT_EQ(asked, HOSTS_WRITES) << prefix;
        EXPECT_EQ(written, HOSTS_WRITES) << prefix;
        printCounts(prefix, asked, written, retried, kept);
    }
}

// A viewer keeps the file open, sharing reads and writes, while the user sends 100 commands;
// every one of them is in the file once the viewer closes it.
TEST_F(PluginTest, ReaderHoldingTheFileDuringAHundredCommands)
{
    writeSettings("qxsdk.xpos: 200\r\nqxsdk.ypos: 150\r\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    hostResetRecords();
    Holder viewer;
    ASSERT_TRUE(viewer.start(settingsPath(), FILE_SHARE_READ | FILE_SHARE_WRITE));
    for (int i = 1; i <= READER_COMMANDS; i++) {
        if (i % 2)
            hostCommand("@qxSDK.alphaValue " + std::to_string(i));
        else
            hostCommand("@qxSDK.windowText text " + std::to_string(i));
    }
    EXPECT_EQ(menuText(), "text 100");
    ASSERT_TRUE(viewer.stop());
    std::string text;
    EXPECT_TRUE(pumpUntil([&] {
        text = readSettings();
        return settingIn(text, "qxsdk.windowText:") == "text 100";
    })) << text;
    EXPECT_EQ(settingIn(text, "qxsdk.alphaValue:"), "99");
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
    writeSettings("qxsdk.xpos: 300\r\nqxsdk.ypos: 250\r\nqxsdk.width: 120\r\n"
                  "qxsdk.drawBorder: false\r\nqxsdk.windowText: Mine\r\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_EQ(windowRect(window), makeRect(300, 250, 120, 40));
    hostResetRecords();
    Holder holder;
    ASSERT_TRUE(holder.start(settingsPath(), 0));
    hostReload();
    EXPECT_EQ(windowRect(window), makeRect(300, 250, 120, 40));
    EXPECT_EQ(menuText(), "Mine");
    const MenuItem *border = findMenuItem(rightClickMenu(), "Draw Border");
    ASSERT_NE(border, (const MenuItem *)NULL);
    EXPECT_FALSE(border->ticked);

    hostCommand("@qxSDK.windowText Changed while held");
    hostReload();
    EXPECT_EQ(windowRect(window), makeRect(300, 250, 120, 40));
    EXPECT_EQ(menuText(), "Changed while held");
    ASSERT_TRUE(holder.stop());
    EXPECT_TRUE(pumpUntil([&] { return hostSettingsPendingCount() == 0; }));
    EXPECT_EQ(settingIn(readSettings(), "qxsdk.windowText:"), "Changed while held");
    EXPECT_EQ(settingIn(readSettings(), "qxsdk.xpos:"), "300");
    const HostSettingsRecord &r = hostSettingsRecord;
    EXPECT_EQ(r.writesWritten, r.writesAsked);
    printCounts("holder without sharing across a reload", r.writesAsked, r.writesWritten,
                r.writesRetried, r.writesKept);
}

// A reload opens the file once, not once per setting, and still sees an edit made by hand a
// moment after the store's own write, even one that keeps the file's size and time.
TEST_F(PluginTest, ReloadReadsTheFileOnceAndSeesAHandEdit)
{
    writeSettings("qxsdk.xpos: 100\r\nqxsdk.ypos: 120\r\n");
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    for (int round = 0; round < 5; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        hostCommand("@qxSDK.windowText written by the host");
        std::string edited = readSettings();
        std::string from = "qxsdk.xpos: " + std::to_string(100 + round);
        std::string to = "qxsdk.xpos: " + std::to_string(101 + round);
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
    writeSettings("qxsdk.windowText: kept\r\n");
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
    EXPECT_EQ(settingIn(text, "qxsdk.windowText:"), "kept");
}
