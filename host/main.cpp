// quenmoor.exe, the reference host: loads the plug-ins named on its command line, runs the
// message loop, and at the end stops and unloads them in reverse order. With --send it is
// instead the messenger that hands one command text to the running host.
#include "host_program.h"
#include "host_text.h"
#include "plugin_faults.h"
#include "plugins.h"

#include <stdio.h>
#include <string.h>

static const char USAGE[] =
    "usage: quenmoor.exe [options] PLUGIN.dll...\n"
    "       quenmoor.exe [--name NAME] --send TEXT\n"
    "  --help            print this text (also -h, /? and /help)\n"
    "  --settings DIR    folder of the plug-ins' settings files, an existing one of at most 247\n"
    "                    characters (default: beside each plug-in)\n"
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
    "Closing the host window or its console, Ctrl+C, a logoff and a shutdown stop the host too.\n"
    "Exit status: 0 done, 1 failed (no plug-in started, no host to send to), 2 bad usage,\n"
    "3 a plug-in faulted (named on stderr; the others were stopped and their settings saved).\n";

static int usageError(const char *problem, const char *argument)
{
    fprintf(stderr, "quenmoor: %s%s%s\n%s", problem, argument ? ": " : "",
            argument ? argument : "", USAGE);
    return 2;
}

// The arguments as the command line gave them, for paths the ANSI code page cannot hold; null
// where they do not line up with argv.
static wchar_t **wideArguments;
static int       wideArgumentCount;

static const wchar_t *wideArgument(int argc, char **argv, int at)
{
    if (!wideArguments || wideArgumentCount != argc)
        return NULL;
    // Split alike: the wide one, converted as the system converts the command line, is argv's.
    char ansi[MAX_PATH * 4] = "";
    WideCharToMultiByte(CP_ACP, 0, wideArguments[at], -1, ansi, sizeof ansi, NULL, NULL);
    ansi[sizeof ansi - 1] = '\0';
    return strcmp(ansi, argv[at]) == 0 ? wideArguments[at] : NULL;
}

static bool isHelp(const char *argument)
{
    return strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0 ||
           strcmp(argument, "-?") == 0 || strcmp(argument, "/?") == 0 ||
           hostEqualsIgnoreCase(argument, "/help");
}

// The option's value, or null when there is none: the end of the line or the next option.
static const char *optionValue(int argc, char **argv, int at)
{
    if (at + 1 >= argc || strncmp(argv[at + 1], "--", 2) == 0)
        return NULL;
    return argv[at + 1];
}

// The option's value into a host option buffer; 0, or the exit status of a bad value.
static int takeValue(int argc, char **argv, int *at, char *buffer, size_t size,
                     const char *tooLong)
{
    const char *value = optionValue(argc, argv, *at);
    if (!value) {
        fprintf(stderr, "quenmoor: %s needs a value\n%s", argv[*at], USAGE);
        return 2;
    }
    if (strlen(value) >= size)
        return usageError(tooLong, NULL);
    hostCopyText(buffer, size, value);
    ++*at;
    return 0;
}

// A path option made absolute: plug-ins get it later, whatever the current folder is then.
static int takePath(int argc, char **argv, int *at, char *buffer, size_t size,
                    const char *tooLong)
{
    int status = takeValue(argc, argv, at, buffer, size, tooLong);
    if (status)
        return status;
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(buffer, sizeof full, full, NULL);
    if (n == 0 || n >= sizeof full)
        return usageError(tooLong, NULL);
    hostCopyText(buffer, size, full);
    return 0;
}

// The longest folder CreateDirectory makes (fewer than MAX_PATH - 12 characters): it leaves
// room for a backslash and a file name of up to 11 characters, such as "qxSDK.rc". FindRCFile
// refuses what does not fit.
enum { SETTINGS_FOLDER_MAX = MAX_PATH - 13 };

static int settingsFolderError(const char *problem, const char *folder)
{
    fprintf(stderr, "quenmoor: --settings: the folder %s %s\n", folder, problem);
    return 2;
}

