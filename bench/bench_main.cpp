// quenmoor.exe of the bench: the reference host's core with the plug-in and a baseline side by
// side in one process, measured in turns. Prints a report, then the summary, one line per
// figure: "figure arch value".
#include "baseline_window.h"
#include "bench_clock.h"
#include "files.h"
#include "gdi_counter.h"
#include "host_calls.h"
#include "host_core.h"
#include "host_text.h"
#include "memory_use.h"
#include "module_imports.h"
#include "plugin_session.h"
#include "settings_costs.h"

#include <stdio.h>
#include <string.h>

#include <string>

#ifdef _WIN64
#define BENCH_ARCH "x64"
#else
#define BENCH_ARCH "x86"
#endif

// The plug-in measured when none is named, beside this program with its sample settings.
#define DEFAULT_PLUGIN     "qxSDK.dll"
#define DEFAULT_KEY_PREFIX "qxsdk."
#define VALUE_WORD         ".drawBorder" // toggles: an even count leaves the setting as it was

// The plug-in and the baseline are measured in turns, one right after the other, and each
// ratio is the median of the turns' ratios: a machine busy with other work slows both of a
// pair alike.
struct Repetitions {
    int warmups;         // starts of each, unmeasured, before the measured ones
    int starts;          // measured starts of each
    int paints;          // measured paints of each, one of each in turn
    int countedPaints;   // paints whose GDI objects are counted
    int rounds;          // blocks of commands, of reloads
    int perRound;        // commands (an even number), reloads per block
    int writeTurns;      // turns of settings writes, the store's and by hand
    int writesPerTurn;   // writes of each per turn
    int heldCommands;    // commands (an even number) while the settings file is held
    int keptReadTurns;   // turns of reads of a held file, with writes kept and without
    int readsPerTurn;
};

static const Repetitions fullRun = { 3, 101, 5000, 1000, 7, 100, 41, 20, 20, 21, 20 };
static const Repetitions quickRun = { 1, 9, 500, 100, 3, 20, 9, 10, 20, 5, 10 };

static const double WRITE_RATIO_TARGET = 1.25;
static const double HELD_STALL_TARGET_MS = 100;
static const double KEPT_READ_TARGET = 1.25; // reads cost about what they cost without

static const double PAINT_TIMEOUT = 5.0; // seconds a first paint may take before we give up

struct Paths {
    std::string plugin;         // NAME.dll: the one named, else qxSDK.dll beside this program
    std::string name;           // NAME: the settings file's name and the commands' prefix
    std::string keyPrefix;      // its settings keys' first part
    std::string valueCommand;   // @NAME.drawBorder
    std::string baseline;       // qxBaseline.dll beside this program
    std::string sampleSettings; // NAME.rc, the shipped settings file, beside the plug-in
    std::string settingsFolder; // a fresh temporary folder, FindRCFile's folder
};

struct Figures {
    Samples pluginStart, baselineStart;  // seconds
    Samples startRatio;                  // plug-in over baseline, per turn
    Samples phases[2][3];                // [plug-in, baseline][load, begin, first paint]
    Samples pluginAdded, baselineAdded;  // KiB
    Samples pluginPaint, baselinePaint;  // seconds per paint
    Samples paintRatio;
    Samples commandRate, reloadRate;     // per second
    double  opensPerCommand, opensPerReload; // settings file opens, over all of them
    Samples storeWrite, handWrite, writeRatio; // seconds per write, store over by hand
    double  heldStall;                   // seconds the host's window did not answer at most
    Samples keptRead, plainRead, keptReadRatio; // seconds per read of a held file
    double  gdiPerPaint;
    int     gdiCounted;
    std::vector<std::string> gdiUncounted;
    long long dllBytes, baselineBytes;
};

static int failures;

