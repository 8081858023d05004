// The host's interactive parts: real popup menus and the input box their int and string
// items ask with. A test may open them, fill them in and press their buttons.
#ifndef QX_HOST_INTERACTIVE_H
#define QX_HOST_INTERACTIVE_H

#include <windows.h>

#include "host_menu.h"

// The show action of real menus: a menu made with popup true opens as a popup menu at the
// cursor (title, submenus, separators, ticks) on the host's main window; one made with popup
// false replaces the open menu of the same id at the same place, and does nothing when none is
// open. The chosen item is sent as hostChooseMenuItem sends it, after the menu has closed; an
// int or string item first asks for its value in the input box (hostAskText).
void hostShowMenuAsPopup(const Menu *shown);
// The open popup menu (its top level) and where it opened; null when none is open.
HMENU hostOpenPopupMenu(POINT *at);

// Chooses an item of the last shown menu by its label (depth first through submenus) the way
// a click does: hostPostCommand of its command; for an int item the command, a space and the
// number answer (an integer within the item's range), for a string item the command, a space
// and the text answer. A null answer takes the value the item shows, as OK on the unchanged
// input box does. False, and nothing sent, for no such item, a separator, a submenu, a line
// of text, or an int answer that is not a number within the range.
bool hostChooseMenuItem(const char *label, const char *answer);

// A small modal box on the host's thread: prompt, an edit field prefilled with initial, OK
// and Cancel. With minimum <= maximum only an integer within that range is taken. True, with
// the text in answer, for OK; false for Cancel, a closed box or the host quitting.
bool hostAskText(const char *title, const char *prompt, const char *initial, int minimum,
                 int maximum, char *answer, size_t size);
// The input box while it is open, else null: a test may fill it and press its buttons.
HWND hostOpenInputBox(void);

#endif
