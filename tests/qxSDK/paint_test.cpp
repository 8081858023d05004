// Painting as the records see it: which font each paint selects and that it selects the
// previous one back. Wine's GetGuiResources answers 0, so objects are counted through the
// plug-in's import table and the host's records.
#include "pe_image.h"
#include "plugin_fixture.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

// The names module imports from dll, in table order.
std::vector<std::string> importsFrom(HMODULE module, const char *dll)
{
    std::vector<std::string> names;
    for (const ImportEntry &entry : importEntries(module))
        if (lstrcmpiA(entry.dll, dll) == 0)
            names.push_back(entry.function ? entry.function : "#ordinal");
    return names;
}

bool startsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// Imports that would make a GDI object (or a device context) the rig does not count.
std::vector<std::string> uncountedObjectMakers(HMODULE module)
{
    static const char *const makers[] = { "Create", "Copy", "ExtCreate", "Load", "GetDC",
                                          "GetWindowDC" };
    // A window is counted by the rig; the arrow cursor is the system's, shared and not deleted.
    static const char *const harmless[] = { "CreateWindowExA", "LoadCursorA" };
    std::vector<std::string> found;
    for (const char *dll : { "gdi32.dll", "user32.dll" })
        for (const std::string &name : importsFrom(module, dll)) {
            bool maker = false;
            for (const char *prefix : makers)
                maker = maker || startsWith(name, prefix);
            for (const char *exact : harmless)
                maker = maker && name != exact;
            if (maker)
                found.push_back(std::string(dll) + "!" + name);
        }
    return found;
}

void repaint(HWND window)
{
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
}

struct PaintRecords : PluginTest {};

} // namespace

// Every plug-in creates nothing per paint (the conformance tests); this one has no way to
// make a drawing object but the host's CreateStyleFont: nothing it imports from GDI32 or
// USER32 makes one, and each paint selects the font for its text and puts the old one back.
TEST_F(PaintRecords, TheStyleFontIsTheOnlyDrawingObjectAndEachPaintPutsItBack)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_EQ(uncountedObjectMakers(rig.module), std::vector<std::string>());
    ASSERT_EQ(pluginCalls.fontsCreated.size(), 1u);

    repaint(window);
    const size_t selects = pluginCalls.selects.size();
    for (int i = 0; i < 100; i++)
        repaint(window);

    EXPECT_EQ(pluginCalls.fontsCreated.size(), 1u);
    EXPECT_EQ(hostStyleFontsAlive(), 1);
    EXPECT_EQ(unrestoredSelections(), 0);
    EXPECT_EQ(pluginCalls.selects.size() - selects, 200u);
}

TEST_F(PaintRecords, PaintSelectsTheStyleFontOnlyForText)
{
    const struct {
        const char *name;
        const char *settings;
        size_t selectsPerPaint;
    } cases[] = {
        { "default text", "", 2 },
        { "empty text", "qxsdk.windowText:\n", 0 },
        { "one character", "qxsdk.windowText: x\n", 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            writeSettings(c.settings);
            ASSERT_EQ(startPlugin(), 0);
            HWND window = pluginWindow();
            ASSERT_NE(window, (HWND)NULL);
            ASSERT_EQ(pluginCalls.fontsCreated.size(), 1u);
            const HFONT font = pluginCalls.fontsCreated[0];

            for (int paint = 0; paint < 3; paint++) {
                size_t mark = pluginCalls.selects.size();
                repaint(window);
                RECT pending;
                EXPECT_FALSE(GetUpdateRect(window, &pending, FALSE)) << "the paint was not done";
                ASSERT_EQ(pluginCalls.selects.size() - mark, c.selectsPerPaint);
                if (c.selectsPerPaint == 0)
                    continue;
                const SelectCall &in = pluginCalls.selects[mark];
                const SelectCall &out = pluginCalls.selects[mark + 1];
                EXPECT_EQ(in.object, (HGDIOBJ)font) << "not the style's font";
                EXPECT_EQ(out.dc, in.dc);
                EXPECT_EQ(out.object, in.previous) << "the previous font is not put back";
            }
            EXPECT_EQ(unrestoredSelections(), 0);
        });
        unloadPlugin();
    }
}

TEST_F(PaintRecords, PaintUsesTheFontOfTheLatestStyle)
{
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    hostReload();
    ASSERT_EQ(pluginCalls.fontsCreated.size(), 2u);
    const HFONT first = pluginCalls.fontsCreated[0];
    const HFONT second = pluginCalls.fontsCreated[1];
    EXPECT_EQ(pluginCalls.objectsDeleted, std::vector<HGDIOBJ>{ first });

    size_t mark = pluginCalls.selects.size();
    repaint(window);
    ASSERT_EQ(pluginCalls.selects.size() - mark, 2u);
    EXPECT_EQ(pluginCalls.selects[mark].object, (HGDIOBJ)second);
    EXPECT_EQ(unrestoredSelections(), 0);
    EXPECT_EQ(hostStyleFontsAlive(), 1);
}