static void fail(const char *what, const std::string &detail)
{
    fprintf(stderr, "bench: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    failures++;
}

// NAME of a path ending in NAME.dll (any letter case), or "" when it ends otherwise.
static std::string moduleName(const std::string &path)
{
    size_t start = path.find_last_of("\\/");
    start = start == std::string::npos ? 0 : start + 1;
    const size_t suffix = 4; // ".dll"
    if (path.size() < start + suffix + 1 ||
        _stricmp(path.c_str() + path.size() - suffix, ".dll") != 0)
        return "";
    return path.substr(start, path.size() - suffix - start);
}

// The plug-in's paths and names; the settings folder is made by makePaths.
static void namePlugin(Paths *paths, const std::string &plugin, const std::string &keyPrefix)
{
    std::string folder = exeFolder();
    paths->plugin = plugin.empty() ? folder + "\\" DEFAULT_PLUGIN : plugin;
    paths->name = moduleName(paths->plugin);
    paths->keyPrefix = keyPrefix;
    paths->valueCommand = "@" + paths->name + VALUE_WORD;
    paths->baseline = folder + "\\qxBaseline.dll";
    size_t cut = paths->plugin.find_last_of("\\/");
    std::string pluginFolder = cut == std::string::npos ? "." : paths->plugin.substr(0, cut);
    paths->sampleSettings = pluginFolder + "\\" + paths->name + ".rc";
}

static bool makePaths(Paths *paths)
{
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH)
        return false;
    paths->settingsFolder = std::string(temp, n) + "qxbench-" +
                            std::to_string(GetCurrentProcessId());
    removeTree(paths->settingsFolder);
    if (!CreateDirectoryA(paths->settingsFolder.c_str(), NULL))
        return false;
    // The shipped file, every key at its default: each read finds its line.
    std::string settings = paths->settingsFolder + "\\" + paths->name + ".rc";
    if (!CopyFileA(paths->sampleSettings.c_str(), settings.c_str(), FALSE))
        fail("no sample settings file; the defaults apply", paths->sampleSettings);
    return true;
}

static void ignoreQuit(void)
{
}

static bool startHost(const Paths &paths)
{
    HostOptions options;
    hostDefaultOptions(&options);
    hostCopyText(options.settingsFolder, sizeof options.settingsFolder, paths.settingsFolder.c_str());
    options.slit = false;
    // Recorded, never acted on: nothing starts, opens or blocks.
    options.executeAction = NULL;
    options.openEditorAction = NULL;
    options.showMenuAction = NULL;
    options.quitAction = ignoreQuit;
    return hostCoreStart(GetModuleHandleA(NULL), &options);
}

// The imports of a that b lacks, as " dll!function" each.
static std::string importsMissing(const std::vector<ImportedFunction> &a,
                                  const std::vector<ImportedFunction> &b)
{
    std::string missing;
    for (const ImportedFunction &import : a) {
        bool found = false;
        for (const ImportedFunction &other : b)
            found = found || (other.dll == import.dll && other.function == import.function);
        if (!found)
            missing += " " + import.dll + "!" + import.function;
    }
    return missing;
}

// The baseline is a fair limit only if loading it resolves the same imports.
static void checkImports(const Paths &paths)
{
    HMODULE plugin = LoadLibraryA(paths.plugin.c_str());
    HMODULE baseline = LoadLibraryA(paths.baseline.c_str());
    if (!plugin || !baseline) {
        fail("cannot load", !plugin ? paths.plugin : paths.baseline);
    } else {
        std::vector<ImportedFunction> a = moduleImports(plugin), b = moduleImports(baseline);
        std::string missing = importsMissing(a, b), extra = importsMissing(b, a);
        if (missing.empty() && extra.empty())
            printf("imports: the plug-in and the baseline module import the same %zu functions\n",
                   a.size());
        if (!missing.empty())
            fail("the baseline module lacks imports of the plug-in (bench/baseline_module.cpp)",
                 missing);
        if (!extra.empty())
            fail("the baseline module imports what the plug-in does not", extra);
    }
    if (plugin)
        FreeLibrary(plugin);
    if (baseline)
        FreeLibrary(baseline);
}

enum { PLUGIN, BASELINE };
enum { PHASE_LOAD, PHASE_BEGIN, PHASE_PAINT, PHASES };

// One start of the plug-in or the baseline, until its first paint is done, and how long each
// phase took; false when it failed.
static bool startPainted(int who, const Paths &paths, double seconds[PHASES])
{
    double at = clockSeconds();
    bool loaded = who == PLUGIN ? pluginLoad(paths.plugin.c_str())
                                : baselineLoad(paths.baseline.c_str());
    double loadedAt = clockSeconds();
    bool begun = loaded && (who == PLUGIN ? pluginBegin() : baselineBegin());
    double begunAt = clockSeconds();
    HWND window = who == PLUGIN ? pluginWindow() : baselineWindow();
    bool painted = begun && window && pumpUntilPainted(window, PAINT_TIMEOUT);
    double paintedAt = clockSeconds();
    if (seconds) {
        seconds[PHASE_LOAD] = loadedAt - at;
        seconds[PHASE_BEGIN] = begunAt - loadedAt;
        seconds[PHASE_PAINT] = paintedAt - begunAt;
    }
    return painted;
}

