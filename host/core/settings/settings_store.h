// The settings store's life beyond single calls: writes kept while another program holds the
// file, and the store's part in a reload and in the host's stop. Its counts, and how many
// settings it keeps, are in host_records.h; ReadInt ... WriteString themselves are in
// host_api.h.
//
// A write that cannot land at once (the file held, the folder gone) is kept and tried again:
// by the next write to the same file, by a timer on the host's thread while the host runs, and
// once more when the host stops. Reads meanwhile see the kept values over the last content
// read from the file.
#ifndef QX_HOST_SETTINGS_STORE_H
#define QX_HOST_SETTINGS_STORE_H

#include "host_records.h" // hostSettingsRecord: the store's counts

// One try (no waiting) to write what is kept; answers how many settings stay kept.
int  hostSettingsRetryPending(void);
// The next read of every file opens it, whatever its size and time say: a reload must see an
// edit made by hand even within the file system's time resolution.
void hostSettingsRecheck(void);
// One more try, then a line on stderr naming every setting that could not be saved; what is
// still kept is dropped (counted in notSavedAtStop).
void hostSettingsStop(void);

#endif
