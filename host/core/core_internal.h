// What the core's files share among themselves and do not offer to hosts or tests.
#ifndef QX_HOST_CORE_INTERNAL_H
#define QX_HOST_CORE_INTERNAL_H

#include <windows.h>
#include <string>

enum FileRead { FILE_READ_OK, FILE_MISSING, FILE_UNREADABLE };

// The whole file into text; FILE_UNREADABLE also for a file above the store's size limit.
FileRead readTextFile(const char *path, std::string *text);

struct HostStyleRecord;
// MakeStyleGradient without the trace line, for the host's own windows.
void drawStyleGradient(HDC dc, const RECT *rect, const HostStyleRecord *style, bool drawBorder);

// The monitor's work area within its rectangle (the screen's rectangle when the monitor is
// not known): up to date after the screen changed, unlike SPI_GETWORKAREA under Wine.
RECT monitorWorkArea(HMONITOR monitor);

void recordMessage(int receiver, UINT message, WPARAM wParam, LPARAM lParam);
void recordFontMade(HFONT font);
void resetFontRecord(void);
void resetMenuRecord(void);

bool mainWindowStart(HINSTANCE instance);
void mainWindowStop(void);
bool slitRegister(HINSTANCE instance);
void slitUnregister(void);
void slitScreenChanged(void); // lays the slit out again on the screen as it is now
void stickyClear(void);
void inputBoxUnregister(void);
void menusClear(void);
void quitReset(void);

#endif
