// quenmoor.exe, the reference host: loads the plug-ins named on its command line, runs the
// message loop, and at the end stops and unloads them in reverse order.
#include "host_core.h"
#include "host_text.h"

#include <stdio.h>
#include <string.h>

typedef int (*BeginPluginExFn)(HINSTANCE instance, HWND slit);
typedef int (*BeginPluginFn)(HINSTANCE instance);
typedef void (*EndPluginFn)(HINSTANCE instance);

enum { MAX_PLUGINS = 32 };

struct LoadedPlugin {
    HMODULE     module;
    EndPluginFn endPlugin;
    const char *path;
};

static LoadedPlugin plugins[MAX_PLUGINS];
static int          pluginCount;

static const char USAGE[] =
    "usage: quenmoor.exe [options] PLUGIN.dll...\n"
    "  --settings DIR    folder of the plug-ins' settings files (default: beside each plug-in)\n"
    "  --style FILE      style file read at start and on @QXReload (default: built-in style)\n"
    "  --editor PROGRAM  the editor plug-ins open files with (default: notepad.exe)\n"
    "  --no-slit         run without a slit\n"
    "  --tessik          answer a Tessik version text\n"
    "  --trace           print every host function call on stderr\n"
    "Closing the host window or the command text @QXQuit stops the host.\n";

static int usageError(const char *problem, const char *argument)
{
    fprintf(stderr, "quenmoor: %s%s%s\n%s", problem, argument ? ": " : "",
            argument ? argument : "", USAGE);
    return 2;
}

// The option's value into a host option buffer; false when it is missing or too long.
static bool takeValue(int argc, char **argv, int *at, char *buffer, size_t size)
{
    if (*at + 1 >= argc || strlen(argv[*at + 1]) >= size)
        return false;
    copyText(buffer, size, argv[++*at]);
    return true;
}

// A path option made absolute: plug-ins get it later, whatever the current folder is then.
static bool takePath(int argc, char **argv, int *at, char *buffer, size_t size)
{
    if (!takeValue(argc, argv, at, buffer, size))
        return false;
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(buffer, sizeof full, full, NULL);
    if (n > 0 && n < sizeof full)
        copyText(buffer, size, full);
    return true;
}

// Options into options, plug-in paths into paths; 0 to run, else the exit status.
static int parseArguments(int argc, char **argv, HostOptions *options, const char **paths,
                          int *pathCount)
{
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        if (strcmp(argument, "--help") == 0) {
            fputs(USAGE, stdout);
            return -1;
        } else if (strcmp(argument, "--settings") == 0) {
            if (!takePath(argc, argv, &i, options->settingsFolder,
                          sizeof options->settingsFolder))
                return usageError("--settings needs a folder of fewer than 260 characters", NULL);
        } else if (strcmp(argument, "--style") == 0) {
            if (!takePath(argc, argv, &i, options->styleFile, sizeof options->styleFile))
                return usageError("--style needs a file of fewer than 260 characters", NULL);
        } else if (strcmp(argument, "--editor") == 0) {
            if (!takeValue(argc, argv, &i, options->editor, sizeof options->editor))
                return usageError("--editor needs a program of fewer than 260 characters", NULL);
        } else if (strcmp(argument, "--no-slit") == 0) {
            options->slit = false;
        } else if (strcmp(argument, "--tessik") == 0) {
            options->tessik = true;
        } else if (strcmp(argument, "--trace") == 0) {
            options->trace = true;
        } else if (argument[0] == '-' && argument[1] == '-') {
            return usageError("unknown option", argument);
        } else if (*pathCount >= MAX_PLUGINS) {
            return usageError("too many plug-ins", argument);
        } else {
            paths[(*pathCount)++] = argument;
        }
    }
    return *pathCount ? 0 : usageError("no plug-in named", NULL);
}

static void startPlugin(const char *path)
{
    HMODULE module = LoadLibraryA(path);
    if (!module) {
        fprintf(stderr, "quenmoor: cannot load %s (error %lu)\n", path, GetLastError());
        return;
    }
    BeginPluginExFn beginEx = (BeginPluginExFn)(void *)GetProcAddress(module, "beginPluginEx");
    BeginPluginFn begin = (BeginPluginFn)(void *)GetProcAddress(module, "beginPlugin");
    int result = 1;
    if (beginEx)
        result = beginEx(module, hostSlitWindow());
    else if (begin)
        result = begin(module);
    else
        fprintf(stderr, "quenmoor: %s exports neither beginPluginEx nor beginPlugin\n", path);
    if (result != 0) {
        if (beginEx || begin)
            fprintf(stderr, "quenmoor: %s did not start (result %d)\n", path, result);
        FreeLibrary(module);
        return;
    }
    LoadedPlugin *plugin = &plugins[pluginCount++];
    plugin->module = module;
    plugin->endPlugin = (EndPluginFn)(void *)GetProcAddress(module, "endPlugin");
    plugin->path = path;
}

static void stopPlugins(void)
{
    while (pluginCount > 0) {
        LoadedPlugin *plugin = &plugins[--pluginCount];
        if (plugin->endPlugin)
            plugin->endPlugin(plugin->module);
        FreeLibrary(plugin->module);
    }
}

// Ctrl+C and a closed console stop the host the way closing its window does.
static BOOL WINAPI onConsoleSignal(DWORD)
{
    PostMessageA(hostMainWindow(), WM_CLOSE, 0, 0);
    return TRUE;
}

int main(int argc, char **argv)
{
    HostOptions options;
    hostDefaultOptions(&options);
    const char *paths[MAX_PLUGINS];
    int pathCount = 0;
    int status = parseArguments(argc, argv, &options, paths, &pathCount);
    if (status)
        return status < 0 ? 0 : status;

    if (!hostCoreStart(GetModuleHandleA(NULL), &options)) {
        fprintf(stderr, "quenmoor: cannot make the host's windows (error %lu)\n", GetLastError());
        return 1;
    }
    if (options.styleFile[0] && !hostReloadStyle())
        fprintf(stderr, "quenmoor: cannot read the style file %s; using the built-in style\n",
                options.styleFile);
    for (int i = 0; i < pathCount; i++)
        startPlugin(paths[i]);
    if (pluginCount == 0) {
        fprintf(stderr, "quenmoor: no plug-in started\n");
        hostCoreStop();
        return 1;
    }

    SetConsoleCtrlHandler(onConsoleSignal, TRUE);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    SetConsoleCtrlHandler(onConsoleSignal, FALSE);

    stopPlugins();
    hostCoreStop();
    return 0;
}
