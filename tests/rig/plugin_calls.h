// What the loaded plug-in asked of the system and the host, as seen through its import table:
// message boxes (recorded and answered IDOK, so no dialog blocks a test; wide texts recorded
// in the ANSI code page), window, class and
// GDI object lifetimes (Wine's GetGuiResources answers 0), and an ordered log of the calls
// whose order a test may pin. One record per test process; the fixture clears it per load.
#ifndef QX_TESTS_PLUGIN_CALLS_H
#define QX_TESTS_PLUGIN_CALLS_H

#include "sequence.h"

#include <windows.h>

#include <string>
#include <vector>

struct MessageBoxCall {
    HWND        owner;
    std::string text;
    std::string caption;
    UINT        style;
};

struct SelectCall {
    HDC     dc;
    HGDIOBJ object;
    HGDIOBJ previous;   // what SelectObject answered
};

struct PluginCalls {
    std::vector<MessageBoxCall> messageBoxes;
    std::vector<HWND>           windowsCreated;   // CreateWindowExA/W results, null ones too
    std::vector<HWND>           windowsDestroyed;
    int                         classesRegistered;   // RegisterClass(Ex)A/W calls that succeeded
    int                         classesUnregistered; // UnregisterClassA/W calls that succeeded
    std::vector<HFONT>          fontsCreated;     // by the host's CreateStyleFont
    std::vector<HGDIOBJ>        objectsDeleted;   // DeleteObject's arguments
    std::vector<SelectCall>     selects;
    // In call order (SelectObject is left out; see selects). Rows:
    //   RegisterClassA     a instance, b atom, text class name (also RegisterClassW,
    //                      RegisterClassExA, RegisterClassExW; wide names in ANSI)
    //   UnregisterClassA   a instance, b result, text class name (also UnregisterClassW)
    //   CreateWindowExA    a window (result), b style, c extended style, text class name
    //                      (also CreateWindowExW)
    //   DestroyWindow      a window, b whether it was a window of this process when called
    //   ShowWindow         a window, b command
    //   SetWindowPos       a window, b insert-after window, c flags
    //   SendMessageA       a target window, b message, c lParam
    //   PostMessageA       a target window, b message, c wParam
    //   MessageBoxA        a owner, b style, text text (also MessageBoxW)
    //   DeleteObject       a object
    //   CreateStyleFont    a font (result)
    //   MakeSticky, RemoveSticky   a window
    //   SetTransparency    a window, b alpha
    std::vector<SequenceRow>    log;
};

// How the recorders answer instead of passing a call on; set per test, kept across loads.
struct PluginSteering {
    bool failCreateWindow;   // CreateWindowExA/W answer null without making a window
};

extern PluginCalls    pluginCalls;
extern PluginSteering pluginSteering;
// The names of the window classes the plug-in registered (in any of the four forms) since it
// was loaded: unlike pluginCalls, kept when a test clears the record.
extern std::vector<std::string> pluginClassNames;

// Clears the record (loadPlugin does, for every fresh load, and forgets the class names too).
void resetPluginCalls(void);

// Points the plug-in's imports of the recorded functions at the recorders, the ANSI and the
// wide forms alike; a function the module does not import leaves no rows.
void patchPluginImports(HMODULE plugin);

// The log from position `from` on, without the rows whose names are not in `names` (all rows
// when names is empty).
std::vector<SequenceRow> logRows(size_t from, const std::vector<std::string> &names);

// Objects the plug-in selected into a device context and did not select back: for each
// context, the object selected last must be the one that was there before the first select.
int unrestoredSelections(void);

#endif
