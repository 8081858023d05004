// What the validator learns of a DLL from its file, before anything of it runs: its size, its
// architecture, whether it is a DLL at all, its version resource, its exports and imports, and
// the sentence that says why it cannot be checked when it cannot.
#ifndef QX_VALIDATE_DLL_FACTS_H
#define QX_VALIDATE_DLL_FACTS_H

#include <string>
#include <utility>
#include <vector>

struct DllImports {
    std::string              dll;
    std::vector<std::string> functions;   // "#12" for an import by ordinal
};

struct DllFacts {
    std::string path;                 // full path
    long long   bytes;                // -1 when the file cannot be read
    std::string kind;                 // "x86 DLL", "x64 program", "no Windows module", ...
    bool        checkable;            // a DLL of this validator's architecture with the exports
    std::string problem;              // when not checkable: the sentence saying why
    std::vector<std::pair<std::string, std::string>> version;  // name, value
    std::vector<std::string> exports;
    std::vector<DllImports>  imports;
};

// The four functions every plug-in exports.
extern const char *const pluginExports[4];

// Reads what the file at path (made full here) shows. Never fails: a file that cannot be
// checked gets checkable false and a problem that says why.
DllFacts readDllFacts(const std::string &path);

#endif
