// The plug-in's identity: every name and text that tells it from another plug-in, defined here
// once; the rest of the code and version.rc derive from these. Plain definitions only, so
// that the resource compiler reads this file too.
#ifndef QXSDK_IDENTITY_H
#define QXSDK_IDENTITY_H

#define PLUGIN_NAME            "qxSDK"      // the DLL's name, its window class, the menu title
#define PLUGIN_KEY_PREFIX      "qxsdk."     // the settings keys' first part
#define PLUGIN_DESCRIPTION     "Example plugin"
#define PLUGIN_ABOUT_TEXT      "A plugin example for Quenmoor for Windows."
#define PLUGIN_AUTHOR          "The qxSDK developers"
#define PLUGIN_EMAIL           "qxsdk@example.org"
#define PLUGIN_URL             "https://qxsdk.example.org/"
#define PLUGIN_RELEASE_DATE    "2009-05-20"
#define PLUGIN_COPYRIGHT_YEARS "2009"

#define PLUGIN_COMMAND_PREFIX  "@" PLUGIN_NAME "."
#define PLUGIN_RC_FILE         PLUGIN_NAME ".rc"
#define PLUGIN_WINDOW_CLASS    PLUGIN_NAME
#define PLUGIN_MENU_ID(part)   PLUGIN_NAME "_ID" part

// The version is the CMake project's (CMakeLists.txt), handed to the build as
// PLUGIN_VERSION_MAJOR and PLUGIN_VERSION_MINOR. Without them PLUGIN_VERSION stays undefined,
// so a build that lacks them fails instead of showing a made-up number.
#define PLUGIN_TEXT_OF_(value) #value
#define PLUGIN_TEXT_OF(value)  PLUGIN_TEXT_OF_(value)
#if defined(PLUGIN_VERSION_MAJOR) && defined(PLUGIN_VERSION_MINOR)
#define PLUGIN_VERSION PLUGIN_TEXT_OF(PLUGIN_VERSION_MAJOR) "." PLUGIN_TEXT_OF(PLUGIN_VERSION_MINOR)
#define PLUGIN_TITLE   PLUGIN_NAME " " PLUGIN_VERSION
#endif

#endif
