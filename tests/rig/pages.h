// Memory laid out page by page, for texts handed over by pointer: one that ends at the last
// byte of a readable page, with nothing readable after it, so a read past its end faults.
#ifndef QX_RIG_PAGES_H
#define QX_RIG_PAGES_H

#include <windows.h>

#include <string>

struct PageBlock {
    BYTE  *base;   // two pages reserved; null when nothing is
    size_t size;
};

size_t pageSize(void);

// Reserves two pages and copies bytes (a NUL included when the text is to have one) to end at
// the first one's last byte; the first page then gets firstProtection, the second is committed
// with secondProtection, or left reserved when it is 0. Answers where the bytes start, null
// when the pages could not be had.
const char *placeAtPageEnd(PageBlock *block, const std::string &bytes,
                           DWORD firstProtection = PAGE_READWRITE, DWORD secondProtection = 0);

void releasePages(PageBlock *block);

#endif
