// The context menu: described to the host, which builds and shows it.
#ifndef QXSDK_CONFIG_MENU_H
#define QXSDK_CONFIG_MENU_H

void showConfigMenu(bool popup);

#endif
