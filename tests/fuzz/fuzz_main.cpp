// The fuzz host: quenmoor.exe [COUNT] [--seed S] [--crash-at I] [--bad-line-at I]
//
// Sends COUNT texts (200000 unless given) to the plug-in in a child process and ends with one
// line, "fuzz: N texts, C crashes, V violations [arch]"; exits 1 when C or V is not 0. A crash
// or a hang of the child is counted and the run resumes at the next text in a new child.
// --crash-at and --bad-line-at are self-tests: the child crashes at that text, or a line no
// key wrote appears in the settings file, and the run must count it.
//
// The child is this program again: quenmoor.exe --child MAPPING FOLDER SEED COUNT FROM
// CRASH_AT BAD_LINE_AT.
#include "files.h"
#include "fuzz_run.h"
#include "fuzz_texts.h"
#include "processes.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

static bool readNumber(const char *text, unsigned long long *number)
{
    char *end = NULL;
    *number = strtoull(text, &end, 10);
    return text[0] >= '0' && text[0] <= '9' && end && *end == '\0';
}

static int usage(void)
{
    fprintf(stderr, "usage: quenmoor.exe [COUNT] [--seed S] [--crash-at I] [--bad-line-at I]\n");
    return 2;
}

static int runChild(int argc, char **argv)
{
    if (argc != 9)
        return usage();
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, argv[2]);
    FuzzShared *shared = mapping ? (FuzzShared *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0,
                                                               0, sizeof(FuzzShared))
                                 : NULL;
    if (!shared)
        return 2;
    FuzzRun run = {};
    snprintf(run.folder, sizeof run.folder, "%s", argv[3]);
    run.seed = strtoull(argv[4], NULL, 10);
    run.count = (uint32_t)strtoul(argv[5], NULL, 10);
    uint32_t from = (uint32_t)strtoul(argv[6], NULL, 10);
    run.crashAt = (int32_t)strtol(argv[7], NULL, 10);
    run.badLineAt = (int32_t)strtol(argv[8], NULL, 10);
    fuzzChild(run, from, shared);
    return 0;
}

// Runs one child from the given text on; false when it did not end by itself in time.
static bool runOneChild(const FuzzRun &run, const char *mappingName, uint32_t from,
                        FuzzShared *shared, DWORD *exitCode)
{
    std::string exe = exePath();
    char commandLine[2 * MAX_PATH + 200];
    snprintf(commandLine, sizeof commandLine, "\"%s\" --child %s \"%s\" %llu %lu %lu %ld %ld",
             exe.c_str(), mappingName, run.folder, (unsigned long long)run.seed,
             (unsigned long)run.count, (unsigned long)from, (long)run.crashAt,
             (long)run.badLineAt);
    shared->ended = CHILD_RUNNING;
    shared->crashCode = 0;
    shared->current = -1;
    shared->done = (LONG)from;

    PROCESS_INFORMATION process = {};
    if (!startProcess(widened(commandLine), GetStdHandle(STD_INPUT_HANDLE),
                      GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE), 0,
                      &process)) {
        fprintf(stderr, "fuzz: cannot start %s: error %lu\n", exe.c_str(), GetLastError());
        *exitCode = 2;
        shared->ended = CHILD_SETUP_FAILED;
        return true;
    }
    // A child that makes no progress for a while hangs: it is stopped and counted.
    LONG seenCurrent = shared->current, seenDone = shared->done;
    DWORD quiet = 0;
    bool endedItself = true;
    while (WaitForSingleObject(process.hProcess, 1000) == WAIT_TIMEOUT) {
        if (shared->current != seenCurrent || shared->done != seenDone) {
            seenCurrent = shared->current;
            seenDone = shared->done;
            quiet = 0;
        } else if (++quiet >= FUZZ_HANG_SECONDS) {
            TerminateProcess(process.hProcess, 0xDEAD);
            WaitForSingleObject(process.hProcess, INFINITE);
            endedItself = false;
            break;
        }
    }
    GetExitCodeProcess(process.hProcess, exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return endedItself;
}

