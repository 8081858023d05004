// The menus' part in the core's stop.
#ifndef QX_HOST_MENUS_H
#define QX_HOST_MENUS_H

void menusClear(void);         // every menu plug-ins built is gone
void inputBoxUnregister(void); // the input box's class, kept from its first use to the stop

#endif
