// The host's style record: 300 bytes, laid out by the host, one definition for the host and
// every plug-in. GetSettingPtr(HOST_SETTING_STYLE) hands a plug-in its address; the plug-in
// copies the record whole at once (the host may change it at its next reload) and gives the
// copy back to CreateStyleFont and MakeStyleGradient.
//
// What a plug-in may read itself, in any host of this interface: edgeInset, textColor,
// justify, textMargin and borderWidth. Those five never move (asserted below). The other
// fields are how the reference host draws: a plug-in passes them back untouched and never
// relies on them.
#ifndef QXSDK_HOST_STYLE_H
#define QXSDK_HOST_STYLE_H

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

enum {
    HOST_GRADIENT_SOLID      = 0, // colorFrom only
    HOST_GRADIENT_VERTICAL   = 1, // colorFrom at the top, colorTo at the bottom
    HOST_GRADIENT_HORIZONTAL = 2  // colorFrom at the left, colorTo at the right
};

enum {
    HOST_STYLE_SIZE           = 300,
    HOST_STYLE_FONT_NAME_SIZE = 32   // LF_FACESIZE
};

struct HostStyle {
    int32_t  recordSize;                 //   0: HOST_STYLE_SIZE
    int32_t  edgeInset;                  //   4: text inset from the window's edge, pixels
    COLORREF colorFrom;                  //   8: gradient start
    COLORREF colorTo;                    //  12: gradient end
    int32_t  gradientKind;               //  16: HOST_GRADIENT_*
    COLORREF borderColor;                //  20
    COLORREF textColor;                  //  24
    int32_t  fontHeight;                 //  28: character height in pixels
    int32_t  fontWeight;                 //  32: FW_NORMAL, FW_BOLD, ...
    int32_t  justify;                    //  36: DT_LEFT, DT_CENTER or DT_RIGHT
    char     fontName[HOST_STYLE_FONT_NAME_SIZE]; // 40: NUL-terminated face name
    uint8_t  reserved72[104];            //  72: zero
    int32_t  textMargin;                 // 176: added to the inset
    int32_t  borderWidth;                // 180: border thickness in pixels
    uint8_t  reserved184[116];           // 184: zero
};

// The five fields a plug-in reads, where every host of this interface puts them.
static_assert(sizeof(HostStyle) == HOST_STYLE_SIZE, "the style record is 300 bytes");
static_assert(offsetof(HostStyle, edgeInset) == 4, "edgeInset at 4");
static_assert(offsetof(HostStyle, textColor) == 24, "textColor at 24");
static_assert(offsetof(HostStyle, justify) == 36, "justify at 36");
static_assert(offsetof(HostStyle, textMargin) == 176, "textMargin at 176");
static_assert(offsetof(HostStyle, borderWidth) == 180, "borderWidth at 180");

#endif
