// quenmoor-validate: the conformance checks of this host's plug-ins, run on any plug-in DLL.
//
//   quenmoor-validate [--log FILE] [--timeout SECONDS] PLUGIN.dll
//
// Reads the DLL's headers and tables first (nothing of it runs), then runs every check of the
// conformance host beside it (quenmoor.exe), each in a process of its own that is ended after
// the time bound, and prints one line per check and a summary. Exit status: 0 every check
// passed; 1 a check did not pass, or the file cannot be checked (a sentence says why); 2 bad
// usage.
#include "check_runner.h"
#include "dll_facts.h"

#include "files.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#ifdef _WIN64
// A macro rather than a constant, so that it joins the neighbouring string literals in usage and
// reportFacts.
#define VALIDATOR_ARCH "x64"
#else
#define VALIDATOR_ARCH "x86"
#endif

static const unsigned DEFAULT_TIMEOUT_SECONDS = 120;

// The caller picks the stream: stdout when help was asked for, which ends with status 0, stderr
// when the arguments were wrong, which ends with 2.
static void usage(FILE *out)
{
    fprintf(out,
            "usage: quenmoor-validate [--log FILE] [--timeout SECONDS] PLUGIN.dll\n"
            "  Runs the conformance checks of Quenmoor plug-ins on PLUGIN.dll (" VALIDATOR_ARCH
            "), each in a\n"
            "  process of its own, and prints one line per check.\n"
            "  --log FILE         also write the report to FILE (plain text, to send the author)\n"
            "  --timeout SECONDS  end a check that has no verdict after this long (default %u)\n"
            "  Exit status: 0 every check passed, 1 a check did not pass or the file cannot be\n"
            "  checked, 2 bad usage.\n",
            DEFAULT_TIMEOUT_SECONDS);
}

// The report goes to the console as it grows, and to the log at the end: a checks' folder
// may be the log's, and a check that sees its files change would take them for the plug-in's.
struct Report {
    // NULL without --log; logText then stays empty and main writes nothing at the end.
    FILE       *log;
    std::string logText;
    void line(const std::string &text)
    {
        // The text is an argument, not the format, because paths and messages may hold a percent
        // sign. The flush shows each line at once even when the output goes to a pipe or file.
        printf("%s\n", text.c_str());
        fflush(stdout);
        logOnly(text);
    }
    void logOnly(const std::string &text)
    {
        if (log)
            logText += text + "\n";
    }
};

