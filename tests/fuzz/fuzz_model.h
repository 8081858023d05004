// What the plug-in must show after each text: its settings as the command rules change them,
// written out here on their own so that the fuzz run checks the plug-in against the rules and
// not against its own code. It is a second copy of the rules on purpose, the oracle: it shares
// nothing with the plug-in or the rig (tests/rig/). The run has a slit, so the window is
// docked exactly when useSlit is on.
#ifndef QX_FUZZ_MODEL_H
#define QX_FUZZ_MODEL_H

#include <string>

enum {
    FUZZ_WINDOW_TEXT_MAX = 99,
    FUZZ_COMMAND_MAX     = 1023  // the longest text a host sends: a longer one is no command
};

struct FuzzState {
    bool        useSlit;
    bool        alwaysOnTop;
    bool        drawBorder;
    bool        snapWindow;
    bool        pluginToggle;
    bool        alphaEnabled;
    int         alphaValue;
    std::string windowText;
    bool        hidden;      // by the host's hide command
};

enum FuzzEffectKind {
    EFFECT_NONE,    // ignored: nothing written, no menu, no action
    EFFECT_SHOWN,   // the host-wide show or hide command: nothing written
    EFFECT_WRITE,   // a value command: one write, then the menu refreshed
    EFFECT_EDITOR,  // editRC: the editor started with the settings file
    EFFECT_ABOUT    // About: one message box
};

enum FuzzValueKind { FUZZ_BOOL = 1, FUZZ_INT = 2, FUZZ_STRING = 3 };

struct FuzzEffect {
    FuzzEffectKind kind;
    FuzzValueKind  valueKind;  // EFFECT_WRITE: what is written ...
    std::string    key;        // ... under this key, spelled as the command table spells it
};

// The state the run starts with, and the settings file that gives it.
FuzzState   fuzzInitialState(void);
std::string fuzzInitialSettings(void);

// The state after the plug-in was sent text; effect says what else the text must cause.
void fuzzApplyText(FuzzState *state, const char *text, FuzzEffect *effect);

// After the host's reload: the state read back from what was written.
void fuzzApplyReload(FuzzState *state);

// The value the settings file must hold under key (matched ignoring letter case) in state:
// false for a key that is not the plug-in's.
bool fuzzSettingValue(const FuzzState &state, const std::string &key, std::string *value);

// A value as the settings file holds it after a write and reads it back: CR and LF become
// spaces, the blanks after the colon are not kept.
std::string fuzzReadBack(const std::string &value);

#endif
