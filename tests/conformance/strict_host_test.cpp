// The reference host forgives two mistakes other hosts do not, so these tests stand in for the
// hosts that do not: a slit that keeps a docked window until it is told SLIT_MSG_UNDOCK (it
// never notices a child destroyed on its own), and a host that keeps the subscription list's
// pointer and reads the list again at every broadcast and at the unsubscription.
#include "conformance_checks.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

struct Conformance : PluginTest {};

// The slit: SLIT_MSG_DOCK takes the window in as a child, SLIT_MSG_UNDOCK gives it back; it
// does nothing else, so a window destroyed while docked keeps its place.
struct StrictSlit {
    std::vector<HWND> docked;
    int               undocks;
    int               undocksOfNoWindow;   // SLIT_MSG_UNDOCK for a window already destroyed
};

static StrictSlit strictSlit;

static LRESULT CALLBACK strictSlitProc(HWND slit, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = (HWND)lParam;
    switch (message) {
    case SLIT_MSG_DOCK:
        if (!IsWindow(window))
            return 0;
        SetWindowLongPtrA(window, GWL_STYLE,
                          (GetWindowLongPtrA(window, GWL_STYLE) & ~(LONG_PTR)WS_POPUP) | WS_CHILD);
        SetParent(window, slit);
        SetWindowPos(window, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (std::find(strictSlit.docked.begin(), strictSlit.docked.end(), window) ==
            strictSlit.docked.end())
            strictSlit.docked.push_back(window);
        return 0;
    case SLIT_MSG_UNDOCK:
        strictSlit.undocks++;
        if (!IsWindow(window)) {
            strictSlit.undocksOfNoWindow++;
            return 0;
        }
        SetParent(window, NULL);
        SetWindowLongPtrA(window, GWL_STYLE,
                          (GetWindowLongPtrA(window, GWL_STYLE) & ~(LONG_PTR)WS_CHILD) | WS_POPUP);
        strictSlit.docked.erase(std::remove(strictSlit.docked.begin(), strictSlit.docked.end(),
                                            window),
                                strictSlit.docked.end());
        return 0;
    case SLIT_MSG_RELAYOUT:
        return 0;
    }
    return DefWindowProcA(slit, message, wParam, lParam);
}

static HWND makeStrictSlit(void)
{
    static ATOM atom;
    if (!atom) {
        WNDCLASSA slitClass = {};
        slitClass.lpfnWndProc = strictSlitProc;
        slitClass.hInstance = GetModuleHandleA(NULL);
        slitClass.lpszClassName = "ConformanceStrictSlit";
        atom = RegisterClassA(&slitClass);
    }
    // Never shown: docking needs no slit on the screen, and under Wine destroying a shown one
    // after the stop took two seconds.
    return CreateWindowExA(WS_EX_TOOLWINDOW, "ConformanceStrictSlit", "", WS_POPUP, 900, 300,
                           120, 400, NULL, NULL, GetModuleHandleA(NULL), NULL);
}

TEST_F(Conformance, ADockedPluginUndocksBeforeItsWindowIsDestroyed)
{
    startHost();
    strictSlit = StrictSlit();
    HWND slit = makeStrictSlit();
    ASSERT_NE(slit, (HWND)NULL);
    ASSERT_EQ(startByBeginPluginEx(slit), 0);
    pumpMessages();
    const std::vector<HWND> docked = strictSlit.docked;
    if (docked.empty())
        std::cout << "the plug-in did not dock into the slit it was given: nothing to undock\n";
    stopPlugin();
    pumpMessages();
    EXPECT_EQ(strictSlit.undocksOfNoWindow, 0) << "SLIT_MSG_UNDOCK came after the window was gone";
    EXPECT_TRUE(strictSlit.docked.empty())
        << "the slit still holds a window the stop destroyed without undocking it first";
    for (HWND window : docked)
        EXPECT_FALSE(IsWindow(window)) << "a docked window outlived the stop";
    DestroyWindow(slit);
}

// The host's window, with a window procedure in front of the host's own that keeps each
// subscription's list pointer and a copy of the list as it was at the subscription.
struct KeptSubscription {
    HWND              window;
    const UINT       *list;
    std::vector<UINT> copy;
};

static std::vector<KeptSubscription> kept;
static std::vector<std::string> keptListFaults;
static WNDPROC hostProc;

static bool readable(const UINT *number)
{
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(number, &region, sizeof region) != sizeof region ||
        region.State != MEM_COMMIT || (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)))
        return false;
    return (const char *)region.BaseAddress + region.RegionSize >=
           (const char *)number + sizeof *number;
}

