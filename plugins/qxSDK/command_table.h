// The plug-in's own commands, one row each: the command text the menu sends and the handler
// matches, and what the command changes or runs.
#ifndef QXSDK_COMMAND_TABLE_H
#define QXSDK_COMMAND_TABLE_H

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

#endif
