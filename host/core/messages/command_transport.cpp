#include "messages/command_transport.h"

#include "host_program.h"
#include "host_records.h"
#include "host_text.h"
#include "quit.h"
#include "messages/subscriptions.h"
#include "settings/settings_store.h"
#include "text/memory_check.h"

#include <atomic>
#include <stdlib.h>
#include <string.h>

static_assert((int)HOST_RECORD_TEXT_MAX == (int)HOST_COMMAND_MAX,
              "a broadcast record holds any command text");

// Read by hostPostCommand on any thread, written on the host's.
static std::atomic<HWND> postTarget(NULL);

// Texts handed over by hostPostCommand, from any thread, until the host's thread runs them,
// first in first out. The message that says one waits carries no pointer: anyone may post it,
// and at most it makes the host run a waiting text a little sooner.
struct PostedText {
    PostedText *next;
    char        text[1];
};
static SRWLOCK     postedLock = SRWLOCK_INIT;
static PostedText *postedFirst, *postedLast;

static void appendPosted(PostedText *posted)
{
    AcquireSRWLockExclusive(&postedLock);
    if (postedLast)
        postedLast->next = posted;
    else
        postedFirst = posted;
    postedLast = posted;
    ReleaseSRWLockExclusive(&postedLock);
}

// The oldest waiting text, taken off the queue; null when none waits.
static PostedText *takePosted(void)
{
    AcquireSRWLockExclusive(&postedLock);
    PostedText *posted = postedFirst;
    if (posted) {
        postedFirst = posted->next;
        if (!postedFirst)
            postedLast = NULL;
    }
    ReleaseSRWLockExclusive(&postedLock);
    return posted;
}

// Takes posted off the queue; false when it is no longer there.
static bool removePosted(PostedText *posted)
{
    AcquireSRWLockExclusive(&postedLock);
    PostedText *before = NULL, *at = postedFirst;
    while (at && at != posted) {
        before = at;
        at = at->next;
    }
    if (at) {
        (before ? before->next : postedFirst) = at->next;
        if (postedLast == at)
            postedLast = before;
    }
    ReleaseSRWLockExclusive(&postedLock);
    return at != NULL;
}

void transportAttach(HWND window)
{
    postTarget.store(window);
}

void transportDetach(void)
{
    HWND window = postTarget.exchange(NULL);
    if (!window)
        return;
    // Texts still waiting were copied for us: free them rather than lose them with the window.
    MSG message;
    while (PeekMessageA(&message, window, HOST_POSTED_COMMAND, HOST_POSTED_COMMAND, PM_REMOVE))
        ;
    while (PostedText *posted = takePosted())
        free(posted);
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
        quitByOption();
    else if (hostEqualsIgnoreCase(text, HOST_COMMAND_RELOAD))
        reloadAndBroadcast();
    else
        broadcast(HOST_MSG_COMMAND, text);
}

bool hostPostCommand(const char *text)
{
    size_t length = text ? strnlen(text, HOST_COMMAND_MAX + 1) : 0;
    HWND window = postTarget.load();
    if (length == 0 || length > HOST_COMMAND_MAX || !window)
        return false;
    PostedText *posted = (PostedText *)malloc(sizeof(PostedText) + length);
    if (!posted)
        return false;
    posted->next = NULL;
    memcpy(posted->text, text, length);
    posted->text[length] = '\0';
    appendPosted(posted);
    if (PostMessageA(window, HOST_POSTED_COMMAND, 0, 0))
        return true;
    // Not posted (the queue full, the window gone): take the text back, unless it already ran.
    if (!removePosted(posted))
        return true;
    free(posted);
    return false;
}

bool hostPostReload(void)
{
    HWND window = postTarget.load();
    return window && PostMessageA(window, HOST_POSTED_RELOAD, 0, 0);
}

LRESULT transportOnPosted(UINT message)
{
    if (message == HOST_POSTED_RELOAD) {
        reloadAndBroadcast();
        return 0;
    }
    PostedText *posted = takePosted();
    if (posted) {
        runCommand(posted->text);
        free(posted);
    }
    return 0;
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
LRESULT transportOnCopyData(const COPYDATASTRUCT *data)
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