// The list at `list` as a host that kept it reads it: up to its 0, at most 64 numbers; false
// when it cannot be read.
static bool readList(const UINT *list, std::vector<UINT> *numbers)
{
    numbers->clear();
    for (int i = 0; i < 64; i++) {
        if (!readable(list + i))
            return false;
        if (list[i] == 0)
            return true;
        numbers->push_back(list[i]);
    }
    return false;
}

static void checkKeptLists(const std::string &when)
{
    for (const KeptSubscription &subscription : kept) {
        std::vector<UINT> now;
        if (!readList(subscription.list, &now) || now != subscription.copy)
            keptListFaults.push_back("the subscription list is no longer the one subscribed, " +
                                     when);
    }
}

static LRESULT CALLBACK keepingHostProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HOST_MSG_SUBSCRIBE) {
        KeptSubscription subscription = { (HWND)wParam, (const UINT *)lParam, {} };
        if (readList(subscription.list, &subscription.copy))
            kept.push_back(subscription);
        else
            keptListFaults.push_back("a subscription list that cannot be read");
    } else if (message == HOST_MSG_UNSUBSCRIBE) {
        checkKeptLists("at the unsubscription");
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const KeptSubscription &s) {
                                      return s.window == (HWND)wParam;
                                  }),
                   kept.end());
    }
    return CallWindowProcA(hostProc, host, message, wParam, lParam);
}

// Overwrites the stack below this frame, where the frames of the start ran: a list kept there
// is gone now, as it would be in any host after the plug-in's call returned.
__attribute__((noinline)) static void overwriteStack(void)
{
    volatile char junk[64 * 1024];
    for (size_t i = 0; i < sizeof junk; i++)
        junk[i] = (char)0xA5;
}

// Where a subscription the keeping procedure never saw went: seen once and never since, so a
// failure says what the host, the plug-in and the window had.
static std::string subscriptionsMissed(HWND host)
{
    std::string text = "the host's own procedure took " +
                       std::to_string(hostMessagesOf(HOST_RECEIVER_MAIN, HOST_MSG_SUBSCRIBE)) +
                       "; the plug-in sent it to";
    for (const SequenceRow &row : pluginCalls.log)
        if (row.name == "SendMessageA" && row.b == HOST_MSG_SUBSCRIBE)
            text += row.a == (INT_PTR)host ? " the host window" : " another window";
    text += (WNDPROC)GetWindowLongPtrA(host, GWLP_WNDPROC) == keepingHostProc
                ? "; the keeping procedure is in place"
                : "; the keeping procedure is no longer in place";
    for (const std::string &fault : keptListFaults)
        text += "; " + fault;
    return text;
}

TEST_F(Conformance, TheSubscriptionListStaysValidInAHostThatKeepsIt)
{
    startHost();
    HWND host = hostMainWindow();
    ASSERT_NE(host, (HWND)NULL);
    kept.clear();
    keptListFaults.clear();
    hostProc = (WNDPROC)SetWindowLongPtrA(host, GWLP_WNDPROC, (LONG_PTR)keepingHostProc);
    ASSERT_NE(hostProc, (WNDPROC)NULL);

    ASSERT_EQ(startPlugin(), 0);
    EXPECT_FALSE(kept.empty()) << "the plug-in subscribed to nothing: " << subscriptionsMissed(host);
    for (int i = 0; i < 3; i++) {
        overwriteStack();
        checkKeptLists("at a reload");
        hostReload();
        overwriteStack();
        checkKeptLists("at a command");
        hostCommand("@QXShowPlugins");
    }
    overwriteStack();
    stopPlugin();
    SetWindowLongPtrA(host, GWLP_WNDPROC, (LONG_PTR)hostProc);
    EXPECT_EQ(keptListFaults, std::vector<std::string>());
    EXPECT_TRUE(kept.empty()) << "a subscription left without its unsubscription";
}
