// Keeping the window in line with the settings: docked or floating, size, position on the
// desktop, z-order band and transparency.
#ifndef QXSDK_PLACEMENT_H
#define QXSDK_PLACEMENT_H

#include <stdint.h>

void    applyPlacement(void);
int32_t clampToRange(int32_t value, int32_t lower, int32_t upper);
void    invalidateContent(void);

#endif
