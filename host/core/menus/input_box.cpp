// The input box an int or string menu item asks with: a small modal window made with
// CreateWindow (no dialog resource), a prompt, an edit field, OK and Cancel, run by a loop of
// its own on the host's thread.
#include "menus/menus.h"

#include "host_interactive.h"
#include "host_program.h"
#include "host_text.h"
#include "windows/work_area.h"

#include <string.h>

#define INPUT_BOX_CLASS "QuenmoorInputBox"

enum {
    INPUT_BOX_WIDTH  = 300,
    INPUT_BOX_HEIGHT = 130,
    INPUT_PROMPT_ID  = 100,
    INPUT_EDIT_ID    = 101,
    INPUT_TEXT_MAX   = 1023
};

enum BoxState { BOX_OPEN, BOX_OK, BOX_CANCELLED };

struct InputBox {
    HWND     window;
    HWND     edit;
    int      minimum, maximum; // a number range when minimum <= maximum
    BoxState state;
    char     text[INPUT_TEXT_MAX + 1];
};

static HINSTANCE boxInstance;
static InputBox *openBox; // one at a time: the host has one thread

HWND hostOpenInputBox(void)
{
    return openBox ? openBox->window : NULL;
}

static void trimBlanks(char *text)
{
    size_t start = 0, end = strlen(text);
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        start++;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        end--;
    memmove(text, text + start, end - start);
    text[end - start] = '\0';
}

// OK takes a number only within the range; otherwise the box stays open with the text marked.
static void onOk(InputBox *box)
{
    GetWindowTextA(box->edit, box->text, sizeof box->text);
    if (box->minimum <= box->maximum) {
        trimBlanks(box->text);
        int number;
        if (!hostParseIntInRange(box->text, box->minimum, box->maximum, &number)) {
            MessageBeep(MB_ICONWARNING);
            SetFocus(box->edit);
            SendMessageA(box->edit, EM_SETSEL, 0, -1);
            return;
        }
    }
    box->state = BOX_OK;
}

static LRESULT CALLBACK inputBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    InputBox *box = openBox && openBox->window == window ? openBox : NULL;
    switch (message) {
    case WM_COMMAND:
        if (box && LOWORD(wParam) == IDOK)
            onOk(box);
        else if (box && LOWORD(wParam) == IDCANCEL)
            box->state = BOX_CANCELLED;
        return 0;
    case DM_GETDEFID:
        return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_CLOSE:
        if (box)
            box->state = BOX_CANCELLED;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static bool registerBoxClass(void)
{
    if (boxInstance)
        return true;
    HINSTANCE instance = GetModuleHandleA(NULL);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = inputBoxProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = INPUT_BOX_CLASS;
    if (!RegisterClassExA(&windowClass))
        return false;
    boxInstance = instance;
    return true;
}

void inputBoxUnregister(void)
{
    if (boxInstance && !openBox)
        UnregisterClassA(INPUT_BOX_CLASS, boxInstance);
    if (!openBox)
        boxInstance = NULL;
}

static HWND addControl(HWND parent, const char *kind, const char *text, DWORD style, int id,
                       int x, int y, int width, int height, DWORD exStyle = 0)
{
    HWND control = CreateWindowExA(exStyle, kind, text, WS_CHILD | WS_VISIBLE | style, x, y,
                                   width, height, parent, (HMENU)(INT_PTR)id, boxInstance, NULL);
    SendMessageA(control, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    return control;
}

static HWND makeBox(InputBox *box, const char *title, const char *prompt, const char *initial)
{
    // The box's outer size is fixed; the controls are placed in its client area.
    RECT work = monitorWorkArea(MonitorFromWindow(hostMainWindow(), MONITOR_DEFAULTTOPRIMARY));
    int x = work.left + (work.right - work.left - INPUT_BOX_WIDTH) / 2;
    int y = work.top + (work.bottom - work.top - INPUT_BOX_HEIGHT) / 2;
    HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, INPUT_BOX_CLASS, title,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, INPUT_BOX_WIDTH,
                                  INPUT_BOX_HEIGHT, hostMainWindow(), NULL, boxInstance, NULL);
    if (!window)
        return NULL;
    box->window = window;
    RECT client;
    if (!GetClientRect(window, &client))
        SetRect(&client, 0, 0, INPUT_BOX_WIDTH, INPUT_BOX_HEIGHT); // the frame's size, near enough
    int width = client.right - 20;
    addControl(window, "STATIC", prompt, SS_LEFT | SS_NOPREFIX, INPUT_PROMPT_ID, 10, 8, width,
               16);
    box->edit = addControl(window, "EDIT", initial, WS_TABSTOP | ES_AUTOHSCROLL, INPUT_EDIT_ID,
                           10, 28, width, 22, WS_EX_CLIENTEDGE);
    SendMessageA(box->edit, EM_LIMITTEXT, INPUT_TEXT_MAX, 0);
    int buttonTop = client.bottom - 32;
    addControl(window, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, client.right - 170,
               buttonTop, 75, 24);
    addControl(window, "BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL,
               client.right - 85, buttonTop, 75, 24);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(box->edit);
    SendMessageA(box->edit, EM_SETSEL, 0, -1);
    return window;
}

bool hostAskText(const char *title, const char *prompt, const char *initial, int minimum,
                 int maximum, char *answer, size_t size)
{
    if (openBox || hostQuitRequested() || !hostMainWindow() || !registerBoxClass())
        return false;
    InputBox box; // openBox points here only until this call returns
    memset(&box, 0, sizeof box);
    box.minimum = minimum;
    box.maximum = maximum;
    openBox = &box;
    if (!makeBox(&box, title ? title : "", prompt ? prompt : "", initial ? initial : "")) {
        openBox = NULL;
        return false;
    }
    MSG message;
    while (box.state == BOX_OPEN) {
        BOOL got = GetMessageA(&message, NULL, 0, 0);
        if (got <= 0) {
            // The host is quitting: the loop that owns the quit gets it again.
            if (got == 0)
                PostQuitMessage((int)message.wParam);
            box.state = BOX_CANCELLED;
            break;
        }
        if (!IsDialogMessageA(box.window, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // A quit asked for by anything the loop dispatched (its repeat timer included) ends
        // the box too.
        if (hostQuitRequested())
            box.state = BOX_CANCELLED;
    }
    DestroyWindow(box.window);
    openBox = NULL;
    if (box.state != BOX_OK)
        return false;
    hostCopyText(answer, size, box.text);
    return true;
}
