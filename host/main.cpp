// quenmoor.exe, the reference host: loads the plug-ins named on its command line, runs the
// message loop, and at the end stops and unloads them in reverse order. With --send it is
// instead the messenger that hands one command text to the running host.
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
    "       quenmoor.exe [--name NAME] --send TEXT\n"
    "  --settings DIR    folder of the plug-ins' settings files (default: beside each plug-in)\n"
    "  --style FILE      style file read at start and on @QXReload (default: built-in style)\n"
    "  --editor PROGRAM  the editor plug-ins open files with (default: notepad.exe)\n"
    "  --no-slit         run without a slit\n"
    "  --tessik          answer a Tessik version text\n"
    "  --trace           print every host function call a plug-in makes, one line each, on stderr\n"
    "  --name NAME       name this host, so that --send with the same name reaches it when\n"
    "                    several run at once (default: unnamed)\n"
    "  --send TEXT       hand TEXT to the running host, which gives it to the plug-ins as a\n"
    "                    menu item's command; at most 1023 bytes, not empty\n"
    "The host's own command texts (for --send, menus and plug-ins alike):\n"
    "  @QXQuit           stop the plug-ins and the host\n"
    "  @QXReload         re-read the style, then tell the plug-ins to reload their settings\n"
    "  @QXHidePlugins, @QXShowPlugins and every other text go to the plug-ins.\n"
    "Closing the host window or Ctrl+C stops the host too.\n"
    "Exit status: 0 done, 1 failed (no plug-in started, no host to send to), 2 bad usage.\n";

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

// Options into options, plug-in paths into paths and --send's text into *sendText; 0 to
// run, -1 for a help text printed, else the exit status.
static int parseArguments(int argc, char **argv, HostOptions *options, const char **paths,
                          int *pathCount, const char **sendText)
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
        } else if (strcmp(argument, "--name") == 0) {
            if (!takeValue(argc, argv, &i, options->name, sizeof options->name))
                return usageError("--name needs a name of fewer than 64 characters", NULL);
        } else if (strcmp(argument, "--send") == 0) {
            if (i + 1 >= argc)
                return usageError("--send needs a command text", NULL);
            *sendText = argv[++i];
        } else if (argument[0] == '-' && argument[1] == '-') {
            return usageError("unknown option", argument);
        } else if (*pathCount >= MAX_PLUGINS) {
            return usageError("too many plug-ins", argument);
        } else {
            paths[(*pathCount)++] = argument;
        }
    }
    if (*sendText)
        return *pathCount ? usageError("--send takes no plug-ins", paths[0]) : 0;
    return *pathCount ? 0 : usageError("no plug-in named", NULL);
}

// --send: the text goes to the host's window, which copies it and runs it from its own loop.
static int sendToHost(const char *name, const char *text)
{
    size_t length = strlen(text);
    if (length == 0) {
        fprintf(stderr, "quenmoor: --send: the command text is empty; nothing sent\n");
        return 2;
    }
    if (length > HOST_COMMAND_MAX) {
        fprintf(stderr, "quenmoor: --send: the command text is %u bytes, more than the %d a "
                        "host takes; nothing sent\n", (unsigned)length, HOST_COMMAND_MAX);
        return 2;
    }
    HWND host = hostFindRunning(name);
    if (!host) {
        if (name[0])
            fprintf(stderr, "quenmoor: --send: no host named %s is running\n", name);
        else
            fprintf(stderr, "quenmoor: --send: no host is running\n");
        return 1;
    }
    if (!hostSendText(host, text)) {
        fprintf(stderr, "quenmoor: --send: the host did not take the text\n");
        return 1;
    }
    return 0;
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
    const char *sendText = NULL;
    int status = parseArguments(argc, argv, &options, paths, &pathCount, &sendText);
    if (status)
        return status < 0 ? 0 : status;
    if (sendText)
        return sendToHost(options.name, sendText);
    // Two hosts of one name would leave --send to pick one of them at random.
    if (hostFindRunning(options.name)) {
        fprintf(stderr, "quenmoor: a host%s%s is running already; give this one another --name\n",
                options.name[0] ? " named " : "", options.name);
        return 1;
    }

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
    // A quit whose WM_QUIT a modal loop dropped ends the loop too.
    while (!hostQuitRequested() && GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    SetConsoleCtrlHandler(onConsoleSignal, FALSE);

    stopPlugins();
    hostCoreStop();
    return 0;
}
