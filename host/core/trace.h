// --trace: one line per host function call on stderr, "Name(arg, arg) -> result".
// Build a line with traceBegin, the arguments in order, optionally traceReturns and the result,
// then traceEnd. Nothing is built or printed while tracing is off.
#ifndef QX_HOST_TRACE_H
#define QX_HOST_TRACE_H

#include <stddef.h>

struct TraceLine {
    char   text[1024];
    size_t length;
    int    arguments;
    bool   closed;     // the argument list's ")" is written
};

bool traceOn(void);
void traceBegin(TraceLine *line, const char *function);
void traceText(TraceLine *line, const char *text);   // quoted, escaped, cut when long
void traceInt(TraceLine *line, long long value);
void traceBool(TraceLine *line, bool value);
void tracePointer(TraceLine *line, const void *pointer);
void traceWord(TraceLine *line, const char *word);    // as it is, unquoted
void traceReturns(TraceLine *line);
void traceEnd(TraceLine *line);

#endif
