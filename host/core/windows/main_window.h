// The host's hidden main window: the address plug-ins send their requests to (GetQXWnd).
#ifndef QX_HOST_MAIN_WINDOW_H
#define QX_HOST_MAIN_WINDOW_H

#include <windows.h>

// Registers its class and makes it, titled for hostOptions.name; false when either fails.
bool mainWindowStart(HINSTANCE instance);
// Destroys it and unregisters the class; subscriptions and queued texts go with it.
void mainWindowStop(void);

#endif
