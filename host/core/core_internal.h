// What the core's files share among themselves and do not offer to hosts or tests.
#ifndef QX_HOST_CORE_INTERNAL_H
#define QX_HOST_CORE_INTERNAL_H

#include <windows.h>
#include <string>

// FILE_BUSY: the file is there but cannot be opened or read right now (another program holds
// it); FILE_UNREADABLE: it never will be as it is (a folder, above the store's size limit).
enum FileRead { FILE_READ_OK, FILE_MISSING, FILE_UNREADABLE, FILE_BUSY };

// Which version of a file a content was read from: it changed when any of these did.
struct FileStamp {
    DWORD    sizeLow, sizeHigh;
    FILETIME written;
};

// The whole file into text, and the stamp of what was read when stamp is not null.
FileRead readTextFile(const char *path, std::string *text, FileStamp *stamp = NULL);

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