static bool startPluginPainted(const Paths &paths)
{
    return startPainted(PLUGIN, paths, NULL);
}

static bool startBaselinePainted(const Paths &paths)
{
    return startPainted(BASELINE, paths, NULL);
}

static void recordPluginStart(void *context)
{
    if (!startPluginPainted(*(const Paths *)context))
        fail("the plug-in did not start and paint", "");
}

static void recordBaselineStart(void *context)
{
    if (!startBaselinePainted(*(const Paths *)context))
        fail("the baseline did not start and paint", "");
}

// The baseline must ask the host for what the plug-in asks, in the same order.
static void checkHostCalls(const Paths &paths)
{
    HostCalls plugin, baseline;
    bool caught = recordHostCalls(recordPluginStart, (void *)&paths, &plugin);
    pluginStop();
    caught = recordHostCalls(recordBaselineStart, (void *)&paths, &baseline) && caught;
    baselineStop();
    pumpFor(0.05);
    if (!caught) {
        fail("could not catch the host's trace", "");
        return;
    }
    std::string difference = hostCallsDifference(plugin, baseline);
    if (!difference.empty()) {
        fail("the baseline's start differs from the plug-in's (plug-in against baseline)",
             difference);
        return;
    }
    printf("host calls: the plug-in's start and the baseline's make the same %zu host calls "
           "and send the same %zu host messages, in the same order\n",
           plugin.functions.size(), plugin.messages.size());
}

static void measureStarts(const Paths &paths, const Repetitions &reps, Figures *figures)
{
    for (int round = 0; round < reps.warmups + reps.starts; round++) {
        bool measured = round >= reps.warmups;
        double turnSeconds[2] = {};
        for (int turn = 0; turn < 2; turn++) {
            int who = (turn + round) % 2; // who goes first alternates
            double phases[PHASES];
            long long before = privateBytes();
            bool painted = startPainted(who, paths, phases);
            long long after = privateBytes();
            if (!painted) {
                fail(who == PLUGIN ? "the plug-in did not start and paint"
                                   : "the baseline did not start and paint", "");
                return;
            }
            double seconds = phases[PHASE_LOAD] + phases[PHASE_BEGIN] + phases[PHASE_PAINT];
            turnSeconds[who] = seconds;
            if (measured) {
                double addedKib = ((double)after - (double)before) / 1024;
                addSample(who == PLUGIN ? &figures->pluginStart : &figures->baselineStart,
                          seconds);
                addSample(who == PLUGIN ? &figures->pluginAdded : &figures->baselineAdded,
                          addedKib);
                for (int phase = 0; phase < PHASES; phase++)
                    addSample(&figures->phases[who][phase], phases[phase]);
            }
            if (who == PLUGIN)
                pluginStop();
            else
                baselineStop();
            pumpFor(0.005);
        }
        if (measured)
            addSample(&figures->startRatio, turnSeconds[PLUGIN] / turnSeconds[BASELINE]);
    }
}

static double timePaints(HWND window, int count)
{
    double start = clockSeconds();
    for (int i = 0; i < count; i++)
        RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    return (clockSeconds() - start) / count;
}

static void measurePaints(const Repetitions &reps, Figures *figures)
{
    HWND plugin = pluginWindow(), baseline = baselineWindow();
    for (int round = 0; round < reps.paints; round++) {
        double perPaint[2] = {};
        for (int turn = 0; turn < 2; turn++) {
            int who = (turn + round) % 2; // who goes first alternates
            perPaint[who] = timePaints(who == PLUGIN ? plugin : baseline, 1);
        }
        addSample(&figures->pluginPaint, perPaint[PLUGIN]);
        addSample(&figures->baselinePaint, perPaint[BASELINE]);
        addSample(&figures->paintRatio, perPaint[PLUGIN] / perPaint[BASELINE]);
    }
}