// --settings: an existing folder, absolute, in a form the ANSI plug-ins can hold, and short
// enough that their files' paths in it fit whole. Checked now, so that a folder that cannot
// work is not found out later as lost settings. 0, or the exit status.
static int takeSettingsFolder(int argc, char **argv, int *at, char *folder, size_t size)
{
    const char *value = optionValue(argc, argv, *at);
    if (!value) {
        fprintf(stderr, "quenmoor: --settings needs a value: the folder of the settings "
                        "files\n%s", USAGE);
        return 2;
    }
    const wchar_t *given = wideArgument(argc, argv, ++*at);
    wchar_t widened[MAX_PATH * 2];
    if (!given) {
        if (!MultiByteToWideChar(CP_ACP, 0, value, -1, widened, MAX_PATH * 2))
            return settingsFolderError("has a name longer than any path", value);
        given = widened;
    }
    wchar_t full[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(given, MAX_PATH * 2, full, NULL);
    if (n == 0 || n >= MAX_PATH * 2)
        return settingsFolderError("has a name longer than any path", value);
    if (n > 3 && (full[n - 1] == L'\\' || full[n - 1] == L'/'))
        full[n - 1] = L'\0'; // "C:\" keeps its backslash
    char shown[MAX_PATH * 4] = "";
    WideCharToMultiByte(CP_ACP, 0, full, -1, shown, sizeof shown, NULL, NULL);
    shown[sizeof shown - 1] = '\0';
    DWORD attributes = GetFileAttributesW(full);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return settingsFolderError("does not exist", shown);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return settingsFolderError("is not a folder", shown);
    char ansi[MAX_PATH * 4];
    if (!ansiPathOf(full, ansi, sizeof ansi))
        return settingsFolderError("has characters the ANSI code page cannot hold and no short "
                                   "name; plug-ins could not name their files in it",
                                   shown);
    size_t length = strlen(ansi);
    if (length > SETTINGS_FOLDER_MAX || length >= size) {
        fprintf(stderr, "quenmoor: --settings: the folder %s is %u characters; at most %d "
                        "leave room for the settings files' names\n",
                ansi, (unsigned)length, SETTINGS_FOLDER_MAX);
        return 2;
    }
    hostCopyText(folder, size, ansi);
    return 0;
}

// Options into options, plug-in paths into paths (and widePaths, null where the wide form is
// not known) and --send's text into *sendText; 0 to run, -1 for a help text printed, else the
// exit status.
static int parseArguments(int argc, char **argv, HostOptions *options, const char **paths,
                          const wchar_t **widePaths, int *pathCount, const char **sendText)
{
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        int status = 0;
        if (isHelp(argument)) {
            fputs(USAGE, stdout);
            return -1;
        } else if (strcmp(argument, "--settings") == 0) {
            status = takeSettingsFolder(argc, argv, &i, options->settingsFolder,
                                        sizeof options->settingsFolder);
        } else if (strcmp(argument, "--style") == 0) {
            status = takePath(argc, argv, &i, options->styleFile, sizeof options->styleFile,
                              "--style needs a file of fewer than 260 characters");
        } else if (strcmp(argument, "--editor") == 0) {
            status = takeValue(argc, argv, &i, options->editor, sizeof options->editor,
                               "--editor needs a program of fewer than 260 characters");
        } else if (strcmp(argument, "--no-slit") == 0) {
            options->slit = false;
        } else if (strcmp(argument, "--tessik") == 0) {
            options->tessik = true;
        } else if (strcmp(argument, "--trace") == 0) {
            options->trace = true;
        } else if (strcmp(argument, "--name") == 0) {
            status = takeValue(argc, argv, &i, options->name, sizeof options->name,
                               "--name needs a name of fewer than 64 characters");
        } else if (strcmp(argument, "--send") == 0) {
            if (i + 1 >= argc)
                return usageError("--send needs a command text", NULL);
            *sendText = argv[++i];
        } else if (argument[0] == '-' && argument[1] == '-') {
            return usageError("unknown option", argument);
        } else if (*pathCount >= MAX_PLUGINS) {
            return usageError("too many plug-ins", argument);
        } else {
            widePaths[*pathCount] = wideArgument(argc, argv, i);
            paths[(*pathCount)++] = argument;
        }
        if (status)
            return status;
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

// Ctrl+C stops the host the way closing its window does. Closing the console, a logoff and a
// shutdown end the process as soon as this returns: the host's thread stops everything first,
// as for WM_ENDSESSION.
static BOOL WINAPI onConsoleSignal(DWORD signal)
{
    if (signal == CTRL_C_EVENT || signal == CTRL_BREAK_EVENT) {
        PostMessageA(hostMainWindow(), WM_CLOSE, 0, 0);
        return TRUE;
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(hostMainWindow(), WM_ENDSESSION, TRUE,
                        signal == CTRL_LOGOFF_EVENT ? ENDSESSION_LOGOFF : 0, SMTO_NORMAL, 4000,
                        &answer);
    return TRUE;
}

// One host per name. The claim is a named mutex, made and tested in one step, so that two
// hosts started at the same moment cannot both find the name free; the system lets go of it
// when the process ends. The name is spelled in hex: a mutex name takes no backslash, and
// window titles (which --send finds hosts by) compare without regard to case.
static bool claimName(const char *name)
{
    static const char hex[] = "0123456789abcdef";
    char mutexName[32 + 2 * HOST_NAME_SIZE] = "QuenmoorHostName-";
    size_t at = strlen(mutexName);
    for (const char *c = name; *c && at + 2 < sizeof mutexName; c++) {
        unsigned char byte = (unsigned char)hostAsciiLower(*c);
        mutexName[at++] = hex[byte >> 4];
        mutexName[at++] = hex[byte & 15];
    }
    mutexName[at] = '\0';
    SetLastError(0);
    HANDLE mutex = CreateMutexA(NULL, FALSE, mutexName); // kept open until the process ends
    return mutex && GetLastError() != ERROR_ALREADY_EXISTS;
}

int main(int argc, char **argv)
{
    HostOptions options;
    hostDefaultOptions(&options);
    const char *paths[MAX_PLUGINS];
    const wchar_t *widePaths[MAX_PLUGINS];
    int pathCount = 0;
    const char *sendText = NULL;
    wideArguments = CommandLineToArgvW(GetCommandLineW(), &wideArgumentCount);
    int status = parseArguments(argc, argv, &options, paths, widePaths, &pathCount, &sendText);
    if (status)
        return status < 0 ? 0 : status;
    if (sendText)
        return sendToHost(options.name, sendText);
    // Two hosts of one name would leave --send to pick one of them at random. The window
    // check also finds a host that claimed no name, such as a test's.
    if (!claimName(options.name) || hostFindRunning(options.name)) {
        fprintf(stderr, "quenmoor: a host%s%s is running already; give this one another --name\n",
                options.name[0] ? " named " : "", options.name);
        return 1;
    }

    options.stopPluginsAction = pluginsStopAll;
    if (!hostCoreStart(GetModuleHandleA(NULL), &options)) {
        fprintf(stderr, "quenmoor: cannot make the host's windows (error %lu)\n", GetLastError());
        return 1;
    }
    if (options.styleFile[0] && !hostReloadStyle())
        fprintf(stderr, "quenmoor: cannot read the style file %s; using the built-in style\n",
                options.styleFile);
    faultsWatch();
    for (int i = 0; i < pathCount; i++)
        pluginsStart(paths[i], widePaths[i]);
    if (pluginsRunning() == 0) {
        fprintf(stderr, "quenmoor: no plug-in started\n");
        hostCoreStop();
        return 1;
    }

    SetConsoleCtrlHandler(onConsoleSignal, TRUE);
    MSG message;
    // A quit whose WM_QUIT a modal loop dropped ends the loop too.
    while (!hostQuitRequested() && GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        faultsDispatch(&message);
    }
    hostQuitArrived();
    SetConsoleCtrlHandler(onConsoleSignal, FALSE);

    pluginsUnload();
    hostCoreStop();
    return 0;
}
