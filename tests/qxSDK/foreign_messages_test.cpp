// HOST_MSG_COMMAND from elsewhere: from another thread of the host's process (the host
// broadcasting on someone's behalf), where a pointer into this process works and one that is no
// text here is ignored; and from another process, whose pointer means nothing here. Ignored
// messages change nothing, and the plug-in keeps taking real commands.
#include "helper_process.h"
#include "plugin_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#define SENDER_MODE "foreign-sender"

// The plug-in's window of process, found by its class name.
struct WindowSearch {
    DWORD process;
    HWND  found;
};

static BOOL CALLBACK findPluginWindowOf(HWND window, LPARAM lParam)
{
    WindowSearch *search = (WindowSearch *)lParam;
    char name[16];
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || !GetClassNameA(window, name, sizeof name) ||
        strcmp(name, "qxSDK") != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

// The helper's exit codes.
enum SenderResult {
    SENDER_SENT = 0,
    SENDER_NO_WINDOW = 10,
    SENDER_NO_ADDRESS = 11,
    SENDER_NOT_DELIVERED = 12
};

// The helper: finds the plug-in window of its parent by class name and sends it two commands
// whose texts live in its own memory only: one at an address the parent has reserved but never
// committed (the first of the parent's list that is free here too), one on its own heap.
static int sendFromAnotherProcess(void)
{
    DWORD parent = (DWORD)strtoul(environmentValue("QX_SENDER_PARENT").c_str(), NULL, 10);
    WindowSearch search = { parent, NULL };
    EnumWindows(findPluginWindowOf, (LPARAM)&search);
    if (!search.found)
        return SENDER_NO_WINDOW;
    char *placed = NULL;
    std::string addresses = environmentValue("QX_SENDER_ADDRESSES");
    for (const char *at = addresses.c_str(); *at && !placed;) {
        char *end = NULL;
        void *address = (void *)(uintptr_t)strtoull(at, &end, 16);
        placed = (char *)VirtualAlloc(address, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (placed && placed != address)
            return SENDER_NO_ADDRESS;
        at = *end ? end + 1 : end;
    }
    if (!placed)
        return SENDER_NO_ADDRESS;
    strcpy(placed, "@qxSDK.drawBorder false");
    const char *onHeap = "@qxSDK.windowText from another process";
    char *heapText = (char *)malloc(strlen(onHeap) + 1);
    strcpy(heapText, onHeap);
    for (const char *text : { (const char *)placed, (const char *)heapText }) {
        DWORD_PTR answer = 1;
        if (!SendMessageTimeoutA(search.found, HOST_MSG_COMMAND, 0, (LPARAM)text, SMTO_NORMAL,
                                 20000, &answer) || answer != 0)
            return SENDER_NOT_DELIVERED;
    }
    return SENDER_SENT;
}
QX_HELPER_MODE(SENDER_MODE, sendFromAnotherProcess);

// Faults raised in this process while a foreign message is taken. Counted before any handler
// runs: a fault inside a window procedure called for another process's message may be
// swallowed on the way back, and would otherwise pass for an ignored message.
static volatile LONG faultsSeen;

static LONG CALLBACK countFault(EXCEPTION_POINTERS *exception)
{
    DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_GUARD_PAGE ||
        code == EXCEPTION_IN_PAGE_ERROR)
        InterlockedIncrement(&faultsSeen);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The state a foreign message must not change: the defaults, and no settings file.
static void expectUntouched(HWND window)
{
    EXPECT_EQ(pluginWindow(), window);
    EXPECT_TRUE(isVisible(window));
    EXPECT_EQ(windowRect(window), makeRect(10, 10, 80, 40));
    const Menu *menu = rightClickMenu();
    const MenuItem *border = findMenuItem(menu, "Draw Border");
    const MenuItem *text = findMenuItem(menu, "Display Text");
    ASSERT_NE(border, (const MenuItem *)NULL);
    ASSERT_NE(text, (const MenuItem *)NULL);
    EXPECT_TRUE(border->ticked);
    EXPECT_STREQ(text->text, "qxSDK 0.2");
    EXPECT_FALSE(fileExists(settingsPath()));
}

// Still working: a real command from the host changes and saves the border.
static void expectStillWorking(void)
{
    hostCommand("@qxSDK.drawBorder false");
    const MenuItem *border = findMenuItem(rightClickMenu(), "Draw Border");
    ASSERT_NE(border, (const MenuItem *)NULL);
    EXPECT_FALSE(border->ticked);
    std::string saved;
    EXPECT_TRUE(findSetting(readSettings(), "qxsdk.drawBorder:", &saved));
    EXPECT_EQ(saved, "false");
}

struct ThreadSend {
    HWND        window;
    LPARAM      text;
    bool        throughHost;   // hostPostCommand instead of a message to the window
    LRESULT     result;
};

static DWORD WINAPI sendOnAnotherThread(void *parameter)
{
    ThreadSend *send = (ThreadSend *)parameter;
    if (send->throughHost)
        send->result = hostPostCommand((const char *)send->text) ? 0 : -1;
    else
        send->result = SendMessageA(send->window, HOST_MSG_COMMAND, 0, send->text);
    return 0;
}

// Runs the send on a thread of its own while this thread, the plug-in's, takes the message.
static LRESULT sendFromAnotherThread(HWND window, LPARAM text, bool throughHost)
{
    ThreadSend send = { window, text, throughHost, -1 };
    HANDLE thread = CreateThread(NULL, 0, sendOnAnotherThread, &send, 0, NULL);
    EXPECT_NE(thread, (HANDLE)NULL);
    if (!thread)
        return -1;
    DWORD start = GetTickCount();
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT | QS_SENDMESSAGE) !=
               WAIT_OBJECT_0 &&
           GetTickCount() - start < 20000)
        pumpMessages();
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the sending thread hangs";
    CloseHandle(thread);
    pumpMessages();
    return send.result;
}

