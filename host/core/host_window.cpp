// The host's hidden main window: plug-ins subscribe to host messages through it and ask it to
// open the editor; command texts reach it from menus, from other threads and from other
// programs (WM_COPYDATA), and it broadcasts them to the subscribers from its own loop.
#include "core_internal.h"
#include "host_core.h"
#include "host_text.h"
#include "memory_check.h"
#include "settings_store.h"
#include "trace.h"

#include <stdlib.h>
#include <string.h>

enum {
    HOST_POSTED_COMMAND = WM_APP + 1, // lParam: a malloc'ed copy of the text, freed here
    HOST_POSTED_RELOAD  = WM_APP + 2
};

struct Subscription {
    HWND window;
    UINT message;
};

static HWND         mainWindow;
static Subscription subscriptions[HOST_MAX_SUBSCRIPTIONS]; // in the order they were made
static int          subscriptionCount;

HWND GetQXWnd(void)
{
    traceCall("GetQXWnd", ">p", mainWindow);
    return mainWindow;
}

HWND hostMainWindow(void)
{
    return mainWindow;
}

static bool isSubscribed(HWND window, UINT message)
{
    for (int i = 0; i < subscriptionCount; i++)
        if (subscriptions[i].window == window && subscriptions[i].message == message)
            return true;
    return false;
}

static void subscribe(HWND window, UINT message)
{
    if (isSubscribed(window, message))
        return;
    if (subscriptionCount >= HOST_MAX_SUBSCRIPTIONS) {
        hostRecords.dropped++;
        return;
    }
    subscriptions[subscriptionCount].window = window;
    subscriptions[subscriptionCount].message = message;
    subscriptionCount++;
}

static void unsubscribe(HWND window, UINT message)
{
    int kept = 0;
    for (int i = 0; i < subscriptionCount; i++)
        if (subscriptions[i].window != window || subscriptions[i].message != message)
            subscriptions[kept++] = subscriptions[i];
    subscriptionCount = kept;
}

// The list is a 0-ended array of message numbers that anyone may send us: it is read only as
// far as it is readable, and at most HOST_MAX_LIST numbers of it.
static LRESULT onSubscription(HWND window, const UINT *list, bool join)
{
    if (!IsWindow(window) && join)
        return 0;
    for (int i = 0; i < HOST_MAX_LIST && memoryReadable(list + i, sizeof *list) && list[i]; i++) {
        if (join)
            subscribe(window, list[i]);
        else
            unsubscribe(window, list[i]);
    }
    return 1;
}

int hostSubscribers(UINT message, HWND *windows, int capacity)
{
    int count = 0;
    for (int i = 0; i < subscriptionCount; i++)
        if (subscriptions[i].message == message) {
            if (count < capacity)
                windows[count] = subscriptions[i].window;
            count++;
        }
    return count;
}

int hostSubscriptions(HWND window, UINT *messages, int capacity)
{
    int count = 0;
    for (int i = 0; i < subscriptionCount; i++)
        if (subscriptions[i].window == window) {
            if (count < capacity)
                messages[count] = subscriptions[i].message;
            count++;
        }
    return count;
}

static void recordBroadcast(UINT message, const char *text, int recipients)
{
    if (hostRecords.broadcastCount >= HOST_RECORD_REQUESTS) {
        hostRecords.dropped++;
        return;
    }
    HostBroadcastRecord *record = &hostRecords.broadcasts[hostRecords.broadcastCount++];
    record->message = message;
    hostCopyText(record->text, sizeof record->text, text);
    record->recipients = recipients;
}

// Only from the host's own loop: a recipient may then do anything, even stop other plug-ins.
static void broadcast(UINT message, const char *text)
{
    HWND recipients[HOST_MAX_SUBSCRIPTIONS];
    int count = hostSubscribers(message, recipients, HOST_MAX_SUBSCRIPTIONS);
    int reached = 0;
    for (int i = 0; i < count; i++) {
        // One that unsubscribed while an earlier one handled the message is skipped.
        if (!isSubscribed(recipients[i], message) || !IsWindow(recipients[i]))
            continue;
        SendMessageA(recipients[i], message, 0, (LPARAM)text);
        reached++;
    }
    recordBroadcast(message, text, reached);
}

static void quitHost(void)
{
    if (hostOptions.quitAction)
        hostOptions.quitAction();
    else
        hostRequestQuit();
}

static void reloadAndBroadcast(void)
{
    hostSettingsRecheck(); // a reload sees a hand edit, whatever the file's time says
    hostReloadStyle();
    broadcast(HOST_MSG_RELOAD, NULL);
}

static void runCommand(const char *text)
{
    if (hostEqualsIgnoreCase(text, HOST_COMMAND_QUIT))
        quitHost();
    else if (hostEqualsIgnoreCase(text, HOST_COMMAND_RELOAD))
        reloadAndBroadcast();
    else
        broadcast(HOST_MSG_COMMAND, text);
}

bool hostPostCommand(const char *text)
{
    size_t length = text ? strnlen(text, HOST_COMMAND_MAX + 1) : 0;
    HWND window = mainWindow;
    if (length == 0 || length > HOST_COMMAND_MAX || !window)
        return false;
    char *copy = (char *)malloc(length + 1);
    if (!copy)
        return false;
    memcpy(copy, text, length);
    copy[length] = '\0';
    if (PostMessageA(window, HOST_POSTED_COMMAND, 0, (LPARAM)copy))
        return true;
    free(copy);
    return false;
}

bool hostPostReload(void)
{
    return mainWindow && PostMessageA(mainWindow, HOST_POSTED_RELOAD, 0, 0);
}