// What a paint creates: through the plug-in's own imports, and through the host's functions.
static void countPaintObjects(const Repetitions &reps, Figures *figures)
{
    GdiCounting counting = countGdiCreations(pluginModule());
    figures->gdiCounted = counting.counted;
    figures->gdiUncounted = counting.uncounted;
    long objectsBefore = gdiObjectsCreated();
    int fontsBefore = hostRecords.fontsMade;
    int paints = reps.countedPaints;
    timePaints(pluginWindow(), paints);
    long created = gdiObjectsCreated() - objectsBefore + (hostRecords.fontsMade - fontsBefore);
    figures->gdiPerPaint = (double)created / paints;
}

static void measureHostRequests(bool commands, const Paths &paths, const Repetitions &reps,
                                Samples *rates, double *opensPerRequest)
{
    const char *command = paths.valueCommand.c_str();
    long long opens = 0;
    for (int round = 0; round < reps.rounds; round++) {
        int opensBefore = hostSettingsRecord.fileOpens;
        double start = clockSeconds();
        for (int i = 0; i < reps.perRound; i++) {
            bool posted = commands ? hostPostCommand(command) : hostPostReload();
            if (!posted) {
                fail("the host did not take the request", commands ? command : "reload");
                return;
            }
            hostPumpMessages(); // the broadcast, the plug-in's handling, then its repaint
        }
        addSample(rates, reps.perRound / (clockSeconds() - start));
        opens += hostSettingsRecord.fileOpens - opensBefore;
        hostResetRecords();
    }
    *opensPerRequest = (double)opens / ((double)reps.rounds * reps.perRound);
}

static const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

static void printSpread(const char *unit, double scale, const Samples &samples)
{
    printf("%8.3f %s (%.3f .. %.3f)", sampleMedian(samples) * scale, unit,
           sampleMin(samples) * scale, sampleMax(samples) * scale);
}

static void printComparison(const char *figure, const char *unit, double scale,
                            const Samples &plugin, const Samples &baseline,
                            const Samples &ratios, double target)
{
    printf("%-7s plug-in ", figure);
    printSpread(unit, scale, plugin);
    printf("   baseline ");
    printSpread(unit, scale, baseline);
    double r = sampleMedian(ratios);
    printf("\n%-7s ratio, turn by turn: %.3f (%.3f .. %.3f) (target <= %.2f: %s)\n", figure, r,
           sampleMin(ratios), sampleMax(ratios), target, verdict(r <= target));
}

static std::string gdiText(double perPaint)
{
    char text[32];
    if (perPaint == (double)(long long)perPaint)
        snprintf(text, sizeof text, "%lld", (long long)perPaint);
    else
        snprintf(text, sizeof text, "%.3f", perPaint);
    return text;
}

