#include "trace.h"

#include "host_core.h"

#include <stdio.h>
#include <string.h>

enum { TRACE_TEXT_SHOWN = 120 }; // characters of a text argument shown before "..."

bool traceOn(void)
{
    return hostOptions.trace;
}

static void put(TraceLine *line, const char *text)
{
    // One byte stays free for the line feed of traceEnd.
    while (*text && line->length + 2 < sizeof line->text)
        line->text[line->length++] = *text++;
    line->text[line->length] = '\0';
}

static void separate(TraceLine *line)
{
    if (!line->closed && line->arguments++ > 0)
        put(line, ", ");
}

void traceBegin(TraceLine *line, const char *function)
{
    line->length = 0;
    line->arguments = 0;
    line->closed = false;
    line->text[0] = '\0';
    put(line, function);
    put(line, "(");
}

void traceText(TraceLine *line, const char *text)
{
    separate(line);
    if (!text) {
        put(line, "NULL");
        return;
    }
    put(line, "\"");
    size_t shown = 0;
    for (; text[shown] && shown < TRACE_TEXT_SHOWN; shown++) {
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
    put(line, text[shown] ? "\"..." : "\"");
}

void traceInt(TraceLine *line, long long value)
{
    char number[32];
    snprintf(number, sizeof number, "%lld", value);
    separate(line);
    put(line, number);
}

void traceBool(TraceLine *line, bool value)
{
    separate(line);
    put(line, value ? "true" : "false");
}

void tracePointer(TraceLine *line, const void *pointer)
{
    char number[32];
    snprintf(number, sizeof number, "%p", pointer);
    separate(line);
    put(line, pointer ? number : "NULL");
}

void traceWord(TraceLine *line, const char *word)
{
    separate(line);
    put(line, word);
}

void traceReturns(TraceLine *line)
{
    put(line, ") -> ");
    line->closed = true;
}

void traceEnd(TraceLine *line)
{
    if (!line->closed)
        put(line, ")");
    line->text[line->length++] = '\n';
    line->text[line->length] = '\0';
    fputs(line->text, stderr);
    fflush(stderr);
}
