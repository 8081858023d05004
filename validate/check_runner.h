// The conformance checks, run by the conformance host (quenmoor.exe, beside the validator):
// listed from it, then each in a child process of its own with a time bound, its verdict read
// from what the child wrote and how it ended.
#ifndef QX_VALIDATE_CHECK_RUNNER_H
#define QX_VALIDATE_CHECK_RUNNER_H

#include <string>
#include <vector>

// A skipped check could not run here (it says why) and counts against nothing.
enum Verdict { CHECK_PASSED, CHECK_SKIPPED, CHECK_FAILED, CHECK_CRASHED, CHECK_TIMED_OUT };

struct CheckResult {
    std::string              name;      // "Conformance.StartsWithNoSlitAndWithOne"
    Verdict                  verdict;
    std::string              summary;   // a crash's fault and place, a time-out's bound
    std::vector<std::string> seen;      // a failure's messages, one line each
    double                   seconds;
};

// The checks the host has, in its order; false with *error saying why when it cannot list them.
bool listChecks(const std::string &host, std::vector<std::string> *checks, std::string *error);

// Runs one check on the DLL at dll (a full path) in a child process, ended after timeoutMs.
CheckResult runCheck(const std::string &host, const std::string &dll, const std::string &check,
                     unsigned timeoutMs);

#endif