static void printReport(const Paths &paths, const Repetitions &reps, const Figures &f)
{
    printf("median (min .. max); starts %d of each, paints %d of each, in turns\n", reps.starts,
           reps.paints);
    printComparison("start", "ms", 1e3, f.pluginStart, f.baselineStart, f.startRatio, 1.10);
    for (int who = PLUGIN; who <= BASELINE; who++)
        printf("start   %s: load %.3f ms, begin %.3f ms, until painted %.3f ms (medians)\n",
               who == PLUGIN ? "plug-in" : "baseline",
               sampleMedian(f.phases[who][PHASE_LOAD]) * 1e3,
               sampleMedian(f.phases[who][PHASE_BEGIN]) * 1e3,
               sampleMedian(f.phases[who][PHASE_PAINT]) * 1e3);
    printComparison("paint", "us", 1e6, f.pluginPaint, f.baselinePaint, f.paintRatio, 1.05);
    printf("command %s end to end (save, placement, menu, repaint): %.0f /s (%.0f .. %.0f), "
           "%d x %d\n",
           paths.valueCommand.c_str(), sampleMedian(f.commandRate), sampleMin(f.commandRate),
           sampleMax(f.commandRate), reps.rounds, reps.perRound);
    printf("reload  HOST_MSG_RELOAD end to end (settings, style, placement, repaint): "
           "%.0f /s (%.0f .. %.0f), %d x %d\n",
           sampleMedian(f.reloadRate), sampleMin(f.reloadRate), sampleMax(f.reloadRate),
           reps.rounds, reps.perRound);
    printf("files   settings file opens per reload %.2f (target <= 1: %s), per command %.2f "
           "(a write reads the file only when another writer or an edit has changed it, then "
           "replaces it)\n",
           f.opensPerReload, verdict(f.opensPerReload <= 1.0), f.opensPerCommand);
    double writeRatio = sampleMedian(f.writeRatio);
    printf("write   one key: the store %.3f ms (%.3f .. %.3f), by hand (temporary file, write, "
           "flush, rename) %.3f ms; ratio, turn by turn: %.3f (%.3f .. %.3f) (target <= %.2f: "
           "%s), %d x %d\n",
           sampleMedian(f.storeWrite) * 1e3, sampleMin(f.storeWrite) * 1e3,
           sampleMax(f.storeWrite) * 1e3, sampleMedian(f.handWrite) * 1e3, writeRatio,
           sampleMin(f.writeRatio), sampleMax(f.writeRatio), WRITE_RATIO_TARGET,
           verdict(writeRatio <= WRITE_RATIO_TARGET), reps.writeTurns, reps.writesPerTurn);
    printf("held    the longest the host's window did not answer during %d commands while "
           "another program held the settings file: %.1f ms (target <= %.0f: %s)\n",
           reps.heldCommands, f.heldStall * 1e3, HELD_STALL_TARGET_MS,
           verdict(f.heldStall * 1e3 <= HELD_STALL_TARGET_MS));
    double keptRatio = sampleMedian(f.keptReadRatio);
    printf("read    a held file of 470 KB: with 100 writes kept %.3f ms, without %.3f ms; ratio, "
           "turn by turn: %.3f (%.3f .. %.3f) (target <= %.2f: %s)\n",
           sampleMedian(f.keptRead) * 1e3, sampleMedian(f.plainRead) * 1e3, keptRatio,
           sampleMin(f.keptReadRatio), sampleMax(f.keptReadRatio), KEPT_READ_TARGET,
           verdict(keptRatio <= KEPT_READ_TARGET));
    printf("gdi     objects created per paint: %s over %d paints, counted through the plug-in's "
           "imports of GDI32's creation functions (it imports %d of them) and the host's "
           "CreateStyleFont (target 0: %s)\n",
           gdiText(f.gdiPerPaint).c_str(), reps.countedPaints, f.gdiCounted,
           verdict(f.gdiPerPaint == 0 && f.gdiUncounted.empty()));
    for (const std::string &function : f.gdiUncounted)
        printf("gdi     not counted: the plug-in imports gdi32!%s\n", function.c_str());
    printf("size    %s.dll %lld bytes, the baseline module %lld (target <= 12288: %s)\n",
           paths.name.c_str(), f.dllBytes, f.baselineBytes,
           verdict(f.dllBytes > 0 && f.dllBytes <= 12288));
    printf("memory  private bytes a start adds until its first paint, after the warm-up starts: "
           "plug-in %.0f KiB (%.0f .. %.0f), baseline %.0f KiB (%.0f .. %.0f)\n",
           sampleMedian(f.pluginAdded), sampleMin(f.pluginAdded), sampleMax(f.pluginAdded),
           sampleMedian(f.baselineAdded), sampleMin(f.baselineAdded), sampleMax(f.baselineAdded));
}

static void printSummary(const Figures &f)
{
    printf("\n");
    printf("start_ratio %s %.3f\n", BENCH_ARCH, sampleMedian(f.startRatio));
    printf("paint_ratio %s %.3f\n", BENCH_ARCH, sampleMedian(f.paintRatio));
    printf("commands_per_s %s %.0f\n", BENCH_ARCH, sampleMedian(f.commandRate));
    printf("reloads_per_s %s %.0f\n", BENCH_ARCH, sampleMedian(f.reloadRate));
    printf("file_opens_per_reload %s %.2f\n", BENCH_ARCH, f.opensPerReload);
    printf("settings_write_ratio %s %.3f\n", BENCH_ARCH, sampleMedian(f.writeRatio));
    printf("held_file_stall_ms %s %.1f\n", BENCH_ARCH, f.heldStall * 1e3);
    printf("kept_read_ratio %s %.3f\n", BENCH_ARCH, sampleMedian(f.keptReadRatio));
    printf("gdi_objects_per_paint %s %s\n", BENCH_ARCH, gdiText(f.gdiPerPaint).c_str());
    printf("dll_bytes %s %lld\n", BENCH_ARCH, f.dllBytes);
    printf("added_kib %s %.0f\n", BENCH_ARCH, sampleMedian(f.pluginAdded));
}

