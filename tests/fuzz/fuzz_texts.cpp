/*
 * Turns a seed and an index into one text, so a single text can be made again without the ones
 * before it. fuzzText sets up a Random from the two numbers; a fifth of the texts are raw bytes,
 * and the rest come from realCommand, which joins prefix, word, separator and argumentFor, with
 * about a third of them then damaged by mutate. The helpers all draw from that one Random, so
 * adding or removing a draw changes the texts a seed gives. escapedText makes a text printable for
 * reports.
 */
#include "fuzz_texts.h"

#include <stdio.h>
#include <string.h>

namespace {

// splitmix64: small, fast, and the same on both architectures.
struct Random {
    uint64_t state;
};

// The state moves by a fixed step and wraps at 64 bits; the mixing works on z alone and never
// feeds back into it.
uint64_t nextRandom(Random *random)
{
    uint64_t z = (random->state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Gives 0 to n - 1; n must not be 0, since it is the divisor.
uint32_t below(Random *random, uint32_t n)
{
    return (uint32_t)(nextRandom(random) % n);
}

bool chance(Random *random, uint32_t percent)
{
    return below(random, 100) < percent;
}

template <size_t N>
const char *pick(Random *random, const char *const (&choices)[N])
{
    return choices[below(random, (uint32_t)N)];
}

// The plug-in's words in table order: 0-5 take a boolean, 6 a number, 7 a text, 8-9 act.
const char *const commandWords[] = {
    "useSlit", "alwaysOnTop", "drawBorder", "snapWindow", "pluginToggle",
    "alphaEnabled", "alphaValue", "windowText", "editRC", "About",
};
const char *const hostTexts[] = { "@QXShowPlugins", "@QXHidePlugins" };
// By the model's rules " true" sets the flag, as leading spaces are skipped, while "true " toggles
// it. The last entry starts with 't' with its top bit set, 0x74 turned into 0xF4.
const char *const boolArguments[] = {
    "true", "false", "TRUE", "False", "tRuE", "yes", "no", "1", "0", "true ", "false\t",
    "truex", " true", "t", "", "true false", "\xf4rue",
};
// Values on both sides of the int limits, and forms where atoi stops early. "\xa0" is a literal of
// its own because the hex escape would otherwise take in the 3.
const char *const numberArguments[] = {
    "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296", "-0", "+12",
    "12abc", "-", "+", "", "0x1F", "99999999999999999999999", "\t\n\v\f\r 7", " -5 ", "255",
    "256", ("\xa0" "3"), "--4", "1e3",
};
const char *const blankRuns[] = { "\t", "\r", "\n", "\r\n", " \t", "\v", "\f" };

// 1 to 255, never 0: a zero byte would end the text early where it is read as a C string.
char randomByte(Random *random)
{
    return (char)(1 + below(random, 255));
}

std::string randomBytes(Random *random, size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < length; i++)
        bytes += randomByte(random);
    return bytes;
}

// Mostly short, now and then long: most texts stay near real commands in size.
size_t randomLength(Random *random)
{
    // Seven in ten give 0 to 32, two in ten 33 to 300, and the last 301 to FUZZ_TEXT_MAX
    // inclusive.
    uint32_t kind = below(random, 10);
    if (kind < 7)
        return below(random, 33);
    if (kind < 9)
        return 33 + below(random, 268);
    return 301 + below(random, FUZZ_TEXT_MAX - 300);
}

// All capitals, all small letters, or letters flipped at random.
void mangleCase(Random *random, std::string *text)
{
    uint32_t how = below(random, 3);
    for (char &c : *text) {
        // Bit 0x20 separates the cases of ASCII letters only; on other characters it would do
        // damage, turning '.' (0x2E) into 0x0E.
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter)
            continue;
        if (how == 0)
            c = (char)(c & ~0x20);
        else if (how == 1)
            c = (char)(c | 0x20);
        else if (chance(random, 50))
            c = (char)(c ^ 0x20);
    }
}

// Mostly the one space a real command has; now and then none, more, or other blanks.
std::string separator(Random *random)
{
    // Cases 14 to 18 have one chance in twenty each; the other fifteen values give the single
    // space.
    switch (below(random, 20)) {
    case 14: return "";
    case 15: return std::string(2 + below(random, 4), ' ');
    case 16: return pick(random, blankRuns);
    case 17: {
        std::string mixed;
        for (uint32_t n = 1 + below(random, 4); n > 0; n--)
            mixed += " \t\r\n"[below(random, 4)];
        return mixed;
    }
    case 18: return std::string(" ") + randomByte(random);
    default: return " ";
    }
}

std::string numberArgument(Random *random)
{
    char number[32];
    switch (below(random, 5)) {
    case 0:
        snprintf(number, sizeof number, "%u", below(random, 256));
        return number;
    case 1:
        snprintf(number, sizeof number, "-%u", below(random, 100000));
        return number;
    case 2: {
        std::string digits;
        // Up to 25 digits, more than 64 bits can hold, so a reader's overflow handling is reached.
        for (uint32_t n = 1 + below(random, 25); n > 0; n--)
            digits += (char)('0' + below(random, 10));
        return digits;
    }
    default:
        return pick(random, numberArguments);
    }
}

// Words, or raw bytes; lengths around the window text's 99 characters and far beyond.
std::string textArgument(Random *random)
{
    // Lengths of the argument alone. After "@qxSDK.windowText ", 18 characters, an argument of
    // 1023 makes a text of 1041, above FUZZ_COMMAND_MAX, which the model ignores.
    static const size_t edges[] = { 0, 1, 98, 99, 100, 101, 259, 260, 1023, 1024, 3990 };
    size_t length = chance(random, 30) ? edges[below(random, sizeof edges / sizeof edges[0])]
                                       : randomLength(random);
    if (chance(random, 30))
        return randomBytes(random, length);
    std::string text;
    while (text.size() < length) {
        uint32_t kind = below(random, 12);
        if (kind == 0)
            text += pick(random, blankRuns);
        else if (kind == 1)
            text += "  ";
        else if (kind == 2)
            text += (char)(0x80 + below(random, 128));
        else
            text += (char)('a' + below(random, 26));
        if (chance(random, 15))
            text += ' ';
    }
    // A round can add up to three characters, so the loop may overshoot; this cuts the text to the
    // exact length.
    text.resize(length);
    return text;
}

// Four in five arguments suit their word; otherwise the kind is drawn afresh, so a boolean command
// may get a number or a long text. Words 8 and 9, which take no argument, get text or up to 15 raw
// bytes.
std::string argumentFor(Random *random, uint32_t word)
{
    uint32_t kind = chance(random, 80) ? word : below(random, 10);
    if (kind <= 5)
        return pick(random, boolArguments);
    if (kind == 6)
        return numberArgument(random);
    if (kind == 7 || chance(random, 50))
        return textArgument(random);
    return randomBytes(random, below(random, 16));
}

std::string prefix(Random *random)
{
    std::string text = "@qxSDK.";
    if (chance(random, 30))
        mangleCase(random, &text);
    if (chance(random, 8)) {
        size_t at = below(random, (uint32_t)text.size());
        if (chance(random, 50))
            text.erase(at, 1);
        else
            text[at] = randomByte(random);
    }
    return text;
}

std::string word(Random *random, uint32_t *index)
{
    *index = below(random, 10);
    std::string text = commandWords[*index];
    if (chance(random, 20))
        mangleCase(random, &text);
    // Adds a capital, drops the last letter, or inserts a byte somewhere before the last letter.
    // The index still names the undamaged word, so argumentFor picks to suit that one.
    if (chance(random, 12)) {
        switch (below(random, 3)) {
        case 0:  text += (char)('A' + below(random, 26)); break;
        case 1:  text.erase(text.size() - 1); break;
        default: text.insert(below(random, (uint32_t)text.size()), 1, randomByte(random)); break;
        }
    }
    return text;
}

std::string realCommand(Random *random)
{
    if (chance(random, 8)) {
        std::string text = pick(random, hostTexts);
        if (chance(random, 30))
            mangleCase(random, &text);
        // A trailing blank breaks the whole-text match in fuzzApplyText, so the text must then
        // have no effect.
        if (chance(random, 10))
            text += pick(random, blankRuns);
        return text;
    }
    uint32_t index = 0;
    // word fills index here, before argumentFor reads it below.
    std::string text = prefix(random) + word(random, &index);
    if (chance(random, 20))
        return text; // as a menu item sends it
    return text + separator(random) + argumentFor(random, index);
}

void mutate(Random *random, std::string *text)
{
    for (uint32_t n = 1 + below(random, 3); n > 0; n--) {
        // Drawn from the current size in each round, as the last edit may have changed it. It may
        // equal the size, which is valid for insert and resize; the edits of an existing character
        // test for it, and that also covers an empty text.
        uint32_t at = below(random, (uint32_t)text->size() + 1);
        switch (below(random, 7)) {
        case 0:
            if (at < text->size())
                (*text)[at] = randomByte(random);
            break;
        case 1:
            text->insert(at, 1, randomByte(random));
            break;
        case 2:
            if (at < text->size())
                text->erase(at, 1);
            break;
        case 3:
            text->insert(at, pick(random, blankRuns));
            break;
        case 4: {
            size_t length = below(random, (uint32_t)(text->size() - at) + 1);
            std::string slice = text->substr(at, length);
            // Up to 63 extra copies: a slice of 4 characters can add 252. The growth is not
            // limited here; fuzzText cuts the result.
            for (uint32_t copies = below(random, 64); copies > 0; copies--)
                text->insert(at, slice);
            break;
        }
        case 5:
            text->resize(at);
            break;
        default:
            if (at < text->size())
                (*text)[at] = (char)((*text)[at] ^ 0x20);
            // Flipping 0x20 in a space gives a zero byte, so it is turned back into a space.
            if (at < text->size() && (*text)[at] == '\0')
                (*text)[at] = ' ';
            break;
        }
    }
}

} // namespace

