/*
 * Formats a host call as one line of text and writes it to stderr, walking the signature and the
 * variable arguments in step. The put functions append to a fixed TraceLine, which drops what does
 * not fit. Apart from tracing, the same calls serve a watch that keeps the path given to a
 * settings function: hostWatchSettingsFile starts it, and hostWatchedSettingsFile ends it and
 * gives the path.
 */
#include "trace.h"

#include "host_program.h"
#include "host_text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

enum { TRACE_TEXT_SHOWN = 120 }; // characters of a text argument shown before "..."

struct TraceLine {
    char   text[1024];
    size_t length;
};

static void put(TraceLine *line, const char *text)
{
    // One byte stays free for the line feed.
    while (*text && line->length + 2 < sizeof line->text)
        line->text[line->length++] = *text++;
    line->text[line->length] = '\0';
}

static void putText(TraceLine *line, const char *text)
{
    if (!text) {
        put(line, "NULL");
        return;
    }
    put(line, "\"");
    size_t shown = 0;
    for (; text[shown] && shown < TRACE_TEXT_SHOWN; shown++) {
        // Unsigned, so that bytes above 0x7F do not turn negative and pass for control characters.
        unsigned char c = (unsigned char)text[shown];
        char piece[8];
        if (c == '"' || c == '\\')
            snprintf(piece, sizeof piece, "\\%c", c);
        else if (c < 0x20 || c == 0x7F)
            snprintf(piece, sizeof piece, "\\x%02X", c);
        else
            snprintf(piece, sizeof piece, "%c", c);
        put(line, piece);
    }
    // A character left over means the text was cut: 120 characters end in a plain quote, 121 in a
    // quote and dots.
    put(line, text[shown] ? "\"..." : "\"");
}

static void putPointer(TraceLine *line, const void *pointer)
{
    char number[32];
    snprintf(number, sizeof number, "%p", pointer);
    put(line, pointer ? number : "NULL");
}

static void putRect(TraceLine *line, const RECT *rect)
{
    char area[80] = "NULL";
    if (rect)
        snprintf(area, sizeof area, "{%ld, %ld, %ld, %ld}", (long)rect->left, (long)rect->top,
                 (long)rect->right, (long)rect->bottom);
    put(line, area);
}

// One argument of the kind letter names; false for a letter that names none.
static bool putArgument(TraceLine *line, char kind, va_list *arguments)
{
    // The list comes by pointer so that each va_arg moves the caller's position on to the next
    // argument.
    char number[32];
    switch (kind) {
    case 't': putText(line, va_arg(*arguments, const char *)); return true;
    case 'w': put(line, va_arg(*arguments, const char *)); return true;
    case 'i':
        snprintf(number, sizeof number, "%d", va_arg(*arguments, int));
        put(line, number);
        return true;
    case 'b': put(line, va_arg(*arguments, int) ? "true" : "false"); return true;
    case 'p': putPointer(line, va_arg(*arguments, const void *)); return true;
    case 'r': putRect(line, va_arg(*arguments, const RECT *)); return true;
    }
    return false;
}

static char watchedFile[MAX_PATH];
static bool watching;

void hostWatchSettingsFile(void)
{
    // Emptied first, so the answer is an empty text when no path is caught.
    watchedFile[0] = '\0';
    watching = true;
}

const char *hostWatchedSettingsFile(void)
{
    watching = false;
    return watchedFile;
}

// Every settings function's first argument is the file's path: the first one is kept.
static void watchSettingsFile(const char *function, const char *signature, va_list arguments)
{
    if (strncmp(function, "Read", 4) != 0 && strncmp(function, "Write", 5) != 0)
        return;
    if (signature[0] != 't')
        return;
    const char *path = va_arg(arguments, const char *);
    // A path that would not fit whole is passed over rather than cut, and the watch stays on for
    // the next call.
    if (path && strnlen(path, sizeof watchedFile) < sizeof watchedFile) {
        hostCopyText(watchedFile, sizeof watchedFile, path);
        watching = false;
    }
}

void traceCall(const char *function, const char *signature, ...)
{
    // Comes before the trace test because the watch works with tracing off too. It reads from its
    // own va_list, so the tracing below starts again at the first argument.
    if (watching) {
        va_list arguments;
        va_start(arguments, signature);
        watchSettingsFile(function, signature, arguments);
        va_end(arguments);
    }
    if (!hostOptions.trace)
        return;
    TraceLine line;
    line.length = 0;
    line.text[0] = '\0';
    put(&line, function);
    put(&line, "(");
    va_list arguments;
    va_start(arguments, signature);
    bool closed = false;
    // With "tti>i" the second and third letters each put a comma first, '>' closes the parenthesis
    // without taking an argument, and the last letter then follows the arrow with no comma.
    for (const char *kind = signature; *kind; kind++) {
        if (*kind == '>') {
            put(&line, ") -> ");
            closed = true;
            continue;
        }
        if (!closed && kind != signature)
            put(&line, ", ");
        // An unknown letter gives no type to step over, so the arguments after it cannot be read
        // either.
        if (!putArgument(&line, *kind, &arguments))
            break;
    }
    va_end(arguments);
    if (!closed)
        put(&line, ")");
    // put stops at length 1022 at most, so the line feed and the NUL take the last two of the 1024
    // bytes.
    line.text[line.length++] = '\n';
    line.text[line.length] = '\0';
    fputs(line.text, stderr);
    fflush(stderr);
}
