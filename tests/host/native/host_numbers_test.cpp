// The host's one integer reading, built natively with the host compiler (no Wine), as its two
// users take it: a menu's int answer (hostParseIntInRange: the whole text, within the item's
// range, nothing cut to fit) and a settings value (settingsParseInt: trailing blanks allowed,
// saturating at the int range). Every bad row is reported, and any fails the run.
#include "host_text.h"
#include "settings_text.h"

#include <limits.h>
#include <stdio.h>

#include <string>

enum { NO = INT_MIN + 7 }; // stands for "not taken" in the table

struct Row {
    const char *text;
    int         inRange;  // hostParseIntInRange(text, -100, 100), or NO
    int         setting;  // settingsParseInt(text), or NO
};

static const Row rows[] = {
    { "42", 42, 42 },
    { "+7", 7, 7 },
    { "-100", -100, -100 },
    { "101", NO, 101 },             // a setting has no range
    { "0042", 42, 42 },
    { "", NO, NO },
    { "-", NO, NO },
    { "+", NO, NO },
    { "12 ", NO, 12 },              // trailing blanks: a setting's line may end in them
    { "12\t", NO, 12 },
    { " 12", NO, NO },              // leading ones never: the store drops them itself
    { "1 2", NO, NO },
    { "12a", NO, NO },
    { "0x10", NO, NO },
    { "--1", NO, NO },
    { "2147483647", NO, INT_MAX },
    { "2147483648", NO, INT_MAX },  // beyond the range: a setting saturates
    { "-2147483648", NO, INT_MIN },
    { "-99999999999999999999", NO, INT_MIN },
};

// The whole int range, where saturation must not let a number past the end in.
struct WideRow {
    const char *text;
    int         expected; // hostParseIntInRange(text, INT_MIN, INT_MAX), or NO
};

static const WideRow wideRows[] = {
    { "2147483647", INT_MAX },
    { "-2147483648", INT_MIN },
    { "2147483648", NO },
    { "-2147483649", NO },
    { "99999999999999999999", NO },
};

static bool check(const char *what, const char *text, int got, int wanted)
{
    if (got == wanted)
        return true;
    printf("host numbers: %s of \"%s\": got %d, expected %d (%d: not taken)\n", what, text, got,
           wanted, NO);
    return false;
}

int main(void)
{
    int bad = 0, count = 0;
    for (const Row &row : rows) {
        int value = NO;
        if (!hostParseIntInRange(row.text, -100, 100, &value))
            value = NO;
        bad += !check("a menu answer", row.text, value, row.inRange);
        value = NO;
        if (!settingsParseInt(row.text, &value))
            value = NO;
        bad += !check("a setting", row.text, value, row.setting);
        count++;
    }
    for (const WideRow &row : wideRows) {
        int value = NO;
        if (!hostParseIntInRange(row.text, INT_MIN, INT_MAX, &value))
            value = NO;
        bad += !check("an answer over the whole range", row.text, value, row.expected);
        count++;
    }
    printf("host numbers: %d rows, %d bad\n", count, bad);
    return bad != 0;
}
