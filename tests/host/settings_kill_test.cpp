// A host killed while it writes the settings file, many times over: a helper process keeps
// rewriting one setting through the host's store, and the test kills it at moments of its own
// choosing. After every kill the file must hold one whole content a write produced, the old or
// a newer one, never a torn or empty one.
#include "helper_process.h"
#include "plugin_fixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <iostream>
#include <random>
#include <string>

#define WRITER_MODE "settings-writer"
#define PAYLOAD_KEY "store.payload:"

// Lines around the rewritten one; every write must keep them.
static std::string fillerLines(const char *name)
{
    std::string lines;
    for (int i = 0; i < 200; i++)
        lines += std::string(name) + ".line" + std::to_string(i) + ": kept as it is\r\n";
    return lines;
}

static std::string headLines(void)
{
    return "# rewritten again and again\r\n" + fillerLines("head");
}

static std::string tailLines(void)
{
    return fillerLines("tail");
}

// The n-th value: its number at both ends and a length that changes from write to write, so
// that a file cut short, or half of one write and half of another, shows.
static std::string payloadFor(unsigned long n)
{
    return std::to_string(n) + ":" + std::string((n % 8) * 16384, (char)('a' + n % 26)) + ":" +
           std::to_string(n);
}

static std::string fileFor(unsigned long n)
{
    return headLines() + PAYLOAD_KEY " " + payloadFor(n) + "\r\n" + tailLines();
}

// The write number of a whole file, or -1 when the file is no content a write produced.
static long long writeNumberOf(const std::string &text)
{
    const std::string head = headLines() + PAYLOAD_KEY " ";
    if (text.compare(0, head.size(), head) != 0)
        return -1;
    char *end = NULL;
    unsigned long n = strtoul(text.c_str() + head.size(), &end, 10);
    if (end == text.c_str() + head.size())
        return -1;
    return text == fileFor(n) ? (long long)n : -1;
}

// The helper: rewrites the setting with ever newer values until it is killed, its parent is
// gone, or half a minute has passed. It tells the parent once its first write is done.
static int writeForever(void)
{
    std::string path = environmentValue("QX_WRITER_FILE");
    std::string readyName = environmentValue("QX_WRITER_READY");
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyName.c_str());
    DWORD parentId = (DWORD)strtoul(environmentValue("QX_WRITER_PARENT").c_str(), NULL, 10);
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, parentId);
    if (path.empty() || !ready || !parent)
        return 2;
    std::string text = readFile(path);
    long long last = writeNumberOf(text);
    if (last < 0)
        return 3;
    DWORD start = GetTickCount();
    for (unsigned long n = (unsigned long)last + 1; GetTickCount() - start < 30000; n++) {
        WriteString(path.c_str(), PAYLOAD_KEY, payloadFor(n).c_str());
        if (n == (unsigned long)last + 1)
            SetEvent(ready);
        if (WaitForSingleObject(parent, 0) != WAIT_TIMEOUT)
            break;
    }
    return 0;
}
QX_HELPER_MODE(WRITER_MODE, writeForever);

TEST_F(PluginTest, HostKilledWhileWritingLeavesAWholeFile)
{
    const int kills = 40;
    const unsigned seed = 6006;
    std::mt19937 random(seed);
    const std::string path = settingsPath();
    const std::string temporary = settingsTemporaryPath(path);
    ASSERT_TRUE(writeFile(path, fileFor(0)));
    char readyName[64];
    snprintf(readyName, sizeof readyName, "qx-writer-ready-%lu", GetCurrentProcessId());
    HANDLE ready = CreateEventA(NULL, FALSE, FALSE, readyName);
    ASSERT_NE(ready, (HANDLE)NULL);
    const HelperArguments arguments = {
        { "QX_WRITER_FILE", path },
        { "QX_WRITER_READY", readyName },
        { "QX_WRITER_PARENT", std::to_string(GetCurrentProcessId()) },
    };

    long long last = 0;
    int midWrite = 0;   // kills that left the temporary file behind: the write was under way
    for (int kill = 0; kill < kills; kill++) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        HANDLE writer = NULL;
        ASSERT_TRUE(startHelper(WRITER_MODE, arguments, &writer)) << GetLastError();
        HANDLE waitFor[2] = { ready, writer };
        DWORD woken = WaitForMultipleObjects(2, waitFor, FALSE, 30000);
        if (woken != WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(writer, &code);
            TerminateProcess(writer, 1);
            CloseHandle(writer);
            FAIL() << "the writer did not start writing (exit code " << code << ")";
        }
        // Somewhere within the next few writes.
        Sleep(std::uniform_int_distribution<int>(0, 40)(random));
        ASSERT_TRUE(TerminateProcess(writer, 9));
        WaitForSingleObject(writer, INFINITE);
        CloseHandle(writer);

        if (fileExists(temporary))
            midWrite++;
        std::string text = readFile(path);
        long long n = writeNumberOf(text);
        ASSERT_GE(n, 0) << "a torn or foreign file of " << text.size() << " bytes";
        EXPECT_GE(n, last) << "an older content came back";
        last = n;
    }
    CloseHandle(ready);
    std::cout << "settings writer killed " << kills << " times (seed " << seed << "): "
              << last << " writes, " << midWrite << " kills during a write\n";
    // Kills that all fell between writes would prove nothing about a torn write.
    EXPECT_GT(midWrite, 0) << "no kill landed during a write";
    // A write after all that still works, over a temporary file left behind.
    WriteString(path.c_str(), PAYLOAD_KEY, payloadFor(last + 1).c_str());
    EXPECT_EQ(writeNumberOf(readFile(path)), last + 1);
}
