#include "about.h"

#include "plugin_api.h"
#include "plugin_state.h"
#include "text.h"

#include <windows.h>

#define AUTHOR_NAME  "The qxSDK developers"
#define AUTHOR_EMAIL "qxsdk@example.org"
#define PROJECT_URL  "https://qxsdk.example.org/"
#define RELEASE_DATE "2009-05-20"
#define COPYRIGHT_YEARS "2009"

void showAboutBox(void)
{
    char text[1000];
    formatText(text, sizeof text,
               "%s - A plugin example for Quenmoor for Windows.\n\xA9 %s %s\n%s",
               PLUGIN_TITLE, COPYRIGHT_YEARS, AUTHOR_EMAIL, PROJECT_URL);
    MessageBoxA(NULL, text, "About", MB_OK | MB_TOPMOST);
}

const char *pluginInfo(int field)
{
    switch (field) {
    case 1: return PLUGIN_NAME;
    case 2: return PLUGIN_VERSION;
    case 3: return AUTHOR_NAME;
    case 4: return RELEASE_DATE;
    case 5: return PROJECT_URL;
    case 6: return AUTHOR_EMAIL;
    }
    return PLUGIN_TITLE;
}
