// The core's options, start and stop, and the records tests read.
#include "core_internal.h"
#include "host_core.h"
#include "host_text.h"
#include "settings_store.h"

#include <string.h>

HostOptions hostOptions;
HostRecords hostRecords;

static bool running;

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
    running = true;
    return true;
}

void hostCoreStop(void)
{
    if (!running)
        return;
    hostSettingsStop(); // after the plug-ins' last writes: names what could not be saved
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

void recordMessage(int receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hostRecords.messageCount >= HOST_RECORD_MESSAGES) {
        hostRecords.dropped++;
        return;
    }
    HostMessageRecord *record = &hostRecords.messages[hostRecords.messageCount++];
    record->receiver = receiver;
    record->message = message;
    record->wParam = wParam;
    record->lParam = lParam;
}

void hostResetRecords(void)
{
    memset(&hostRecords, 0, sizeof hostRecords);
    memset(&hostSettingsRecord, 0, sizeof hostSettingsRecord);
    resetMenuRecord();
    resetFontRecord();
}
