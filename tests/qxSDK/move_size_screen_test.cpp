// Moving (Ctrl+drag) and resizing (Alt+drag) the window: real drags with injected mouse and
// keyboard input through the system's own move loop, then the loop's messages driven one by
// one for the cases a drag cannot pin down (exact proposals, docked windows, odd orders).
//
// What injected input needs under Wine and Xvfb:
// - The move loop runs inside the window procedure of this thread, so the input comes from a
//   second thread, which waits for WM_ENTERSIZEMOVE before it moves the mouse, and after each
//   move or button for this thread to have taken it from its queue.
// - When the pointer enters one of Wine's X windows, or a window takes the X focus, Wine makes
//   its key state agree with the X server's, whose Ctrl and Alt are up: a key injected just
//   before that is released again without a message. So the window is activated and the pointer
//   put on it first, and the keys are pressed once this thread has taken that move and the X
//   events it caused have had a moment to arrive (settle); a press that still came without its
//   keys is made again.
// - Input goes to the X window under the pointer, the loop's capture notwithstanding: a drag
//   keeps the pointer on the window, and starts only where no other window covers it.
// - Tests without the display lock run meanwhile, and a window they activate takes the X focus:
//   that lets go of the injected keys and ends a running loop. A press that arrived without its
//   keys is made again, and a drag whose loop was ended that way is done again.
// - Two presses close together in place and time make a double-click (the class asks for
//   them), which opens the About box: a press that would fall inside the double-click rectangle
//   of the last one is made beside it, and the drag that follows it moves by as much.
#include "input.h"
#include "plugin_fixture.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

// ---- Injected input ------------------------------------------------------------------------

// MOVE_TO moves the mouse and waits for this thread to take the move. PRESS holds the run's
// keys and presses the button; RELEASE lets go of both and waits for the button's release to be
// taken. ESCAPE lets go of the keys (with Alt down Escape would be a system key, which the loop
// ignores) and presses Escape, with the button still down, and waits for the loop to end.
enum StepKind { MOVE_TO, PRESS, AWAIT_LOOP, ESCAPE, RELEASE };

struct InputStep {
    StepKind kind;
    int x, y;   // MOVE_TO: screen pixels
};

struct InputRun {
    std::vector<InputStep> steps;
    std::vector<WORD> keys;   // held for the press
    HWND window;              // answers WM_NULL from the pumping thread
};

// What this thread saw; the hooks fill it in, the input thread reads the events.
struct InputSeen {
    int loopsEntered;
    int loopsExited;
    bool inLoop;
    bool loopInterrupted; // another window was activated during the loop, which ends it
    bool pressHeldKeys;   // the last WM_LBUTTONDOWN came while all the run's keys were down
    size_t pressMark;     // the plug-in's call log just before that WM_LBUTTONDOWN was handled
    bool pressTaken;      // a press arrived with its keys held
    bool loopAwaited;     // AWAIT_LOOP saw the loop start
    bool loopCancelled;   // the loop did not end with the button: Escape ended it
    std::string lost;     // the first input this thread did not take in time, empty when none
};

// How long the input thread waits for this thread to take one input, or for the loop to start
// or end: far more than a loaded machine takes; running out means the input was lost.
const DWORD INPUT_BOUND_MS = 10000;

InputSeen seen;
std::vector<WORD> heldKeys;
HANDLE pressEvent, loopEnteredEvent, loopExitedEvent;
// The mouse message the input thread waits for this thread to take, at that screen point
// (a button's; a move's may have been merged with another).
HANDLE takenEvent;
volatile UINT takenMessage;
volatile LONG takenX, takenY;
POINT lastPress = { -10000, -10000 };   // where the last press was made, over all runs

LRESULT CALLBACK watchLoop(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT *sent = (const CWPSTRUCT *)lParam;
    if (code != HC_ACTION)
        return CallNextHookEx(NULL, code, wParam, lParam);
    if (sent->message == WM_ENTERSIZEMOVE) {
        seen.loopsEntered++;
        seen.inLoop = true;
        SetEvent(loopEnteredEvent);
    }
    if (sent->message == WM_EXITSIZEMOVE) {
        seen.loopsExited++;
        seen.inLoop = false;
        SetEvent(loopExitedEvent);
    }
    if (seen.inLoop && (sent->message == WM_CANCELMODE ||
                        (sent->message == WM_ACTIVATE && LOWORD(sent->wParam) == WA_INACTIVE)))
        seen.loopInterrupted = true;
    return CallNextHookEx(NULL, code, wParam, lParam);
}

