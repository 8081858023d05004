// Menus plug-ins describe: MakeNamedMenu and the item functions build a tree in a fixed pool,
// ShowMenu has the tree copied into the records and hands the copy to the show action.
//
// A menu id names one menu: every MakeNamedMenu of an id gives the same menu, emptied, so a
// plug-in rebuilding its menu reuses its slots. A menu stays as built until its id is built
// again or, with the pool full, a new id takes the slot built longest ago.
#include "menus/menus.h"

#include "host_program.h"
#include "host_text.h"
#include "trace.h"
#include "records/recording.h"

#include <string.h>

enum { MENU_POOL_SIZE = 32 };

static Menu     menuPool[MENU_POOL_SIZE];
static unsigned menuBuilds;

// Plug-ins hand back pointers we gave them; anything else is ignored.
static Menu *poolMenu(Menu *menu)
{
    for (int i = 0; i < MENU_POOL_SIZE; i++)
        if (menu == &menuPool[i] && menu->inUse)
            return menu;
    return NULL;
}

static Menu *slotFor(const char *menuId)
{
    if (menuId && *menuId)
        for (int i = 0; i < MENU_POOL_SIZE; i++)
            if (menuPool[i].inUse && strncmp(menuPool[i].id, menuId, MENU_ID_SIZE - 1) == 0)
                return &menuPool[i];
    Menu *oldest = &menuPool[0];
    for (int i = 0; i < MENU_POOL_SIZE; i++) {
        if (!menuPool[i].inUse)
            return &menuPool[i];
        if (menuPool[i].buildStamp < oldest->buildStamp)
            oldest = &menuPool[i];
    }
    return oldest;
}

Menu *MakeNamedMenu(const char *title, const char *menuId, bool popup)
{
    Menu *menu = slotFor(menuId);
    memset(menu, 0, sizeof *menu);
    menu->inUse = true;
    menu->buildStamp = ++menuBuilds;
    menu->popup = popup;
    hostCopyText(menu->id, sizeof menu->id, menuId);
    hostCopyText(menu->title, sizeof menu->title, title);
    traceCall("MakeNamedMenu", "ttb>p", title, menuId, popup, menu);
    return menu;
}

// The next free item of a menu we made, or null: a full menu drops further items.
static MenuItem *newItem(Menu *menu, int kind, const char *label)
{
    menu = poolMenu(menu);
    if (!menu || menu->itemCount >= MENU_MAX_ITEMS)
        return NULL;
    MenuItem *item = &menu->items[menu->itemCount++];
    memset(item, 0, sizeof *item);
    item->kind = kind;
    hostCopyText(item->label, sizeof item->label, label);
    return item;
}

void MakeMenuItem(Menu *menu, const char *label, const char *command, bool ticked)
{
    traceCall("MakeMenuItem", "pttb", menu, label, command, ticked);
    MenuItem *item = newItem(menu, MENU_ITEM_COMMAND, label);
    if (!item)
        return;
    hostCopyText(item->command, sizeof item->command, command);
    item->ticked = ticked;
}

void MakeMenuItemInt(Menu *menu, const char *label, const char *command, int value, int minimum,
                     int maximum)
{
    traceCall("MakeMenuItemInt", "pttiii", menu, label, command, value, minimum, maximum);
    MenuItem *item = newItem(menu, MENU_ITEM_INT, label);
    if (!item)
        return;
    hostCopyText(item->command, sizeof item->command, command);
    item->value = value;
    item->minimum = minimum;
    item->maximum = maximum;
}

void MakeMenuItemString(Menu *menu, const char *label, const char *command, const char *text)
{
    traceCall("MakeMenuItemString", "pttt", menu, label, command, text);
    MenuItem *item = newItem(menu, MENU_ITEM_STRING, label);
    if (!item)
        return;
    hostCopyText(item->command, sizeof item->command, command);
    hostCopyText(item->text, sizeof item->text, text);
}

void MakeSubmenu(Menu *parent, Menu *child, const char *label)
{
    traceCall("MakeSubmenu", "ppt", parent, child, label);
    if (!poolMenu(child))
        return;
    MenuItem *item = newItem(parent, MENU_ITEM_SUBMENU, label);
    if (item)
        item->submenu = child;
}

void MakeMenuNOP(Menu *menu, const char *label)
{
    traceCall("MakeMenuNOP", "pt", menu, label);
    newItem(menu, (label && *label) ? MENU_ITEM_NOP : MENU_ITEM_SEPARATOR, label);
}

void ShowMenu(Menu *menu)
{
    traceCall("ShowMenu", "p", menu);
    menu = poolMenu(menu);
    if (!menu)
        return;
    const Menu *shown = recordShownMenu(menu);
    if (hostOptions.showMenuAction)
        hostOptions.showMenuAction(shown);
}

void menusClear(void)
{
    memset(menuPool, 0, sizeof menuPool);
    menuBuilds = 0;
}
