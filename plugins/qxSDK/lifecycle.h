// Start, stop and the window frame.
#ifndef QXSDK_LIFECYCLE_H
#define QXSDK_LIFECYCLE_H

void showAboutBox(void);

#endif
