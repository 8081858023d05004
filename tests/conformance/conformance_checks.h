// What the conformance tests look at, the same for any plug-in of this host: its window, found
// by the class it registered, never by a name of its own; what a stopped plug-in must have
// given back; the settings folder a command may not touch.
#ifndef QX_CONFORMANCE_CHECKS_H
#define QX_CONFORMANCE_CHECKS_H

#include "files.h"
#include "host_menu.h"
#include "plugin_fixture.h"

#include <string>
#include <vector>

// The tested DLL's name without ".dll": what its command texts start with after the "@".
inline std::string pluginBaseName(void)
{
    std::string name = testedDllName();
    return name.substr(0, name.find_last_of('.'));
}

// The plug-in's one window: the window of this process of a class the plug-in registered (as
// the start created it), top-level or docked in the slit; null, failing the test, when there
// is not exactly one.
inline HWND onlyPluginWindow(void)
{
    std::vector<HWND> windows = pluginWindows();
    EXPECT_EQ(windows.size(), 1u) << "windows of the classes the plug-in registered";
    return windows.size() == 1 ? windows[0] : NULL;
}

// After stopPlugin, before the unload: nothing the start made is left, in the system or in
// the host's lists.
inline void expectNothingLeft(void)
{
    EXPECT_TRUE(pluginWindows().empty()) << "a window of the plug-in's class is left";
    for (HWND window : pluginCalls.windowsCreated)
        EXPECT_FALSE(window && IsWindow(window)) << "a window it created is left";
    for (const std::string &name : pluginClassNames)
        EXPECT_FALSE(classRegistered(name.c_str(), rig.module)) << "class " << name << " is left";
    for (HFONT font : pluginCalls.fontsCreated)
        EXPECT_EQ(GetObjectType(font), 0u) << "a font the host made for it is left";
    EXPECT_EQ(hostStyleFontsAlive(), 0);
    EXPECT_TRUE(subscribersOf(HOST_MSG_RELOAD).empty());
    EXPECT_TRUE(subscribersOf(HOST_MSG_COMMAND).empty());
    EXPECT_TRUE(stickyWindows().empty());
    EXPECT_TRUE(dockedWindows().empty());
}

// The names and contents of what folder holds, one "name: bytes" line each.
inline std::string folderSnapshot(const std::string &folder)
{
    std::string snapshot;
    for (const std::string &name : namesIn(folder))
        snapshot += name + ": " + readFile(folder + "\\" + name) + "\n";
    return snapshot;
}

// Faults raised in this process while a FaultWatch lives. Counted by a vectored handler, before
// any other handler runs: a fault inside a window procedure or a timer callback that the
// message dispatch calls is swallowed on the way back (by Wine, as by Windows by default), and
// would otherwise pass for nothing at all.
inline volatile LONG &faultsSeen(void)
{
    static volatile LONG count;
    return count;
}

inline LONG CALLBACK countFault(EXCEPTION_POINTERS *exception)
{
    DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_GUARD_PAGE ||
        code == EXCEPTION_IN_PAGE_ERROR || code == EXCEPTION_ILLEGAL_INSTRUCTION)
        InterlockedIncrement(&faultsSeen());
    return EXCEPTION_CONTINUE_SEARCH;
}

struct FaultWatch {
    FaultWatch() : handler(NULL)
    {
        faultsSeen() = 0;
        handler = AddVectoredExceptionHandler(1, countFault);
    }
    ~FaultWatch()
    {
        if (handler)
            RemoveVectoredExceptionHandler(handler);
    }
    // -1 when no handler could be set.
    long faults(void) const { return handler ? faultsSeen() : -1; }
    FaultWatch(const FaultWatch &) = delete;
    FaultWatch &operator=(const FaultWatch &) = delete;
private:
    void *handler;
};

inline void appendChoiceTexts(const Menu *menu, int depth, std::vector<std::string> *texts)
{
    for (int i = 0; menu && depth < 8 && i < menu->itemCount && i < MENU_MAX_ITEMS; i++) {
        const MenuItem &item = menu->items[i];
        switch (item.kind) {
        case MENU_ITEM_COMMAND:
            texts->push_back(item.command);
            break;
        case MENU_ITEM_INT:
            texts->push_back(std::string(item.command) + " " + std::to_string(item.value));
            break;
        case MENU_ITEM_STRING:
            texts->push_back(std::string(item.command) + " " + item.text);
            break;
        case MENU_ITEM_SUBMENU:
            appendChoiceTexts(item.submenu, depth + 1, texts);
            break;
        }
    }
}

// The command texts the plug-in's menus send, as the host sends them when an item is chosen:
// an item's command, an int item's command with its value, a text item's with its text.
inline std::vector<std::string> menuChoiceTexts(const Menu *menu)
{
    std::vector<std::string> texts;
    appendChoiceTexts(menu, 0, &texts);
    return texts;
}

// The texts every plug-in is sent besides its menus' own: its bare prefix ("@NAME."), an
// unknown word after it, and the host-wide "@QXShowPlugins" and "@QXHidePlugins".
inline std::vector<std::string> otherCommandTexts(void)
{
    const std::string prefix = "@" + pluginBaseName() + ".";
    return { prefix, prefix + "noSuchWordHere", prefix + "noSuchWordHere 1", "@QXShowPlugins",
             "@QXHidePlugins" };
}

// Whether the window's thread still takes messages.
inline bool stillAnswers(HWND window)
{
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer) != 0;
}

#endif
