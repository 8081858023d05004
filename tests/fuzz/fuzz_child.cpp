// The child of a fuzz run: the host core in this process (named quenmoor.exe, so the plug-in's
// imports resolve here), the plug-in loaded beside it with its writes and message boxes
// recorded, then every text sent with HOST_MSG_COMMAND from this, the host's, thread and
// checked through what the host sees.
#include "files.h"
#include "fuzz_checks.h"
#include "fuzz_model.h"
#include "fuzz_records.h"
#include "fuzz_run.h"
#include "fuzz_texts.h"
#include "host_core.h"
#include "pe_image.h"
#include "plugin_api.h"

#include <stdio.h>

#include <string>

enum { RELOAD_EVERY = 997 }; // texts between two host reloads, which read the file back

// Kept at file scope because the exception filter is handed nothing but the exception.
static FuzzShared *childShared;
static HMODULE     plugin;

// Says where the child died, for the parent's report; the process then ends.
static LONG WINAPI recordCrash(EXCEPTION_POINTERS *exception)
{
    ULONG_PTR address = (ULONG_PTR)exception->ExceptionRecord->ExceptionAddress;
    ULONG_PTR base = (ULONG_PTR)plugin;
    ULONG_PTR size = imageSize(plugin);
    bool inPlugin = plugin && address >= base && address < base + size;
    childShared->crashCode = (LONG)exception->ExceptionRecord->ExceptionCode;
    childShared->crashInPlugin = inPlugin;
    // Inside the plug-in the distance from its base is stored, which is the same wherever the DLL
    // was loaded: 0x10001234 with base 0x10000000 gives 0x1234. Elsewhere it is the full address.
    childShared->crashOffset = (LONG_PTR)(inPlugin ? address - base : address);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A text can ask the host to quit; doing nothing here lets the run go on to the next one.
static void ignoreQuit(void)
{
}

// Self-test: a line that none of the plug-in's keys wrote, as a faulty write would leave.
static void appendStrayLine(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    // 19 is the 17 visible characters with \r\n, without the string's terminating zero, which must
    // not land in the file.
    WriteFile(file, "qxsdk.fuzz: stray\r\n", 19, &written, NULL);
    CloseHandle(file);
}

static void report(const char *what, LONG index, const std::string &text,
                   const FuzzProblems &problems)
{
    for (const std::string &problem : problems) {
        // The budget is shared through childShared and counts problems, not texts: with 3 left,
        // the fourth problem is not printed.
        if (InterlockedDecrement(&childShared->reportsLeft) < 0)
            return;
        fprintf(stderr, "fuzz: %s at text %ld [%s]: %s; text \"%s\"\n", what, (long)index,
                FUZZ_ARCH, problem.c_str(), escapedText(text, 160).c_str());
    }
    fflush(stderr);
}

// Stays NULL when nothing has subscribed to the command message, which startHostAndPlugin takes as
// a failed start.
static HWND commandWindow(void)
{
    HWND window = NULL;
    hostSubscribers(HOST_MSG_COMMAND, &window, 1);
    return window;
}

// The order matters: the settings file is written before the plug-in can read it, the host core
// runs before the plug-in calls it, and the imports are patched before beginPluginEx so that calls
// made during the start are recorded too.
static bool startHostAndPlugin(const FuzzRun &run, const std::string &settingsPath)
{
    if (!writeFile(settingsPath, fuzzInitialSettings())) {
        fprintf(stderr, "fuzz: cannot write %s\n", settingsPath.c_str());
        return false;
    }
    HostOptions options;
    hostDefaultOptions(&options);
    snprintf(options.settingsFolder, sizeof options.settingsFolder, "%s", run.folder);
    options.slit = true;
    options.executeAction = NULL;    // recorded only: no editor starts
    options.openEditorAction = NULL;
    options.showMenuAction = NULL;   // recorded only: no popup waits for a click
    options.quitAction = ignoreQuit;
    if (!hostCoreStart(GetModuleHandleA(NULL), &options)) {
        fprintf(stderr, "fuzz: the host core did not start\n");
        return false;
    }
    std::string path = exeFolder() + "\\qxSDK.dll";
    plugin = LoadLibraryA(path.c_str());
    std::string missing;
    if (!plugin || !fuzzPatchPlugin(plugin, &missing)) {
        fprintf(stderr, "fuzz: %s %s\n", path.c_str(),
                plugin ? ("does not import " + missing).c_str() : "does not load");
        return false;
    }
    BeginPluginExFn begin = (BeginPluginExFn)(void *)GetProcAddress(plugin, "beginPluginEx");
    if (!begin || begin(plugin, hostSlitWindow()) != 0 || !commandWindow()) {
        fprintf(stderr, "fuzz: the plug-in did not start\n");
        return false;
    }
    hostPumpMessages();
    return true;
}

// endPlugin comes first, while the plug-in's code is still loaded and the host core still runs;
// the core stops last.
static void stopHostAndPlugin(void)
{
    EndPluginFn end = (EndPluginFn)(void *)GetProcAddress(plugin, "endPlugin");
    if (end)
        end(plugin);
    hostPumpMessages();
    FreeLibrary(plugin);
    hostCoreStop();
}

// These checks hold at any moment, whatever the last text was, so they also serve before the first
// text and after the last.
static void checkAll(const FuzzState &state, HWND window, const std::string &settingsPath,
                     FuzzProblems *problems)
{
    checkVisibility(state, window, problems);
    checkMenu(state, window, problems);
    checkSettingsFile(state, settingsPath, problems);
}

// Runs the texts from `from` up to run.count on a plug-in and a model that both begin with the
// initial settings. In shared, current is the text being worked on and done the index after the
// last finished one. A crash goes through recordCrash and sets no end state here.
void fuzzChild(const FuzzRun &run, uint32_t from, FuzzShared *shared)
{
    childShared = shared;
    // Without this, an error box could wait for a click and hold up the run.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(recordCrash);
    shared->current = -1;
    shared->done = (LONG)from;
    std::string settingsPath = std::string(run.folder) + "\\qxSDK.rc";
    if (!startHostAndPlugin(run, settingsPath)) {
        shared->ended = CHILD_SETUP_FAILED;
        return;
    }
    HWND window = commandWindow();
    FuzzState state = fuzzInitialState();
    FuzzProblems problems;
    // The model and the plug-in must agree before any text is sent; otherwise later mismatches
    // would say nothing about the texts.
    checkAll(state, window, settingsPath, &problems);
    if (!problems.empty()) {
        report("violation", -1, "(before the first text)", problems);
        InterlockedIncrement(&shared->violations);
        shared->ended = CHILD_SETUP_FAILED;
        return;
    }

    for (uint32_t index = from; index < run.count; index++) {
        // Set before the text is sent, so that a crash while handling it can be tied to it.
        shared->current = (LONG)index;
        std::string text = fuzzText(run.seed, index);
        if ((int32_t)index == run.crashAt)
            *(volatile int *)NULL = 0;
        if ((int32_t)index == run.badLineAt)
            appendStrayLine(settingsPath);

        // The right-click in the previous round's checkAll left a menu in the records, which
        // checkEffect would otherwise count for this text.
        fuzzResetRecords();
        hostResetRecords();
        // Returns only when the plug-in has handled the text, so the records are complete for the
        // checks below.
        SendMessageA(window, HOST_MSG_COMMAND, 0, (LPARAM)text.c_str());
        FuzzEffect effect;
        fuzzApplyText(&state, text.c_str(), &effect);
        checkEffect(state, effect, settingsPath, &problems);
        checkAll(state, window, settingsPath, &problems);
        hostPumpMessages(); // paints the new text
        // True for texts 996, 1993 and so on. What the reload changed is checked after the next
        // text, or by the final checkAll.
        if (index % RELOAD_EVERY == RELOAD_EVERY - 1) {
            SendMessageA(window, HOST_MSG_RELOAD, 0, 0);
            fuzzApplyReload(&state);
        }
        // Set even when the text failed, so a run continued from done starts after it.
        shared->done = (LONG)index + 1;

        // Ends at the first failing text, since the plug-in and the model may disagree from here
        // on and later reports would only repeat it.
        if (!problems.empty()) {
            report("violation", (LONG)index, text, problems);
            InterlockedIncrement(&shared->violations);
            stopHostAndPlugin();
            shared->ended = CHILD_VIOLATION;
            return;
        }
    }
    shared->current = (LONG)run.count;
    checkAll(state, window, settingsPath, &problems);
    stopHostAndPlugin();
    if (!problems.empty()) {
        report("violation", (LONG)run.count, "(after the last text)", problems);
        InterlockedIncrement(&shared->violations);
    }
    shared->ended = CHILD_FINISHED;
}
