/*
 * Predicts, one text at a time, the state the plug-in must reach and the effect a text must have.
 * fuzzInitialState and fuzzInitialSettings describe the same start, one as a struct and one as
 * file text, so a change to either needs the same change in the other. fuzzApplyText moves the
 * state on, fuzzApplyReload narrows it to what survives the settings file, and fuzzSettingValue
 * turns it back into the text expected under a key. All state lives in the caller's FuzzState, so
 * texts must be applied in the order they were sent.
 */
#include "fuzz_model.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

namespace {

// ASCII letters only and no locale: bytes from 0x80 up have to match exactly.
char lowered(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// A shorter string differs at its terminator and equal ends stop the loop, so neither string is
// read past its end even when n is larger.
bool sameIgnoringCase(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (lowered(a[i]) != lowered(b[i]))
            return false;
        if (a[i] == '\0')
            return true;
    }
    return true;
}

// The length test is needed because sameIgnoringCase takes n from a alone: without it an empty
// argument, or just "t", would pass for "true".
bool wholeIgnoringCase(const char *a, const char *b)
{
    return strlen(a) == strlen(b) && sameIgnoringCase(a, b, strlen(a));
}

// Indexes words, so both must keep one order. The six flags stay ahead of ALPHA_VALUE because
// fuzzSettingValue loops over the words before it as booleans.
enum Word { USE_SLIT, ALWAYS_ON_TOP, DRAW_BORDER, SNAP_WINDOW, PLUGIN_TOGGLE, ALPHA_ENABLED,
            ALPHA_VALUE, WINDOW_TEXT, EDIT_RC, ABOUT, WORD_COUNT };

// In the order the plug-in tries them.
const char *const words[WORD_COUNT] = {
    "useSlit", "alwaysOnTop", "drawBorder", "snapWindow", "pluginToggle",
    "alphaEnabled", "alphaValue", "windowText", "editRC", "About",
};

// The geometry the run starts with; no command writes it.
const char *const geometry[][2] = {
    { "qxsdk.xpos:", "10" }, { "qxsdk.ypos:", "10" },
    { "qxsdk.width:", "80" }, { "qxsdk.height:", "40" },
};

// NULL for a word that has no flag; both callers dereference the result and so must pass one of
// the six flag words.
bool *flagOf(FuzzState *state, int word)
{
    switch (word) {
    case USE_SLIT:      return &state->useSlit;
    case ALWAYS_ON_TOP: return &state->alwaysOnTop;
    case DRAW_BORDER:   return &state->drawBorder;
    case SNAP_WINDOW:   return &state->snapWindow;
    case PLUGIN_TOGGLE: return &state->pluginToggle;
    case ALPHA_ENABLED: return &state->alphaEnabled;
    }
    return NULL;
}

bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// atoi's reading, held to the int range.
int numberOf(const char *p)
{
    while (isCSpace(*p))
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    long long value = 0;
    // Growth stops once value passes 2147483648, so it stays below 22 billion however many digits
    // follow. Twenty-three nines stop at 9999999999 and are then held to INT_MAX.
    for (; *p >= '0' && *p <= '9'; p++)
        if (value <= (long long)INT_MAX + 1)
            value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

} // namespace

FuzzState fuzzInitialState(void)
{
    FuzzState state;
    state.useSlit = false;
    state.alwaysOnTop = true;
    state.drawBorder = true;
    state.snapWindow = false;
    state.pluginToggle = true;
    state.alphaEnabled = false;
    state.alphaValue = 192;
    state.windowText = "qxSDK fuzz";
    state.hidden = false;
    return state;
}

std::string fuzzInitialSettings(void)
{
    std::string text = "# qxSDK settings of a fuzz run\r\n\r\n";
    for (const auto &line : geometry)
        text += std::string(line[0]) + " " + line[1] + "\r\n";
    text += "qxsdk.alphaEnabled: false\r\n"
            "qxsdk.alphaValue: 192\r\n"
            "qxsdk.alwaysOntop: true\r\n"
            "qxsdk.drawBorder: true\r\n"
            "! snapping off, so that nothing moves the window by itself\r\n"
            "qxsdk.snapWindow: false\r\n"
            "qxsdk.pluginToggle: true\r\n"
            "qxsdk.useSlit: false\r\n"
            "qxsdk.windowText: qxSDK fuzz\r\n";
    return text;
}

// The effect is reset first, so the caller can reuse one. Tests run from the whole host commands
// to the prefix and then the word; a text that fails them leaves the state alone and the kind at
// EFFECT_NONE.
void fuzzApplyText(FuzzState *state, const char *text, FuzzEffect *effect)
{
    effect->kind = EFFECT_NONE;
    effect->valueKind = FUZZ_BOOL;
    effect->key.clear();
    if (strlen(text) > FUZZ_COMMAND_MAX)
        return;
    bool docked = state->useSlit;
    if (wholeIgnoringCase(text, "@QXShowPlugins")) {
        state->hidden = false;
        effect->kind = EFFECT_SHOWN;
        return;
    }
    if (wholeIgnoringCase(text, "@QXHidePlugins")) {
        // Hiding works only when pluginToggle is on and the window is not docked, but the effect
        // is EFFECT_SHOWN either way.
        if (state->pluginToggle && !docked)
            state->hidden = true;
        effect->kind = EFFECT_SHOWN;
        return;
    }
    if (!sameIgnoringCase(text, "@qxSDK.", 7))
        return;
    const char *rest = text + 7;
    int word = 0;
    size_t n = 0;
    // The word must end at the terminator or a space: "useSlit" followed by a tab is no command.
    // After the loop n holds the matched word's length, which locates the argument.
    for (; word < WORD_COUNT; word++) {
        n = strlen(words[word]);
        if (sameIgnoringCase(rest, words[word], n) && strlen(rest) >= n &&
            (rest[n] == '\0' || rest[n] == ' '))
            break;
    }
    if (word == WORD_COUNT)
        return;
    if (word == EDIT_RC) {
        effect->kind = EFFECT_EDITOR;
        return;
    }
    if (word == ABOUT) {
        effect->kind = EFFECT_ABOUT;
        return;
    }

    const char *argument = rest + n;
    // Only spaces are skipped. A tab stays in the argument, where numberOf passes over it but the
    // comparison with "true" fails.
    while (*argument == ' ')
        argument++;
    effect->kind = EFFECT_WRITE;
    effect->key = std::string("qxsdk.") + words[word] + ":";
    if (word == ALPHA_VALUE) {
        effect->valueKind = FUZZ_INT;
        state->alphaValue = numberOf(argument);
    } else if (word == WINDOW_TEXT) {
        effect->valueKind = FUZZ_STRING;
        // Longer texts are cut to what the window holds.
        state->windowText = std::string(argument).substr(0, FUZZ_WINDOW_TEXT_MAX);
    } else {
        // Whatever is not exactly true or false toggles the flag, including no argument, "1" and
        // "true" with a space after it.
        bool *flag = flagOf(state, word);
        if (wholeIgnoringCase(argument, "true"))
            *flag = true;
        else if (wholeIgnoringCase(argument, "false"))
            *flag = false;
        else
            *flag = !*flag;
    }
}

// The window text is the one field adjusted; hidden is not a setting and stays as it was.
void fuzzApplyReload(FuzzState *state)
{
    state->windowText = fuzzReadBack(state->windowText);
}

bool fuzzSettingValue(const FuzzState &state, const std::string &key, std::string *value)
{
    const char *k = key.c_str();
    for (const auto &line : geometry)
        if (wholeIgnoringCase(k, line[0])) {
            *value = line[1];
            return true;
        }
    if (wholeIgnoringCase(k, "qxsdk.alphaValue:")) {
        char number[16];
        snprintf(number, sizeof number, "%d", state.alphaValue);
        *value = number;
        return true;
    }
    if (wholeIgnoringCase(k, "qxsdk.windowText:")) {
        *value = fuzzReadBack(state.windowText);
        return true;
    }
    // flagOf needs a state it may write to, and this one is const, so the flag is read from a
    // copy.
    FuzzState copy = state;
    for (int word = 0; word < ALPHA_VALUE; word++)
        if (wholeIgnoringCase(k, (std::string("qxsdk.") + words[word] + ":").c_str())) {
            *value = *flagOf(&copy, word) ? "true" : "false";
            return true;
        }
    return false;
}

// Line breaks become spaces before the leading blanks are cut, so a CR LF at the front disappears
// too. Trailing blanks stay, and a value of blanks alone gives an empty string.
std::string fuzzReadBack(const std::string &value)
{
    std::string line;
    for (char c : value)
        line += (c == '\r' || c == '\n') ? ' ' : c;
    size_t at = line.find_first_not_of(" \t");
    return at == std::string::npos ? "" : line.substr(at);
}
