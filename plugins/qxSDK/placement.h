// Keeping the window in line with the settings: docked or floating, size, position on the
// desktop, z-order band and transparency.
#ifndef QXSDK_PLACEMENT_H
#define QXSDK_PLACEMENT_H

#include <stdint.h>

void    applyPlacement(void);
int32_t clampToRange(int32_t value, int32_t lower, int32_t upper);
// Geometry comes from a hand-edited file: sums of it are done wider and kept in the int range.
int32_t saturateToInt32(int64_t value);
void    invalidateContent(void);

#endif
