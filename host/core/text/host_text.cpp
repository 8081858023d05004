/*
 * Copies and appends text in fixed-size buffers, compares text without regard to ASCII case, and
 * parses decimal integers. Copying and appending both end in hostCopyTextN, which cuts what does
 * not fit and terminates the result. hostParseIntInRange accepts only what hostParseInt reports as
 * fitting an int.
 */
#include "host_text.h"

#include <limits.h>
#include <string.h>

void hostCopyText(char *dest, size_t size, const char *source)
{
    hostCopyTextN(dest, size, source, (size_t)-1);
}

void hostCopyTextN(char *dest, size_t size, const char *source, size_t sourceMax)
{
    if (!dest || size == 0)
        return;
    size_t n = 0;
    // sourceMax is checked before source[n] is read, so a source without a NUL is not read beyond
    // it.
    if (source)
        while (n + 1 < size && n < sourceMax && source[n])
            n++;
    if (n)
        memcpy(dest, source, n);
    dest[n] = '\0';
}

bool hostAppendText(char *dest, size_t size, const char *source)
{
    if (!dest || size == 0)
        return false;
    // At most size - 1, which leaves room for the NUL even when dest held none.
    size_t used = strnlen(dest, size - 1);
    hostCopyText(dest + used, size - used, source);
    return !source || strlen(source) < size - used;
}

char hostAsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

bool hostEqualsIgnoreCase(const char *a, const char *b)
{
    if (!a || !b)
        return a == b;
    while (*a && hostAsciiLower(*a) == hostAsciiLower(*b)) {
        a++;
        b++;
    }
    return hostAsciiLower(*a) == hostAsciiLower(*b);
}

bool hostParseInt(const char *text, size_t length, int *value, bool *fits)
{
    if (!text)
        return false;
    size_t at = 0;
    bool negative = false;
    if (at < length && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at == length)
        return false;
    long long number = 0; // held within one step beyond the int range while digits come
    bool within = true;
    for (; at < length; at++) {
        char c = text[at];
        if (c < '0' || c > '9')
            return false;
        // Negative digits are subtracted, so -2147483648 is reached within the range, while
        // 2147483648 is held at INT_MAX and the digits after it are still checked.
        number = number * 10 + (negative ? -(c - '0') : (c - '0'));
        if (number > INT_MAX) {
            number = INT_MAX;
            within = false;
        } else if (number < INT_MIN) {
            number = INT_MIN;
            within = false;
        }
    }
    if (value)
        *value = (int)number;
    if (fits)
        *fits = within;
    return true;
}

bool hostParseIntInRange(const char *text, int minimum, int maximum, int *value)
{
    int number;
    bool fits;
    if (!text || !hostParseInt(text, strlen(text), &number, &fits) || !fits ||
        number < minimum || number > maximum)
        return false;
    *value = number;
    return true;
}
