// libFuzzer target for the plug-in's command parsing, built natively with the sanitizers.
// It takes a command text the way the HOST_MSG_COMMAND handler does (the host-wide texts, the
// prefix, the word table in order, the argument read as a boolean, a number or a text copied
// into the window text's 100 bytes) and checks each step against rules written out here.
// The rules here are an independent copy on purpose, the oracle: nothing is shared with the
// code under test or with the rig (tests/rig/).
#include "command_parse.h"
#include "text.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#define CHECK(condition)                                                                      \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            fprintf(stderr, "command_parse_fuzz: %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                          \
        }                                                                                     \
    } while (0)

enum { WINDOW_TEXT_BYTES = 100, KEY_BYTES = 64 };

// The words in the order the handler tries them.
static const char *const commandWords[] = {
    "useSlit", "alwaysOnTop", "drawBorder", "snapWindow", "pluginToggle",
    "alphaEnabled", "alphaValue", "windowText", "editRC", "About",
};

static char lowered(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

static bool sameIgnoringCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lowered(a[i]) != lowered(b[i]))
            return false;
    return true;
}

// atoi's reading (C-locale white space, a sign, digits), held to the 32-bit range.
static int32_t expectedNumber(const char *argument)
{
    errno = 0;
    long long value = strtoll(argument, NULL, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return (int32_t)value;
}

static void checkArgument(const CommandCursor &cursor, const char *end)
{
    const char *argument = commandArgument(&cursor);
    CHECK(argument >= cursor.position && argument <= end);
    for (const char *p = cursor.position; p < argument; p++)
        CHECK(*p == ' ');
    CHECK(*argument != ' ');

    std::string text(argument);
    bool isTrue = sameIgnoringCase(text, "true");
    bool isFalse = sameIgnoringCase(text, "false");
    for (bool current : { false, true })
        CHECK(parseBoolArgument(argument, current) == (isTrue ? true : isFalse ? false : !current));

    CHECK(parseIntArgument(argument) == expectedNumber(argument));

    // The window text gets its own allocation, so a byte written past it is caught.
    char *windowText = new char[WINDOW_TEXT_BYTES];
    size_t copied = copyText(windowText, WINDOW_TEXT_BYTES, argument);
    size_t expected = text.size() < WINDOW_TEXT_BYTES - 1 ? text.size() : WINDOW_TEXT_BYTES - 1;
    CHECK(copied == expected);
    CHECK(windowText[copied] == '\0');
    CHECK(memcmp(windowText, argument, copied) == 0);
    delete[] windowText;
}

static void checkKey(const char *word)
{
    char key[KEY_BYTES];
    formatText(key, sizeof key, "%s%s:", "qxsdk.", word);
    CHECK(std::string(key) == std::string("qxsdk.") + word + ":");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The text as a message brings it: up to its NUL, in a buffer of exactly that size.
    size_t length = 0;
    while (length < size && data[length] != 0)
        length++;
    char *text = new char[length + 1];
    memcpy(text, data, length);
    text[length] = '\0';
    const char *end = text + length;
    std::string whole(text);

    CHECK(equalsIgnoreCase(text, "@QXShowPlugins") == sameIgnoringCase(whole, "@QXShowPlugins"));
    CHECK(equalsIgnoreCase(text, "@QXHidePlugins") == sameIgnoringCase(whole, "@QXHidePlugins"));

    bool prefixed = equalsIgnoreCaseN(text, COMMAND_PREFIX, COMMAND_PREFIX_LEN);
    CHECK(prefixed == sameIgnoringCase(whole.substr(0, COMMAND_PREFIX_LEN), COMMAND_PREFIX));
    if (prefixed) {
        CommandCursor cursor = { text + COMMAND_PREFIX_LEN, NULL };
        for (const char *word : commandWords) {
            CommandCursor before = cursor;
            std::string rest(cursor.position);
            size_t n = strlen(word);
            bool expected = rest.size() >= n && sameIgnoringCase(rest.substr(0, n), word) &&
                            (rest.size() == n || rest[n] == ' ');
            bool matched = matchWord(&cursor, word);
            CHECK(matched == expected);
            CHECK(cursor.position <= end);
            if (!matched) {
                CHECK(cursor.position == before.position && cursor.word == before.word);
                continue;
            }
            CHECK(cursor.position == before.position + n);
            CHECK(*cursor.position == '\0' || *cursor.position == ' ');
            CHECK(cursor.word == word);
            checkKey(cursor.word);
            checkArgument(cursor, end);
            break;
        }
    }
    delete[] text;
    return 0;
}
