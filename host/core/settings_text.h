// The settings file's lines as plain text: finding a key's value, setting it, and reading a
// value as a number or a boolean. No file access and no Windows headers here, so the same code
// builds natively for fuzzing. The rules are written out at the top of settings_text.cpp.
#ifndef QX_HOST_SETTINGS_TEXT_H
#define QX_HOST_SETTINGS_TEXT_H

#include <string>

// The value of the first setting line whose key matches; false when no line does.
bool settingsFindValue(const std::string &text, const char *key, std::string *value);

// Whether a write under key could be read back: its first colon is its last character, it
// does not start as a comment and holds no line break.
bool settingsKeyIsWritable(const char *key);

// The text with the setting under key set to value: the first matching line is replaced by
// the key in the caller's spelling and the value, or a line is appended. Every other byte of
// the text is kept. A key that is not writable leaves the text as it is.
std::string settingsWithValue(const std::string &text, const char *key, const char *value);

// What a read gets back after a write of value: its CR and LF as spaces, its leading blanks
// gone.
std::string settingsValueAsRead(const char *value);

// Optional sign and decimal digits, saturating at the int range (hostParseInt); true or false
// in any letter case. Trailing blanks are allowed; anything else answers false and leaves
// *result alone.
bool settingsParseInt(const std::string &value, int *result);
bool settingsParseBool(const std::string &value, bool *result);

#endif
