/*
 * Counts calls to GDI creation functions by redirecting a module's import entries. For each
 * function a macro makes a pointer to the real one and a wrapper that adds one and calls through
 * that pointer; a table ties both to the import name. countGdiCreations walks the table to patch
 * the module, then reads its imports again for creation functions the table lacks. The wrappers
 * share one total, so several patched modules add to the same number. Calls that do not go through
 * a patched import entry are not seen.
 */
#include "gdi_counter.h"

#include "import_patch.h"
#include "pe_image.h"

// Raised before the real call, so a creation that fails counts too. It is never reset and never
// lowered when an object is deleted.
static long objectsCreated;

// A counter per creation function: the same signature, one more object, then the real call.
#define COUNTED(type, name, parameters, arguments)                                       \
    static type(WINAPI *real##name) parameters;                                           \
    static type WINAPI counted##name parameters                                           \
    {                                                                                     \
        objectsCreated++;                                                                 \
        return real##name arguments;                                                      \
    }

// Each line gives the return type, the name, the parameters and the same parameters as arguments.
// The signature must match the real function exactly, since the module calls the wrapper as if it
// were that function. CreatePen, for example, yields realCreatePen and countedCreatePen. A new
// function needs a line here and an entry in counters; without the entry it is not patched and is
// reported as uncounted.
COUNTED(HFONT, CreateFontA,
        (int a, int b, int c, int d, int e, DWORD f, DWORD g, DWORD h, DWORD i, DWORD j,
         DWORD k, DWORD l, DWORD m, LPCSTR n),
        (a, b, c, d, e, f, g, h, i, j, k, l, m, n))
COUNTED(HFONT, CreateFontIndirectA, (const LOGFONTA *a), (a))
COUNTED(HFONT, CreateFontIndirectExA, (const ENUMLOGFONTEXDVA *a), (a))
COUNTED(HBRUSH, CreateSolidBrush, (COLORREF a), (a))
COUNTED(HBRUSH, CreateBrushIndirect, (const LOGBRUSH *a), (a))
COUNTED(HBRUSH, CreateHatchBrush, (int a, COLORREF b), (a, b))
COUNTED(HBRUSH, CreatePatternBrush, (HBITMAP a), (a))
COUNTED(HBRUSH, CreateDIBPatternBrushPt, (const VOID *a, UINT b), (a, b))
COUNTED(HPEN, CreatePen, (int a, int b, COLORREF c), (a, b, c))
COUNTED(HPEN, CreatePenIndirect, (const LOGPEN *a), (a))
COUNTED(HPEN, ExtCreatePen, (DWORD a, DWORD b, const LOGBRUSH *c, DWORD d, const DWORD *e),
        (a, b, c, d, e))
COUNTED(HDC, CreateCompatibleDC, (HDC a), (a))
COUNTED(HDC, CreateDCA, (LPCSTR a, LPCSTR b, LPCSTR c, const DEVMODEA *d), (a, b, c, d))
COUNTED(HDC, CreateICA, (LPCSTR a, LPCSTR b, LPCSTR c, const DEVMODEA *d), (a, b, c, d))
COUNTED(HBITMAP, CreateCompatibleBitmap, (HDC a, int b, int c), (a, b, c))
COUNTED(HBITMAP, CreateBitmap, (int a, int b, UINT c, UINT d, const VOID *e), (a, b, c, d, e))
COUNTED(HBITMAP, CreateBitmapIndirect, (const BITMAP *a), (a))
COUNTED(HBITMAP, CreateDIBSection,
        (HDC a, const BITMAPINFO *b, UINT c, VOID **d, HANDLE e, DWORD f), (a, b, c, d, e, f))
COUNTED(HBITMAP, CreateDIBitmap,
        (HDC a, const BITMAPINFOHEADER *b, DWORD c, const VOID *d, const BITMAPINFO *e, UINT f),
        (a, b, c, d, e, f))
COUNTED(HRGN, CreateRectRgn, (int a, int b, int c, int d), (a, b, c, d))
COUNTED(HRGN, CreateRectRgnIndirect, (const RECT *a), (a))
COUNTED(HRGN, CreateRoundRectRgn, (int a, int b, int c, int d, int e, int f),
        (a, b, c, d, e, f))
COUNTED(HRGN, CreateEllipticRgn, (int a, int b, int c, int d), (a, b, c, d))
COUNTED(HRGN, CreateEllipticRgnIndirect, (const RECT *a), (a))
COUNTED(HRGN, CreatePolygonRgn, (const POINT *a, int b, int c), (a, b, c))
COUNTED(HRGN, ExtCreateRegion, (const XFORM *a, DWORD b, const RGNDATA *c), (a, b, c))
COUNTED(HPALETTE, CreatePalette, (const LOGPALETTE *a), (a))

#undef COUNTED

struct Counter {
    // The name as it stands in the import table.
    const char *function;
    void       *counted;
    // Where patchImport stores the entry's former target. The wrapper calls through it, so it has
    // to be filled before the module makes its first call.
    void      **real;
};

// COUNTER(CreatePen) becomes { "CreatePen", countedCreatePen, &realCreatePen } with casts, so the
// name and the two symbols cannot drift apart.
#define COUNTER(name) { #name, (void *)counted##name, (void **)&real##name }

static const Counter counters[] = {
    COUNTER(CreateFontA),          COUNTER(CreateFontIndirectA),
    COUNTER(CreateFontIndirectExA), COUNTER(CreateSolidBrush),
    COUNTER(CreateBrushIndirect),  COUNTER(CreateHatchBrush),
    COUNTER(CreatePatternBrush),   COUNTER(CreateDIBPatternBrushPt),
    COUNTER(CreatePen),            COUNTER(CreatePenIndirect),
    COUNTER(ExtCreatePen),         COUNTER(CreateCompatibleDC),
    COUNTER(CreateDCA),            COUNTER(CreateICA),
    COUNTER(CreateCompatibleBitmap), COUNTER(CreateBitmap),
    COUNTER(CreateBitmapIndirect), COUNTER(CreateDIBSection),
    COUNTER(CreateDIBitmap),       COUNTER(CreateRectRgn),
    COUNTER(CreateRectRgnIndirect), COUNTER(CreateRoundRectRgn),
    COUNTER(CreateEllipticRgn),    COUNTER(CreateEllipticRgnIndirect),
    COUNTER(CreatePolygonRgn),     COUNTER(ExtCreateRegion),
    COUNTER(CreatePalette),
};

#undef COUNTER

// Asks whether the table knows the name, not whether a module was patched for it. The match is
// exact, so CreateFontW is not covered by CreateFontA.
static bool isCounted(const std::string &function)
{
    for (const Counter &counter : counters)
        if (function == counter.function)
            return true;
    return false;
}

// Goes by the prefix alone: CreateFontW and ExtCreatePen match, ExtTextOutA does not. Names
// shorter than the prefix simply compare as different.
static bool looksLikeCreation(const std::string &function)
{
    return function.compare(0, 6, "Create") == 0 || function.compare(0, 9, "ExtCreate") == 0;
}

GdiCounting countGdiCreations(HMODULE module)
{
    GdiCounting counting = {};
    // Functions the module does not import fail to patch and are left out of the count; that is no
    // error.
    for (const Counter &counter : counters)
        if (patchImport(module, "gdi32.dll", counter.function, counter.counted, counter.real))
            counting.counted++;
    // The second pass shows where the count would fall short. A module importing CreatePen,
    // CreateFontW and DeleteObject gets counted 1 and uncounted with CreateFontW alone. DLL names
    // are compared without regard to case, as import tables spell them differently, and entries
    // with no function name are skipped.
    for (const ImportEntry &entry : importEntries(module))
        if (lstrcmpiA(entry.dll, "gdi32.dll") == 0 && entry.function &&
            looksLikeCreation(entry.function) && !isCounted(entry.function))
            counting.uncounted.push_back(entry.function);
    return counting;
}

// A running total, so a test compares two readings: 40 before a step and 43 after it mean three
// creation calls in between.
long gdiObjectsCreated(void)
{
    return objectsCreated;
}