// Sees every message this thread takes from its queue, in the move loop too. Reading the keys
// here, just before the plug-in does, gives it the same answer.
LRESULT CALLBACK watchTaken(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG *message = (const MSG *)lParam;
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        if (message->message == WM_LBUTTONDOWN) {
            seen.pressHeldKeys = true;
            for (WORD key : heldKeys)
                seen.pressHeldKeys = seen.pressHeldKeys && (GetAsyncKeyState(key) & 0x8000);
            seen.pressMark = pluginCalls.log.size();
            SetEvent(pressEvent);
        }
        // Moves are merged in the queue, with the X server's own among them: any move taken
        // after ours was sent holds ours.
        if (message->message == takenMessage &&
            (message->message == WM_MOUSEMOVE ||
             (message->pt.x == takenX && message->pt.y == takenY)))
            SetEvent(takenEvent);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

// Lets the X events that the last input made the X server send (the pointer entering a window,
// the focus moving) reach this thread before the keys go down. No message marks their arrival,
// so this is the one pause of the input: a short one, then a message the pumping thread must
// answer; when it was too short for a loaded machine the press comes without its keys and is
// made again (press).
void settle(HWND window)
{
    for (int i = 0; i < 2; i++) {
        Sleep(40);
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
    }
}

// On the input thread: waits up to INPUT_BOUND_MS for event. Once an input is lost the run is
// spoiled: later waits are not made, and the first loss is what the run reports.
bool awaitInput(HANDLE event, const std::string &what)
{
    if (!seen.lost.empty())
        return false;
    if (WaitForSingleObject(event, INPUT_BOUND_MS) == WAIT_OBJECT_0)
        return true;
    seen.lost = "waited " + std::to_string(INPUT_BOUND_MS / 1000) + " s for " + what;
    return false;
}

// How long the input thread waits for a move: the move loop takes the first move of a drag now
// and then another way than the hook sees, so a move not seen in this time is no lost input
// (the drag's outcome shows one), and the next step goes on.
const DWORD MOVE_BOUND_MS = 1000;

// Sends a mouse event at the screen point at and waits until this thread has taken message
// from its queue. A move to where the pointer is already makes no message; the pumping
// thread answering a WM_NULL stands for it.
void mouseTaken(const InputRun *run, POINT at, DWORD flags, UINT message, const char *what)
{
    POINT now = {};
    if (message == WM_MOUSEMOVE && GetCursorPos(&now) && now.x == at.x && now.y == at.y) {
        sendMouseAt(at.x, at.y, flags);
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutA(run->window, WM_NULL, 0, 0, SMTO_NORMAL, INPUT_BOUND_MS,
                                 &answer) &&
            seen.lost.empty())
            seen.lost = "the window's thread to answer WM_NULL";
        return;
    }
    ResetEvent(takenEvent);
    takenMessage = message;
    takenX = at.x;
    takenY = at.y;
    sendMouseAt(at.x, at.y, flags);
    if (message == WM_MOUSEMOVE) {
        WaitForSingleObject(takenEvent, MOVE_BOUND_MS);
        return;
    }
    char text[96];
    snprintf(text, sizeof text, "the window's thread to take the %s at (%d, %d)", what,
             (int)at.x, (int)at.y);
    awaitInput(takenEvent, text);
}

void release(const InputRun *run, POINT at)
{
    mouseTaken(run, at, MOUSEEVENTF_LEFTUP, WM_LBUTTONUP, "button's release");
    for (size_t i = run->keys.size(); i-- > 0;)
        sendKey(run->keys[i], true);
}

// Where a press meant for at is made: at, or beside it, towards the window's middle, when at
// is inside the double-click rectangle of the last press. Of the two, one is always outside.
POINT pressPoint(const InputRun *run, POINT at)
{
    const int width = GetSystemMetrics(SM_CXDOUBLECLK), height = GetSystemMetrics(SM_CYDOUBLECLK);
    if (2 * labs(at.x - lastPress.x) >= width || 2 * labs(at.y - lastPress.y) >= height)
        return at;
    RECT rect = windowRect(run->window);
    return { at.x < (rect.left + rect.right) / 2 ? at.x + width : at.x - width, at.y };
}

// Holds the keys and presses the button at at, or beside it (pressPoint); answers how far
// beside. Wine resynchronises the key state with the X server's when the X events of a pointer
// that entered a window, or of a focus that changed, reach it, some time after the input that
// caused them, and another Wine process may make it do so at any moment: a press that arrived
// without its keys is undone (the pumping thread drops what it posted) and made again, until
// one arrives with them.
POINT press(InputRun *run, POINT at)
{
    POINT made = at;
    const DWORD start = GetTickCount();
    for (int attempt = 0; seen.lost.empty(); attempt++) {
        if (attempt > 0 && GetTickCount() - start >= INPUT_BOUND_MS)
            break;
        if (attempt > 0)
            release(run, made);
        POINT next = pressPoint(run, at);
        // The pointer goes there first: its X events, which would let go of the keys, come
        // before the keys.
        if (next.x != made.x || next.y != made.y)
            mouseTaken(run, next, 0, WM_MOUSEMOVE, "move beside the last press");
        made = next;
        settle(run->window);
        ResetEvent(pressEvent);
        for (WORD key : run->keys)
            sendKey(key, false);
        sendMouseAt(made.x, made.y, MOUSEEVENTF_LEFTDOWN);
        lastPress = made;
        // Lost input ends the run; the keys are checked.
        seen.pressTaken = awaitInput(pressEvent, "the window's thread to take the press") &&
                          seen.pressHeldKeys;
        if (seen.pressTaken)
            break;
    }
    return { made.x - at.x, made.y - at.y };
}

DWORD WINAPI injectInput(void *parameter)
{
    InputRun *run = (InputRun *)parameter;
    POINT at = { 0, 0 };
    POINT beside = { 0, 0 };   // how far the press was made beside its point, the drag moves too
    for (const InputStep &step : run->steps) {
        switch (step.kind) {
        case MOVE_TO:
            at = { step.x + beside.x, step.y + beside.y };
            mouseTaken(run, at, 0, WM_MOUSEMOVE, "move");
            break;
        case PRESS:
            beside = press(run, at);
            at = { at.x + beside.x, at.y + beside.y };
            break;
        case RELEASE: release(run, at); break;
        case ESCAPE:
            for (size_t i = run->keys.size(); i-- > 0;)
                sendKey(run->keys[i], true);
            sendKey(VK_ESCAPE, false);
            sendKey(VK_ESCAPE, true);
            awaitInput(loopExitedEvent, "the loop to end on Escape");
            break;
        case AWAIT_LOOP:
            seen.loopAwaited = awaitInput(loopEnteredEvent, "the move loop to start");
            break;
        }
    }
    // A loop still running once the button is up would hold the test forever.
    if (seen.loopAwaited &&
        WaitForSingleObject(loopExitedEvent, INPUT_BOUND_MS) != WAIT_OBJECT_0) {
        PostMessageA(run->window, WM_KEYDOWN, VK_ESCAPE, 0);
        seen.loopCancelled = true;
    }
    return 0;
}