static void reportCrash(const FuzzRun &run, long index, bool hang, DWORD exitCode,
                        FuzzShared *shared)
{
    if (InterlockedDecrement(&shared->reportsLeft) < 0)
        return;
    std::string text = index < 0 ? "(while starting)"
                       : index >= (long)run.count ? "(while stopping)"
                       : "\"" + escapedText(fuzzText(run.seed, (uint32_t)index), 160) + "\"";
    char where[96] = "";
    if (shared->crashCode)
        snprintf(where, sizeof where, ", exception 0x%08lX at %s0x%llX",
                 (unsigned long)shared->crashCode, shared->crashInPlugin ? "qxSDK.dll+" : "",
                 (unsigned long long)shared->crashOffset);
    fprintf(stderr, "fuzz: %s at text %ld [%s]: exit status 0x%lX%s; text %s\n",
            hang ? "hang" : "crash", index, FUZZ_ARCH, (unsigned long)exitCode, where,
            text.c_str());
}

static int runParent(const FuzzRun &run)
{
    char mappingName[64];
    snprintf(mappingName, sizeof mappingName, "qxfuzz-%lu-%lu",
             (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount());
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                        sizeof(FuzzShared), mappingName);
    FuzzShared *shared = mapping ? (FuzzShared *)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0,
                                                               0, sizeof(FuzzShared))
                                 : NULL;
    if (!shared || !CreateDirectoryA(run.folder, NULL)) {
        fprintf(stderr, "fuzz: cannot set up the run in %s\n", run.folder);
        return 2;
    }
    memset((void *)shared, 0, sizeof *shared);
    shared->reportsLeft = FUZZ_REPORT_LINES;
    printf("fuzz: seed %llu, %lu texts [%s]\n", (unsigned long long)run.seed,
           (unsigned long)run.count, FUZZ_ARCH);
    fflush(stdout);

    long crashes = 0;
    bool setupFailed = false;
    for (uint32_t from = 0; from < run.count;) {
        DWORD exitCode = 0;
        bool endedItself = runOneChild(run, mappingName, from, shared, &exitCode);
        LONG ended = shared->ended;
        if (ended == CHILD_FINISHED)
            break;
        if (ended == CHILD_VIOLATION) {
            from = (uint32_t)shared->done;
            continue;
        }
        if (ended == CHILD_SETUP_FAILED) {
            setupFailed = true;
            break;
        }
        // It died, or hung and was stopped: count it and go on after the text it was at.
        long index = shared->current;
        crashes++;
        reportCrash(run, index, !endedItself, exitCode, shared);
        if (index < (long)from) {
            setupFailed = true; // it dies before its first text: another child would too
            break;
        }
        from = (uint32_t)index + 1;
    }
    removeTree(run.folder);
    if (setupFailed) {
        fprintf(stderr, "fuzz: the run could not go on [%s]\n", FUZZ_ARCH);
        return 2;
    }
    long violations = shared->violations;
    printf("fuzz: %lu texts, %ld crashes, %ld violations [%s]\n", (unsigned long)run.count,
           crashes, violations, FUZZ_ARCH);
    fflush(stdout);
    return (crashes || violations) ? 1 : 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    FuzzRun run = {};
    run.seed = 1;
    run.count = 200000;
    run.crashAt = -1;
    run.badLineAt = -1;
    for (int i = 1; i < argc; i++) {
        unsigned long long number = 0;
        bool option = argv[i][0] == '-' && i + 1 < argc;
        if (!readNumber(option ? argv[i + 1] : argv[i], &number))
            return usage();
        bool seed = option && strcmp(argv[i], "--seed") == 0;
        if (!seed && number > 0x7FFFFFFFull)
            return usage();
        if (!option)
            run.count = (uint32_t)number;
        else if (seed)
            run.seed = number;
        else if (strcmp(argv[i], "--crash-at") == 0)
            run.crashAt = (int32_t)number;
        else if (strcmp(argv[i], "--bad-line-at") == 0)
            run.badLineAt = (int32_t)number;
        else
            return usage();
        i += option ? 1 : 0;
    }
    // In the Wine prefix's temporary folder, named by the process id, which no running process of
    // this prefix shares; hosts of other prefixes (./run test's screen lanes) may have the same
    // id, so the build tree, which they all share, is no place for it. What a run that was
    // ended left there goes first.
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) {
        fprintf(stderr, "fuzz: no temporary folder\n");
        return 2;
    }
    snprintf(run.folder, sizeof run.folder, "%sqxfuzz-run-%lu", temp,
             (unsigned long)GetCurrentProcessId());
    removeTree(run.folder);
    return runParent(run);
}
