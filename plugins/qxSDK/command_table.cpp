/*
 * Ties each command text to what it changes or runs, in one constant table. onCommand walks the
 * rows in order and the menu picks a row by CommandRow, so both use the same spelling. The setting
 * rows hold addresses into the global state, not values, so a change made through a row is seen by
 * all code that reads state.
 */
#include "command_table.h"

#include "command_parse.h"
#include "plugin_state.h"

// Adjacent literals join: COMMAND_TEXT("About") is "@qxSDK.About".
#define COMMAND_TEXT(word) COMMAND_PREFIX word

// The target's type picks the constructor: a bool pointer gives SET_FLAG, an int32_t pointer
// SET_NUMBER, and the windowText array SET_TEXT with a textSize of 100.
constexpr CommandWord commandWords[COMMAND_COUNT] = {
    { COMMAND_TEXT(WORD_USE_SLIT),      KEY_USE_SLIT,      &state.useSlit },
    { COMMAND_TEXT(WORD_ALWAYS_ON_TOP), KEY_ALWAYS_ON_TOP, &state.alwaysOnTop },
    { COMMAND_TEXT(WORD_DRAW_BORDER),   KEY_DRAW_BORDER,   &state.drawBorder },
    { COMMAND_TEXT(WORD_SNAP_WINDOW),   KEY_SNAP_WINDOW,   &state.snapWindow },
    { COMMAND_TEXT(WORD_PLUGIN_TOGGLE), KEY_PLUGIN_TOGGLE, &state.pluginToggle },
    { COMMAND_TEXT(WORD_ALPHA_ENABLED), KEY_ALPHA_ENABLED, &state.alphaEnabled },
    { COMMAND_TEXT(WORD_ALPHA_VALUE),   KEY_ALPHA_VALUE,   &state.alphaValue },
    { COMMAND_TEXT(WORD_WINDOW_TEXT),   KEY_WINDOW_TEXT,   state.windowText },
    { COMMAND_TEXT("editRC"),           RUN_EDIT_SETTINGS },
    { COMMAND_TEXT("About"),            RUN_ABOUT },
};

// The menu names rows by CommandRow: each name must be the row it says.
static_assert(commandWords[COMMAND_USE_SLIT].flag == &state.useSlit &&
              commandWords[COMMAND_ALWAYS_ON_TOP].flag == &state.alwaysOnTop &&
              commandWords[COMMAND_DRAW_BORDER].flag == &state.drawBorder &&
              commandWords[COMMAND_SNAP_WINDOW].flag == &state.snapWindow &&
              commandWords[COMMAND_PLUGIN_TOGGLE].flag == &state.pluginToggle &&
              commandWords[COMMAND_ALPHA_ENABLED].flag == &state.alphaEnabled &&
              commandWords[COMMAND_ALPHA_VALUE].number == &state.alphaValue &&
              commandWords[COMMAND_WINDOW_TEXT].text == state.windowText &&
              commandWords[COMMAND_EDIT_SETTINGS].kind == RUN_EDIT_SETTINGS &&
              commandWords[COMMAND_ABOUT].kind == RUN_ABOUT,
              "CommandRow names the rows of commandWords in order");