// Runs steps, holding keys for the press, from a second thread while this one pumps its
// messages. With dropCommands, the WM_SYSCOMMAND a click posts is taken from the queue
// unhandled, so no loop starts (and the Alt key's release does not open the window menu).
// Check the outcome with expectInputTaken.
InputSeen runInput(HWND window, const std::vector<WORD> &keys,
                   const std::vector<InputStep> &steps, bool dropCommands)
{
    seen = InputSeen();
    heldKeys = keys;
    pressEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    loopEnteredEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    loopExitedEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    takenEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    HHOOK loopHook = SetWindowsHookExA(WH_CALLWNDPROC, watchLoop, NULL, GetCurrentThreadId());
    HHOOK takenHook = SetWindowsHookExA(WH_GETMESSAGE, watchTaken, NULL, GetCurrentThreadId());
    EXPECT_TRUE(loopHook && takenHook);
    // A click would activate the window and resynchronise the keys: activate it beforehand.
    SetForegroundWindow(GetAncestor(window, GA_ROOT));
    // Tests without the display lock may show their windows anywhere for a moment.
    if (!steps.empty() && steps[0].kind == MOVE_TO) {
        POINT first = { steps[0].x, steps[0].y };
        EXPECT_TRUE(waitFor("no other window to cover the window",
                            [&] { return WindowFromPoint(first) == window; }, 5000));
    }

    InputRun run = { steps, keys, window };
    HANDLE thread = CreateThread(NULL, 0, injectInput, &run, 0, NULL);
    EXPECT_NE(thread, (HANDLE)NULL);
    for (DWORD start = GetTickCount(); thread && GetTickCount() - start < 60000;) {
        DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            bool command = message.message == WM_SYSCOMMAND;
            if ((dropCommands && (command || message.message == WM_SYSKEYUP)) ||
                (command && !seen.pressHeldKeys))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (woken == WAIT_OBJECT_0)
            break;
    }
    if (thread) {
        EXPECT_EQ(WaitForSingleObject(thread, 0), (DWORD)WAIT_OBJECT_0) << "input thread hangs";
        CloseHandle(thread);
    }
    pumpMessages();
    UnhookWindowsHookEx(takenHook);
    UnhookWindowsHookEx(loopHook);
    CloseHandle(pressEvent);
    CloseHandle(loopEnteredEvent);
    CloseHandle(loopExitedEvent);
    CloseHandle(takenEvent);
    pressEvent = loopEnteredEvent = loopExitedEvent = takenEvent = NULL;

    return seen;
}

// Input that other programs took away: the keys let go before every press, or the loop ended
// because another window was activated meanwhile. Worth another try.
bool disturbed(const InputSeen &outcome)
{
    return !outcome.pressTaken || outcome.loopInterrupted;
}

void expectInputTaken(const InputSeen &outcome, bool loop)
{
    EXPECT_EQ(outcome.lost, "") << "input the window's thread never took";
    EXPECT_TRUE(outcome.pressTaken) << "every press arrived without its keys held";
    if (loop) {
        EXPECT_TRUE(outcome.loopAwaited) << "the move loop did not start";
        EXPECT_FALSE(outcome.loopCancelled) << "the move loop did not end with the button";
        EXPECT_FALSE(outcome.loopInterrupted) << "another window was activated during the loop";
    }
}

InputStep moveTo(POINT point)
{
    return { MOVE_TO, (int)point.x, (int)point.y };
}

InputStep step(StepKind kind)
{
    return { kind, 0, 0 };
}

// Press at from, wait for the loop, drag to to in steps, release; with escape, press Escape
// before the release.
std::vector<InputStep> dragSteps(POINT from, POINT to, bool escape = false)
{
    std::vector<InputStep> steps = { moveTo(from), step(PRESS), step(AWAIT_LOOP) };
    const int parts = 10;
    for (int i = 1; i <= parts; i++)
        steps.push_back(moveTo({ from.x + (to.x - from.x) * i / parts,
                                 from.y + (to.y - from.y) * i / parts }));
    if (escape)
        steps.push_back(step(ESCAPE));
    steps.push_back(step(RELEASE));
    return steps;
}

// Press at point and release.
std::vector<InputStep> clickSteps(POINT point)
{
    return { moveTo(point), step(PRESS), step(RELEASE) };
}

