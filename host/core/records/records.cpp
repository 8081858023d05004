// The records tests read: every record the host keeps, written here and nowhere else.
#include "records/recording.h"

#include "host_text.h"

#include <string.h>

enum { MENU_RECORD_DEPTH = 8 }; // submenus nested deeper are not copied into the record

HostRecords        hostRecords;
HostSettingsRecord hostSettingsRecord;

// Holds one tree, the menu last shown: entry 0 is its top, and copied submenu pointers lead to
// later entries of this same array.
static Menu menuRecord[HOST_RECORD_MENUS];
static int  menuRecordCount;

static HFONT fontsMade[HOST_RECORD_FONTS]; // the latest ones, oldest overwritten first
static int   fontsMadeNext;

void recordDropped(void)
{
    hostRecords.dropped++;
}

// messageCount is both the count and the next free index. A full list keeps its earliest records
// and turns later ones away, raising dropped for each.
void recordMessage(int receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hostRecords.messageCount >= HOST_RECORD_MESSAGES) {
        recordDropped();
        return;
    }
    HostMessageRecord *record = &hostRecords.messages[hostRecords.messageCount++];
    record->receiver = receiver;
    record->message = message;
    record->wParam = wParam;
    record->lParam = lParam;
}

void recordExecute(HWND owner, const char *verb, const char *program, const char *arguments,
                   const char *directory, int show, bool quiet)
{
    if (hostRecords.executeCount >= HOST_RECORD_REQUESTS) {
        recordDropped();
        return;
    }
    HostExecuteRecord *record = &hostRecords.executes[hostRecords.executeCount++];
    record->owner = owner;
    hostCopyText(record->verb, sizeof record->verb, verb);
    hostCopyText(record->program, sizeof record->program, program);
    hostCopyText(record->arguments, sizeof record->arguments, arguments);
    hostCopyText(record->directory, sizeof record->directory, directory);
    record->show = show;
    record->quiet = quiet;
}

void recordEditor(const char *path)
{
    if (hostRecords.editorCount >= HOST_RECORD_REQUESTS) {
        recordDropped();
        return;
    }
    HostEditorRecord *record = &hostRecords.editors[hostRecords.editorCount++];
    hostCopyText(record->path, sizeof record->path, path);
}

void recordBroadcast(UINT message, const char *text, int recipients)
{
    if (hostRecords.broadcastCount >= HOST_RECORD_BROADCASTS) {
        recordDropped();
        return;
    }
    HostBroadcastRecord *record = &hostRecords.broadcasts[hostRecords.broadcastCount++];
    record->message = message;
    hostCopyText(record->text, sizeof record->text, text);
    record->recipients = recipients;
}

void recordFontMade(HFONT font)
{
    hostRecords.fontsMade++;
    // A handle already in the ring is not stored twice, or hostStyleFontsAlive would count one
    // font two times; the total above has gone up all the same.
    for (int i = 0; i < HOST_RECORD_FONTS; i++)
        if (fontsMade[i] == font)
            return; // a handle value the system used again
    fontsMade[fontsMadeNext] = font;
    fontsMadeNext = (fontsMadeNext + 1) % HOST_RECORD_FONTS;
}

// Asks GDI about each remembered handle: a deleted font's handle no longer has the type OBJ_FONT.
// Fonts pushed out of the ring are not counted, even while they live.
int hostStyleFontsAlive(void)
{
    int alive = 0;
    for (int i = 0; i < HOST_RECORD_FONTS; i++)
        if (fontsMade[i] && GetObjectType(fontsMade[i]) == OBJ_FONT)
            alive++;
    return alive;
}

// A submenu that does not fit (the record full, or nested too deep, as a menu that contains
// itself is) stays an item with a null submenu.
static Menu *copyTree(const Menu *menu, int depth)
{
    if (menuRecordCount >= HOST_RECORD_MENUS)
        return NULL;
    // Taken before the submenus are copied, so the top gets entry 0, where hostLastMenu looks for
    // it.
    Menu *copy = &menuRecord[menuRecordCount++];
    *copy = *menu;
    for (int i = 0; i < copy->itemCount; i++) {
        MenuItem *item = &copy->items[i];
        Menu *child = item->submenu;
        // The struct copy brought the caller's own pointer along; it is cleared first, so that an
        // uncopied submenu does not leave the record pointing into the caller's menu.
        item->submenu = NULL;
        // The top is depth 0. In a menu at depth 6, 7 < 8 holds and the submenu is copied; at
        // depth 7, 8 < 8 fails and it stays null, so at most eight levels are kept.
        if (child && depth + 1 < MENU_RECORD_DEPTH)
            item->submenu = copyTree(child, depth + 1);
    }
    return copy;
}

const Menu *recordShownMenu(const Menu *menu)
{
    // Starting over at entry 0 overwrites the earlier tree, so a pointer returned for an earlier
    // show then reads the new one.
    menuRecordCount = 0;
    const Menu *shown = copyTree(menu, 0);
    hostRecords.showMenuCount++;
    return shown;
}

const Menu *hostLastMenu(void)
{
    return menuRecordCount ? &menuRecord[0] : NULL;
}

// Zeroes the four list counts; old entries stay in place until overwritten. The dropped, font and
// menu counts and the last menu are kept.
void hostForgetListedRecords(void)
{
    hostRecords.messageCount = 0;
    hostRecords.executeCount = 0;
    hostRecords.editorCount = 0;
    hostRecords.broadcastCount = 0;
}

// Forgets the fonts without deleting them: those still alive drop out of hostStyleFontsAlive.
void hostResetRecords(void)
{
    memset(&hostRecords, 0, sizeof hostRecords);
    memset(&hostSettingsRecord, 0, sizeof hostSettingsRecord);
    menuRecordCount = 0;
    memset(fontsMade, 0, sizeof fontsMade);
    fontsMadeNext = 0;
}