bool hostSendText(HWND host, const char *text)
{
    size_t length = text ? strnlen(text, HOST_COMMAND_MAX + 1) : 0;
    if (!host || length == 0 || length > HOST_COMMAND_MAX)
        return false;
    COPYDATASTRUCT data;
    data.dwData = HOST_COPYDATA_COMMAND;
    data.cbData = (DWORD)length;
    data.lpData = (void *)text;
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(host, WM_COPYDATA, 0, (LPARAM)&data, SMTO_ABORTIFHUNG, 5000,
                               &answer) &&
           answer == TRUE;
}

void hostMainTitle(const char *name, char *title, size_t size)
{
    hostCopyText(title, size, HOST_MAIN_TITLE);
    if (name && *name) {
        hostAppendText(title, size, " ");
        hostAppendText(title, size, name);
    }
}

HWND hostFindRunning(const char *name)
{
    char title[sizeof HOST_MAIN_TITLE + HOST_NAME_SIZE];
    hostMainTitle(name, title, sizeof title);
    return FindWindowA(HOST_MAIN_CLASS, title);
}

// Sent by another program, and so possibly nested in its SendMessage: copied and posted, the
// broadcast happens later from our own loop.
static LRESULT onCopyData(const COPYDATASTRUCT *data)
{
    if (!memoryReadable(data, sizeof *data) || data->dwData != HOST_COPYDATA_COMMAND)
        return FALSE;
    if (data->cbData == 0 || data->cbData > HOST_COMMAND_MAX + 1 ||
        !memoryReadable(data->lpData, data->cbData))
        return FALSE;
    // 1024 bytes without a NUL are a text one byte longer than a host takes, as --send says.
    size_t length = strnlen((const char *)data->lpData, data->cbData);
    if (length == 0 || length > HOST_COMMAND_MAX)
        return FALSE;
    char text[HOST_COMMAND_MAX + 1];
    hostCopyTextN(text, sizeof text, (const char *)data->lpData, data->cbData);
    return hostPostCommand(text) ? TRUE : FALSE;
}

static void recordEditor(const char *path)
{
    if (hostRecords.editorCount >= HOST_RECORD_REQUESTS) {
        hostRecords.dropped++;
        return;
    }
    hostCopyText(hostRecords.editors[hostRecords.editorCount++].path, MAX_PATH, path);
}

void hostOpenEditorWithShell(const char *path)
{
    char arguments[MAX_PATH + 2] = "\"";
    hostAppendText(arguments, sizeof arguments, path);
    hostAppendText(arguments, sizeof arguments, "\"");
    if (hostOptions.executeAction)
        hostOptions.executeAction(mainWindow, "open", hostOptions.editor, arguments, NULL,
                                  SW_SHOWNORMAL);
}

// wParam -1: lParam is the path. Other numbers name the host's own files, which this host
// does not have.
static LRESULT onOpenEditor(WPARAM which, const char *path)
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

static LRESULT onPostedCommand(char *text)
{
    runCommand(text);
    free(text);
    return 0;
}

// The work area changes when a taskbar or a shell claims an edge of the screen.
static LRESULT onSettingChange(WPARAM which)
{
    if (which == SPI_SETWORKAREA)
        slitScreenChanged();
    return 0;
}

static bool isRecorded(UINT message)
{
    return (message >= 10000 && message < 12000) || message == WM_COPYDATA || message == WM_CLOSE;
}

static LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (isRecorded(message))
        recordMessage(HOST_RECEIVER_MAIN, message, wParam, lParam);
    switch (message) {
    case HOST_MSG_SUBSCRIBE:   return onSubscription((HWND)wParam, (const UINT *)lParam, true);
    case HOST_MSG_UNSUBSCRIBE: return onSubscription((HWND)wParam, (const UINT *)lParam, false);
    case HOST_MSG_OPEN_EDITOR: return onOpenEditor(wParam, (const char *)lParam);
    case WM_COPYDATA:          return onCopyData((const COPYDATASTRUCT *)lParam);
    case HOST_POSTED_COMMAND:  return onPostedCommand((char *)lParam);
    case HOST_POSTED_RELOAD:   reloadAndBroadcast(); return 0;
    case WM_CLOSE:             quitHost(); return 0; // the program stops the plug-ins first
    case WM_DISPLAYCHANGE:     slitScreenChanged(); return 0;
    case WM_SETTINGCHANGE:     return onSettingChange(wParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool mainWindowStart(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = HOST_MAIN_CLASS;
    if (!RegisterClassExA(&windowClass))
        return false;
    // A hidden top-level window, not a message-only one: other programs find it by class and
    // title (hostFindRunning).
    char title[sizeof HOST_MAIN_TITLE + HOST_NAME_SIZE];
    hostMainTitle(hostOptions.name, title, sizeof title);
    mainWindow = CreateWindowExA(WS_EX_TOOLWINDOW, HOST_MAIN_CLASS, title, WS_POPUP, 0, 0, 0, 0,
                                 NULL, NULL, instance, NULL);
    if (!mainWindow) {
        UnregisterClassA(HOST_MAIN_CLASS, instance);
        return false;
    }
    return true;
}

void mainWindowStop(void)
{
    if (!mainWindow)
        return;
    // Texts still queued were copied for us: free them rather than lose them with the window.
    MSG message;
    while (PeekMessageA(&message, mainWindow, HOST_POSTED_COMMAND, HOST_POSTED_COMMAND,
                        PM_REMOVE))
        free((char *)message.lParam);
    HINSTANCE instance = (HINSTANCE)GetWindowLongPtrA(mainWindow, GWLP_HINSTANCE);
    HWND window = mainWindow;
    mainWindow = NULL;
    DestroyWindow(window);
    UnregisterClassA(HOST_MAIN_CLASS, instance);
    subscriptionCount = 0;
}
