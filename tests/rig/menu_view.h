// Helpers of the menu and command tests: the host menu calls the plug-in makes, in order (the
// host keeps only the tree), a whole menu tree flattened with commands and texts, and what one
// item of the last shown menu says.
#ifndef QX_TESTS_MENU_VIEW_H
#define QX_TESTS_MENU_VIEW_H

#include "import_patch.h"
#include "plugin_fixture.h"

#include <map>
#include <string>
#include <vector>

// The plug-in's calls of the host menu functions since the recorder was installed, as rows:
//   MakeNamedMenu        a popup flag, text "id / title"
//   MakeMenuItem         a tick, text "menu id / label / command"
//   MakeMenuItemInt      a value, b minimum, c maximum, text "menu id / label / command"
//   MakeMenuItemString   text "menu id / label / command / text"
//   MakeSubmenu          text "parent id / label / child id"
//   MakeMenuNOP          a 1 for a null label, text "menu id / label"
//   ShowMenu             text "menu id"
// A menu the recorder did not see made is named "?".
inline std::vector<SequenceRow> menuCalls;

namespace menu_view {

typedef Menu *(*MakeNamedMenuFn)(const char *, const char *, bool);
typedef void (*MakeMenuItemFn)(Menu *, const char *, const char *, bool);
typedef void (*MakeMenuItemIntFn)(Menu *, const char *, const char *, int, int, int);
typedef void (*MakeMenuItemStringFn)(Menu *, const char *, const char *, const char *);
typedef void (*MakeSubmenuFn)(Menu *, Menu *, const char *);
typedef void (*MakeMenuNOPFn)(Menu *, const char *);
typedef void (*ShowMenuFn)(Menu *);

inline MakeNamedMenuFn      realMakeNamedMenu;
inline MakeMenuItemFn       realMakeMenuItem;
inline MakeMenuItemIntFn    realMakeMenuItemInt;
inline MakeMenuItemStringFn realMakeMenuItemString;
inline MakeSubmenuFn        realMakeSubmenu;
inline MakeMenuNOPFn        realMakeMenuNOP;
inline ShowMenuFn           realShowMenu;
inline std::map<const Menu *, std::string> menuIds;

inline std::string text(const char *s)
{
    return s ? s : "<null>";
}

inline std::string idOf(const Menu *menu)
{
    auto found = menuIds.find(menu);
    return found == menuIds.end() ? "?" : found->second;
}

inline void record(const char *name, INT_PTR a, INT_PTR b, INT_PTR c, const std::string &t)
{
    menuCalls.push_back({ name, a, b, c, t, 0 });
}

inline Menu *makeNamedMenu(const char *title, const char *id, bool popup)
{
    Menu *menu = realMakeNamedMenu(title, id, popup);
    menuIds[menu] = text(id);
    record("MakeNamedMenu", popup, 0, 0, text(id) + " / " + text(title));
    return menu;
}

inline void makeMenuItem(Menu *menu, const char *label, const char *command, bool ticked)
{
    record("MakeMenuItem", ticked, 0, 0, idOf(menu) + " / " + text(label) + " / " + text(command));
    realMakeMenuItem(menu, label, command, ticked);
}

inline void makeMenuItemInt(Menu *menu, const char *label, const char *command, int value,
                            int minimum, int maximum)
{
    record("MakeMenuItemInt", value, minimum, maximum,
           idOf(menu) + " / " + text(label) + " / " + text(command));
    realMakeMenuItemInt(menu, label, command, value, minimum, maximum);
}

inline void makeMenuItemString(Menu *menu, const char *label, const char *command,
                               const char *value)
{
    record("MakeMenuItemString", 0, 0, 0,
           idOf(menu) + " / " + text(label) + " / " + text(command) + " / " + text(value));
    realMakeMenuItemString(menu, label, command, value);
}

inline void makeSubmenu(Menu *parent, Menu *child, const char *label)
{
    record("MakeSubmenu", 0, 0, 0, idOf(parent) + " / " + text(label) + " / " + idOf(child));
    realMakeSubmenu(parent, child, label);
}

inline void makeMenuNOP(Menu *menu, const char *label)
{
    record("MakeMenuNOP", label == NULL, 0, 0, idOf(menu) + " / " + text(label));
    realMakeMenuNOP(menu, label);
}

inline void showMenu(Menu *menu)
{
    record("ShowMenu", 0, 0, 0, idOf(menu));
    realShowMenu(menu);
}

} // namespace menu_view

