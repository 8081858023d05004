/*
 * Turns a command text from the host into a change of state or an action. onCommand tries the two
 * host-wide commands first, then walks commandWords with the text after the prefix. A setting's
 * row goes to applyCommandValue, which updates state, saves the value, places the window again and
 * refreshes the menu. Unknown commands are ignored, and the result is 0 in every case.
 */
#include "commands.h"

#include "about.h"
#include "command_parse.h"
#include "command_text.h"
#include "config_menu.h"
#include "host_api.h"
#include "placement.h"
#include "plugin_state.h"
#include "settings.h"
#include "text.h"

void openSettingsEditor(const char *path)
{
    if (hostIsTessik) {
        SendMessageA(hwndHost, HOST_MSG_OPEN_EDITOR, (WPARAM)-1, (LPARAM)path);
        return;
    }
    char editor[MAX_PATH] = "";
    GetQuenmoorEditor(editor);
    editor[MAX_PATH - 1] = '\0';
    // Quoted, so that an editor reading its arguments gets a path with spaces as one.
    char argument[MAX_PATH + 2];
    formatText(argument, sizeof argument, "\"%s\"", path);
    QXExecute(NULL, NULL, editor, argument, NULL, SW_SHOWNORMAL, false);
}

static void applyCommandValue(CommandCursor *cursor, const CommandWord &entry)
{
    // The key is the table's, whatever letter case the command used.
    const char *key = entry.key;
    const char *argument = commandArgument(cursor);

    switch (entry.kind) {
    case SET_FLAG:
        *entry.flag = parseBoolArgument(argument, *entry.flag);
        WriteBool(rcPath, key, *entry.flag);
        break;
    case SET_NUMBER:
        *entry.number = parseIntArgument(argument);
        WriteInt(rcPath, key, *entry.number);
        break;
    case SET_TEXT:
        // A longer text is cut to what the field holds; the cut text is what is saved.
        copyText(entry.text, entry.textSize, argument);
        WriteString(rcPath, key, entry.text);
        break;
    case RUN_EDIT_SETTINGS:
    case RUN_ABOUT:
        return;
    }
    // Only the SET_ kinds get here. The new value must already be in state, where both calls read
    // it.
    applyPlacement();
    showConfigMenu(false);
}

static void showPlugins(void)
{
    if (!state.isHidden)
        return;
    state.isHidden = false;
    ShowWindow(state.hwndPlugin, SW_SHOWNA);
}

static void hidePlugins(void)
{
    // A docked window, or one with pluginToggle off, stays visible; isHidden stays as it was, so a
    // later show command has nothing to undo.
    if (!state.pluginToggle || state.isInSlit)
        return;
    state.isHidden = true;
    ShowWindow(state.hwndPlugin, SW_HIDE);
}

LRESULT onCommand(LPARAM lParam)
{
    const char *text = hostCommandText(lParam);
    if (!text)
        return 0;
    if (equalsIgnoreCase(text, "@QXShowPlugins")) {
        showPlugins();
        return 0;
    }
    if (equalsIgnoreCase(text, "@QXHidePlugins")) {
        hidePlugins();
        return 0;
    }
    if (!equalsIgnoreCaseN(text, COMMAND_PREFIX, COMMAND_PREFIX_LEN))
        return 0;

    // For "@qxSDK.alphaValue 128" the cursor starts at "alphaValue 128" and, once matched, stands
    // on the space before 128.
    CommandCursor cursor = { text + COMMAND_PREFIX_LEN, NULL };
    for (const CommandWord &entry : commandWords) {
        // A failed match leaves the cursor unmoved, so the next row tries the same place.
        if (!matchWord(&cursor, entry.command + COMMAND_PREFIX_LEN))
            continue;
        if (entry.kind == RUN_EDIT_SETTINGS)
            openSettingsEditor(rcPath);
        else if (entry.kind == RUN_ABOUT)
            showAboutBox();
        else
            applyCommandValue(&cursor, entry);
        return 0;
    }
    return 0;
}
