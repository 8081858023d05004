// Command texts sent by the host in HOST_MSG_COMMAND: the plug-in's own commands (those of
// settings.h) and the host-wide hide and show commands.
#ifndef QXSDK_COMMANDS_H
#define QXSDK_COMMANDS_H

#include <windows.h>

LRESULT onCommand(LPARAM text);
void    openSettingsEditor(const char *path);

#endif
