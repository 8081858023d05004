#include "commands.h"

#include "about.h"
#include "command_parse.h"
#include "config_menu.h"
#include "host_api.h"
#include "placement.h"
#include "plugin_state.h"
#include "text.h"

// A word sets a flag, a number or a text of the state, or runs an action.
enum CommandKind { SET_FLAG, SET_NUMBER, SET_TEXT, RUN_EDIT_SETTINGS, RUN_ABOUT };

// A row takes its kind from its target's type, so a kind and its target cannot disagree.
// constexpr: the module runs no start-up code, so the table must be built at compile time.
struct CommandWord {
    const char *word;
    CommandKind kind;
    uint32_t    textSize;  // SET_TEXT: the size of the text's buffer
    union {
        bool    *flag;     // SET_FLAG
        int32_t *number;   // SET_NUMBER
        char    *text;     // SET_TEXT
    };

    constexpr CommandWord(const char *w, bool *target)
        : word(w), kind(SET_FLAG), textSize(0), flag(target) {}
    constexpr CommandWord(const char *w, int32_t *target)
        : word(w), kind(SET_NUMBER), textSize(0), number(target) {}
    template <size_t size>
    constexpr CommandWord(const char *w, char (&target)[size])
        : word(w), kind(SET_TEXT), textSize(size), text(target) {}
    constexpr CommandWord(const char *w, CommandKind action)
        : word(w), kind(action), textSize(0), flag(NULL) {}
};

// Tried in this order; the first word that matches decides.
static constexpr CommandWord commandWords[] = {
    { "useSlit",      &state.useSlit },
    { "alwaysOnTop",  &state.alwaysOnTop },
    { "drawBorder",   &state.drawBorder },
    { "snapWindow",   &state.snapWindow },
    { "pluginToggle", &state.pluginToggle },
    { "alphaEnabled", &state.alphaEnabled },
    { "alphaValue",   &state.alphaValue },
    { "windowText",   state.windowText },
    { "editRC",       RUN_EDIT_SETTINGS },
    { "About",        RUN_ABOUT },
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

static void applyCommandValue(CommandCursor *cursor, const CommandWord &entry)
{
    char key[64];
    // The key carries the word as the table spells it, whatever case the command used.
    formatText(key, sizeof key, "%s%s:", KEY_PREFIX, cursor->word);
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
            applyCommandValue(&cursor, entry);
        return 0;
    }
    return 0;
}