static void measure(const Paths &paths, const Repetitions &reps, Figures *figures)
{
    checkImports(paths);
    checkHostCalls(paths);
    measureStarts(paths, reps, figures);

    if (!startPluginPainted(paths) || !startBaselinePainted(paths)) {
        fail("the plug-in and the baseline did not start side by side", "");
        return;
    }
    pumpFor(0.2);
    measurePaints(reps, figures);
    countPaintObjects(reps, figures);
    baselineStop();
    pumpFor(0.05);

    measureHostRequests(true, paths, reps, &figures->commandRate, &figures->opensPerCommand);
    measureHostRequests(false, paths, reps, &figures->reloadRate, &figures->opensPerReload);
    std::string settings = paths.settingsFolder + "\\" + paths.name + ".rc";
    if (!measureHeldFileStall(settings, paths.valueCommand.c_str(), reps.heldCommands,
                              &figures->heldStall))
        fail("the commands while the settings file was held did not all land", settings);
    pluginStop();
    measureSettingsWrite(paths.settingsFolder, paths.sampleSettings, paths.keyPrefix + "xpos:",
                         reps.writeTurns, reps.writesPerTurn, &figures->storeWrite,
                         &figures->handWrite, &figures->writeRatio);
    measureKeptReads(paths.settingsFolder, reps.keptReadTurns, reps.readsPerTurn,
                     &figures->keptRead, &figures->plainRead, &figures->keptReadRatio);
}

static int usage(void)
{
    fprintf(stderr, "usage: quenmoor.exe [--quick] [--plugin PATH\\NAME.dll] [--keys PREFIX]\n"
                    "  measures the plug-in against qxBaseline.dll beside this program: NAME.dll\n"
                    "  with its sample settings NAME.rc beside it, its keys starting with PREFIX\n"
                    "  (default: " DEFAULT_PLUGIN " beside this program, keys "
                    DEFAULT_KEY_PREFIX ")\n");
    return 2;
}

int main(int argc, char **argv)
{
    const Repetitions *reps = &fullRun;
    std::string plugin, keyPrefix = DEFAULT_KEY_PREFIX;
    for (int i = 1; i < argc; i++) {
        bool valued = i + 1 < argc;
        if (strcmp(argv[i], "--quick") == 0)
            reps = &quickRun;
        else if (strcmp(argv[i], "--plugin") == 0 && valued)
            plugin = argv[++i];
        else if (strcmp(argv[i], "--keys") == 0 && valued)
            keyPrefix = argv[++i];
        else
            return usage();
    }
    setvbuf(stdout, NULL, _IOLBF, 0);

    Paths paths;
    namePlugin(&paths, plugin, keyPrefix);
    // The baseline reads the plug-in's settings file and keys, so that both ask the same.
    if (paths.name.empty() || keyPrefix.empty() ||
        !baselineReadsAs(paths.name.c_str(), keyPrefix.c_str())) {
        fprintf(stderr, "bench: \"%s\" names no plug-in DLL (PATH\\NAME.dll), or the key prefix "
                        "\"%s\" is empty or longer than the baseline reads\n",
                paths.plugin.c_str(), keyPrefix.c_str());
        return usage();
    }
    if (!makePaths(&paths)) {
        fail("cannot make a settings folder", paths.settingsFolder);
        return 1;
    }
    if (!startHost(paths)) {
        fail("cannot start the host core", "");
        removeTree(paths.settingsFolder);
        return 1;
    }
    printf("%s bench, %s\n", paths.name.c_str(), BENCH_ARCH);
    Figures figures = {};
    figures.dllBytes = fileBytes(paths.plugin);
    figures.baselineBytes = fileBytes(paths.baseline);
    measure(paths, *reps, &figures);
    pluginStop();
    baselineStop();
    hostCoreStop();
    removeTree(paths.settingsFolder);

    printReport(paths, *reps, figures);
    printSummary(figures);
    return failures ? 1 : 0;
}
