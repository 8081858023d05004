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
    HFONT    font;             // the controls' font, deleted with the box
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

static HWND addControl(HWND parent, HFONT font, const char *kind, const char *text,
                       DWORD style, int id, RECT at, DWORD exStyle = 0)
{
    HWND control = CreateWindowExA(exStyle, kind, text, WS_CHILD | WS_VISIBLE | style, at.left,
                                   at.top, at.right - at.left, at.bottom - at.top, parent,
                                   (HMENU)(INT_PTR)id, boxInstance, NULL);
    SendMessageA(control, WM_SETFONT, (WPARAM)font, FALSE);
    return control;
}

// The font of message boxes, which follows the system's DPI; the stock GUI font when the system
// names none.
static HFONT makeBoxFont(void)
{
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    HFONT font = NULL;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = CreateFontIndirectA(&metrics.lfMessageFont);
    return font ? font : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
}

// Where everything goes, from the font: a line's height and the texts' widths. At 96 DPI a
// line is about 16 pixels and the box comes out at its old size; at 192 DPI all of it doubles.
struct BoxLayout {
    RECT prompt, edit, ok, cancel;
    SIZE client;
};

static BoxLayout layoutBox(HFONT font, const char *prompt, const RECT &work)
{
    HDC dc = GetDC(NULL);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    int line = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
    SIZE promptSize = {}, cancelSize = {};
    GetTextExtentPoint32A(dc, prompt, (int)strlen(prompt), &promptSize);
    GetTextExtentPoint32A(dc, "Cancel", 6, &cancelSize);
    SelectObject(dc, old);
    ReleaseDC(NULL, dc);

    int margin = line * 5 / 8;
    int editHeight = line + line * 3 / 8;
    int buttonHeight = line * 3 / 2;
    int buttonWidth = cancelSize.cx + 2 * line > line * 75 / 16 ? cancelSize.cx + 2 * line
                                                                 : line * 75 / 16;
    int inner = line * 280 / 16; // the width of the field, at least
    if (promptSize.cx > inner)
        inner = promptSize.cx;
    if (inner < 2 * buttonWidth + margin)
        inner = 2 * buttonWidth + margin;
    // A prompt wider than the screen is cut at the screen, not the box beyond it.
    int widest = (int)(work.right - work.left) - 2 * margin - 2 * line;
    if (inner > widest && widest > 2 * buttonWidth + margin)
        inner = widest;

    BoxLayout layout;
    int y = margin;
    SetRect(&layout.prompt, margin, y, margin + inner, y + line);
    y += line + line / 4;
    SetRect(&layout.edit, margin, y, margin + inner, y + editHeight);
    y += editHeight + margin;
    SetRect(&layout.cancel, margin + inner - buttonWidth, y, margin + inner, y + buttonHeight);
    SetRect(&layout.ok, layout.cancel.left - margin / 2 - buttonWidth, y,
            layout.cancel.left - margin / 2, y + buttonHeight);
    layout.client.cx = inner + 2 * margin;
    layout.client.cy = y + buttonHeight + margin;
    return layout;
}

static HWND makeBox(InputBox *box, const char *title, const char *prompt, const char *initial)
{
    RECT work = monitorWorkArea(MonitorFromWindow(hostMainWindow(), MONITOR_DEFAULTTOPRIMARY));
    BoxLayout layout = layoutBox(box->font, prompt, work);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    RECT frame = { 0, 0, layout.client.cx, layout.client.cy };
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = work.left + (work.right - work.left - width) / 2;
    int y = work.top + (work.bottom - work.top - height) / 2;
    HWND window = CreateWindowExA(exStyle, INPUT_BOX_CLASS, title, style, x, y, width, height,
                                  hostMainWindow(), NULL, boxInstance, NULL);
    if (!window)
        return NULL;
    box->window = window;
    addControl(window, box->font, "STATIC", prompt, SS_LEFT | SS_NOPREFIX, INPUT_PROMPT_ID,
               layout.prompt);
    box->edit = addControl(window, box->font, "EDIT", initial, WS_TABSTOP | ES_AUTOHSCROLL,
                           INPUT_EDIT_ID, layout.edit, WS_EX_CLIENTEDGE);
    SendMessageA(box->edit, EM_LIMITTEXT, INPUT_TEXT_MAX, 0);
    addControl(window, box->font, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK,
               layout.ok);
    addControl(window, box->font, "BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL,
               layout.cancel);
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
    box.font = makeBoxFont();
    if (!makeBox(&box, title ? title : "", prompt ? prompt : "", initial ? initial : "")) {
        openBox = NULL;
        DeleteObject(box.font); // leaves a stock font alone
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
    DeleteObject(box.font);
    openBox = NULL;
    if (box.state != BOX_OK)
        return false;
    hostCopyText(answer, size, box.text);
    return true;
}
