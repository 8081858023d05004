// What the settings store costs: a write against the same durable, atomic replace done by
// hand, and how long the host's window thread goes without answering while another program
// holds the plug-in's settings file.
#ifndef QX_BENCH_SETTINGS_COSTS_H
#define QX_BENCH_SETTINGS_COSTS_H

#include "bench_clock.h"

#include <string>

// In turns in folder, on a copy of the file at sample: the store's WriteInt of key (numbers
// that change each time) against a temporary file written with the same bytes, flushed and
// renamed over the file. Per turn, store over by hand.
void measureSettingsWrite(const std::string &folder, const std::string &sample,
                          const std::string &key, int turns, int writesPerTurn,
                          Samples *storeSeconds, Samples *handSeconds, Samples *ratios);

// With settingsFile held without sharing (as a backup or sync program holds it), command is
// posted and run by this thread's loop count times, while another thread sends WM_NULL to the
// host's window again and again: the longest of those waits, in seconds. The file is then
// freed and the kept writes are waited for; false when they did not land.
bool measureHeldFileStall(const std::string &settingsFile, const char *command, int count,
                          double *longestSeconds);

// Reads of a file of about 470 KB held without sharing, with 100 writes to it kept and
// without: seconds per read of each, in turns in folder.
void measureKeptReads(const std::string &folder, int turns, int readsPerTurn,
                      Samples *withKept, Samples *withoutKept, Samples *ratios);

#endif
