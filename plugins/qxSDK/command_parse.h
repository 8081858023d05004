// Reading command texts: plain functions over text, free of Win32, so they can be fuzzed
// natively. The window-side handler around them is in commands.cpp.
#ifndef QXSDK_COMMAND_PARSE_H
#define QXSDK_COMMAND_PARSE_H

#include "identity.h"

#include <stddef.h>
#include <stdint.h>

#define COMMAND_PREFIX     PLUGIN_COMMAND_PREFIX
#define COMMAND_PREFIX_LEN (sizeof COMMAND_PREFIX - 1)

struct CommandCursor {
    const char *position;  // read position in the command text
    const char *word;      // the word last matched, spelled as in the command table
};

// Whether the text at the cursor is word, ending at the text's end or a space; advances on a
// match.
bool matchWord(CommandCursor *cursor, const char *word);

// The argument: what follows the cursor after its spaces.
const char *commandArgument(const CommandCursor *cursor);

// "true" or "false" in any letter case; anything else toggles the current value.
bool parseBoolArgument(const char *argument, bool current);

// Read as atoi reads it, but saturating at the int range instead of overflowing.
int32_t parseIntArgument(const char *argument);

#endif
