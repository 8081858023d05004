// Real menus: the show action that opens a shown tree as a Win32 popup menu on the host's main
// window, and choosing an item the way a click does.
//
// The popup runs inside ShowMenu (TrackPopupMenu's own loop). Whatever reaches the host while
// it is open, a command from another program for instance, is handled from that loop; when a
// plug-in then hands over its rebuilt menu (popup false, same id), the new contents are built
// at once and the open menu is ended, to be opened again with them at the same place. The
// chosen item's command is posted only after the menu has closed, so the plug-in's rebuild
// never runs inside it.
#include "host_interactive.h"
#include "host_program.h"
#include "host_records.h"
#include "host_text.h"

#include <stdio.h>
#include <string.h>

enum {
    POPUP_MAX_CHOICES = 128, // choosable items of one open tree; further ones show grayed
    POPUP_MAX_DEPTH   = 8
};

// The items a popup's command ids stand for: id n is items[n - 1].
struct PopupChoices {
    MenuItem items[POPUP_MAX_CHOICES];
    int      count;
};

static PopupChoices choiceSets[2]; // the open menu's, and the one replacing it
static int          openSet;
static bool         popupRunning;
static HMENU        openMenu;
static char         openId[MENU_ID_SIZE];
static POINT        openAt;
static HMENU        replacement;   // built while open, shown when the open one has ended
static POINT        replacementAt;

static bool chooseItem(const MenuItem *item, const char *answer, bool ask);

// Menu labels treat '&' as a mnemonic mark: a label's own '&' is doubled.
static void menuLabel(char *out, size_t size, const char *label, const char *suffix)
{
    size_t n = 0;
    for (const char *c = label; *c && n + 2 < size; c++) {
        if (*c == '&')
            out[n++] = '&';
        out[n++] = *c;
    }
    out[n] = '\0';
    hostAppendText(out, size, suffix);
}

static HMENU buildPopup(const Menu *menu, bool withTitle, PopupChoices *choices, int depth)
{
    HMENU popup = CreatePopupMenu();
    if (!popup)
        return NULL;
    char label[MENU_LABEL_SIZE * 2 + 32];
    if (withTitle && menu->title[0]) {
        menuLabel(label, sizeof label, menu->title, "");
        AppendMenuA(popup, MF_STRING | MF_DISABLED, 0, label);
        SetMenuDefaultItem(popup, 0, TRUE); // the title in bold
        AppendMenuA(popup, MF_SEPARATOR, 0, NULL);
    }
    for (int i = 0; i < menu->itemCount && i < MENU_MAX_ITEMS; i++) {
        const MenuItem *item = &menu->items[i];
        switch (item->kind) {
        case MENU_ITEM_COMMAND:
        case MENU_ITEM_INT:
        case MENU_ITEM_STRING: {
            char suffix[32] = "";
            if (item->kind == MENU_ITEM_INT)
                snprintf(suffix, sizeof suffix, ": %d...", item->value);
            else if (item->kind == MENU_ITEM_STRING)
                hostCopyText(suffix, sizeof suffix, "...");
            menuLabel(label, sizeof label, item->label, suffix);
            if (choices->count >= POPUP_MAX_CHOICES) {
                AppendMenuA(popup, MF_STRING | MF_GRAYED, 0, label);
                break;
            }
            choices->items[choices->count++] = *item;
            UINT flags = MF_STRING | (item->kind == MENU_ITEM_COMMAND && item->ticked ? MF_CHECKED
                                                                                       : 0);
            AppendMenuA(popup, flags, (UINT_PTR)choices->count, label);
            break;
        }
        case MENU_ITEM_SUBMENU: {
            menuLabel(label, sizeof label, item->label, "");
            HMENU child = item->submenu && depth + 1 < POPUP_MAX_DEPTH
                              ? buildPopup(item->submenu, false, choices, depth + 1)
                              : NULL;
            if (child)
                AppendMenuA(popup, MF_POPUP, (UINT_PTR)child, label);
            else
                AppendMenuA(popup, MF_STRING | MF_GRAYED, 0, label);
            break;
        }
        case MENU_ITEM_SEPARATOR:
            AppendMenuA(popup, MF_SEPARATOR, 0, NULL);
            break;
        default: // a line of text that does nothing
            menuLabel(label, sizeof label, item->label, "");
            AppendMenuA(popup, MF_STRING | MF_GRAYED, 0, label);
            break;
        }
    }
    return popup;
}

