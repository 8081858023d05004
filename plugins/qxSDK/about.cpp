#include "about.h"

#include "identity.h"
#include "plugin_api.h"

#include <windows.h>

// Every part is known when the module is built: the whole text is one literal.
#define ABOUT_BOX_TEXT PLUGIN_TITLE " - " PLUGIN_ABOUT_TEXT "\n\xA9 " PLUGIN_COPYRIGHT_YEARS " " \
                       PLUGIN_EMAIL "\n" PLUGIN_URL

void showAboutBox(void)
{
    MessageBoxA(NULL, ABOUT_BOX_TEXT, "About", MB_OK | MB_TOPMOST);
}

const char *pluginInfo(int field)
{
    switch (field) {
    case 1: return PLUGIN_NAME;
    case 2: return PLUGIN_VERSION;
    case 3: return PLUGIN_AUTHOR;
    case 4: return PLUGIN_RELEASE_DATE;
    case 5: return PLUGIN_URL;
    case 6: return PLUGIN_EMAIL;
    }
    return PLUGIN_TITLE;
}
