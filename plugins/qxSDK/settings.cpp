#include "settings.h"

#include "command_parse.h"
#include "host_api.h"
#include "identity.h"
#include "plugin_state.h"
#include "text.h"

// Each setting's word, spelled once: its key is the key prefix, the word and a colon, and the
// command that changes it (commandWords below) the command prefix and the word.
#define SETTING_KEY(word)  PLUGIN_KEY_PREFIX word ":"
#define WORD_ALPHA_ENABLED "alphaEnabled"
#define WORD_ALPHA_VALUE   "alphaValue"
#define WORD_ALWAYS_ON_TOP "alwaysOnTop"
#define WORD_DRAW_BORDER   "drawBorder"
#define WORD_SNAP_WINDOW   "snapWindow"
#define WORD_PLUGIN_TOGGLE "pluginToggle"
#define WORD_USE_SLIT      "useSlit"
#define WORD_WINDOW_TEXT   "windowText"

// The keys, for reading and writing alike.
#define KEY_XPOS          SETTING_KEY("xpos")
#define KEY_YPOS          SETTING_KEY("ypos")
#define KEY_WIDTH         SETTING_KEY("width")
#define KEY_HEIGHT        SETTING_KEY("height")
#define KEY_ALPHA_ENABLED SETTING_KEY(WORD_ALPHA_ENABLED)
#define KEY_ALPHA_VALUE   SETTING_KEY(WORD_ALPHA_VALUE)
#define KEY_ALWAYS_ON_TOP SETTING_KEY(WORD_ALWAYS_ON_TOP)
#define KEY_DRAW_BORDER   SETTING_KEY(WORD_DRAW_BORDER)
#define KEY_SNAP_WINDOW   SETTING_KEY(WORD_SNAP_WINDOW)
#define KEY_PLUGIN_TOGGLE SETTING_KEY(WORD_PLUGIN_TOGGLE)
#define KEY_USE_SLIT      SETTING_KEY(WORD_USE_SLIT)
#define KEY_WINDOW_TEXT   SETTING_KEY(WORD_WINDOW_TEXT)
// The one key read in another spelling: with a small "t", while its command writes the word's
// capital one, which a host matching keys by case cannot read back.
#define KEY_ALWAYS_ON_TOP_READ SETTING_KEY("alwaysOntop")

#define COMMAND_TEXT(word) COMMAND_PREFIX word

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

static void settingsBesideModule(void)
{
    DWORD n = GetModuleFileNameA(hInstance, rcPath, MAX_PATH);
    // A module path that filled the buffer was cut (and is unterminated on older systems):
    // what fits is kept, up to its last backslash.
    if (n >= MAX_PATH)
        n = MAX_PATH - 1;
    rcPath[n] = '\0';
    while (n > 0 && rcPath[n - 1] != '\\')
        n--;
    // A folder too long for the whole file name gets as much of the name as fits: the path
    // stays within MAX_PATH and inside the folder, if under a cut name.
    copyText(rcPath + n, MAX_PATH - n, PLUGIN_RC_FILE);
}

void findSettingsFile(void)
{
    FindRCFileFn findRCFile =
        (FindRCFileFn)(void *)GetProcAddress(GetModuleHandleA(NULL), "FindRCFile");
    if (findRCFile) {
        findRCFile(rcPath, PLUGIN_RC_FILE, hInstance);
        rcPath[MAX_PATH - 1] = '\0';
        return;
    }
    settingsBesideModule();
}

void loadPosition(void)
{
    state.xpos = ReadInt(rcPath, KEY_XPOS, 10);
    state.ypos = ReadInt(rcPath, KEY_YPOS, 10);
}

void loadSettings(void)
{
    findSettingsFile();
    loadPosition();
    state.width        = ReadInt(rcPath, KEY_WIDTH, 80);
    state.height       = ReadInt(rcPath, KEY_HEIGHT, 40);
    state.alphaEnabled = ReadBool(rcPath, KEY_ALPHA_ENABLED, false);
    state.alphaValue   = ReadInt(rcPath, KEY_ALPHA_VALUE, 192);
    state.alwaysOnTop  = ReadBool(rcPath, KEY_ALWAYS_ON_TOP_READ, true);
    state.drawBorder   = ReadBool(rcPath, KEY_DRAW_BORDER, true);
    state.snapWindow   = ReadBool(rcPath, KEY_SNAP_WINDOW, true);
    state.pluginToggle = ReadBool(rcPath, KEY_PLUGIN_TOGGLE, true);
    state.useSlit      = ReadBool(rcPath, KEY_USE_SLIT, true);
    const char *text   = ReadString(rcPath, KEY_WINDOW_TEXT, PLUGIN_TITLE);
    // A longer text is cut to what the window holds; a host answering null gives an empty one.
    copyText(state.windowText, sizeof state.windowText, text ? text : "");
}

void savePosition(void)
{
    WriteInt(rcPath, KEY_XPOS, state.xpos);
    WriteInt(rcPath, KEY_YPOS, state.ypos);
}

void saveSize(void)
{
    WriteInt(rcPath, KEY_WIDTH, state.width);
    WriteInt(rcPath, KEY_HEIGHT, state.height);
}
