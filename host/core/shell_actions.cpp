// The two actions that reach outside the host through the shell: starting a program for
// QXExecute, and opening the editor on a file.
#include "host_program.h"
#include "host_text.h"

BOOL hostExecuteWithShell(HWND owner, const char *verb, const char *program,
                          const char *arguments, const char *directory, int show)
{
    return (INT_PTR)ShellExecuteA(owner, verb, program, arguments, directory, show) > 32;
}

// The editor option run on the path, quoted, through the execute action.
void hostOpenEditorWithShell(const char *path)
{
    char arguments[MAX_PATH + 2] = "\"";
    hostAppendText(arguments, sizeof arguments, path);
    hostAppendText(arguments, sizeof arguments, "\"");
    if (hostOptions.executeAction)
        hostOptions.executeAction(hostMainWindow(), "open", hostOptions.editor, arguments, NULL,
                                  SW_SHOWNORMAL);
}
