#include "wait.h"

#include "plugin_fixture.h"

testing::AssertionResult waitFor(const char *what, const std::function<bool()> &condition,
                                 DWORD boundMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        pumpMessages();
        if (condition())
            return testing::AssertionSuccess();
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= boundMs)
            break;
        // Woken early by anything posted or sent to this thread; otherwise a short nap.
        MsgWaitForMultipleObjects(0, NULL, FALSE, elapsed < 200 ? 5 : 20,
                                  QS_ALLINPUT | QS_SENDMESSAGE);
    }
    return testing::AssertionFailure() << "waited " << boundMs / 1000.0 << " s for " << what;
}
