// HOST_MSG_OPEN_EDITOR: a plug-in asks the host to open a file in the editor.
#ifndef QX_HOST_EDITOR_REQUEST_H
#define QX_HOST_EDITOR_REQUEST_H

#include <windows.h>

// 1 when the path was taken (recorded and handed to the open-editor action), else 0.
LRESULT editorRequestOnOpen(WPARAM which, const char *path);

#endif
