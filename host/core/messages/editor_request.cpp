#include "messages/editor_request.h"

#include "host_program.h"
#include "host_text.h"
#include "records/recording.h"
#include "text/memory_check.h"

// wParam -1: lParam is the path. Other numbers name the host's own files, which this host
// does not have.
LRESULT editorRequestOnOpen(WPARAM which, const char *path)
{
    if (which != (WPARAM)-1)
        return 0;
    size_t length = readableTextLength(path, MAX_PATH);
    if (length == (size_t)-1 || length == 0)
        return 0; // unreadable, or too long to be a path this host can open
    char copy[MAX_PATH];
    hostCopyText(copy, sizeof copy, path);
    recordEditor(copy);
    if (hostOptions.openEditorAction)
        hostOptions.openEditorAction(copy);
    return 1;
}
