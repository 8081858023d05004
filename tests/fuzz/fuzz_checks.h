// The checks after each text, through what the host sees: the writes and requests the text
// caused, the window's visibility, the menu a right-click builds (ticks 0 or 1, the values, a
// window text of at most 99 characters), and the settings file (no line that no key wrote,
// each value the last one written). Each check adds one line per problem it finds.
#ifndef QX_FUZZ_CHECKS_H
#define QX_FUZZ_CHECKS_H

#include "fuzz_model.h"

#include <windows.h>

#include <string>
#include <vector>

typedef std::vector<std::string> FuzzProblems;

// What the text caused: the writes, the menu refresh, the editor and the About box.
void checkEffect(const FuzzState &state, const FuzzEffect &effect,
                 const std::string &settingsPath, FuzzProblems *problems);
// Hidden exactly when the host's hide command hid it.
void checkVisibility(const FuzzState &state, HWND window, FuzzProblems *problems);
// Right-clicks the window and checks the menu the plug-in has the host build.
void checkMenu(const FuzzState &state, HWND window, FuzzProblems *problems);
void checkSettingsFile(const FuzzState &state, const std::string &path, FuzzProblems *problems);

#endif
