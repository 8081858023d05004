#include "commands.h"

#include "command_parse.h"
#include "config_menu.h"
#include "host_api.h"
#include "lifecycle.h"
#include "placement.h"
#include "plugin_state.h"
#include "text.h"

enum ValueKind { VALUE_BOOL = 1, VALUE_INT = 2, VALUE_STRING = 3 };

// A word sets a value of its kind, or runs an action.
enum CommandKind {
    SET_BOOL = VALUE_BOOL, SET_INT = VALUE_INT, SET_STRING = VALUE_STRING,
    RUN_EDIT_SETTINGS, RUN_ABOUT
};

struct CommandWord {
    const char *word;
    CommandKind kind;
    void       *target; // the field a value word sets
};

// Tried in this order; the first word that matches decides.
static const CommandWord commandWords[] = {
    { "useSlit",      SET_BOOL,          &state.useSlit },
    { "alwaysOnTop",  SET_BOOL,          &state.alwaysOnTop },
    { "drawBorder",   SET_BOOL,          &state.drawBorder },
    { "snapWindow",   SET_BOOL,          &state.snapWindow },
    { "pluginToggle", SET_BOOL,          &state.pluginToggle },
    { "alphaEnabled", SET_BOOL,          &state.alphaEnabled },
    { "alphaValue",   SET_INT,           &state.alphaValue },
    { "windowText",   SET_STRING,        state.windowText },
    { "editRC",       RUN_EDIT_SETTINGS, NULL },
    { "About",        RUN_ABOUT,         NULL },
};

static bool isReadable(DWORD protect)
{
    if (protect & (PAGE_GUARD | PAGE_NOACCESS))
        return false;
    return (protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                       PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// The pointer comes with a message anyone can send: read it only if it points into committed,
// readable memory of this process that holds a NUL.
static bool isReadableText(const char *text)
{
    const char *p = text;
    for (;;) {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(p, &region, sizeof region) == 0)
            return false;
        if (region.State != MEM_COMMIT || !isReadable(region.Protect))
            return false;
        const char *end = (const char *)region.BaseAddress + region.RegionSize;
        for (; p < end; p++)
            if (*p == '\0')
                return true;
    }
}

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

static void applyCommandValue(CommandCursor *cursor, ValueKind kind, void *target)
{
    char key[64];
    // The key carries the word as the table spells it, whatever case the command used.
    formatText(key, sizeof key, "%s%s:", KEY_PREFIX, cursor->word);
    const char *argument = commandArgument(cursor);

    switch (kind) {
    case VALUE_BOOL: {
        bool *flag = (bool *)target;
        *flag = parseBoolArgument(argument, *flag);
        WriteBool(rcPath, key, *flag);
        break;
    }
    case VALUE_INT: {
        int32_t *number = (int32_t *)target;
        *number = parseIntArgument(argument);
        WriteInt(rcPath, key, *number);
        break;
    }
    case VALUE_STRING:
        // A longer text is cut to what the window holds; the cut text is what is saved.
        copyText((char *)target, WINDOW_TEXT_SIZE, argument);
        WriteString(rcPath, key, (const char *)target);
        break;
    }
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
    if (!state.pluginToggle || state.isInSlit)
        return;
    state.isHidden = true;
    ShowWindow(state.hwndPlugin, SW_HIDE);
}

LRESULT onCommand(LPARAM lParam)
{
    const char *text = (const char *)lParam;
    if (!isReadableText(text))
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

    CommandCursor cursor = { text + COMMAND_PREFIX_LEN, NULL };
    for (const CommandWord &entry : commandWords) {
        if (!matchWord(&cursor, entry.word))
            continue;
        if (entry.kind == RUN_EDIT_SETTINGS)
            openSettingsEditor(rcPath);
        else if (entry.kind == RUN_ABOUT)
            showAboutBox();
        else
            applyCommandValue(&cursor, (ValueKind)entry.kind, entry.target);
        return 0;
    }
    return 0;
}
