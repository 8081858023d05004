// Loading, starting and stopping the plug-ins the command line names. Each is loaded from its
// full path, made against the current folder, so that the DLL named is the DLL loaded (a bare
// name would be looked for beside quenmoor.exe first); and a second DLL of a file name that
// already runs is refused, since a plug-in keeps one window class and one settings file.
#include "plugins.h"

#include "host_program.h"
#include "host_text.h"
#include "plugin_api.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

struct LoadedPlugin {
    HMODULE     module;
    EndPluginFn endPlugin;
    bool        running;      // started and not yet stopped
    const char *call;         // the export being called now, or null
    char        path[MAX_PATH * 2]; // full, in the ANSI code page, for messages
    wchar_t     widePath[MAX_PATH];
};

static LoadedPlugin plugins[MAX_PLUGINS];
static int          pluginCount;   // loaded: running, or stopped and not yet unloaded
static LoadedPlugin starting;      // the one being loaded and started, for a fault's report

// The machine a PE file is built for (IMAGE_FILE_MACHINE_*), 0 when it is no PE file.
static WORD peMachine(const char *path, const wchar_t *widePath)
{
    HANDLE file = widePath ? CreateFileW(widePath, GENERIC_READ, FILE_SHARE_READ, NULL,
                                         OPEN_EXISTING, 0, NULL)
                           : CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL,
                                         OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    IMAGE_DOS_HEADER dos = {};
    DWORD signature = 0;
    IMAGE_FILE_HEADER header = {};
    DWORD got = 0;
    bool read = ReadFile(file, &dos, sizeof dos, &got, NULL) && got == sizeof dos &&
                dos.e_magic == IMAGE_DOS_SIGNATURE && dos.e_lfanew > 0 &&
                SetFilePointer(file, dos.e_lfanew, NULL, FILE_BEGIN) == (DWORD)dos.e_lfanew &&
                ReadFile(file, &signature, sizeof signature, &got, NULL) &&
                got == sizeof signature && signature == IMAGE_NT_SIGNATURE &&
                ReadFile(file, &header, sizeof header, &got, NULL) && got == sizeof header;
    CloseHandle(file);
    return read ? header.Machine : 0;
}

static bool fileExists(const char *path, const wchar_t *widePath)
{
    DWORD attributes = widePath ? GetFileAttributesW(widePath) : GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// LoadLibrary's error in words: what the user can do about it.
static void reportLoadFailure(const char *path, const wchar_t *widePath, DWORD error)
{
    const bool host64 = sizeof(void *) == 8;
    const WORD ownMachine = host64 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
    const WORD otherMachine = host64 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;
    if (error == ERROR_BAD_EXE_FORMAT) {
        WORD machine = peMachine(path, widePath);
        if (machine == otherMachine)
            fprintf(stderr, "quenmoor: cannot load %s: it is a %s DLL; this host is %s: run it "
                            "with the %s quenmoor.exe\n",
                    path, host64 ? "32-bit" : "64-bit", host64 ? "64-bit" : "32-bit",
                    host64 ? "32-bit" : "64-bit");
        else if (machine == ownMachine)
            fprintf(stderr, "quenmoor: cannot load %s: it is damaged or not a DLL\n", path);
        else if (machine)
            fprintf(stderr, "quenmoor: cannot load %s: it is built for another kind of "
                            "processor (machine 0x%04x)\n", path, machine);
        else
            fprintf(stderr, "quenmoor: cannot load %s: it is not a Windows DLL\n", path);
    } else if (error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
               error == ERROR_PATH_NOT_FOUND) {
        if (fileExists(path, widePath))
            fprintf(stderr, "quenmoor: cannot load %s: a DLL it needs is missing\n", path);
        else
            fprintf(stderr, "quenmoor: cannot load %s: not found\n", path);
    } else {
        char text[256] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error,
                       0, text, sizeof text, NULL);
        text[sizeof text - 1] = '\0';
        for (size_t n = strlen(text); n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' ||
                                                text[n - 1] == '.');)
            text[--n] = '\0';
        fprintf(stderr, "quenmoor: cannot load %s: %s (error %lu)\n", path,
                text[0] ? text : "the system refused it", error);
    }
}

// The file name part of a path.
static const wchar_t *fileNameOf(const wchar_t *path)
{
    const wchar_t *name = path;
    for (const wchar_t *c = path; *c; c++)
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    return name;
}

// The full path of what the command line named, wide and for messages; false (said on stderr)
// when it does not fit.
static bool fullPathOf(const char *path, const wchar_t *widePath, LoadedPlugin *plugin)
{
    wchar_t given[MAX_PATH * 2];
    if (!widePath) {
        if (!MultiByteToWideChar(CP_ACP, 0, path, -1, given, MAX_PATH * 2)) {
            fprintf(stderr, "quenmoor: cannot load %s: the path is too long\n", path);
            return false;
        }
        widePath = given;
    }
    DWORD n = GetFullPathNameW(widePath, MAX_PATH, plugin->widePath, NULL);
    if (n == 0 || n >= MAX_PATH) {
        fprintf(stderr, "quenmoor: cannot load %s: its full path is longer than %d characters\n",
                path, MAX_PATH - 1);
        return false;
    }
    plugin->path[0] = '\0';
    WideCharToMultiByte(CP_ACP, 0, plugin->widePath, -1, plugin->path, sizeof plugin->path,
                        NULL, NULL);
    plugin->path[sizeof plugin->path - 1] = '\0';
    return true;
}

