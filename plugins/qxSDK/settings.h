// The settings file and the commands that change it: where the file is, reading and saving
// the settings, and the command table, one row per command: the text the menu sends and the
// handler matches, and the field and key it sets or the action it runs. Every key is spelled
// once, in settings.cpp, for reading and writing alike.
#ifndef QXSDK_SETTINGS_H
#define QXSDK_SETTINGS_H

#include <stddef.h>
#include <stdint.h>

// A command sets a flag, a number or a text of the state, or runs an action.
enum CommandKind { SET_FLAG, SET_NUMBER, SET_TEXT, RUN_EDIT_SETTINGS, RUN_ABOUT };

// A row takes its kind from its target's type, so a kind and its target cannot disagree.
// constexpr: the module runs no start-up code, so the table must be built at compile time.
struct CommandWord {
    const char *command;   // the whole text: the command prefix, then the word
    const char *key;       // SET_*: the key the value is saved under
    CommandKind kind;
    uint32_t    textSize;  // SET_TEXT: the size of the text's buffer
    union {
        bool    *flag;     // SET_FLAG
        int32_t *number;   // SET_NUMBER
        char    *text;     // SET_TEXT
    };

    constexpr CommandWord(const char *c, const char *k, bool *target)
        : command(c), key(k), kind(SET_FLAG), textSize(0), flag(target) {}
    constexpr CommandWord(const char *c, const char *k, int32_t *target)
        : command(c), key(k), kind(SET_NUMBER), textSize(0), number(target) {}
    template <size_t size>
    constexpr CommandWord(const char *c, const char *k, char (&target)[size])
        : command(c), key(k), kind(SET_TEXT), textSize(size), text(target) {}
    constexpr CommandWord(const char *c, CommandKind action)
        : command(c), key(NULL), kind(action), textSize(0), flag(NULL) {}
};

// The rows, in the table's order: the first word that matches a command decides.
enum CommandRow {
    COMMAND_USE_SLIT,
    COMMAND_ALWAYS_ON_TOP,
    COMMAND_DRAW_BORDER,
    COMMAND_SNAP_WINDOW,
    COMMAND_PLUGIN_TOGGLE,
    COMMAND_ALPHA_ENABLED,
    COMMAND_ALPHA_VALUE,
    COMMAND_WINDOW_TEXT,
    COMMAND_EDIT_SETTINGS,
    COMMAND_ABOUT,
    COMMAND_COUNT
};

extern const CommandWord commandWords[COMMAND_COUNT];

void findSettingsFile(void);
void loadSettings(void);
void loadPosition(void); // xpos and ypos alone, from the file loadSettings found
void savePosition(void);
void saveSize(void);

#endif
