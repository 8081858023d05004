// --trace: one line per host function call on stderr, "Name(arg, arg) -> result".
#ifndef QX_HOST_TRACE_H
#define QX_HOST_TRACE_H

// One line for one call, written only while tracing is on. The signature has a letter per
// argument that follows it, in order; a '>' before the last letter makes that one the result:
//   t  const char *   quoted, escaped, cut when long; NULL for a null pointer
//   w  const char *   as it is, unquoted
//   i  int
//   b  bool or BOOL   true or false
//   p  a pointer      or a handle; NULL for a null one
//   r  const RECT *   {left, top, right, bottom}; NULL for a null pointer
// So traceCall("ReadInt", "tti>i", path, key, defaultValue, result) prints
// ReadInt("a.rc", "k:", 0) -> 5. An unknown letter ends the argument list there.
void traceCall(const char *function, const char *signature, ...);

#endif
