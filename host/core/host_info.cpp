// What the host tells plug-ins about itself (its window is in main_window.cpp): version text,
// settings file path, editor, and starting programs (the shell's part in shell_actions.cpp).
#include "host_program.h"
#include "host_text.h"
#include "trace.h"
#include "records/recording.h"

#include <stdio.h>
#include <string.h>

#define HOST_VERSION   "Quenmoor 1.17"
#define TESSIK_VERSION "Tessik 1.0"

const char *GetQXVersion(void)
{
    const char *version = hostOptions.tessik ? TESSIK_VERSION : HOST_VERSION;
    traceCall("GetQXVersion", ">t", version);
    return version;
}

// The folder of a module's file, with its closing backslash, in a form the ANSI plug-ins can
// use; false when it does not fit or has no such form.
static bool moduleFolder(HINSTANCE module, char *folder, size_t size)
{
    folder[0] = '\0';
    wchar_t wide[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, wide, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || !ansiPathOf(wide, folder, size))
        return false;
    n = (DWORD)strlen(folder);
    while (n > 0 && folder[n - 1] != '\\' && folder[n - 1] != '/')
        n--;
    folder[n] = '\0';
    return true;
}

// <settings folder>\<file name>, or beside the module when no folder is set. A path that does
// not fit MAX_PATH whole is not handed out at all: cut, it would name another file.
BOOL FindRCFile(char *path, const char *fileName, HINSTANCE module)
{
    BOOL whole = FALSE;
    if (path) {
        path[0] = '\0';
        char folder[MAX_PATH];
        bool found = true;
        if (hostOptions.settingsFolder[0])
            hostCopyText(folder, sizeof folder, hostOptions.settingsFolder);
        else
            found = moduleFolder(module, folder, sizeof folder);
        if (found && fileName) {
            size_t n = strlen(folder);
            bool separated = n == 0 || folder[n - 1] == '\\' || folder[n - 1] == '/';
            whole = hostAppendText(path, MAX_PATH, folder) &&
                    (separated || hostAppendText(path, MAX_PATH, "\\")) &&
                    hostAppendText(path, MAX_PATH, fileName);
            if (!whole) {
                path[0] = '\0';
                fprintf(stderr, "quenmoor: %s%s%s does not fit in %d characters; the plug-in "
                                "gets no settings file\n",
                        folder, separated ? "" : "\\", fileName, MAX_PATH - 1);
            }
        } else if (!found) {
            fprintf(stderr, "quenmoor: the folder of the plug-in asking for %s has no name the "
                            "plug-in can use; it gets no settings file\n",
                    fileName ? fileName : "(no name)");
        }
    }
    traceCall("FindRCFile", "ttp>b", path, fileName, module, whole);
    return whole;
}

void GetQuenmoorEditor(char *editor)
{
    if (editor)
        hostCopyText(editor, MAX_PATH, hostOptions.editor);
    traceCall("GetQuenmoorEditor", "p>t", editor, editor);
}

BOOL QXExecute(HWND owner, const char *verb, const char *program, const char *arguments,
               const char *directory, int show, bool quiet)
{
    recordExecute(owner, verb, program, arguments, directory, show, quiet);
    BOOL started = program != NULL; // recorded only, it counts as started
    if (hostOptions.executeAction && program)
        started = hostOptions.executeAction(owner, verb, program, arguments, directory, show);
    traceCall("QXExecute", "pttttib>b", owner, verb, program, arguments, directory, show, quiet,
              started);
    if (!started && !quiet)
        fprintf(stderr, "quenmoor: could not start %s\n", program ? program : "(no program)");
    return started;
}
