// Which host functions a piece of code calls, in order, and which protocol messages the host
// window receives meanwhile, and what each settings read asked and got: taken from the host's
// own trace and records.
#ifndef QX_BENCH_HOST_CALLS_H
#define QX_BENCH_HOST_CALLS_H

#include <string>
#include <vector>

struct HostCalls {
    std::vector<std::string> functions;     // host function names, in call order
    std::vector<std::string> settingsReads; // the Read* calls' trace lines, in order
    std::vector<unsigned>    messages;      // messages the main window received, in order
};

// Runs run(context) with the host's trace on and its stderr caught in a file; false when the
// trace could not be caught.
bool recordHostCalls(void (*run)(void *context), void *context, HostCalls *calls);

// The first place where two records differ, as a line of text; empty when they are the same.
std::string hostCallsDifference(const HostCalls &a, const HostCalls &b);

#endif
