/*
 * Times the settings store in three ways: its writes against a replace done by hand, the host
 * window's answers while the settings file is held, and reads with and without kept writes. The
 * two comparisons alternate which side goes first and record per turn the mean seconds of each
 * side and their ratio, so a drift in machine speed does not always favour the same one. Files are
 * held by opening them with share mode 0, and those handles are closed before the pending writes
 * are expected to land.
 */
#include "settings_costs.h"

#include "files.h"
#include "host_api.h"
#include "host_core.h"

#include <stdio.h>

static std::string numbered(const std::string &text, const std::string &key, int n)
{
    return text + key + " " + std::to_string(n) + "\r\n";
}

// What the store does at least for a write, by hand: temporary file, write, flush, rename.
static bool replaceByHand(const std::string &path, const std::string &bytes)
{
    // The temporary file sits beside the target, so the move stays on one volume and is a rename,
    // not a copy.
    std::string temporary = path + ".hand";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    bool written = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &done, NULL) &&
                   done == bytes.size();
    // The flush stands first in the condition so that it runs whatever the write returned; either
    // failure prevents the move.
    written = FlushFileBuffers(file) && written;
    CloseHandle(file);
    return written && MoveFileExA(temporary.c_str(), path.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void measureSettingsWrite(const std::string &folder, const std::string &sample,
                          const std::string &key, int turns, int writesPerTurn,
                          Samples *storeSeconds, Samples *handSeconds, Samples *ratios)
{
    const std::string text = readFile(sample);
    const std::string byStore = folder + "\\by-store.rc", byHand = folder + "\\by-hand.rc";
    writeFile(byStore, text);
    writeFile(byHand, text);
    WriteInt(byStore.c_str(), key.c_str(), 0); // the store knows the file from here on
    int n = 0;
    for (int turn = 0; turn < turns; turn++) {
        double spent[2] = {};
        for (int side = 0; side < 2; side++) {
            int who = (side + turn) % 2; // who goes first alternates
            double start = clockSeconds();
            // n runs on across sides and turns. With 10 writes per turn, turn 0 gives the store 0
            // to 9 and the hand 10 to 19; turn 1 gives the hand 20 to 29 and the store 30 to 39.
            for (int i = 0; i < writesPerTurn; i++, n++) {
                if (who == 0)
                    WriteInt(byStore.c_str(), key.c_str(), n);
                else
                    replaceByHand(byHand, numbered(text, key, n));
            }
            spent[who] = (clockSeconds() - start) / writesPerTurn;
        }
        addSample(storeSeconds, spent[0]);
        addSample(handSeconds, spent[1]);
        addSample(ratios, spent[0] / spent[1]);
    }
}

// Shared between measureHeldFileStall and its probing thread: the measuring side sets stop, the
// thread fills in longest and failed.
struct Prober {
    HWND            window;
    volatile LONG   stop;
    double          longest; // seconds
    bool            failed;
};

static DWORD WINAPI probeAnswers(void *context)
{
    Prober *prober = (Prober *)context;
    while (!prober->stop) {
        double start = clockSeconds();
        DWORD_PTR result;
        // The message does nothing in the window, so the time taken is how long its thread needed
        // to get round to it. No answer within 30 seconds marks the run as failed, and that wait
        // still counts towards longest.
        if (!SendMessageTimeoutA(prober->window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result))
            prober->failed = true;
        double took = clockSeconds() - start;
        if (took > prober->longest)
            prober->longest = took;
        Sleep(1);
    }
    return 0;
}

bool measureHeldFileStall(const std::string &settingsFile, const char *command, int count,
                          double *longestSeconds)
{
    // Share mode 0 makes every other open of the file fail until this handle is closed, which also
    // goes for opens from this same process.
    HANDLE held = CreateFileA(settingsFile.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (held == INVALID_HANDLE_VALUE)
        return false;
    Prober prober = { hostMainWindow(), 0, 0.0, false };
    HANDLE thread = CreateThread(NULL, 0, probeAnswers, &prober, 0, NULL);
    for (int i = 0; thread && i < count; i++) {
        hostPostCommand(command);
        hostPumpMessages();
    }
    if (thread) {
        InterlockedExchange(&prober.stop, 1);
        WaitForSingleObject(thread, 60000);
        CloseHandle(thread);
    }
    // Closed before the wait below, since the pending writes cannot reach the file while it is
    // held. The wait looks every 10 ms and gives up after 20 seconds.
    CloseHandle(held);
    *longestSeconds = prober.longest;
    double start = clockSeconds();
    while (hostSettingsPendingCount() > 0 && clockSeconds() - start < 20.0)
        Sleep(10);
    // Also false when the thread could not be created or a probe got no answer, even if the writes
    // landed.
    return thread && !prober.failed && hostSettingsPendingCount() == 0;
}

enum { KEPT_WRITES = 100, BIG_FILE_LINES = 10000 };

static std::string bigSettings(void)
{
    std::string text;
    // Lines take 43 bytes (number 0) to 46 bytes (number 9999), 458,890 bytes in all.
    for (int i = 0; i < BIG_FILE_LINES; i++)
        text += "bench.line" + std::to_string(i) + ": a value of some thirty bytes\r\n";
    return text;
}

// Mean seconds per read of a key halfway down the file that bigSettings makes.
static double timeReads(const std::string &path, int reads)
{
    double start = clockSeconds();
    for (int i = 0; i < reads; i++)
        ReadInt(path.c_str(), "bench.line5000:", 0);
    return (clockSeconds() - start) / reads;
}

void measureKeptReads(const std::string &folder, int turns, int readsPerTurn,
                      Samples *withKept, Samples *withoutKept, Samples *ratios)
{
    const std::string text = bigSettings();
    const std::string kept = folder + "\\kept.rc", plain = folder + "\\plain.rc";
    writeFile(kept, text);
    writeFile(plain, text);
    ReadInt(kept.c_str(), "bench.line0:", 0); // both known to the store before they are held
    ReadInt(plain.c_str(), "bench.line0:", 0);
    HANDLE holds[2];
    holds[0] = CreateFileA(kept.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    holds[1] = CreateFileA(plain.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    // These keys do not occur in the file's text, and the file is already held, so the writes stay
    // pending in the store; plain gets none, which is the one difference between the two.
    for (int i = 0; i < KEPT_WRITES; i++) {
        std::string key = "bench.kept" + std::to_string(i) + ":";
        WriteInt(kept.c_str(), key.c_str(), i);
    }
    // A reload: both are read again, found held and waited for once; from then on every read
    // of either tries the file once and answers from its last content.
    hostPostReload();
    hostPumpMessages();
    // Both results are dropped: these reads take the one-time wait so that it stays out of the
    // timed turns.
    timeReads(plain, 1);
    timeReads(kept, 1);
    for (int turn = 0; turn < turns; turn++) {
        double spent[2];
        for (int side = 0; side < 2; side++) {
            int who = (side + turn) % 2;
            spent[who] = timeReads(who == 0 ? kept : plain, readsPerTurn);
        }
        addSample(withKept, spent[0]);
        addSample(withoutKept, spent[1]);
        addSample(ratios, spent[0] / spent[1]);
    }
    for (HANDLE held : holds)
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
    // Comes after the handles are closed, because the kept writes can only be saved once the file
    // can be opened again.
    hostSettingsSaveNow(1000);
}
