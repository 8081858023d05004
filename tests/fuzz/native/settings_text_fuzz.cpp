// libFuzzer target for the host's settings-file text, built natively with the sanitizers.
// Input: a key, a NUL, a value, a NUL, then the file's text (which may hold NULs). The target
// looks the key up, writes the value under it and under one of the plug-in's keys, and checks
// the round trip against the file's rules written out here: the value reads back exactly (CR
// and LF become spaces, blanks after the colon are not kept), no line is added but the new
// key's, no other line changes, no other key reads differently, and a second write of the
// same value changes nothing.
// The rules here are an independent copy on purpose, the oracle: nothing is shared with the
// code under test or with the rig (tests/rig/).
#include "settings_text.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#define CHECK(condition)                                                                       \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            fprintf(stderr, "settings_text_fuzz: %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                           \
        }                                                                                      \
    } while (0)

static const char *const pluginKeys[] = {
    "qxsdk.xpos:", "qxsdk.ypos:", "qxsdk.width:", "qxsdk.height:", "qxsdk.alphaEnabled:",
    "qxsdk.alphaValue:", "qxsdk.alwaysOntop:", "qxsdk.alwaysOnTop:", "qxsdk.drawBorder:",
    "qxsdk.snapWindow:", "qxsdk.pluginToggle:", "qxsdk.useSlit:", "qxsdk.windowText:",
};
enum { PLUGIN_KEY_COUNT = sizeof pluginKeys / sizeof pluginKeys[0] };

