// qxBaseline.dll: a module that does nothing, built like the plug-in and importing the same
// functions, so that loading it costs what loading the plug-in costs apart from the plug-in's
// own code. The bench checks at run time that both import tables list the same functions.
#include "host_api.h"
#include "plugin_api.h"

#include <stdio.h>

int beginPluginEx(HINSTANCE, HWND)
{
    return 0;
}

int beginPlugin(HINSTANCE)
{
    return 0;
}

void endPlugin(HINSTANCE)
{
}

const char *pluginInfo(int)
{
    return "";
}

// Never called: naming each function here is what puts it in the import table.
extern "C" const void *importedFunction(int which)
{
    const void *const functions[] = {
        // GDI32
        (const void *)DeleteObject, (const void *)SelectObject, (const void *)SetBkMode,
        (const void *)SetTextColor,
        // KERNEL32
        (const void *)GetModuleFileNameA, (const void *)GetModuleHandleA,
        (const void *)GetProcAddress, (const void *)IsDBCSLeadByte, (const void *)VirtualQuery,
        // msvcrt
        (const void *)_vsnprintf,
        // USER32
        (const void *)BeginPaint, (const void *)CreateWindowExA, (const void *)DefWindowProcA,
        (const void *)DestroyWindow, (const void *)DrawTextA, (const void *)EndPaint,
        (const void *)GetAsyncKeyState, (const void *)GetDesktopWindow,
        (const void *)GetMonitorInfoA, (const void *)GetWindowRect,
        (const void *)InvalidateRect, (const void *)LoadCursorA, (const void *)MessageBoxA,
        (const void *)MonitorFromRect, (const void *)PostMessageA, (const void *)RegisterClassA,
        (const void *)SendMessageA, (const void *)SetWindowPos, (const void *)ShowWindow,
        (const void *)UnregisterClassA, (const void *)UpdateWindow,
        // quenmoor.exe
        (const void *)CreateStyleFont, (const void *)GetQXVersion, (const void *)GetQXWnd,
        (const void *)GetQuenmoorEditor, (const void *)GetSettingPtr,
        (const void *)MakeMenuItem, (const void *)MakeMenuItemInt,
        (const void *)MakeMenuItemString, (const void *)MakeMenuNOP,
        (const void *)MakeNamedMenu, (const void *)MakeSticky, (const void *)MakeStyleGradient,
        (const void *)MakeSubmenu, (const void *)QXExecute, (const void *)ReadBool,
        (const void *)ReadInt, (const void *)ReadString, (const void *)RemoveSticky,
        (const void *)SetTransparency, (const void *)ShowMenu, (const void *)SnapWindowToEdge,
        (const void *)WriteBool, (const void *)WriteInt, (const void *)WriteString,
    };
    int count = (int)(sizeof functions / sizeof functions[0]);
    return which >= 0 && which < count ? functions[which] : NULL;
}

extern "C" BOOL WINAPI DllEntry(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
