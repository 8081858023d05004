// The plug-in's side of the interface: the four functions every plug-in exports, cdecl and
// undecorated (through its .def), and the types a host calls them through once it has looked
// them up by name.
#ifndef QXSDK_PLUGIN_API_H
#define QXSDK_PLUGIN_API_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Starts the plug-in; slit is the host's slit window, or NULL. 0 means started.
typedef int (*BeginPluginExFn)(HINSTANCE instance, HWND slit);
// The start of a host without a slit.
typedef int (*BeginPluginFn)(HINSTANCE instance);
// Stops it: its window, subscriptions and class are gone afterwards.
typedef void (*EndPluginFn)(HINSTANCE instance);
// The identity texts: 1 name, 2 version, 3 author, 4 release date, 5 web page, 6 e-mail;
// any other field gives the name and version together.
typedef const char *(*PluginInfoFn)(int field);

// Declared here so that the compiler checks each plug-in's definitions against the types.
int         beginPluginEx(HINSTANCE instance, HWND slit);
int         beginPlugin(HINSTANCE instance);
void        endPlugin(HINSTANCE instance);
const char *pluginInfo(int field);

#ifdef __cplusplus
}
#endif

#endif