std::string fuzzText(uint64_t seed, uint32_t index)
{
    // The index is shifted up and its low bit set, 5 becoming 11, so within one seed each index
    // starts from a different state.
    Random random = { seed * 0xD1B54A32D192ED03ull ^ ((uint64_t)index << 1 | 1) };
    nextRandom(&random);
    std::string text;
    if (chance(&random, 20)) {
        text = randomBytes(&random, randomLength(&random));
    } else {
        text = realCommand(&random);
        if (chance(&random, 35))
            mutate(&random, &text);
    }
    // Both a long argument behind its command and the copies made by mutate can pass the limit.
    if (text.size() > FUZZ_TEXT_MAX)
        text.resize(FUZZ_TEXT_MAX);
    return text;
}

// The limit counts characters of text, not of output: 160 bytes can become 640 characters plus the
// dots. A backslash is escaped too, so a typed \x41 cannot be mistaken for an escaped byte.
std::string escapedText(const std::string &text, size_t limit)
{
    std::string escaped;
    for (size_t i = 0; i < text.size() && i < limit; i++) {
        // Without the unsigned type a byte such as 0xF4 could be widened as a negative number and
        // print as FFFFFFF4.
        unsigned char c = (unsigned char)text[i];
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += (char)c;
        } else if (c >= 0x20 && c < 0x7F) {
            escaped += (char)c;
        } else {
            char code[8];
            snprintf(code, sizeof code, "\\x%02X", c);
            escaped += code;
        }
    }
    if (text.size() > limit)
        escaped += "...";
    return escaped;
}