// Opens menu at at and runs it, and every replacement of it, until one closes for good.
static void runPopup(HMENU menu, POINT at, const char *id)
{
    HWND owner = hostMainWindow();
    MenuItem chosen;
    bool haveChoice = false;
    popupRunning = true;
    hostCopyText(openId, sizeof openId, id);
    while (menu) {
        openMenu = menu;
        openAt = at;
        // The usual foreground fix: without it the menu would not close on a click elsewhere,
        // and the WM_NULL lets the next one open properly.
        SetForegroundWindow(owner);
        UINT command = (UINT)TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                              at.x, at.y, owner, NULL);
        PostMessageA(owner, WM_NULL, 0, 0);
        openMenu = NULL;
        const PopupChoices *choices = &choiceSets[openSet];
        // Only an id we handed out: the call may return others (0xFFFFFFFE after Escape from
        // a submenu opened with Return).
        if (!hostQuitRequested() && command >= 1 && command <= (UINT)choices->count) {
            chosen = choices->items[command - 1];
            haveChoice = true;
        }
        DestroyMenu(menu); // and its submenus
        menu = NULL;
        if (replacement) {
            if (!haveChoice && !hostQuitRequested()) {
                menu = replacement;
                at = replacementAt;
                openSet = 1 - openSet;
            } else {
                DestroyMenu(replacement);
            }
            replacement = NULL;
        }
    }
    popupRunning = false;
    openId[0] = '\0';
    if (haveChoice)
        chooseItem(&chosen, NULL, true);
}

static POINT cursorPosition(void)
{
    POINT at = { 0, 0 };
    GetCursorPos(&at);
    return at;
}

void hostShowMenuAsPopup(const Menu *shown)
{
    if (!shown || !hostMainWindow() || hostQuitRequested())
        return;
    if (popupRunning) {
        // Only the open menu's own refresh, or a menu opened anew, replaces it.
        if (!shown->popup && strcmp(shown->id, openId) != 0)
            return;
        PopupChoices *spare = &choiceSets[1 - openSet];
        spare->count = 0;
        if (replacement)
            DestroyMenu(replacement);
        replacement = buildPopup(shown, true, spare, 0);
        replacementAt = shown->popup ? cursorPosition() : openAt;
        hostCopyText(openId, sizeof openId, shown->id);
        EndMenu();
        return;
    }
    if (!shown->popup)
        return; // nothing open to update
    PopupChoices *choices = &choiceSets[openSet];
    choices->count = 0;
    HMENU menu = buildPopup(shown, true, choices, 0);
    if (menu)
        runPopup(menu, cursorPosition(), shown->id);
}

HMENU hostOpenPopupMenu(POINT *at)
{
    if (at)
        *at = openAt;
    return openMenu;
}

static const MenuItem *findItem(const Menu *menu, const char *label, int depth)
{
    if (!menu || depth >= POPUP_MAX_DEPTH)
        return NULL;
    for (int i = 0; i < menu->itemCount && i < MENU_MAX_ITEMS; i++) {
        const MenuItem *item = &menu->items[i];
        if (strcmp(item->label, label) == 0)
            return item;
        if (item->kind == MENU_ITEM_SUBMENU) {
            const MenuItem *inner = findItem(item->submenu, label, depth + 1);
            if (inner)
                return inner;
        }
    }
    return NULL;
}

// The text a click on item sends, posted. With no answer: the value the item shows, or, when
// ask is set, what the user types into the input box (Cancel sends nothing).
static bool chooseItem(const MenuItem *item, const char *answer, bool ask)
{
    if (!item)
        return false;
    char text[HOST_COMMAND_MAX + 1];
    hostCopyText(text, sizeof text, item->command);
    char typed[MENU_TEXT_SIZE];
    char prompt[MENU_LABEL_SIZE + 64];
    switch (item->kind) {
    case MENU_ITEM_COMMAND:
        return hostPostCommand(text);
    case MENU_ITEM_INT: {
        char shown[16];
        snprintf(shown, sizeof shown, "%d", item->value);
        if (!answer && ask) {
            snprintf(prompt, sizeof prompt, "%s (%d to %d):", item->label, item->minimum,
                     item->maximum);
            if (!hostAskText(item->label, prompt, shown, item->minimum, item->maximum, typed,
                             sizeof typed))
                return false;
            answer = typed;
        }
        int number;
        if (!hostParseIntInRange(answer ? answer : shown, item->minimum, item->maximum, &number))
            return false;
        snprintf(shown, sizeof shown, " %d", number);
        return hostAppendText(text, sizeof text, shown) && hostPostCommand(text);
    }
    case MENU_ITEM_STRING:
        if (!answer && ask) {
            snprintf(prompt, sizeof prompt, "%s:", item->label);
            if (!hostAskText(item->label, prompt, item->text, 1, 0, typed, sizeof typed))
                return false;
            answer = typed;
        }
        return hostAppendText(text, sizeof text, " ") &&
               hostAppendText(text, sizeof text, answer ? answer : item->text) &&
               hostPostCommand(text);
    }
    return false;
}

bool hostChooseMenuItem(const char *label, const char *answer)
{
    if (!label)
        return false;
    return chooseItem(findItem(hostLastMenu(), label, 0), answer, false);
}