static char lowered(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

static bool isBlank(char c)
{
    return c == ' ' || c == '\t';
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

// The text cut at each LF; a last piece without one is a line too.
static std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
    return lines;
}

static std::string withoutOneCR(const std::string &line)
{
    return (!line.empty() && line.back() == '\r') ? line.substr(0, line.size() - 1) : line;
}

// Whether a line (its content, the CR of its ending taken off) is a setting of key.
static bool lineHasKey(const std::string &line, const std::string &key)
{
    std::string content = withoutOneCR(line);
    if (content.empty() || content[0] == '#' || content[0] == '!')
        return false;
    size_t colon = content.find(':');
    return colon != std::string::npos && sameIgnoringCase(content.substr(0, colon + 1), key);
}

static int firstLineWithKey(const std::vector<std::string> &lines, const std::string &key)
{
    for (size_t i = 0; i < lines.size(); i++)
        if (lineHasKey(lines[i], key))
            return (int)i;
    return -1;
}

static bool writable(const std::string &key)
{
    if (key.empty() || key[0] == '#' || key[0] == '!')
        return false;
    if (key.find(':') != key.size() - 1)
        return false;
    return key.find_first_of("\r\n") == std::string::npos;
}

// What a written value reads back as.
static std::string readBack(const std::string &value)
{
    std::string line;
    for (char c : value)
        line += (c == '\r' || c == '\n') ? ' ' : c;
    size_t at = 0;
    while (at < line.size() && isBlank(line[at]))
        at++;
    return line.substr(at);
}

// The line a write makes, without its ending.
static std::string writtenLine(const std::string &key, const std::string &value)
{
    std::string line = key;
    if (!value.empty()) {
        line += ' ';
        for (char c : value)
            line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return line;
}

static void checkLookup(const std::string &text, const std::string &key)
{
    std::string value;
    bool found = settingsFindValue(text, key.c_str(), &value);
    std::vector<std::string> lines = linesOf(text);
    int index = firstLineWithKey(lines, key);
    CHECK(found == (index >= 0));
    if (!found)
        return;
    std::string content = withoutOneCR(lines[index]);
    size_t at = key.size();
    while (at < content.size() && isBlank(content[at]))
        at++;
    CHECK(value == content.substr(at));
}

static void checkWrite(const std::string &text, const std::string &key, const std::string &value)
{
    std::string written = settingsWithValue(text, key.c_str(), value.c_str());
    CHECK(settingsKeyIsWritable(key.c_str()) == writable(key));
    if (!writable(key)) {
        CHECK(written == text);
        return;
    }

    std::string back;
    CHECK(settingsFindValue(written, key.c_str(), &back));
    CHECK(back == readBack(value));

    std::vector<std::string> before = linesOf(text);
    std::vector<std::string> after = linesOf(written);
    std::string line = writtenLine(key, value);
    int replaced = firstLineWithKey(before, key);
    if (replaced >= 0) {
        // The first line of the key becomes the new one, keeping its ending; nothing else moves.
        CHECK(after.size() == before.size());
        for (size_t i = 0; i < before.size(); i++) {
            if ((int)i != replaced) {
                CHECK(after[i] == before[i]);
                continue;
            }
            bool crlf = !before[i].empty() && before[i].back() == '\r';
            CHECK(after[i] == line + (crlf ? "\r" : ""));
        }
    } else {
        // One line more, at the end; the old last line may have been given its ending.
        CHECK(after.size() == before.size() + 1);
        for (size_t i = 0; i < before.size(); i++)
            CHECK(withoutOneCR(after[i]) == withoutOneCR(before[i]));
        CHECK(withoutOneCR(after.back()) == line);
        CHECK(written.back() == '\n');
    }

    // Only the key written reads differently.
    for (const char *other : pluginKeys) {
        if (sameIgnoringCase(other, key))
            continue;
        std::string was, now;
        bool hadIt = settingsFindValue(text, other, &was);
        bool hasIt = settingsFindValue(written, other, &now);
        CHECK(hadIt == hasIt && was == now);
    }

    CHECK(settingsWithValue(written, key.c_str(), value.c_str()) == written);
}

static void checkNumber(const std::string &value)
{
    std::string digits = value;
    while (!digits.empty() && isBlank(digits.back()))
        digits.pop_back();
    size_t at = 0;
    bool negative = false;
    if (at < digits.size() && (digits[at] == '+' || digits[at] == '-'))
        negative = digits[at++] == '-';
    bool valid = at < digits.size() && digits.find_first_not_of("0123456789", at) ==
                                           std::string::npos;
    long long expected = 0;
    if (valid)
        for (; at < digits.size(); at++) {
            expected = expected * 10 + (digits[at] - '0');
            if (expected > (long long)INT_MAX + 1)
                expected = (long long)INT_MAX + 1;
        }
    if (negative)
        expected = -expected;
    if (expected > INT_MAX)
        expected = INT_MAX;

    int result = 12345;
    CHECK(settingsParseInt(value, &result) == valid);
    CHECK(result == (valid ? (int)expected : 12345));
    if (valid) {
        char again[16];
        snprintf(again, sizeof again, "%d", result);
        int reread = 0;
        CHECK(settingsParseInt(again, &reread) && reread == result);
    }

    std::string word = digits;
    bool isTrue = sameIgnoringCase(word, "true");
    bool isFalse = sameIgnoringCase(word, "false");
    bool flag = true;
    CHECK(settingsParseBool(value, &flag) == (isTrue || isFalse));
    CHECK(flag == (isTrue || !isFalse));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = (const char *)data;
    const char *keyEnd = (const char *)memchr(bytes, 0, size);
    std::string key(bytes, keyEnd ? keyEnd : bytes + size);
    std::string value, text;
    if (keyEnd) {
        const char *valueStart = keyEnd + 1;
        size_t left = size - (size_t)(valueStart - bytes);
        const char *valueEnd = (const char *)memchr(valueStart, 0, left);
        value.assign(valueStart, valueEnd ? valueEnd : valueStart + left);
        if (valueEnd)
            text.assign(valueEnd + 1, bytes + size);
    }

    checkLookup(text, key);
    checkWrite(text, key, value);
    // One of the plug-in's own keys too, picked by the input, in the letter case given.
    const char *pluginKey = pluginKeys[(text.size() + value.size()) % PLUGIN_KEY_COUNT];
    checkLookup(text, pluginKey);
    checkWrite(text, pluginKey, value);
    checkNumber(value);
    return 0;
}