// A plug-in of this file name that is loaded already, or null.
static const LoadedPlugin *sameName(const wchar_t *path)
{
    for (int i = 0; i < pluginCount; i++)
        if (lstrcmpiW(fileNameOf(plugins[i].widePath), fileNameOf(path)) == 0)
            return &plugins[i];
    return NULL;
}

// The export call, marked for a fault's report.
static int callBegin(LoadedPlugin *plugin, BeginPluginExFn beginEx, BeginPluginFn begin)
{
    plugin->call = beginEx ? "beginPluginEx" : "beginPlugin";
    int result = beginEx ? beginEx(plugin->module, hostSlitWindow()) : begin(plugin->module);
    plugin->call = NULL;
    return result;
}

static void callEnd(LoadedPlugin *plugin)
{
    plugin->running = false; // a stop that faults is not tried again
    plugin->call = "endPlugin";
    plugin->endPlugin(plugin->module);
    plugin->call = NULL;
}

void pluginsStart(const char *path, const wchar_t *widePath)
{
    LoadedPlugin *plugin = &starting;
    memset(plugin, 0, sizeof *plugin);
    if (!fullPathOf(path, widePath, plugin))
        return;
    path = plugin->path;
    if (pluginCount >= MAX_PLUGINS) {
        fprintf(stderr, "quenmoor: cannot load %s: %d plug-ins run already\n", path, MAX_PLUGINS);
        return;
    }
    if (const LoadedPlugin *other = sameName(plugin->widePath)) {
        fprintf(stderr, "quenmoor: not loading %s: %s has the same file name and runs already; "
                        "a plug-in runs once\n", path, other->path);
        return;
    }
    HMODULE module = LoadLibraryW(plugin->widePath);
    if (!module) {
        reportLoadFailure(path, plugin->widePath, GetLastError());
        return;
    }
    plugin->module = module;
    BeginPluginExFn beginEx = (BeginPluginExFn)(void *)GetProcAddress(module, "beginPluginEx");
    BeginPluginFn begin = (BeginPluginFn)(void *)GetProcAddress(module, "beginPlugin");
    plugin->endPlugin = (EndPluginFn)(void *)GetProcAddress(module, "endPlugin");
    if (!beginEx && !begin) {
        fprintf(stderr, "quenmoor: %s is not a plug-in: it exports neither beginPluginEx nor "
                        "beginPlugin\n", path);
        FreeLibrary(module);
        return;
    }
    // Unloaded without its stop, a plug-in's window would outlive its code.
    if (!plugin->endPlugin) {
        fprintf(stderr, "quenmoor: %s is not a plug-in: it does not export endPlugin, so it "
                        "could not be stopped\n", path);
        FreeLibrary(module);
        return;
    }
    hostWatchSettingsFile();
    int result = callBegin(plugin, beginEx, begin);
    if (result != 0) {
        fprintf(stderr, "quenmoor: %s did not start (result %d)\n", path, result);
        FreeLibrary(module);
        memset(plugin, 0, sizeof *plugin);
        return;
    }
    const char *settings = hostWatchedSettingsFile();
    fprintf(stderr, "quenmoor: running %s, settings %s\n", path,
            settings[0] ? settings : "(none read at its start)");
    fflush(stderr);
    plugin->running = true;
    plugins[pluginCount++] = *plugin;
    memset(plugin, 0, sizeof *plugin);
}

int pluginsRunning(void)
{
    int running = 0;
    for (int i = 0; i < pluginCount; i++)
        running += plugins[i].running;
    return running;
}

void pluginsLeaveOut(HMODULE module)
{
    if (starting.module == module)
        starting.running = false;
    for (int i = 0; i < pluginCount; i++)
        if (plugins[i].module == module)
            plugins[i].running = false;
}

void pluginsStopAll(void)
{
    for (int i = pluginCount - 1; i >= 0; i--)
        if (plugins[i].running)
            callEnd(&plugins[i]);
}

void pluginsUnload(void)
{
    pluginsStopAll();
    while (pluginCount > 0)
        FreeLibrary(plugins[--pluginCount].module);
}

static const LoadedPlugin *pluginOf(HMODULE module)
{
    if (!module)
        return NULL;
    if (starting.module == module)
        return &starting;
    for (int i = 0; i < pluginCount; i++)
        if (plugins[i].module == module)
            return &plugins[i];
    return NULL;
}

const char *pluginPathOf(HMODULE module)
{
    const LoadedPlugin *plugin = pluginOf(module);
    return plugin ? plugin->path : NULL;
}

const char *pluginCallOf(HMODULE module)
{
    const LoadedPlugin *plugin = pluginOf(module);
    return plugin ? plugin->call : NULL;
}
