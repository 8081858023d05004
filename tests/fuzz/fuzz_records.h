// What the plug-in asked of the host and the system in the fuzz run, seen through its import
// table: every settings write with the raw bytes it passed (a boolean's whole low byte), and
// every message box, answered IDOK at once so that no dialog stops the run.
#ifndef QX_FUZZ_RECORDS_H
#define QX_FUZZ_RECORDS_H

#include "fuzz_model.h"

#include <windows.h>

#include <string>
#include <vector>

struct FuzzWrite {
    FuzzValueKind kind;
    std::string   path;
    std::string   key;
    unsigned      flag;    // FUZZ_BOOL: the byte passed, which must be 0 or 1
    int           number;  // FUZZ_INT
    std::string   text;    // FUZZ_STRING
};

struct FuzzRecords {
    std::vector<FuzzWrite>   writes;
    std::vector<std::string> messageBoxCaptions;
};

extern FuzzRecords fuzzRecords;

// Points the plug-in's imports of the settings writes and of MessageBoxA at the recorders
// (the writes then go on to the host). False, naming it, when an import is missing.
bool fuzzPatchPlugin(HMODULE plugin, std::string *missing);
void fuzzResetRecords(void);

#endif
