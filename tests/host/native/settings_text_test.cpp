// The settings file's text rules, built natively with the host compiler (no Wine): for each
// row, a value written under a key reads back exactly, every other line (comments, other keys,
// blank lines, line endings) is kept byte for byte, and a second write of the same value
// changes nothing. Every bad row is reported, and any fails the run.
#include "settings_text.h"

#include <stdio.h>

#include <string>

struct Row {
    const char *name;
    const char *text;     // the file before the write
    const char *key;
    const char *value;
    const char *expected; // the file after it
};

static const Row rows[] = {
    { "an empty file gains one line",
      "", "store.xpos:", "10", "store.xpos: 10\r\n" },
    { "a value replaces the old one in place",
      "# top\nstore.xpos: 5\nstore.ypos: 7\n", "store.xpos:", "10",
      "# top\nstore.xpos: 10\nstore.ypos: 7\n" },
    { "the key matches in any letter case and takes the caller's spelling",
      "STORE.XPOS:\t5\n", "store.xpos:", "10", "store.xpos: 10\n" },
    { "comments that look like the key are not settings",
      "#store.xpos: 1\n!store.xpos: 2\n", "store.xpos:", "3",
      "#store.xpos: 1\n!store.xpos: 2\nstore.xpos: 3\n" },
    { "CR LF endings and a blank line are kept",
      "a: 1\r\n\r\nstore.ypos: 2\r\nb: 3\r\n", "store.ypos:", "20",
      "a: 1\r\n\r\nstore.ypos: 20\r\nb: 3\r\n" },
    { "a last line without an ending is finished before the new one",
      "a: 1", "store.width:", "80", "a: 1\r\nstore.width: 80\r\n" },
    { "only the first of two matching lines changes",
      "store.height: 1\nstore.height: 2\n", "store.height:", "40",
      "store.height: 40\nstore.height: 2\n" },
    { "a longer key with the same start is another key",
      "store.xposition: 1\n", "store.xpos:", "2", "store.xposition: 1\nstore.xpos: 2\n" },
    { "a text value keeps its inner and trailing spaces",
      "store.text: old\n", "store.text:", "Hello  world ",
      "store.text: Hello  world \n" },
    { "an empty value leaves the bare key",
      "store.text: old\n", "store.text:", "", "store.text:\n" },
    { "lines ended by CR alone are lines: only the key's line changes",
      "a: 1\rstore.xpos: 5\rb: 2\r", "store.xpos:", "10", "a: 1\rstore.xpos: 10\rb: 2\r" },
    { "a new key in a file of CR endings ends in CR",
      "a: 1\rb: 2", "store.ypos:", "7", "a: 1\rb: 2\rstore.ypos: 7\r" },
    { "each line keeps its own ending",
      "a: 1\nstore.xpos: 5\rb: 2\r\nc: 3", "store.xpos:", "6",
      "a: 1\nstore.xpos: 6\rb: 2\r\nc: 3" },
    { "a last line ended by CR alone is whole: the new line follows it",
      "a: 1\r\nb: 2\r", "store.width:", "80", "a: 1\r\nb: 2\rstore.width: 80\r\n" },
    { "a key that cannot be read back is not written",
      "a: 1\n", "no colon", "2", "a: 1\n" },
};

static std::string shown(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return "\"" + out + "\"";
}

// Prints one failed check of a row; answers false for the row's verdict.
static bool fail(const Row &row, const char *what, const std::string &got,
                 const std::string &wanted)
{
    printf("settings text: %s: %s: got %s, expected %s\n", row.name, what, shown(got).c_str(),
           shown(wanted).c_str());
    return false;
}

static bool rowHolds(const Row &row)
{
    bool ok = true;
    std::string once = settingsWithValue(row.text, row.key, row.value);
    if (once != row.expected)
        ok = fail(row, "the file", once, row.expected);
    std::string read;
    if (settingsKeyIsWritable(row.key) &&
        (!settingsFindValue(once, row.key, &read) || read != row.value))
        ok = fail(row, "the value read back", read, row.value);
    std::string twice = settingsWithValue(once, row.key, row.value);
    if (twice != once)
        ok = fail(row, "a second write of the same value", twice, once);
    return ok;
}

int main(void)
{
    int bad = 0;
    for (const Row &row : rows)
        bad += !rowHolds(row);
    printf("settings text: %d rows, %d bad\n", (int)(sizeof rows / sizeof rows[0]), bad);
    return bad != 0;
}
