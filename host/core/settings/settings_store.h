// The settings store's life beyond single calls: writes kept while another program holds the
// file, and the store's part in a reload and in the host's stop. Its counts, and how many
// settings it keeps, are in host_records.h; hostSettingsSaveNow is in host_program.h; ReadInt ... WriteString themselves are in
// host_api.h.
//
// A write that cannot land at once (the file held, the folder gone) is kept and tried again:
// by the next write to the same file, by the store's own thread while the host runs (whatever
// thread wrote), and once more when the host stops. Reads meanwhile see the kept values.
// Any thread may call these.
#ifndef QX_HOST_SETTINGS_STORE_H
#define QX_HOST_SETTINGS_STORE_H

#include "host_records.h" // hostSettingsRecord: the store's counts

// One try (no waiting) to write what is kept; answers how many settings stay kept.
int  hostSettingsRetryPending(void);
// What to do once a file that was held since before its first read can be read (the host
// program's reload, posted to its window); called from the store's thread. Null: nothing.
void hostSettingsSetReloadAction(void (*reload)(void));
// The next read of every file opens it, whatever its size and time say: a reload must see an
// edit made by hand even within the file system's time resolution.
void hostSettingsRecheck(void);
// Ends the store's thread; one more try (hostSettingsSaveNow), then a line on stderr naming
// every setting that could not be saved and why; what is still kept is dropped (counted in
// notSavedAtStop).
void hostSettingsStop(void);

#endif
