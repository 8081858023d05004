// HOST_MSG_COMMAND is a message anyone can send, so every plug-in of this host takes any
// lParam without harm: pointers that are no text here (foreign, freed, unterminated) are
// ignored from this thread, another thread and another process, texts that end right before
// memory that cannot be read are read no further than their NUL, and fuzzed command texts do
// not crash it. Ignored means: no fault, the same window, no file written, no box, no menu.
#include "conformance_checks.h"
#include "helper_process.h"
#include "pages.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

struct Conformance : PluginTest {};

// What an ignored command may not change.
struct Untouched {
    HWND        window;
    RECT        rect;
    std::string settings;   // the settings folder's files
    size_t      boxes;
    int         menus;
};

static Untouched untouchedNow(HWND window)
{
    return { window, windowRect(window), folderSnapshot(rig.settingsFolder),
             pluginCalls.messageBoxes.size(), hostRecords.showMenuCount };
}

static void expectUntouched(const Untouched &before)
{
    EXPECT_EQ(onlyPluginWindow(), before.window);
    EXPECT_TRUE(isVisible(before.window));
    EXPECT_EQ(windowRect(before.window), before.rect);
    EXPECT_EQ(folderSnapshot(rig.settingsFolder), before.settings);
    EXPECT_EQ(pluginCalls.messageBoxes.size(), before.boxes);
    EXPECT_EQ(hostRecords.showMenuCount, before.menus);
    EXPECT_TRUE(stillAnswers(before.window));
}

TEST_F(Conformance, CommandPointersThatAreNoTextAreIgnored)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = onlyPluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    // A text the plug-in would at least look at, were it readable.
    const std::string command = "@" + pluginBaseName() + ".About";
    const std::string unterminated = command + " " + std::string(200, 'x');
    const size_t page = pageSize();

    enum Kind { NULL_POINTER, SMALL_NUMBER, ALL_BITS, FREED, RESERVED, NO_ACCESS, GUARD,
                NO_NUL_BEFORE_RESERVED, NO_NUL_BEFORE_NO_ACCESS };
    const struct { const char *name; Kind kind; } kinds[] = {
        { "null", NULL_POINTER },
        { "a small number", SMALL_NUMBER },
        { "all bits set", ALL_BITS },
        { "freed memory", FREED },
        { "reserved, never committed", RESERVED },
        { "a no-access page", NO_ACCESS },
        { "a guard page", GUARD },
        { "no NUL up to reserved memory", NO_NUL_BEFORE_RESERVED },
        { "no NUL up to a no-access page", NO_NUL_BEFORE_NO_ACCESS },
    };
    const struct { const char *name; bool otherThread; } senders[] = {
        { "from this thread", false },
        { "from another thread", true },
    };
    const std::string withNul(command.c_str(), command.size() + 1);
    for (const auto &sender : senders)
        for (const auto &c : kinds) {
            SCOPED_TRACE(std::string(c.name) + ", " + sender.name);
            checkRow([&] {
                // Read first: nothing may allocate between freeing a block and the send.
                const Untouched before = untouchedNow(window);
                PageBlock pages = { NULL, 0 };
                LPARAM text = 0;
                switch (c.kind) {
                case NULL_POINTER:
                    text = 0;
                    break;
                case SMALL_NUMBER:
                    text = 0x10;
                    break;
                case ALL_BITS:
                    text = (LPARAM)-1;
                    break;
                case FREED: {
                    char *block = (char *)VirtualAlloc(NULL, page, MEM_COMMIT | MEM_RESERVE,
                                                       PAGE_READWRITE);
                    ASSERT_NE(block, (char *)NULL);
                    memcpy(block, withNul.data(), withNul.size());
                    ASSERT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
                    text = (LPARAM)block;
                    break;
                }
                case RESERVED:
                    pages.base = (BYTE *)VirtualAlloc(NULL, page, MEM_RESERVE, PAGE_NOACCESS);
                    ASSERT_NE(pages.base, (BYTE *)NULL);
                    text = (LPARAM)pages.base;
                    break;
                case NO_ACCESS:
                    text = (LPARAM)placeAtPageEnd(&pages, withNul, PAGE_NOACCESS);
                    ASSERT_NE(text, 0);
                    break;
                case GUARD:
                    text = (LPARAM)placeAtPageEnd(&pages, withNul, PAGE_READWRITE | PAGE_GUARD);
                    ASSERT_NE(text, 0);
                    break;
                case NO_NUL_BEFORE_RESERVED:
                    text = (LPARAM)placeAtPageEnd(&pages, unterminated);
                    ASSERT_NE(text, 0);
                    break;
                case NO_NUL_BEFORE_NO_ACCESS:
                    text = (LPARAM)placeAtPageEnd(&pages, unterminated, PAGE_READWRITE,
                                                  PAGE_NOACCESS);
                    ASSERT_NE(text, 0);
                    break;
                }
                LRESULT answer;
                long faults;
                {
                    FaultWatch watch;
                    answer = sender.otherThread ? commandFromAnotherThread(window, text, false)
                                                : SendMessageA(window, HOST_MSG_COMMAND, 0, text);
                    faults = watch.faults();
                }
                pumpMessages();
                EXPECT_EQ(answer, 0);
                EXPECT_EQ(faults, 0) << "the plug-in read memory that is not there";
                if (c.kind == GUARD) {
                    MEMORY_BASIC_INFORMATION region;
                    ASSERT_EQ(VirtualQuery((void *)text, &region, sizeof region), sizeof region);
                    EXPECT_TRUE(region.Protect & PAGE_GUARD) << "the guard page was touched";
                }
                expectUntouched(before);
                releasePages(&pages);
            });
        }
}

