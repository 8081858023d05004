// Who the plug-in is: the About box and the texts pluginInfo gives the host.
#ifndef QXSDK_ABOUT_H
#define QXSDK_ABOUT_H

void showAboutBox(void);

#endif
