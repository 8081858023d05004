// Recording: how each host file leaves the records that host_records.h lets tests read.
#ifndef QX_HOST_RECORDING_H
#define QX_HOST_RECORDING_H

#include "host_records.h"

void recordMessage(int receiver, UINT message, WPARAM wParam, LPARAM lParam);
void recordExecute(HWND owner, const char *verb, const char *program, const char *arguments,
                   const char *directory, int show, bool quiet);
void recordEditor(const char *path);
void recordBroadcast(UINT message, const char *text, int recipients);
void recordFontMade(HFONT font);
// Copies menu and its submenus into the record and counts the show; the copy, or null when
// even its top does not fit.
const Menu *recordShownMenu(const Menu *menu);
// Something that had no room: a record, or live state (a subscription) beyond its limit.
void recordDropped(void);

#endif
