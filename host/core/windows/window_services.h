// The window services' part in the core's stop.
#ifndef QX_HOST_WINDOW_SERVICES_H
#define QX_HOST_WINDOW_SERVICES_H

void stickyClear(void); // no window is sticky any more

#endif
