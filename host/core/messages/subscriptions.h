// Who hears which host message: the (window, message) pairs plug-ins subscribed through the
// main window, and the broadcast to them. Counted and listed in host_records.h.
#ifndef QX_HOST_SUBSCRIPTIONS_H
#define QX_HOST_SUBSCRIPTIONS_H

#include <windows.h>

// HOST_MSG_SUBSCRIBE (join) and HOST_MSG_UNSUBSCRIBE: list is a 0-ended array of message
// numbers from the message's sender.
LRESULT subscriptionsChange(HWND window, const UINT *list, bool join);
// SendMessage of message with text to every subscriber of it, and its record. Only from the
// host's own loop: a recipient may then do anything, even stop other plug-ins.
void broadcast(UINT message, const char *text);
void subscriptionsClear(void);

#endif
