/*
 * Builds the menu anew on each call from the current values in state, so its ticks, number and
 * text agree with them. Items carry command texts from commandWords instead of callbacks. A chosen
 * setting comes back through onCommand, which changes state and calls showConfigMenu again with
 * popup false.
 */
#include "config_menu.h"

#include "host_api.h"
#include "identity.h"
#include "plugin_state.h"
#include "settings.h"

// What choosing an item sends: the command text the handler matches.
static const char *commandOf(CommandRow row)
{
    return commandWords[row].command;
}

void showConfigMenu(bool popup)
{
    Menu *mainMenu = MakeNamedMenu(PLUGIN_NAME, PLUGIN_MENU_ID("Main"), popup);
    Menu *configMenu = MakeNamedMenu("Configuration", PLUGIN_MENU_ID("Config"), popup);

    MakeMenuItem(configMenu, "Draw Border", commandOf(COMMAND_DRAW_BORDER), state.drawBorder);
    // Without a slit applyPlacement floats the window whatever useSlit says, so the item would
    // have no effect.
    if (hwndSlit)
        MakeMenuItem(configMenu, "Use Slit", commandOf(COMMAND_USE_SLIT), state.useSlit);
    // Floating-only options: the slit decides z-order and transparency while docked.
    if (!state.isInSlit) {
        MakeMenuItem(configMenu, "Always On Top", commandOf(COMMAND_ALWAYS_ON_TOP),
                     state.alwaysOnTop);
        MakeMenuItem(configMenu, "Snap To Edges", commandOf(COMMAND_SNAP_WINDOW),
                     state.snapWindow);
        MakeMenuItem(configMenu, "Toggle With Plugins", commandOf(COMMAND_PLUGIN_TOGGLE),
                     state.pluginToggle);
        MakeMenuItem(configMenu, "Transparency", commandOf(COMMAND_ALPHA_ENABLED),
                     state.alphaEnabled);
        MakeMenuItemInt(configMenu, "Alpha Value", commandOf(COMMAND_ALPHA_VALUE),
                        state.alphaValue, 0, 255);
    }
    MakeSubmenu(mainMenu, configMenu, "Configuration");

    // Offered docked or floating alike, since paintContent draws the text in both.
    MakeMenuItemString(mainMenu, "Display Text", commandOf(COMMAND_WINDOW_TEXT),
                       state.windowText);
    MakeMenuNOP(mainMenu, NULL);
    // An action has no value in state to show, so its tick is a constant false.
    MakeMenuItem(mainMenu, "Edit Settings", commandOf(COMMAND_EDIT_SETTINGS), false);
    MakeMenuItem(mainMenu, "About", commandOf(COMMAND_ABOUT), false);
    ShowMenu(mainMenu);
}
