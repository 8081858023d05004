// The core's start and stop: the one file that calls into every part's start and stop; no part
// calls back into it. Also the live options every part reads, and the two actions that reach
// outside the host through the shell (the defaults of QXExecute and of the editor).
#include "host_interactive.h"
#include "host_program.h"
#include "host_text.h"
#include "quit.h"
#include "menus/menus.h"
#include "settings/settings_store.h"
#include "windows/main_window.h"
#include "windows/slit.h"
#include "windows/window_services.h"

#include <string.h>

HostOptions hostOptions; // set by hostCoreStart

static bool running;

// A settings file held since before the plug-ins' first read can be read now: they reload.
static void reloadOnceFree(void)
{
    hostPostReload();
}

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

void hostDefaultOptions(HostOptions *options)
{
    memset(options, 0, sizeof *options);
    hostCopyText(options->editor, sizeof options->editor, "notepad.exe");
    options->slit = true;
    options->executeAction = hostExecuteWithShell;
    options->openEditorAction = hostOpenEditorWithShell;
    options->showMenuAction = hostShowMenuAsPopup;
}

bool hostCoreStart(HINSTANCE instance, const HostOptions *options)
{
    if (running)
        return false;
    if (options)
        hostOptions = *options;
    else
        hostDefaultOptions(&hostOptions);
    if (!instance)
        instance = GetModuleHandleA(NULL);
    hostReloadStyle();
    if (!mainWindowStart(instance))
        return false;
    if (!slitRegister(instance) || (hostOptions.slit && !hostSlitStart())) {
        slitUnregister();
        mainWindowStop();
        return false;
    }
    hostSettingsSetReloadAction(reloadOnceFree);
    running = true;
    return true;
}

void hostCoreStop(void)
{
    if (!running)
        return;
    hostSettingsStop(); // after the plug-ins' last writes: names what could not be saved
    hostSettingsSetReloadAction(NULL);
    inputBoxUnregister();
    slitUnregister();
    mainWindowStop();
    stickyClear();
    menusClear();
    quitReset();
    running = false;
}

bool hostCoreRunning(void)
{
    return running;
}

void hostPumpMessages(void)
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage((int)message.wParam); // for the loop that owns the quit
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
