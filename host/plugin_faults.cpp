// Faults in plug-ins. A vectored handler sees a fault before anything else does, so it is caught
// even inside the message dispatch, which under Wine (and on 64-bit Windows) swallows faults of
// window procedures. Only faults at an address inside a plug-in are the plug-ins': the system
// DLLs probe memory and catch their own faults.
#include "plugin_faults.h"

#include "host_program.h"
#include "plugins.h"

#include <stdio.h>

enum { DELIVERY_DEPTH = 32 };

// The messages being handled now, innermost last: sent ones through the thread's hooks, posted
// ones through faultsDispatch.
struct Delivery {
    HWND window;
    UINT message;
};

static Delivery deliveries[DELIVERY_DEPTH];
static int      deliveryDepth; // may pass DELIVERY_DEPTH: only the first ones are kept
static bool     faulted;

static void enter(HWND window, UINT message)
{
    if (deliveryDepth < DELIVERY_DEPTH)
        deliveries[deliveryDepth] = { window, message };
    deliveryDepth++;
}

static void leave(void)
{
    if (deliveryDepth > 0)
        deliveryDepth--;
}

static LRESULT CALLBACK onSend(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const CWPSTRUCT *sent = (const CWPSTRUCT *)lParam;
        enter(sent->hwnd, sent->message);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

static LRESULT CALLBACK onSent(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION)
        leave();
    return CallNextHookEx(NULL, code, wParam, lParam);
}

void faultsDispatch(const MSG *message)
{
    enter(message->hwnd, message->message);
    DispatchMessageA(message);
    leave();
}

static bool isFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
        return true;
    }
    return false;
}

static HMODULE moduleAt(const void *address)
{
    HMODULE module = NULL;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (const char *)address, &module))
        return NULL;
    return module;
}

// The innermost message handled by a window of the module, or null.
static const Delivery *deliveryOf(HMODULE module)
{
    int depth = deliveryDepth < DELIVERY_DEPTH ? deliveryDepth : DELIVERY_DEPTH;
    for (int i = depth - 1; i >= 0; i--)
        if ((HMODULE)GetWindowLongPtrA(deliveries[i].window, GWLP_HINSTANCE) == module)
            return &deliveries[i];
    return NULL;
}

// Names the plug-in and where, stops the others, saves what is kept, and ends the process.
static void endForFault(HMODULE module, const EXCEPTION_RECORD *record)
{
    if (faulted) // a second fault while stopping the others: nothing more can be trusted
        ExitProcess(HOST_EXIT_PLUGIN_FAULT);
    faulted = true;
    char where[160];
    const char *call = pluginCallOf(module);
    const Delivery *delivery = deliveryOf(module);
    if (call)
        snprintf(where, sizeof where, "in %s", call);
    else if (delivery)
        snprintf(where, sizeof where, "in its window procedure, handling message %u (0x%04X)",
                 delivery->message, delivery->message);
    else
        snprintf(where, sizeof where, "in a call from the system (a window procedure or a "
                                      "callback)");
    fprintf(stderr, "quenmoor: the plug-in %s faulted %s (exception 0x%08lX at %p); stopping "
                    "the others and the host\n",
            pluginPathOf(module), where, (unsigned long)record->ExceptionCode,
            record->ExceptionAddress);
    fflush(stderr);
    pluginsLeaveOut(module);
    hostEndNow();
    fflush(stderr);
    ExitProcess(HOST_EXIT_PLUGIN_FAULT);
}

static LONG CALLBACK onException(EXCEPTION_POINTERS *info)
{
    const EXCEPTION_RECORD *record = info->ExceptionRecord;
    if (!isFault(record->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    HMODULE module = moduleAt(record->ExceptionAddress);
    if (!pluginPathOf(module))
        return EXCEPTION_CONTINUE_SEARCH;
    endForFault(module, record);
    return EXCEPTION_CONTINUE_SEARCH;
}

void faultsWatch(void)
{
    AddVectoredExceptionHandler(1, onException);
    SetWindowsHookExA(WH_CALLWNDPROC, onSend, NULL, GetCurrentThreadId());
    SetWindowsHookExA(WH_CALLWNDPROCRET, onSent, NULL, GetCurrentThreadId());
}
