/*
 * Keeps a flat table of window and message pairs and delivers broadcasts from it.
 * subscriptionsChange turns a caller's list into single joins and leaves; broadcast looks up a
 * message's windows and sends to them one after another, in the order they joined. The table has
 * no lock of its own: texts from other threads reach broadcast through the transport's queue, on
 * the host's loop.
 */
#include "messages/subscriptions.h"

#include "records/recording.h"
#include "text/memory_check.h"

struct Subscription {
    HWND window;
    UINT message;
};

static Subscription subscriptions[HOST_MAX_SUBSCRIPTIONS]; // in the order they were made
static int          subscriptionCount;

static bool isSubscribed(HWND window, UINT message)
{
    for (int i = 0; i < subscriptionCount; i++)
        if (subscriptions[i].window == window && subscriptions[i].message == message)
            return true;
    return false;
}

static void subscribe(HWND window, UINT message)
{
    // A repeated join adds no second entry, so one broadcast reaches a window once.
    if (isSubscribed(window, message))
        return;
    if (subscriptionCount >= HOST_MAX_SUBSCRIPTIONS) {
        recordDropped();
        return;
    }
    subscriptions[subscriptionCount].window = window;
    subscriptions[subscriptionCount].message = message;
    subscriptionCount++;
}

static void unsubscribe(HWND window, UINT message)
{
    // Closes the gap in place and keeps the order: with the second of three entries leaving, the
    // third moves to index 1 and the count becomes 2.
    int kept = 0;
    for (int i = 0; i < subscriptionCount; i++)
        if (subscriptions[i].window != window || subscriptions[i].message != message)
            subscriptions[kept++] = subscriptions[i];
    subscriptionCount = kept;
}

// The list is a 0-ended array of message numbers that anyone may send us: it is read only as
// far as it is readable, and at most HOST_MAX_LIST numbers of it.
LRESULT subscriptionsChange(HWND window, const UINT *list, bool join)
{
    // Only a join needs a live window; a destroyed one can still have its entries taken out.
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
    // Counts past capacity: five matches with room for three fill three and return 5.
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

void broadcast(UINT message, const char *text)
{
    // A copy, because a handler may change the table during the sends and shift its entries.
    HWND recipients[HOST_MAX_SUBSCRIPTIONS];
    int count = hostSubscribers(message, recipients, HOST_MAX_SUBSCRIPTIONS);
    int reached = 0;
    for (int i = 0; i < count; i++) {
        // One that unsubscribed while an earlier one handled the message is skipped.
        if (!isSubscribed(recipients[i], message) || !IsWindow(recipients[i]))
            continue;
        // Returns only once the handler is done, so transportOnPosted can free the text
        // afterwards.
        SendMessageA(recipients[i], message, 0, (LPARAM)text);
        reached++;
    }
    recordBroadcast(message, text, reached);
}

void subscriptionsClear(void)
{
    subscriptionCount = 0;
}
