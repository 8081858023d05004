// The slit's part in the core's start and stop, and in a change of the screen. The program's
// side (hostSlitStart, hostSlitStop, hostSlitWindow) is in host_program.h.
#ifndef QX_HOST_SLIT_H
#define QX_HOST_SLIT_H

#include <windows.h>

bool slitRegister(HINSTANCE instance);
void slitUnregister(void);   // destroys the slit first
void slitScreenChanged(void); // lays the slit out again on the screen as it is now

#endif
