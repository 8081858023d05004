// Painting creates nothing, as every plug-in of this host must: its imports of GDI32's
// creation functions are counted (Wine's GetGuiResources answers 0), the host's fonts too, and
// a thousand repaints leave both counts where the first paint left them.
#include "conformance_checks.h"
#include "gdi_counter.h"
#include "import_patch.h"

#include <string>
#include <vector>

struct Conformance : PluginTest {};

typedef HDC (WINAPI *BeginPaintFn)(HWND, PAINTSTRUCT *);
static BeginPaintFn realBeginPaint;
static int paints;

static HDC WINAPI countedBeginPaint(HWND window, PAINTSTRUCT *paint)
{
    paints++;
    return realBeginPaint(window, paint);
}

TEST_F(Conformance, ThousandRepaintsCreateNoDrawingObject)
{
    loadPlugin();
    const GdiCounting counting = countGdiCreations(rig.module);
    EXPECT_EQ(counting.uncounted, std::vector<std::string>())
        << "GDI32 functions that may create an object the counters do not see";
    const bool paintsCounted = patchImport(rig.module, "user32.dll", "BeginPaint",
                                           (void *)countedBeginPaint, (void **)&realBeginPaint);
    ASSERT_EQ(startPlugin(), 0);
    HWND window = onlyPluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    const long created = gdiObjectsCreated();
    const int fontsMade = hostRecords.fontsMade;
    const size_t deleted = pluginCalls.objectsDeleted.size();
    paints = 0;

    for (int i = 0; i < 1000; i++)
        RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);

    EXPECT_EQ(gdiObjectsCreated(), created);
    EXPECT_EQ(hostRecords.fontsMade, fontsMade);
    EXPECT_EQ(pluginCalls.objectsDeleted.size(), deleted);
    EXPECT_EQ(unrestoredSelections(), 0);
    // They were painted, through the plug-in's own BeginPaint.
    if (paintsCounted) {
        EXPECT_EQ(paints, 1000);
    }
    stopPlugin();
    expectNothingLeft();
}
