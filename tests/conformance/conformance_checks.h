// What the conformance tests look at, the same for any plug-in of this host: its window, found
// by the class it registered, never by a name of its own; what a stopped plug-in must have
// given back; the settings folder a command may not touch.
#ifndef QX_CONFORMANCE_CHECKS_H
#define QX_CONFORMANCE_CHECKS_H

#include "files.h"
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

// Whether the window's thread still takes messages.
inline bool stillAnswers(HWND window)
{
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer) != 0;
}

#endif
