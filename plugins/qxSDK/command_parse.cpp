/*
 * Reads a command text in place, copying nothing. matchWord moves the cursor past a word,
 * commandArgument then finds what follows, and the two parsers turn that into a value. Neither
 * parser reports bad input: an unknown word toggles the flag, and a text without digits gives 0.
 */
#include "command_parse.h"

#include "text.h"

bool matchWord(CommandCursor *cursor, const char *word)
{
    size_t n = 0;
    while (word[n] != '\0')
        n++;
    if (!equalsIgnoreCaseN(cursor->position, word, n))
        return false;
    // Equal letters are not enough: "useSlitX" begins with "useSlit" but is another word.
    char after = cursor->position[n];
    if (after != '\0' && after != ' ')
        return false;
    cursor->position += n;
    cursor->word = word;
    return true;
}

const char *commandArgument(const CommandCursor *cursor)
{
    const char *argument = cursor->position;
    while (*argument == ' ')
        argument++;
    return argument;
}

bool parseBoolArgument(const char *argument, bool current)
{
    if (equalsIgnoreCase(argument, "true"))
        return true;
    if (equalsIgnoreCase(argument, "false"))
        return false;
    return !current;
}

static bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int32_t parseIntArgument(const char *argument)
{
    const char *p = argument;
    while (isCSpace(*p))
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        // The cap is 2147483648, one past INT32_MAX, so that "-2147483648" still comes out exact.
        if (value > (int64_t)INT32_MAX + 1)
            value = (int64_t)INT32_MAX + 1; // saturated; later digits cannot grow it
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    return (int32_t)value;
}