TEST_F(PluginTest, CommandFromAnotherThreadWithAPointerOfThisProcessWorks)
{
    const struct {
        const char *name;
        bool        throughHost;
    } cases[] = {
        { "sent to the window", false },
        { "handed to the host, which broadcasts it", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            const std::string command = "@qxSDK.windowText from a thread";

            EXPECT_EQ(sendFromAnotherThread(window, (LPARAM)command.c_str(), c.throughHost), 0);

            const MenuItem *text = findMenuItem(rightClickMenu(), "Display Text");
            ASSERT_NE(text, (const MenuItem *)NULL);
            EXPECT_STREQ(text->text, "from a thread");
            std::string saved;
            EXPECT_TRUE(findSetting(readSettings(), "qxsdk.windowText:", &saved));
            EXPECT_EQ(saved, "from a thread");
            unloadPlugin();
            DeleteFileA(settingsPath().c_str());
        });
    }
}

TEST_F(PluginTest, CommandFromAnotherThreadWithABadPointerIsIgnored)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;

    // Freed: a text the sender let go of before the message was taken.
    char *freed = (char *)VirtualAlloc(NULL, page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(freed, (char *)NULL);
    strcpy(freed, "@qxSDK.drawBorder false");
    ASSERT_TRUE(VirtualFree(freed, 0, MEM_RELEASE));
    char *reserved = (char *)VirtualAlloc(NULL, page, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(reserved, (char *)NULL);
    // A guard page holding a real command: reading it would fire the guard.
    char *guarded = (char *)VirtualAlloc(NULL, page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(guarded, (char *)NULL);
    strcpy(guarded, "@qxSDK.drawBorder false");
    DWORD old;
    ASSERT_TRUE(VirtualProtect(guarded, page, PAGE_READWRITE | PAGE_GUARD, &old));

    const struct {
        const char *name;
        LPARAM      text;
    } cases[] = {
        { "null", 0 },
        { "a small number", 0x20 },
        { "all bits set", (LPARAM)-1 },
        { "freed memory", (LPARAM)freed },
        { "reserved memory", (LPARAM)reserved },
        { "a guard page", (LPARAM)guarded },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        faultsSeen = 0;
        void *watch = AddVectoredExceptionHandler(1, countFault);
        EXPECT_EQ(sendFromAnotherThread(window, c.text, false), 0);
        RemoveVectoredExceptionHandler(watch);
        EXPECT_EQ(faultsSeen, 0) << "the plug-in read memory that is not there";
        expectUntouched(window);
    }
    MEMORY_BASIC_INFORMATION region;
    ASSERT_EQ(VirtualQuery(guarded, &region, sizeof region), sizeof region);
    EXPECT_TRUE(region.Protect & PAGE_GUARD) << "the guard page was touched";

    expectStillWorking();
    VirtualFree(reserved, 0, MEM_RELEASE);
    VirtualFree(guarded, 0, MEM_RELEASE);
}

TEST_F(PluginTest, CommandFromAnotherProcessIsIgnored)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    // Reserved here and never committed, spread over the address space: the helper puts its
    // text at one of these addresses in its own memory, so the pointer it sends is surely no
    // text in ours.
    std::vector<void *> reserved;
    std::string addresses;
    for (uintptr_t at = 0x20000000; at < 0x78000000; at += 0x04000000) {
        void *region = VirtualAlloc((void *)at, 65536, MEM_RESERVE, PAGE_NOACCESS);
        if (!region)
            continue;
        reserved.push_back(region);
        char hex[32];
        snprintf(hex, sizeof hex, "%llx,", (unsigned long long)(uintptr_t)region);
        addresses += hex;
    }
    ASSERT_FALSE(reserved.empty());
    HANDLE sender = NULL;
    ASSERT_TRUE(startHelper(SENDER_MODE,
                            { { "QX_SENDER_PARENT", std::to_string(GetCurrentProcessId()) },
                              { "QX_SENDER_ADDRESSES", addresses } },
                            &sender));

    faultsSeen = 0;
    void *watch = AddVectoredExceptionHandler(1, countFault);
    DWORD code = waitForHelper(sender, 30000);
    RemoveVectoredExceptionHandler(watch);
    if (code == STILL_ACTIVE)
        TerminateProcess(sender, 1);
    CloseHandle(sender);

    ASSERT_EQ(code, (DWORD)SENDER_SENT) << "the helper's messages did not arrive";
    EXPECT_EQ(faultsSeen, 0) << "the plug-in read memory that is not there";
    pumpMessages();
    expectUntouched(window);
    expectStillWorking();
    for (void *region : reserved)
        VirtualFree(region, 0, MEM_RELEASE);
}
