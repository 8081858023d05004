// One fuzz run: the parent (fuzz_main.cpp) starts a child (fuzz_child.cpp) that runs the
// plug-in and sends it the texts from a given index on; when the child crashes or hangs, the
// parent counts it and starts a new child at the next text. They share one small block of
// memory, named on the child's command line.
#ifndef QX_FUZZ_RUN_H
#define QX_FUZZ_RUN_H

#include <windows.h>
#include <stdint.h>

#ifdef _WIN64
#define FUZZ_ARCH "x64"
#else
#define FUZZ_ARCH "x86"
#endif

enum FuzzChildEnd {
    CHILD_RUNNING = 0,     // still running, or crashed: it never said how it ended
    CHILD_FINISHED,        // every text up to the count sent and checked
    CHILD_VIOLATION,       // stopped after a text that broke a rule; resume at done
    CHILD_SETUP_FAILED     // the host or the plug-in could not be started: the run stops
};

struct FuzzShared {
    volatile LONG current;      // the text being sent and checked; -1 while starting
    volatile LONG done;         // texts finished, counted from 0
    volatile LONG violations;   // texts that broke a rule, over all children
    volatile LONG reportsLeft;  // detail lines still to print, over all children
    volatile LONG ended;        // FuzzChildEnd
    volatile LONG crashCode;    // the exception a child did not survive, 0 when none seen
    volatile LONG crashInPlugin;
    volatile LONG_PTR crashOffset; // from the plug-in's base when in it, else the address
};

struct FuzzRun {
    uint64_t seed;
    uint32_t count;        // texts 0 .. count - 1
    int32_t  crashAt;      // self-test: the child crashes at this text; -1 for never
    int32_t  badLineAt;    // self-test: a line no key wrote appears at this text; -1 for never
    char     folder[MAX_PATH]; // the settings folder of this run
};

enum { FUZZ_REPORT_LINES = 20, FUZZ_HANG_SECONDS = 30 };

// Sends texts from..count-1 to a freshly started plug-in; says how it ended in shared->ended.
void fuzzChild(const FuzzRun &run, uint32_t from, FuzzShared *shared);

#endif
