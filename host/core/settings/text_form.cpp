/*
 * Recognises a text file's encoding by its leading bytes and converts between those bytes and the
 * text the store edits. The form that textFormOf returns has to accompany the text through every
 * later call, since the converted text no longer shows it. UTF-16 goes through Windows wide
 * strings in both directions, and textFromBytes encodes its own result again to find out whether
 * anything was lost.
 */
#include "settings/text_form.h"

#include <windows.h>

static const char UTF8_MARK[] = "\xEF\xBB\xBF";

static bool startsWith(const std::string &bytes, const char *mark, size_t length)
{
    return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
}

TextForm textFormOf(const std::string &bytes)
{
    if (startsWith(bytes, UTF8_MARK, 3))
        return FORM_UTF8_MARK;
    if (startsWith(bytes, "\xFF\xFE", 2))
        return FORM_UTF16_LE;
    if (startsWith(bytes, "\xFE\xFF", 2))
        return FORM_UTF16_BE;
    // Also the answer for an empty file or a mark cut short, such as EF BB alone.
    return FORM_BYTES;
}

const char *textFormName(TextForm form)
{
    switch (form) {
    case FORM_UTF8_MARK: return "UTF-8 with a byte-order mark";
    case FORM_UTF16_LE:  return "UTF-16 LE";
    case FORM_UTF16_BE:  return "UTF-16 BE";
    default:             return "ANSI";
    }
}

static std::wstring wideFrom(const std::string &text, UINT codePage)
{
    // The Windows call fails on a length of zero, so empty text is answered here.
    if (text.empty())
        return std::wstring();
    // This call only measures; the second one fills the buffer. A failure gives 0 and so an empty
    // string.
    int n = MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), &wide[0], n);
    return wide;
}

static std::string narrowFrom(const std::wstring &wide, UINT codePage)
{
    if (wide.empty())
        return std::string();
    int n = WideCharToMultiByte(codePage, 0, wide.data(), (int)wide.size(), NULL, 0, NULL, NULL);
    std::string text(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, wide.data(), (int)wide.size(), &text[0], n, NULL, NULL);
    return text;
}

bool textFromBytes(const std::string &bytes, TextForm form, std::string *text)
{
    if (form == FORM_BYTES) {
        *text = bytes;
        return true;
    }
    // Needs bytes that begin with the mark: assign throws when there are fewer than three.
    if (form == FORM_UTF8_MARK) {
        text->assign(bytes, 3, std::string::npos); // kept as bytes: nothing to lose
        return true;
    }
    std::wstring wide;
    bool bigEnd = form == FORM_UTF16_BE;
    // Starts after the two-byte mark. An odd last byte is dropped, so the comparison at the end
    // fails. In FORM_UTF16_LE the bytes 41 00 give 0x0041.
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        unsigned char first = (unsigned char)bytes[at], second = (unsigned char)bytes[at + 1];
        wide += (wchar_t)(bigEnd ? (first << 8 | second) : (second << 8 | first));
    }
    *text = narrowFrom(wide, CP_UTF8);
    return textToBytes(*text, form) == bytes;
}

std::string textToBytes(const std::string &text, TextForm form)
{
    if (form == FORM_BYTES)
        return text;
    if (form == FORM_UTF8_MARK)
        return UTF8_MARK + text;
    std::wstring wide = wideFrom(text, CP_UTF8);
    bool bigEnd = form == FORM_UTF16_BE;
    std::string bytes = bigEnd ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : wide) {
        char high = (char)((c >> 8) & 0xFF), low = (char)(c & 0xFF);
        bytes += bigEnd ? high : low;
        bytes += bigEnd ? low : high;
    }
    return bytes;
}

std::string textValueToAnsi(const std::string &value, TextForm form)
{
    return form == FORM_BYTES ? value : narrowFrom(wideFrom(value, CP_UTF8), CP_ACP);
}

std::string textValueFromAnsi(const std::string &value, TextForm form)
{
    return form == FORM_BYTES ? value : narrowFrom(wideFrom(value, CP_ACP), CP_UTF8);
}