// Points the loaded plug-in's imports of the host menu functions at the recorder and clears
// it. Again after every fresh load.
inline void installMenuRecorder(void)
{
    using namespace menu_view;
    struct Patch { const char *function; void *recorder; void **real; };
    const Patch patches[] = {
        { "MakeNamedMenu", (void *)makeNamedMenu, (void **)&realMakeNamedMenu },
        { "MakeMenuItem", (void *)makeMenuItem, (void **)&realMakeMenuItem },
        { "MakeMenuItemInt", (void *)makeMenuItemInt, (void **)&realMakeMenuItemInt },
        { "MakeMenuItemString", (void *)makeMenuItemString, (void **)&realMakeMenuItemString },
        { "MakeSubmenu", (void *)makeSubmenu, (void **)&realMakeSubmenu },
        { "MakeMenuNOP", (void *)makeMenuNOP, (void **)&realMakeMenuNOP },
        { "ShowMenu", (void *)showMenu, (void **)&realShowMenu },
    };
    ASSERT_NE(rig.module, (HMODULE)NULL) << "load the plug-in first";
    for (const Patch &patch : patches)
        ASSERT_TRUE(patchImport(rig.module, "quenmoor.exe", patch.function, patch.recorder,
                                patch.real))
            << "the plug-in does not import " << patch.function;
    menuCalls.clear();
    menuIds.clear();
}

// A whole tree as the host keeps it, depth first: a "menu" row (a popup flag, text "id /
// title"), its items (the rows of menuRows, with text "label / command", and " / text" for a
// string item), each submenu's rows right after its item, and an "end" row per menu.
inline void appendTreeRows(const Menu *menu, std::vector<SequenceRow> *rows)
{
    if (!menu) {
        rows->push_back({ "missing menu", 0, 0, 0, "", 0 });
        return;
    }
    rows->push_back({ "menu", menu->popup, 0, 0, std::string(menu->id) + " / " + menu->title, 0 });
    std::vector<SequenceRow> items = menuRows(menu);
    for (size_t i = 0; i < items.size(); i++) {
        const MenuItem &item = menu->items[i];
        SequenceRow row = items[i];
        if (row.name != "separator")
            row.text = std::string(item.label) + " / " + item.command;
        if (item.kind == MENU_ITEM_STRING)
            row.text += std::string(" / ") + item.text;
        rows->push_back(row);
        if (item.kind == MENU_ITEM_SUBMENU)
            appendTreeRows(item.submenu, rows);
    }
    rows->push_back({ "end", 0, 0, 0, "", 0 });
}

inline std::vector<SequenceRow> treeRows(const Menu *menu)
{
    std::vector<SequenceRow> rows;
    appendTreeRows(menu, &rows);
    return rows;
}

// What an item of the menu shows: "true" or "false" for a ticked item, the number of an int
// item, the text of a string item; "<absent>" when the menu has no such item.
inline std::string shownValue(const Menu *menu, const char *label)
{
    const MenuItem *item = findMenuItem(menu, label);
    if (!item)
        return "<absent>";
    switch (item->kind) {
    case MENU_ITEM_COMMAND: return item->ticked ? "true" : "false";
    case MENU_ITEM_INT:     return std::to_string(item->value);
    case MENU_ITEM_STRING:  return item->text;
    }
    return "<not a value>";
}

// The labels of the configuration submenu of a tree, top to bottom.
inline std::vector<std::string> configLabels(const Menu *menu)
{
    std::vector<std::string> labels;
    const MenuItem *config = findMenuItem(menu, "Configuration");
    if (!config || !config->submenu)
        return labels;
    for (int i = 0; i < config->submenu->itemCount && i < MENU_MAX_ITEMS; i++)
        labels.push_back(config->submenu->items[i].label);
    return labels;
}

#endif
