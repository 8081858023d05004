// Menus as the host keeps them. Plug-ins hold only the Menu pointer (host_api.h); the host
// builds the tree from their calls, and ShowMenu hands a copy of the tree to the show action.
#ifndef QX_HOST_MENU_H
#define QX_HOST_MENU_H

enum {
    MENU_ID_SIZE      = 64,
    MENU_TITLE_SIZE   = 128,
    MENU_LABEL_SIZE   = 128,
    MENU_COMMAND_SIZE = 260,
    MENU_TEXT_SIZE    = 260,
    MENU_MAX_ITEMS    = 40   // further items of one menu are dropped
};

enum MenuItemKind {
    MENU_ITEM_COMMAND   = 1, // MakeMenuItem: sends command
    MENU_ITEM_INT       = 2, // MakeMenuItemInt: sends command, a space and the number
    MENU_ITEM_STRING    = 3, // MakeMenuItemString: sends command, a space and the text
    MENU_ITEM_SUBMENU   = 4, // MakeSubmenu
    MENU_ITEM_SEPARATOR = 5, // MakeMenuNOP without a label
    MENU_ITEM_NOP       = 6  // MakeMenuNOP with a label: a line of text that does nothing
};

struct Menu;

struct MenuItem {
    int   kind;                       // MenuItemKind
    char  label[MENU_LABEL_SIZE];
    char  command[MENU_COMMAND_SIZE];
    bool  ticked;                     // MENU_ITEM_COMMAND
    int   value, minimum, maximum;    // MENU_ITEM_INT
    char  text[MENU_TEXT_SIZE];       // MENU_ITEM_STRING
    Menu *submenu;                    // MENU_ITEM_SUBMENU; null when it could not be kept
};

struct Menu {
    bool     inUse;
    unsigned buildStamp;              // which MakeNamedMenu built it last
    bool     popup;                   // MakeNamedMenu's flag: open it, or update an open one
    char     id[MENU_ID_SIZE];
    char     title[MENU_TITLE_SIZE];
    int      itemCount;
    MenuItem items[MENU_MAX_ITEMS];
};

#endif