POINT centreOf(HWND window)
{
    RECT rect = windowRect(window);
    return { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
}

// An Alt+click whose resize request is never served: the posted WM_SYSCOMMAND is dropped.
void requestResizeWithoutLoop(HWND window)
{
    InputSeen click = runInput(window, { VK_MENU }, clickSteps(centreOf(window)), true);
    expectInputTaken(click, false);
    EXPECT_EQ(click.loopsEntered, 0);
}

// The WM_SYSCOMMAND parameters the plug-in posted to itself since mark.
std::vector<INT_PTR> postedCommands(size_t mark)
{
    std::vector<INT_PTR> commands;
    for (const SequenceRow &row : logRows(mark, { "PostMessageA" }))
        if (row.b == WM_SYSCOMMAND)
            commands.push_back(row.c);
    return commands;
}

// ---- Settings ------------------------------------------------------------------------------

const char *const GEOMETRY_KEYS[4] = { "qxsdk.xpos:", "qxsdk.ypos:", "qxsdk.width:",
                                       "qxsdk.height:" };

// The four geometry values as the file holds them; "-" for a key not in the file.
struct Saved {
    std::string xpos, ypos, width, height;
};

Saved savedGeometry(void)
{
    const std::string text = readSettings();
    std::string values[4];
    for (int i = 0; i < 4; i++)
        if (!findSetting(text, GEOMETRY_KEYS[i], &values[i]))
            values[i] = "-";
    return { values[0], values[1], values[2], values[3] };
}

void expectSaved(const Saved &expected)
{
    const Saved actual = savedGeometry();
    EXPECT_EQ(actual.xpos, expected.xpos) << "qxsdk.xpos:";
    EXPECT_EQ(actual.ypos, expected.ypos) << "qxsdk.ypos:";
    EXPECT_EQ(actual.width, expected.width) << "qxsdk.width:";
    EXPECT_EQ(actual.height, expected.height) << "qxsdk.height:";
}

std::string number(long long value)
{
    return std::to_string(value);
}

std::string positionSettings(int x, int y)
{
    return "qxsdk.xpos: " + number(x) + "\nqxsdk.ypos: " + number(y) + "\n";
}

// Shows the window with settings: the first time by starting the plug-in, then by the host's
// reload, which re-reads the whole file into the same window. (Once clicked, the window is the
// active one, and without a window manager Wine takes two seconds to destroy it.)
HWND showWith(const std::string &settings)
{
    writeSettings(settings);
    if (rig.started)
        hostReload();
    else
        EXPECT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    EXPECT_NE(window, (HWND)NULL);
    return window;
}

// ---- Driving the loop's messages -------------------------------------------------------------

WINDOWPOS windowPos(HWND window, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS pos = {};
    pos.hwnd = window;
    pos.x = x;
    pos.y = y;
    pos.cx = cx;
    pos.cy = cy;
    pos.flags = flags;
    return pos;
}

// Sends WM_WINDOWPOSCHANGING with proposal and answers what the plug-in made of it.
WINDOWPOS proposeChange(HWND window, WINDOWPOS proposal)
{
    SendMessageA(window, WM_WINDOWPOSCHANGING, 0, (LPARAM)&proposal);
    return proposal;
}

void reportChange(HWND window, WINDOWPOS final)
{
    SendMessageA(window, WM_WINDOWPOSCHANGED, 0, (LPARAM)&final);
}

std::string describe(const WINDOWPOS &pos)
{
    char text[96];
    snprintf(text, sizeof text, "(%d, %d) %dx%d flags 0x%X", pos.x, pos.y, pos.cx, pos.cy,
             pos.flags);
    return text;
}

void expectPos(const WINDOWPOS &actual, const WINDOWPOS &expected)
{
    EXPECT_TRUE(actual.x == expected.x && actual.y == expected.y && actual.cx == expected.cx &&
                actual.cy == expected.cy && actual.flags == expected.flags &&
                actual.hwndInsertAfter == expected.hwndInsertAfter)
        << "got " << describe(actual) << ", expected " << describe(expected);
}

std::vector<SequenceRow> slitRows(size_t from)
{
    std::vector<SequenceRow> rows;
    std::vector<SequenceRow> all = hostMessageRows();
    for (size_t i = from; i < all.size(); i++)
        if (all[i].name == "slit")
            rows.push_back(all[i]);
    return rows;
}

// "Show window contents while dragging" set for a scope and put back as it was, whatever the
// test's outcome. Off, the system drags a window as an outline and moves it only at the end.
struct DragFullWindows {
    BOOL before;
    explicit DragFullWindows(bool on) : before(FALSE)
    {
        SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &before, 0);
        SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, on, NULL, 0);
    }
    ~DragFullWindows() { SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, before, NULL, 0); }
};

bool dragsFullWindows(void)
{
    BOOL on = FALSE;
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &on, 0);
    return on != FALSE;
}

// The window's rectangle in its parent's client area (the screen's for a top-level window).
RECT rectInParent(HWND window)
{
    RECT rect = windowRect(window);
    MapWindowPoints(NULL, GetAncestor(window, GA_PARENT), (POINT *)&rect, 2);
    return rect;
}

// Where the slit lays out the one window it holds: its padding from the top left corner.
const int SLIT_PADDING = 2;

// Starts the host again when the slit it should offer changes.
void offerSlit(bool slit)
{
    if (slit == rig.options.slit)
        return;
    unloadPlugin();
    hostCoreStop();
    rig.options.slit = slit;
}

struct MoveSize : PluginTest {};

} // namespace

// ---- Real drags --------------------------------------------------------------------------------

