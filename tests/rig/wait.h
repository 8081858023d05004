// The rig's one way to wait: for an effect, never for a fixed time. A test names what it
// waits for, so that a wait that runs out says which effect never came.
#ifndef QX_RIG_WAIT_H
#define QX_RIG_WAIT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

// Long enough for a loaded machine; a test's own bound is for effects known to take longer.
enum { WAIT_BOUND_MS = 30000 };

// Checks condition until it holds, dispatching this thread's messages between checks (the
// host core and the plug-in run on it, and their timers and posted messages need it), for
// at most boundMs. Fails as "waited N s for <what>"; use it in EXPECT_TRUE / ASSERT_TRUE, or
// as a bool where running out is an answer of its own.
testing::AssertionResult waitFor(const char *what, const std::function<bool()> &condition,
                                 DWORD boundMs = WAIT_BOUND_MS);

#endif
