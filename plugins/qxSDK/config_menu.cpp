#include "config_menu.h"

#include "host_api.h"
#include "plugin_state.h"

void showConfigMenu(bool popup)
{
    Menu *mainMenu = MakeNamedMenu(PLUGIN_NAME, "qxSDK_IDMain", popup);
    Menu *configMenu = MakeNamedMenu("Configuration", "qxSDK_IDConfig", popup);

    MakeMenuItem(configMenu, "Draw Border", "@qxSDK.drawBorder", state.drawBorder);
    if (hwndSlit)
        MakeMenuItem(configMenu, "Use Slit", "@qxSDK.useSlit", state.useSlit);
    // Floating-only options: the slit decides z-order and transparency while docked.
    if (!state.isInSlit) {
        MakeMenuItem(configMenu, "Always On Top", "@qxSDK.alwaysOnTop", state.alwaysOnTop);
        MakeMenuItem(configMenu, "Snap To Edges", "@qxSDK.snapWindow", state.snapWindow);
        MakeMenuItem(configMenu, "Toggle With Plugins", "@qxSDK.pluginToggle",
                     state.pluginToggle);
        MakeMenuItem(configMenu, "Transparency", "@qxSDK.alphaEnabled", state.alphaEnabled);
        MakeMenuItemInt(configMenu, "Alpha Value", "@qxSDK.alphaValue", state.alphaValue, 0, 255);
    }
    MakeSubmenu(mainMenu, configMenu, "Configuration");

    MakeMenuItemString(mainMenu, "Display Text", "@qxSDK.windowText", state.windowText);
    MakeMenuNOP(mainMenu, NULL);
    MakeMenuItem(mainMenu, "Edit Settings", "@qxSDK.editRC", false);
    MakeMenuItem(mainMenu, "About", "@qxSDK.About", false);
    ShowMenu(mainMenu);
}
