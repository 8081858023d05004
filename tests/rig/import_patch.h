// Replacing entries of a loaded module's import address table, so that a test host sees, and
// where it must steers, the calls a plug-in makes into system DLLs and the host.
#ifndef QX_RIG_IMPORT_PATCH_H
#define QX_RIG_IMPORT_PATCH_H

#include <windows.h>

// Points every import of function from dll (matched without regard to letter case) in module
// at replacement. Answers whether the module imports it; *original, when given, receives the
// address the entry held.
bool patchImport(HMODULE module, const char *dll, const char *function, void *replacement,
                 void **original);

#endif
