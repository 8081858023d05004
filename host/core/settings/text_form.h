// The forms in which Windows tools write text files, and the text the settings store works on
// in each: a file without a mark (ANSI, or UTF-8 without one) as its bytes; a file with a mark
// (UTF-8, UTF-16 LE or BE) as UTF-8 without the mark. Values cross to the plug-ins in the
// ANSI code page.
#ifndef QX_HOST_TEXT_FORM_H
#define QX_HOST_TEXT_FORM_H

#include <string>

enum TextForm { FORM_BYTES, FORM_UTF8_MARK, FORM_UTF16_LE, FORM_UTF16_BE };

// The form a file's bytes are in, from their mark.
TextForm textFormOf(const std::string &bytes);
// Its name for messages ("UTF-16 LE", ...).
const char *textFormName(TextForm form);

// The bytes as the store's text; false when encoding that text again would not give the same
// bytes (a UTF-16 file of an odd length, or with a half of a surrogate pair): such a file is
// read, but never written.
bool textFromBytes(const std::string &bytes, TextForm form, std::string *text);
// The store's text as bytes of the form, its mark first.
std::string textToBytes(const std::string &text, TextForm form);

// A value of the store's text as a plug-in reads it, and a plug-in's value as the text holds
// it: the same bytes for FORM_BYTES, converted between UTF-8 and the ANSI code page otherwise.
std::string textValueToAnsi(const std::string &value, TextForm form);
std::string textValueFromAnsi(const std::string &value, TextForm form);

#endif
