// The settings files' line rules, which the settings store (settings_store.cpp) and the style
// file follow:
// - One setting per line: "key: value". Lines end with CR LF, LF or CR alone (files as
//   Windows tools write them), and each line keeps its own ending.
// - The key is the line's text up to and including its first colon. Keys are compared without
//   regard to the case of ASCII letters, so a value written under "qxsdk.alwaysOnTop:" is what
//   a read of "qxsdk.alwaysOntop:" gets. Nothing is trimmed from a key.
// - The value is the rest of the line after the colon and the blanks (spaces, tabs) that follow
//   it, without the line ending. Nothing else is trimmed: a written value reads back exactly,
//   trailing spaces included; leading blanks of a value are not kept.
// - Lines that start with '#' or '!' are comments; lines without a colon are kept and ignored.
// - Where a key appears twice the first line counts, and it is the one a write replaces, with
//   the key in the writer's spelling. A write of a new key appends a line (ending like the
//   file's first line, CR LF in a file without one). Every other byte and line is kept.
// - A CR followed by LF is one ending; a CR alone ends a line as LF does.
// - A written value's CR and LF become spaces: a value can never add a line. An empty value is
//   written as the bare key.
// - A key that could never be read back (no colon at its end, a colon before it, a line break,
//   or a leading '#' or '!') is not written.
// - A number is an optional sign and decimal digits, saturating at the int range (hostParseInt);
//   a boolean is true or false in any letter case; both allow trailing blanks.
#include "settings_text.h"

#include "host_text.h"

#include <string.h>

namespace {

struct Line {
    size_t begin;
    size_t contentEnd; // where the line ending (CR LF, LF or CR) starts
    size_t next;       // the start of the following line, or the text's size
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

Line lineAt(const std::string &text, size_t begin)
{
    Line line;
    line.begin = begin;
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) {
        line.contentEnd = line.next = text.size();
        return line;
    }
    line.contentEnd = end;
    line.next = end + 1;
    if (text[end] == '\r' && line.next < text.size() && text[line.next] == '\n')
        line.next++;
    return line;
}

// Where the key of the line ends (just after its first colon), or 0 for a comment or a line
// without a colon.
size_t keyEnd(const std::string &text, const Line &line)
{
    if (line.begin == line.contentEnd)
        return 0;
    char first = text[line.begin];
    if (first == '#' || first == '!')
        return 0;
    const char *start = text.data() + line.begin;
    const void *colon = memchr(start, ':', line.contentEnd - line.begin);
    return colon ? (size_t)((const char *)colon - text.data()) + 1 : 0;
}

bool lineHasKey(const std::string &text, const Line &line, const char *key, size_t keyLength)
{
    size_t end = keyEnd(text, line);
    if (!end || end - line.begin != keyLength)
        return false;
    for (size_t i = 0; i < keyLength; i++)
        if (hostAsciiLower(text[line.begin + i]) != hostAsciiLower(key[i]))
            return false;
    return true;
}

// The first line holding key; its begin is npos when there is none.
Line findLine(const std::string &text, const char *key)
{
    size_t keyLength = strlen(key);
    for (size_t at = 0; at < text.size();) {
        Line line = lineAt(text, at);
        if (lineHasKey(text, line, key, keyLength))
            return line;
        at = line.next;
    }
    Line none = { std::string::npos, 0, 0 };
    return none;
}

// The line ending new lines get: that of the text's first line, CR LF for a text without one.
const char *lineEndingOf(const std::string &text)
{
    size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos)
        return "\r\n";
    if (text[end] == '\n')
        return "\n";
    return (end + 1 < text.size() && text[end + 1] == '\n') ? "\r\n" : "\r";
}

std::string settingLine(const char *key, const char *value)
{
    std::string line = key;
    if (value && *value) {
        line += ' ';
        for (const char *p = value; *p; p++)
            line += (*p == '\r' || *p == '\n') ? ' ' : *p; // a value never adds a line
    }
    return line;
}

size_t withoutTrailingBlanks(const std::string &value)
{
    size_t n = value.size();
    while (n > 0 && isBlank(value[n - 1]))
        n--;
    return n;
}

} // namespace

bool settingsFindValue(const std::string &text, const char *key, std::string *value)
{
    if (!key)
        return false;
    Line line = findLine(text, key);
    if (line.begin == std::string::npos)
        return false;
    size_t at = line.begin + strlen(key);
    while (at < line.contentEnd && isBlank(text[at]))
        at++;
    if (value)
        value->assign(text, at, line.contentEnd - at);
    return true;
}

bool settingsKeyIsWritable(const char *key)
{
    if (!key || !*key || key[0] == '#' || key[0] == '!')
        return false;
    const char *colon = strchr(key, ':');
    if (!colon || colon[1] != '\0')
        return false;
    return !strpbrk(key, "\r\n");
}

std::string settingsWithValue(const std::string &text, const char *key, const char *value)
{
    if (!settingsKeyIsWritable(key))
        return text;
    std::string line = settingLine(key, value);
    Line found = findLine(text, key);
    if (found.begin != std::string::npos) {
        std::string result = text;
        result.replace(found.begin, found.contentEnd - found.begin, line);
        return result;
    }
    std::string result = text;
    const char *ending = lineEndingOf(text);
    if (!result.empty() && result.back() != '\n' && result.back() != '\r')
        result += ending; // finish the last line first
    result += line;
    result += ending;
    return result;
}

std::string settingsValueAsRead(const char *value)
{
    std::string read;
    settingsFindValue(settingLine(":", value), ":", &read);
    return read;
}

bool settingsParseInt(const std::string &value, int *result)
{
    return hostParseInt(value.data(), withoutTrailingBlanks(value), result, NULL);
}

bool settingsParseBool(const std::string &value, bool *result)
{
    std::string word(value, 0, withoutTrailingBlanks(value));
    for (char &c : word)
        c = hostAsciiLower(c);
    if (word != "true" && word != "false")
        return false;
    if (result)
        *result = word == "true";
    return true;
}
