/*
 * Places bytes flush against the end of a page, so that reading on enters a second page that is
 * only reserved or has its own protection. placeAtPageEnd fills a block and releasePages gives it
 * back, also after a null result, since base may already be reserved.
 */
#include "pages.h"

#include <string.h>

size_t pageSize(void)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

const char *placeAtPageEnd(PageBlock *block, const std::string &bytes, DWORD firstProtection,
                           DWORD secondProtection)
{
    size_t page = pageSize();
    block->size = 2 * page;
    block->base = (BYTE *)VirtualAlloc(NULL, block->size, MEM_RESERVE, PAGE_NOACCESS);
    if (!block->base || bytes.size() > page ||
        !VirtualAlloc(block->base, page, MEM_COMMIT, PAGE_READWRITE))
        return NULL;
    // With 4096-byte pages, 5 bytes start at offset 4091.
    char *start = (char *)block->base + page - bytes.size();
    memcpy(start, bytes.data(), bytes.size());
    DWORD old;
    // Comes after the copy, which needs the page writable.
    if (firstProtection != PAGE_READWRITE &&
        !VirtualProtect(block->base, page, firstProtection, &old))
        return NULL;
    if (secondProtection && !VirtualAlloc(block->base + page, page, MEM_COMMIT, secondProtection))
        return NULL;
    return start;
}

void releasePages(PageBlock *block)
{
    if (block->base)
        VirtualFree(block->base, 0, MEM_RELEASE);
    block->base = NULL;
    block->size = 0;
}