// Puts a comma wherever the digits left are a multiple of three, except at the start: 1234567 gets
// one with 6 left and one with 3 left, giving "1,234,567". Meant for values from zero up;
// reportFacts holds back the -1 of an unreadable file.
static std::string withThousands(long long value)
{
    std::string digits = std::to_string(value), text;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// Works on partly filled facts as well, since main calls it before looking at checkable.
static void reportFacts(Report *report, const DllFacts &facts)
{
    report->line("quenmoor-validate (" VALIDATOR_ARCH ")");
    report->line("DLL:      " + facts.path);
    if (facts.bytes >= 0)
        report->line("Size:     " + withThousands(facts.bytes) + " bytes");
    report->line("Kind:     " + facts.kind);
    if (facts.version.empty() && facts.kind.find("DLL") != std::string::npos)
        report->line("Version:  no version resource");
    for (size_t i = 0; i < facts.version.size(); i++)
        report->line(std::string(i ? "          " : "Version:  ") + facts.version[i].first +
                     ": " + facts.version[i].second);
    // Both lists are empty when reading stopped before the tables, so nothing is said of them
    // then. "none" appears only for a DLL that has imports but no named exports.
    if (!facts.exports.empty() || !facts.imports.empty()) {
        std::string exports;
        for (const std::string &name : facts.exports)
            exports += (exports.empty() ? "" : ", ") + name;
        report->line("Exports:  " + (exports.empty() ? std::string("none") : exports));
        for (size_t i = 0; i < facts.imports.size(); i++) {
            const DllImports &imports = facts.imports[i];
            std::string functions;
            for (const std::string &name : imports.functions)
                functions += (functions.empty() ? "" : ", ") + name;
            std::string head = std::string(i ? "          " : "Imports:  ") + imports.dll;
            report->line(head + " (" + std::to_string(imports.functions.size()) + ")");
            // The console gets the number of functions per DLL; their names, which can run to
            // hundreds, go to the log alone.
            report->logOnly("            " + functions);
        }
    }
}

// Each word is padded to seven characters so that the check names line up in a column.
static const char *verdictWord(Verdict verdict)
{
    switch (verdict) {
    case CHECK_PASSED:    return "passed ";
    case CHECK_SKIPPED:   return "skipped";
    case CHECK_FAILED:    return "FAILED ";
    case CHECK_CRASHED:   return "CRASHED";
    case CHECK_TIMED_OUT: return "TIMEOUT";
    }
    return "?";
}

// A line reads like "FAILED   Conformance.StartsWithNoSlitAndWithOne  (0.4 s): ...", where the
// colon and what follows appear only when there is a summary.
static void reportCheck(Report *report, const CheckResult &result)
{
    char seconds[32];
    _snprintf(seconds, sizeof seconds, "%.1f s", result.seconds);
    seconds[sizeof seconds - 1] = '\0';
    std::string line = std::string(verdictWord(result.verdict)) + "  " + result.name + "  (" +
                       seconds + ")";
    if (!result.summary.empty())
        line += ": " + result.summary;
    report->line(line);
    // What a failed check saw: the first lines here, all of them in the log.
    const size_t shown = 12;
    // With 15 lines seen, 12 go to console and log, 3 to the log only, and the notice below says
    // "3 more lines".
    for (size_t i = 0; i < result.seen.size(); i++) {
        if (i < shown)
            report->line("           " + result.seen[i]);
        else
            report->logOnly("           " + result.seen[i]);
    }
    if (result.seen.size() > shown) {
        // Printed directly, not through the report: the log holds all the lines, so the notice
        // would be wrong there.
        printf("           ... %u more lines%s\n", (unsigned)(result.seen.size() - shown),
               report->log ? " in the log" : " (--log FILE keeps them)");
    }
}

int main(int argc, char **argv)
{
    std::string logPath, dll;
    unsigned timeoutSeconds = DEFAULT_TIMEOUT_SECONDS;
    // Options may stand before or after the DLL, and a repeated one replaces the earlier value. An
    // option given last without its value fails the i + 1 test and ends up in the unknown option
    // branch.
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h" || argument == "/?") {
            usage(stdout);
            return 0;
        } else if (argument == "--log" && i + 1 < argc) {
            logPath = argv[++i];
        } else if (argument == "--timeout" && i + 1 < argc) {
            char *end = NULL;
            unsigned long value = strtoul(argv[++i], &end, 10);
            // The first test refuses an empty value and the second trailing text, as in "30s".
            // Numbers too large to hold come back as the largest value and fail the upper limit,
            // as does "-5", which wraps round. The limit also keeps the milliseconds small: 3600 *
            // 1000 fits easily in an unsigned.
            if (!*argv[i] || *end || value == 0 || value > 3600) {
                fprintf(stderr, "quenmoor-validate: --timeout takes a number of seconds from 1 "
                                "to 3600, not \"%s\"\n", argv[i]);
                return 2;
            }
            timeoutSeconds = (unsigned)value;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is not taken for an option because of the size test; it counts as the
            // DLL's name.
            fprintf(stderr, "quenmoor-validate: unknown option \"%s\"\n", argument.c_str());
            usage(stderr);
            return 2;
        } else if (dll.empty()) {
            dll = argument;
        } else {
            fprintf(stderr, "quenmoor-validate: one DLL at a time (\"%s\" is a second one)\n",
                    argument.c_str());
            return 2;
        }
    }
    if (dll.empty()) {
        usage(stderr);
        return 2;
    }
    Report report = { NULL, "" };
    if (!logPath.empty()) {
        // Opened before any check runs, so a path that cannot be written ends the run at once
        // instead of after all the work. Mode "w" empties an existing file here, though the text
        // is written only at the end.
        report.log = fopen(logPath.c_str(), "w");
        if (!report.log) {
            fprintf(stderr, "quenmoor-validate: cannot write the log %s\n", logPath.c_str());
            return 2;
        }
    }

    const DllFacts facts = readDllFacts(dll);
    reportFacts(&report, facts);
    int status = 0;
    // The refusals here and below do not return: they set status and go on to the result line and
    // the writing of the log.
    if (!facts.checkable) {
        report.line("");
        report.line("Not checked: " + facts.problem);
        status = 1;
    } else {
        // Looked for in the validator's own folder, so the current directory does not matter.
        const std::string host = exeFolder() + "\\quenmoor.exe";
        std::vector<std::string> checks;
        std::string error;
        if (!listChecks(host, &checks, &error)) {
            report.line("");
            report.line("Not checked: " + error + ".");
            status = 1;
        } else {
            report.line("Checks:   " + std::to_string(checks.size()) +
                        ", each in a process of its own, ended after " +
                        std::to_string(timeoutSeconds) + " s");
            report.line("");
            // Indexed by Verdict, whose five values run from 0 to 4. A new verdict needs a larger
            // array, a word in verdictWord and a place in the summary line.
            int counts[5] = { 0, 0, 0, 0, 0 };
            for (const std::string &check : checks) {
                // Checks run one after another, in the host's order. The child gets the full path
                // from facts, not the argument as typed, and the bound in milliseconds: 120 s
                // becomes 120000.
                CheckResult result = runCheck(host, facts.path, check, timeoutSeconds * 1000);
                counts[result.verdict]++;
                reportCheck(&report, result);
            }
            report.line("");
            report.line(std::to_string(checks.size()) + " checks: " +
                        std::to_string(counts[CHECK_PASSED]) + " passed, " +
                        std::to_string(counts[CHECK_SKIPPED]) + " skipped, " +
                        std::to_string(counts[CHECK_FAILED]) + " failed, " +
                        std::to_string(counts[CHECK_CRASHED]) + " crashed, " +
                        std::to_string(counts[CHECK_TIMED_OUT]) + " timed out");
            // Skipped checks count with the passed ones: 18 passed and 2 skipped of 20 give status
            // 0, while a single failure, crash or time-out gives 1.
            status = counts[CHECK_PASSED] + counts[CHECK_SKIPPED] == (int)checks.size() ? 0 : 1;
        }
    }
    // Has to come before the log is written, or the log would lack the result.
    report.line(status == 0 ? "Result:   every check passed" : "Result:   NOT PASSED");
    // fclose is tested too, because buffered text may reach the disk only then and a full disk
    // shows up there. The 2 returned replaces the status of the checks, whose result is already on
    // the console.
    if (report.log &&
        (fwrite(report.logText.data(), 1, report.logText.size(), report.log) !=
             report.logText.size() ||
         fclose(report.log) != 0)) {
        fprintf(stderr, "quenmoor-validate: the log %s was not written whole\n", logPath.c_str());
        return 2;
    }
    return status;
}