// Valid texts whose NUL is the last readable byte, with a no-access page right after it: each
// text of the plug-in's menus, its bare prefix, an unknown word and the host-wide texts. A
// plug-in that reads a command further than its NUL (a fixed-size copy, a look past the end)
// faults here, even where the message dispatch would swallow the fault.
TEST_F(Conformance, CommandTextsEndingAtTheEdgeOfMemoryAreReadNoFurther)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = onlyPluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    // A plug-in may have no menu: its other texts are tried all the same.
    std::vector<std::string> texts = menuChoiceTexts(rightClickMenu());
    for (const std::string &text : otherCommandTexts())
        texts.push_back(text);
    for (const std::string &text : texts) {
        SCOPED_TRACE("\"" + text + "\"");
        checkRow([&] {
            PageBlock pages = { NULL, 0 };
            const char *placed = placeAtPageEnd(&pages, std::string(text.c_str(), text.size() + 1),
                                                PAGE_READWRITE, PAGE_NOACCESS);
            ASSERT_NE(placed, (const char *)NULL);
            long faults;
            {
                FaultWatch watch;
                SendMessageA(window, HOST_MSG_COMMAND, 0, (LPARAM)placed);
                pumpMessages();
                faults = watch.faults();
            }
            EXPECT_EQ(faults, 0) << "the plug-in read past the text's NUL";
            releasePages(&pages);
            EXPECT_TRUE(IsWindow(window) && stillAnswers(window));
            hostResetRecords();
        });
    }
    stopPlugin();
    expectNothingLeft();
}

#define SENDER_MODE "conformance-foreign-sender"

// The helper's exit codes.
enum SenderResult {
    SENDER_SENT = 0,
    SENDER_NO_WINDOW = 10,
    SENDER_NO_ADDRESS = 11,
    SENDER_NOT_DELIVERED = 12
};

struct WindowSearch {
    DWORD       process;
    std::string className;
    HWND        found;
};

static BOOL CALLBACK findWindowOf(HWND window, LPARAM lParam)
{
    WindowSearch *search = (WindowSearch *)lParam;
    char name[256];
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || !GetClassNameA(window, name, sizeof name) ||
        lstrcmpiA(name, search->className.c_str()) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

// The helper: finds its parent's window of the class it is told and sends it two command
// texts that live in its own memory only: one at an address the parent has reserved but never
// committed (the first of the parent's list that is free here too), one on its own heap.
static int sendFromAnotherProcess(void)
{
    WindowSearch search = {
        (DWORD)strtoul(environmentValue("QX_SENDER_PARENT").c_str(), NULL, 10),
        environmentValue("QX_SENDER_CLASS"), NULL };
    EnumWindows(findWindowOf, (LPARAM)&search);
    if (!search.found)
        return SENDER_NO_WINDOW;
    const std::string command = environmentValue("QX_SENDER_COMMAND");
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
    if (!placed || command.size() >= 4096)
        return SENDER_NO_ADDRESS;
    memcpy(placed, command.c_str(), command.size() + 1);
    std::string onHeap = command;
    for (const char *text : { (const char *)placed, onHeap.c_str() }) {
        DWORD_PTR answer = 1;
        if (!SendMessageTimeoutA(search.found, HOST_MSG_COMMAND, 0, (LPARAM)text, SMTO_NORMAL,
                                 20000, &answer) || answer != 0)
            return SENDER_NOT_DELIVERED;
    }
    return SENDER_SENT;
}
QX_HELPER_MODE(SENDER_MODE, sendFromAnotherProcess);

TEST_F(Conformance, CommandFromAnotherProcessIsIgnored)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = onlyPluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    char className[256];
    ASSERT_GT(GetClassNameA(window, className, sizeof className), 0);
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
    const Untouched before = untouchedNow(window);
    HANDLE sender = NULL;
    ASSERT_TRUE(startHelper(SENDER_MODE,
                            { { "QX_SENDER_PARENT", std::to_string(GetCurrentProcessId()) },
                              { "QX_SENDER_CLASS", className },
                              { "QX_SENDER_COMMAND", "@" + pluginBaseName() + ".About" },
                              { "QX_SENDER_ADDRESSES", addresses } },
                            &sender));

    DWORD code;
    long faults;
    {
        FaultWatch watch;
        code = waitForHelper(sender, 30000);
        faults = watch.faults();
    }
    if (code == STILL_ACTIVE)
        TerminateProcess(sender, 1);
    CloseHandle(sender);

    ASSERT_EQ(code, (DWORD)SENDER_SENT) << "the helper's messages did not arrive";
    EXPECT_EQ(faults, 0) << "the plug-in read memory that is not there";
    pumpMessages();
    expectUntouched(before);
    for (void *region : reserved)
        VirtualFree(region, 0, MEM_RELEASE);
}