TEST_F(MoveSize, DragsWithTheMouse)
{
    startHost();
    const RECT desk = desktopRect();
    const int nearRight = desk.right - 124; // an 80 wide window 44 from the right edge
    const struct {
        const char *name;
        std::string settings;
        bool stuckResizeRequest;   // an Alt+click whose loop never started, first
        std::vector<WORD> keys;
        POINT grab;                // where the button goes down, relative to the window
        POINT by;                  // how far the mouse moves then
        RECT window;               // after the drag
        Saved saved;
    } cases[] = {
        { "Ctrl+drag moves", positionSettings(300, 300), false, { VK_CONTROL }, { 40, 20 },
          { 60, 45 }, makeRect(360, 345, 80, 40), { "360", "345", "-", "-" } },
        { "Alt+drag resizes from the bottom-right corner", positionSettings(300, 300), false,
          { VK_MENU }, { 40, 20 }, { 40, 25 }, makeRect(300, 300, 120, 65),
          { "300", "300", "120", "65" } },
        { "Alt and Ctrl together resize", positionSettings(300, 300), false,
          { VK_CONTROL, VK_MENU }, { 40, 20 }, { 30, 10 }, makeRect(300, 300, 110, 50),
          { "300", "300", "110", "50" } },
        // Grabbed by the corner: a pointer that leaves the window's Wine X window loses the
        // loop's mouse input under Xvfb.
        { "a resize stops at 40 by 20", positionSettings(300, 300), false, { VK_MENU },
          { 76, 36 }, { -70, -35 }, makeRect(300, 300, 40, 20), { "300", "300", "40", "20" } },
        { "a move near an edge snaps to it", positionSettings(300, 300), false, { VK_CONTROL },
          { 40, 20 }, { -294, 0 }, makeRect((int)desk.left, 300, 80, 40),
          { number(desk.left), "300", "-", "-" } },
        { "no snapping with snapWindow off",
          positionSettings(300, 300) + "qxsdk.snapWindow: false\n", false, { VK_CONTROL },
          { 40, 20 }, { -294, 0 }, makeRect(6, 300, 80, 40), { "6", "300", "-", "-" } },
        { "no snapping while resizing", positionSettings(nearRight, 300), false, { VK_MENU },
          { 40, 20 }, { 40, 0 }, makeRect(nearRight, 300, 120, 40),
          { number(nearRight), "300", "120", "40" } },
        { "a move keeps a size below the minimum from the file",
          positionSettings(300, 300) + "qxsdk.width: 30\nqxsdk.height: 12\n", false,
          { VK_CONTROL }, { 15, 6 }, { 50, 30 }, makeRect(350, 330, 30, 12),
          { "350", "330", "30", "12" } },
        { "the position saved is the one before clamping",
          positionSettings(nearRight, 300) + "qxsdk.snapWindow: false\n", false, { VK_CONTROL },
          { 5, 20 }, { 110, 0 }, makeRect(desk.right - 80, 300, 80, 40),
          { number(nearRight + 110), "300", "-", "-" } },
        // The Alt+click set the resize flag and no loop cleared it: this move is a resize
        // (no snapping, the size saved too). It grabs the window away from where the Alt+click
        // was, or the two clicks would make a double-click.
        { "after a resize request that never started, a move is a resize",
          positionSettings(300, 300), true, { VK_CONTROL }, { 12, 8 }, { -294, 0 },
          makeRect(6, 300, 80, 40), { "6", "300", "80", "40" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = NULL;
        InputSeen drag = {};
        for (int attempt = 0; attempt < 4 && (attempt == 0 || disturbed(drag)); attempt++) {
            window = showWith(c.settings);
            ASSERT_NE(window, (HWND)NULL);
            if (c.stuckResizeRequest)
                requestResizeWithoutLoop(window);
            RECT start = windowRect(window);
            POINT from = { start.left + c.grab.x, start.top + c.grab.y };
            POINT to = { from.x + c.by.x, from.y + c.by.y };
            drag = runInput(window, c.keys, dragSteps(from, to), false);
        }

        expectInputTaken(drag, true);
        EXPECT_EQ(drag.loopsEntered, 1);
        EXPECT_EQ(drag.loopsExited, 1);
        EXPECT_EQ(windowRect(window), c.window);
        expectSaved(c.saved);
    }
}

// With "Show window contents while dragging" off the system drags a docked window as an outline
// and moves it once, after the loop has ended; it drags a floating one live here. Either way a
// drag ends with the same window and the same file, and the next placement keeps both.
TEST_F(MoveSize, OutlineAndLiveDragsEndAlike)
{
    const std::string settings = positionSettings(300, 300);
    const struct {
        const char *name;
        bool docked;
        WORD key;
        bool escape;   // Escape before the button goes up: the drag is taken back
        POINT grab;    // where the button goes down, relative to the window
        RECT window;   // after the drag, in the parent's client area (the slit's when docked)
        Saved saved;
    } cases[] = {
        // Moves and resizes stay inside the slit, whose X window alone gets the pointer.
        { "floating, Ctrl+drag moves", false, VK_CONTROL, false, { 40, 20 },
          makeRect(270, 285, 80, 40), { "270", "285", "-", "-" } },
        { "floating, Alt+drag resizes", false, VK_MENU, false, { 76, 36 },
          makeRect(300, 300, 50, 25), { "300", "300", "50", "25" } },
        { "docked, Ctrl+drag leaves the window in its place", true, VK_CONTROL, false,
          { 40, 20 }, makeRect(SLIT_PADDING, SLIT_PADDING, 80, 40), { "300", "300", "-", "-" } },
        { "docked, Alt+drag resizes it in its place", true, VK_MENU, false, { 76, 36 },
          makeRect(SLIT_PADDING, SLIT_PADDING, 50, 25), { "300", "300", "50", "25" } },
        { "floating, Escape takes a move back", false, VK_CONTROL, true, { 40, 20 },
          makeRect(300, 300, 80, 40), { "300", "300", "-", "-" } },
        { "floating, Escape takes a resize back", false, VK_MENU, true, { 76, 36 },
          makeRect(300, 300, 80, 40), { "300", "300", "80", "40" } },
        { "docked, Escape takes a resize back", true, VK_MENU, true, { 76, 36 },
          makeRect(SLIT_PADDING, SLIT_PADDING, 80, 40), { "300", "300", "80", "40" } },
    };
    const POINT by = { -30, -15 };   // how far the mouse moves once the loop runs
    startHost();
    for (bool full : { true, false }) {
        SCOPED_TRACE(full ? "dragged live" : "dragged as an outline");
        DragFullWindows setting(full);
        ASSERT_EQ(dragsFullWindows(), full);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            offerSlit(c.docked);
            HWND window = NULL;
            InputSeen drag = {};
            for (int attempt = 0; attempt < 4 && (attempt == 0 || disturbed(drag)); attempt++) {
                window = showWith(settings);
                ASSERT_NE(window, (HWND)NULL);
                ASSERT_EQ(parentWindow(window), c.docked ? hostSlitWindow() : (HWND)NULL);
                RECT start = windowRect(window);
                POINT from = { start.left + c.grab.x, start.top + c.grab.y };
                drag = runInput(window, { c.key },
                                dragSteps(from, { from.x + by.x, from.y + by.y }, c.escape), false);
            }
            expectInputTaken(drag, true);
            EXPECT_EQ(drag.loopsExited, 1);
            EXPECT_EQ(rectInParent(window), c.window);
            expectSaved(c.saved);

            // The host's next placement (a reload re-reads the file) keeps the window there.
            hostReload();
            EXPECT_EQ(rectInParent(window), c.window) << "after a reload";
        }
    }
}

TEST_F(MoveSize, ClickModifiersChooseTheLoop)
{
    const struct {
        const char *name;
        std::vector<WORD> keys;
        std::vector<INT_PTR> posted;   // WM_SYSCOMMAND the click posts to the window
    } cases[] = {
        { "plain click", {}, {} },
        { "Shift", { VK_SHIFT }, {} },
        { "Ctrl: a move as by the caption", { VK_CONTROL }, { SC_MOVE | HTCAPTION } },
        { "Alt: a resize from the bottom-right corner", { VK_MENU },
          { SC_SIZE | WMSZ_BOTTOMRIGHT } },
        { "Ctrl and Alt: Alt wins", { VK_CONTROL, VK_MENU }, { SC_SIZE | WMSZ_BOTTOMRIGHT } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = showWith(positionSettings(300, 300));
        ASSERT_NE(window, (HWND)NULL);
        InputSeen click = runInput(window, c.keys, clickSteps(centreOf(window)), true);
        expectInputTaken(click, false);
        EXPECT_EQ(postedCommands(click.pressMark), c.posted);
        // Nothing moved and nothing was saved.
        EXPECT_EQ(windowRect(window), makeRect(300, 300, 80, 40));
        EXPECT_EQ(readSettings(), positionSettings(300, 300));
        // Drop a resize request before the next row: a loop end without a loop clears it.
        SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    }
}

// ---- The loop's messages, one by one -----------------------------------------------------------

TEST_F(MoveSize, LoopMessagesSnapLimitRecordAndSave)
{
    const int X = 500, Y = 300;   // where the floating window starts
    startHost();
    const RECT desk = desktopRect();
    const UINT MOVE_FLAGS = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    const struct {
        const char *name;
        std::string settings;
        bool slit;          // the host has a slit: the window is docked
        bool loop;          // WM_ENTERSIZEMOVE first
        bool resize;        // an Alt+click asked for a resize first
        WINDOWPOS proposal; // WM_WINDOWPOSCHANGING: x, y, cx, cy, flags (hwnd filled in)
        WINDOWPOS changed;  // what the plug-in leaves in it
        WINDOWPOS final;    // WM_WINDOWPOSCHANGED
        SIZE size;          // the window's size after WM_EXITSIZEMOVE
        POINT at;           // its position then; docked, once undocked
        Saved saved;
    } cases[] = {
        { "a move snaps to the edge", positionSettings(X, Y), false, true, false,
          windowPos(0, desk.left + 4, 300, 80, 40, 0), windowPos(0, desk.left, 300, 80, 40, 0),
          windowPos(0, desk.left, 300, 80, 40, 0), { 80, 40 }, { desk.left, 300 },
          { number(desk.left), "300", "-", "-" } },
        { "no snapping with snapWindow off",
          positionSettings(X, Y) + "qxsdk.snapWindow: false\n", false, true, false,
          windowPos(0, desk.left + 4, 300, 80, 40, 0), windowPos(0, desk.left + 4, 300, 80, 40, 0),
          windowPos(0, desk.left + 4, 300, 80, 40, 0), { 80, 40 }, { desk.left + 4, 300 },
          { number(desk.left + 4), "300", "-", "-" } },
        { "no snapping while resizing", positionSettings(X, Y), false, true, true,
          windowPos(0, desk.left + 4, 300, 100, 50, 0), windowPos(0, desk.left + 4, 300, 100, 50, 0),
          windowPos(0, desk.left + 4, 300, 100, 50, 0), { 100, 50 }, { desk.left + 4, 300 },
          { number(desk.left + 4), "300", "100", "50" } },
        { "the minimum binds a move whatever SWP_NOSIZE says", positionSettings(X, Y), false,
          true, false, windowPos(0, 600, 300, 10, 5, MOVE_FLAGS),
          windowPos(0, 600, 300, 40, 20, MOVE_FLAGS), windowPos(0, 600, 300, 80, 40, MOVE_FLAGS),
          { 80, 40 }, { 600, 300 }, { "600", "300", "-", "-" } },
        { "the minimum binds a resize", positionSettings(X, Y), false, true, true,
          windowPos(0, X, Y, 39, 19, 0), windowPos(0, X, Y, 40, 20, 0),
          windowPos(0, X, Y, 40, 20, 0), { 40, 20 }, { X, Y }, { number(X), number(Y), "40", "20" } },
        { "a size at the minimum stays", positionSettings(X, Y), false, true, true,
          windowPos(0, X, Y, 40, 20, SWP_NOMOVE), windowPos(0, X, Y, 40, 20, SWP_NOMOVE),
          windowPos(0, X, Y, 41, 21, SWP_NOMOVE), { 41, 21 }, { X, Y },
          { number(X), number(Y), "41", "21" } },
        { "negative sizes are raised", positionSettings(X, Y), false, true, true,
          windowPos(0, X, Y, -5, -1, 0), windowPos(0, X, Y, 40, 20, 0),
          windowPos(0, X, Y, 40, 20, 0), { 40, 20 }, { X, Y },
          { number(X), number(Y), "40", "20" } },
        { "outside a loop nothing is limited, recorded or saved",
          positionSettings(X, Y) + "qxsdk.width: 30\nqxsdk.height: 10\n", false, false, false,
          windowPos(0, desk.left + 4, 300, 10, 5, 0), windowPos(0, desk.left + 4, 300, 10, 5, 0),
          windowPos(0, 600, 300, 10, 5, 0), { 30, 10 }, { X, Y },
          { number(X), number(Y), "30", "10" } },
        { "the position saved is the one before clamping", positionSettings(X, Y), false, true,
          false, windowPos(0, desk.right - 20, desk.top - 30, 80, 40, MOVE_FLAGS),
          windowPos(0, desk.right - 20, desk.top - 30, 80, 40, MOVE_FLAGS),
          windowPos(0, desk.right - 20, desk.top - 30, 80, 40, MOVE_FLAGS), { 80, 40 },
          { desk.right - 80, desk.top }, { number(desk.right - 20), number(desk.top - 30), "-", "-" } },
        // Docked, at = where the window floats once undocked: the position from the file.
        { "docked, a move records and saves no position", positionSettings(200, 150), true, true,
          false, windowPos(0, 300, 300, 80, 40, MOVE_FLAGS),
          windowPos(0, 300, 300, 80, 40, MOVE_FLAGS), windowPos(0, 300, 300, 80, 40, MOVE_FLAGS),
          { 80, 40 }, { 200, 150 }, { "200", "150", "-", "-" } },
        { "docked, a resize saves the size only", positionSettings(200, 150), true, true, true,
          windowPos(0, 0, 0, 30, 10, SWP_NOMOVE), windowPos(0, 0, 0, 40, 20, SWP_NOMOVE),
          windowPos(0, 0, 0, 100, 50, SWP_NOMOVE), { 100, 50 }, { 200, 150 },
          { "200", "150", "100", "50" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.slit != rig.options.slit) {
            unloadPlugin();
            hostCoreStop();
            rig.options.slit = c.slit;
        }
        HWND window = showWith(c.settings);
        ASSERT_NE(window, (HWND)NULL);
        ASSERT_EQ(parentWindow(window), c.slit ? hostSlitWindow() : (HWND)NULL);
        if (c.resize)
            requestResizeWithoutLoop(window);
        const size_t hostMark = hostMessageRows().size();

        if (c.loop)
            SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
        WINDOWPOS proposal = c.proposal, changed = c.changed, final = c.final;
        proposal.hwnd = changed.hwnd = final.hwnd = window;
        proposal.hwndInsertAfter = changed.hwndInsertAfter = (HWND)0x1234; // left alone
        expectPos(proposeChange(window, proposal), changed);
        reportChange(window, final);
        EXPECT_EQ(readSettings(), c.settings) << "saved before the loop ended";
        SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
        pumpMessages();

        RECT rect = windowRect(window);
        EXPECT_EQ(rect.right - rect.left, c.size.cx);
        EXPECT_EQ(rect.bottom - rect.top, c.size.cy);
        if (c.slit) {
            // Laid out again at the end of the loop, and again by the placement after it.
            EXPECT_EQ(parentWindow(window), hostSlitWindow());
            EXPECT_SEQUENCE(slitRows(hostMark),
                            { { "slit", SLIT_MSG_RELAYOUT, 0, (INT_PTR)window, "", CHECK_A | CHECK_C },
                              { "slit", SLIT_MSG_RELAYOUT, 0, (INT_PTR)window, "", CHECK_A | CHECK_C } });
            expectSaved(c.saved);
            hostCommand("@qxSDK.useSlit false");
            ASSERT_EQ(parentWindow(window), (HWND)NULL);
            rect = windowRect(window);
        } else {
            expectSaved(c.saved);
        }
        EXPECT_EQ(rect.left, c.at.x);
        EXPECT_EQ(rect.top, c.at.y);
    }
}

// The system applies a drag's final position inside the loop when it drags live, and after
// WM_EXITSIZEMOVE when it drags an outline; a move or resize ends alike either way, with the
// snapping and the minimum that a live drag gets. The final position comes from SetWindowPos,
// as the system's own does, before or after the loop's end.
TEST_F(MoveSize, FinalPositionBeforeOrAfterTheLoopEnds)
{
    const int X = 500, Y = 300;
    startHost();
    const RECT desk = desktopRect();
    const UINT MOVE = SWP_NOSIZE, RESIZE = 0;   // the flags the system's loop uses
    const struct {
        const char *name;
        bool docked;
        bool resize;
        RECT final;    // the system's SetWindowPos, in the parent's client area; its flags:
        UINT flags;
        RECT window;   // where the window ends, in the parent's client area
        Saved saved;
    } cases[] = {
        { "floating, a move", false, false, makeRect(250, 200, 0, 0), MOVE,
          makeRect(250, 200, 80, 40), { "250", "200", "-", "-" } },
        { "floating, a move near an edge snaps", false, false,
          makeRect(desk.left + 4, 200, 0, 0), MOVE, makeRect(desk.left, 200, 80, 40),
          { number(desk.left), "200", "-", "-" } },
        { "floating, a resize", false, true, makeRect(X, Y, 100, 50), RESIZE,
          makeRect(X, Y, 100, 50), { number(X), number(Y), "100", "50" } },
        { "floating, a resize stops at 40 by 20", false, true, makeRect(X, Y, 30, 10), RESIZE,
          makeRect(X, Y, 40, 20), { number(X), number(Y), "40", "20" } },
        { "docked, a move leaves the window in its place", true, false,
          makeRect(-28, -13, 0, 0), MOVE, makeRect(SLIT_PADDING, SLIT_PADDING, 80, 40),
          { number(X), number(Y), "-", "-" } },
        { "docked, a resize", true, true, makeRect(SLIT_PADDING, SLIT_PADDING, 50, 25), RESIZE,
          makeRect(SLIT_PADDING, SLIT_PADDING, 50, 25), { number(X), number(Y), "50", "25" } },
        { "docked, a resize stops at 40 by 20", true, true,
          makeRect(SLIT_PADDING, SLIT_PADDING, 30, 10), RESIZE,
          makeRect(SLIT_PADDING, SLIT_PADDING, 40, 20), { number(X), number(Y), "40", "20" } },
    };
    const struct {
        const char *name;
        bool afterTheEnd;   // the final position comes after WM_EXITSIZEMOVE
        bool strays;        // other programs' private messages reach the window in the loop
    } orders[] = {
        { "final position before WM_EXITSIZEMOVE", false, false },
        { "final position after WM_EXITSIZEMOVE", true, false },
        { "final position after WM_EXITSIZEMOVE, WM_APP messages in the loop", true, true },
    };
    for (const auto &order : orders) {
        SCOPED_TRACE(order.name);
        const bool afterTheEnd = order.afterTheEnd;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            offerSlit(c.docked);
            HWND window = showWith(positionSettings(X, Y));
            ASSERT_NE(window, (HWND)NULL);
            ASSERT_EQ(parentWindow(window), c.docked ? hostSlitWindow() : (HWND)NULL);
            if (c.resize)
                requestResizeWithoutLoop(window);

            SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
            for (UINT message = WM_APP; order.strays && message < WM_APP + 16; message++) {
                SendMessageA(window, message, 0, 0);
                PostMessageA(window, message, 1, 1);
            }
            pumpMessages();
            if (afterTheEnd)
                SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
            SetWindowPos(window, NULL, c.final.left, c.final.top, c.final.right - c.final.left,
                         c.final.bottom - c.final.top, c.flags);
            if (!afterTheEnd)
                SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
            pumpMessages();

            EXPECT_EQ(rectInParent(window), c.window);
            expectSaved(c.saved);
            hostReload();
            EXPECT_EQ(rectInParent(window), c.window) << "after a reload";
        }
    }
}

// A resize request lasts until a loop ends: the next loop of any kind is a resize, and the
// one after it a move again; a WM_EXITSIZEMOVE without a loop also ends it.
TEST_F(MoveSize, ResizeRequestLastsUntilALoopEnds)
{
    startHost();
    const RECT desk = desktopRect();
    const int X = 500, Y = 300;
    const struct {
        const char *name;
        bool strayExit;      // a WM_EXITSIZEMOVE with no loop after the request
        bool firstIsResize;  // how the first loop after the request is treated
    } cases[] = {
        { "the next loop is a resize", false, true },
        { "a stray loop end drops the request", true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = showWith(positionSettings(X, Y));
        ASSERT_NE(window, (HWND)NULL);
        requestResizeWithoutLoop(window);
        if (c.strayExit) {
            SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
            expectSaved({ number(X), number(Y), "-", "-" });
        }

        // Two loops, each a move near the left edge that also reports a new size.
        for (int loop = 0; loop < 2; loop++) {
            SCOPED_TRACE(loop == 0 ? "first loop" : "second loop");
            bool resize = loop == 0 && c.firstIsResize;
            const int width = 90 + loop * 10, height = 45 + loop * 5;
            SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
            WINDOWPOS proposal = windowPos(window, desk.left + 4, 200, width, height, 0);
            WINDOWPOS changed = proposal;
            if (!resize)
                changed.x = desk.left;
            expectPos(proposeChange(window, proposal), changed);
            reportChange(window, changed);
            SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
            pumpMessages();

            RECT rect = windowRect(window);
            EXPECT_EQ(rect.left, changed.x);
            Saved saved = savedGeometry();
            EXPECT_EQ(saved.xpos, number(changed.x));
            if (resize) {
                EXPECT_EQ(rect.right - rect.left, width);
                EXPECT_EQ(saved.width, number(width));
                EXPECT_EQ(saved.height, number(height));
            } else {
                // The size a move reports is neither taken nor saved.
                EXPECT_NE(rect.right - rect.left, width);
                EXPECT_NE(saved.width, number(width));
            }
        }
    }
}

// A loop that starts right after another has ended, before the end the first posted itself
// has arrived, carries on from it: a resize followed at once by a move saves the size of the
// one and the position of the other, whenever that posted end arrives.
TEST_F(MoveSize, ALoopStartedBeforeTheLastOnesEndArrivedSavesBoth)
{
    const int X = 500, Y = 300;
    startHost();
    const struct {
        const char *name;
        bool endArrivesInTheSecondLoop; // this thread takes its messages during the second loop
    } cases[] = {
        { "the first loop's end arrives during the second", true },
        { "the first loop's end arrives after the second's", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = showWith(positionSettings(X, Y));
        ASSERT_NE(window, (HWND)NULL);
        requestResizeWithoutLoop(window);

        SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
        reportChange(window, windowPos(window, X, Y, 100, 50, SWP_NOMOVE));
        SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
        // No message taken here: the first loop's end is still in the queue.
        SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
        if (c.endArrivesInTheSecondLoop)
            pumpMessages();
        reportChange(window, windowPos(window, 250, 200, 100, 50, SWP_NOSIZE));
        SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
        pumpMessages();

        expectSaved({ "250", "200", "100", "50" });
        EXPECT_EQ(windowRect(window), makeRect(250, 200, 100, 50));
    }
}

// A docked window grows by an Alt+drag of its corner outward, though the system keeps the loop
// inside the slit: the slit has room below what it shows.
TEST_F(MoveSize, ADockedWindowGrowsByAnAltDragOutward)
{
    startHost();
    for (bool full : { true, false }) {
        SCOPED_TRACE(full ? "dragged live" : "dragged as an outline");
        DragFullWindows setting(full);
        offerSlit(true);
        HWND window = NULL;
        InputSeen drag = {};
        for (int attempt = 0; attempt < 4 && (attempt == 0 || disturbed(drag)); attempt++) {
            window = showWith(positionSettings(300, 300));
            ASSERT_NE(window, (HWND)NULL);
            ASSERT_EQ(parentWindow(window), hostSlitWindow());
            RECT start = windowRect(window);
            POINT from = { start.left + 76, start.top + 36 };
            drag = runInput(window, { VK_MENU }, dragSteps(from, { from.x, from.y + 30 }), false);
        }
        expectInputTaken(drag, true);
        EXPECT_EQ(drag.loopsExited, 1);
        EXPECT_EQ(rectInParent(window), makeRect(SLIT_PADDING, SLIT_PADDING, 80, 70));
        expectSaved({ "300", "300", "80", "70" });
        // The slit shows as much as its window needs, again.
        RECT shown = {};
        EXPECT_NE(GetWindowRgnBox(hostSlitWindow(), &shown), ERROR);
        EXPECT_EQ(shown, makeRect(0, 0, 80 + 2 * SLIT_PADDING, 70 + 2 * SLIT_PADDING));
    }
}
