// Small text helpers of the host: bounded copies, case-insensitive comparison (ASCII letters
// only, as the settings keys and command texts are ASCII) and reading integers. No Windows
// headers here: the settings text rules build natively with them. The names say "host" so
// that they can be linked with the plug-in's own text helpers (plugins/qxSDK/text.h).
#ifndef QX_HOST_TEXT_H
#define QX_HOST_TEXT_H

#include <stddef.h>

// Copies at most size - 1 bytes and always terminates; a null source gives an empty text.
void hostCopyText(char *dest, size_t size, const char *source);
// The same, reading at most sourceMax bytes of a source that may lack its NUL.
void hostCopyTextN(char *dest, size_t size, const char *source, size_t sourceMax);
// Appends within size; the result stays terminated. Returns false when something was cut.
bool hostAppendText(char *dest, size_t size, const char *source);

char hostAsciiLower(char c);
bool hostEqualsIgnoreCase(const char *a, const char *b);

// The host's one integer reading: an optional sign and decimal digits, the whole of
// text[0, length) and nothing else. The number saturates at the int range; *fits (when not
// null) says whether it was within that range. False, with *value left alone, for anything
// else.
bool hostParseInt(const char *text, size_t length, int *value, bool *fits);
// Strict integer text, as hostParseInt reads it, within [minimum, maximum].
bool hostParseIntInRange(const char *text, int minimum, int maximum, int *value);

#endif