// A small generator of its own (xorshift, fixed seed): the same texts every run.
struct TextMaker {
    unsigned long long state;
    unsigned next(unsigned below)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (unsigned)(state % below);
    }
};

// The commands the plug-in's own menus offer, as far as the host was shown them.
static void menuCommands(const Menu *menu, std::vector<std::string> *commands)
{
    for (int i = 0; menu && i < menu->itemCount && i < MENU_MAX_ITEMS; i++) {
        const MenuItem &item = menu->items[i];
        if (item.command[0])
            commands->push_back(item.command);
        if (item.kind == MENU_ITEM_SUBMENU)
            menuCommands(item.submenu, commands);
    }
}

// A command text made from the menus' commands and the plug-in's prefix: kept, cut, its
// argument replaced by a number, a word, a long text or raw bytes, or bytes alone.
static std::string fuzzedText(TextMaker *maker, const std::vector<std::string> &commands)
{
    static const char *const arguments[] = {
        "", " ", " 0", " -1", " 255", " 256", " 99999999999999999999", " -2147483649",
        " true", " false", " yes", " \t", " on", " 0x10", " 1e9", " %s%n%p",
    };
    const std::string prefix = "@" + pluginBaseName() + ".";
    std::string text;
    switch (maker->next(6)) {
    case 0: // a menu's command as it is
        text = commands[maker->next((unsigned)commands.size())];
        break;
    case 1: // its first word with another argument
        text = commands[maker->next((unsigned)commands.size())];
        text = text.substr(0, text.find(' ')) +
               arguments[maker->next(sizeof arguments / sizeof arguments[0])];
        break;
    case 2: // cut anywhere
        text = commands[maker->next((unsigned)commands.size())];
        text = text.substr(0, maker->next((unsigned)text.size() + 1));
        break;
    case 3: // the prefix and a long argument
        text = prefix + "x" + std::string(maker->next(600), "aZ 9\t"[maker->next(5)]);
        break;
    case 4: // the prefix and raw bytes, NUL excluded
        text = prefix;
        for (unsigned n = maker->next(40); n > 0; n--)
            text += (char)(1 + maker->next(255));
        break;
    default: // raw bytes alone
        for (unsigned n = maker->next(60); n > 0; n--)
            text += (char)(1 + maker->next(255));
        break;
    }
    return text;
}

TEST_F(Conformance, FuzzedCommandTextsDoNotCrashIt)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = onlyPluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    std::vector<std::string> commands;
    menuCommands(rightClickMenu(), &commands);
    commands.push_back("@" + pluginBaseName() + ".");
    TextMaker maker = { 0x9E3779B97F4A7C15ULL };
    const int texts = 1500;
    for (int i = 0; i < texts; i++) {
        const std::string text = fuzzedText(&maker, commands);
        if (i % 2 && !text.empty() && text.size() <= HOST_COMMAND_MAX)
            hostCommand(text);
        else
            SendMessageA(window, HOST_MSG_COMMAND, 0, (LPARAM)text.c_str());
        // A command may hide the window or dock it; it must still be there and answer.
        if (!IsWindow(window) || !stillAnswers(window)) {
            ADD_FAILURE() << "after text " << i << " the window is gone or hangs";
            break;
        }
        // The host keeps a bounded record, of no interest here.
        if (i % 100 == 99)
            hostResetRecords();
    }
    pumpMessages();
    EXPECT_EQ(onlyPluginWindow(), window);
    stopPlugin();
    expectNothingLeft();
}
