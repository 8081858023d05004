// A catalogue of settings files as people and programs leave them: empty, binary, huge lines,
// keys twice, odd line endings and blanks, unreadable and out-of-range values. With each the
// plug-in starts and shows its window, takes the values the host's store rules give (keys
// without regard to case, first line counts, numbers saturating, no range check of its own),
// and places the window as the placement rules say; a reload reads the file alike and never
// changes it.
#include "plugin_fixture.h"

#include <limits.h>
#include <stdint.h>

#include <functional>
#include <string>

// The settings as the plug-in takes them.
struct Taken {
    long long   xpos, ypos, width, height;
    bool        alphaEnabled;
    long long   alphaValue;
    bool        alwaysOnTop, drawBorder, snapWindow, pluginToggle;
    std::string text;
};

static Taken defaults(void)
{
    return { 10, 10, 80, 40, false, 192, true, true, true, true, "qxSDK 0.2" };
}

struct FileCase {
    const char *name;
    std::string file;
    std::function<void(Taken &)> change;   // from the defaults
};

static void same(Taken &)
{
}

// The lower bound is tested first: with the upper bound below it (a window wider than the
// desktop) every value not below the lower bound gives the upper one, as the placement does.
static long long clampTo(long long value, long long lower, long long upper)
{
    return value < lower ? lower : value > upper ? upper : value;
}

// Where the placement puts the window, as the system then shows it. The far limit, an edge
// minus a size, is kept within the int range; the system keeps coordinates and sizes within
// 16 bits, and makes a size below 0 a size of 0.
static RECT placedRect(const Taken &taken, const RECT &desk)
{
    long long x = clampTo(taken.xpos, desk.left,
                          clampTo((long long)desk.right - taken.width, INT_MIN, INT_MAX));
    long long y = clampTo(taken.ypos, desk.top,
                          clampTo((long long)desk.bottom - taken.height, INT_MIN, INT_MAX));
    x = clampTo(x, -32768, 32767);
    y = clampTo(y, -32768, 32767);
    long long width = clampTo(taken.width, 0, 32767);
    long long height = clampTo(taken.height, 0, 32767);
    RECT rect = { (LONG)x, (LONG)y, (LONG)(x + width), (LONG)(y + height) };
    return rect;
}

// SetTransparency's own clamp: below 0 is 0, 255 and above are opaque.
static int shownAlpha(const Taken &taken)
{
    return taken.alphaEnabled ? (int)clampTo(taken.alphaValue, 0, 255) : 255;
}

static bool ticked(const Menu *menu, const char *label)
{
    const MenuItem *item = findMenuItem(menu, label);
    EXPECT_NE(item, (const MenuItem *)NULL) << label;
    return item && item->ticked;
}

// The window and the menu the plug-in builds from what it took.
static void expectTaken(const Taken &taken)
{
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    EXPECT_TRUE(isVisible(window));
    EXPECT_EQ(windowRect(window), placedRect(taken, desktopRect()));
    EXPECT_EQ(isTopmost(window), taken.alwaysOnTop);
    EXPECT_EQ(windowAlpha(window), shownAlpha(taken));

    const Menu *menu = rightClickMenu();
    ASSERT_NE(menu, (const Menu *)NULL);
    EXPECT_EQ(ticked(menu, "Draw Border"), taken.drawBorder);
    EXPECT_EQ(ticked(menu, "Always On Top"), taken.alwaysOnTop);
    EXPECT_EQ(ticked(menu, "Snap To Edges"), taken.snapWindow);
    EXPECT_EQ(ticked(menu, "Toggle With Plugins"), taken.pluginToggle);
    EXPECT_EQ(ticked(menu, "Transparency"), taken.alphaEnabled);
    const MenuItem *alpha = findMenuItem(menu, "Alpha Value");
    ASSERT_NE(alpha, (const MenuItem *)NULL);
    EXPECT_EQ(alpha->value, taken.alphaValue);
    const MenuItem *text = findMenuItem(menu, "Display Text");
    ASSERT_NE(text, (const MenuItem *)NULL);
    EXPECT_EQ(std::string(text->text), taken.text);
}

static void runCatalogue(const FileCase *cases, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        const FileCase &c = cases[i];
        SCOPED_TRACE(c.name);
        writeSettings(c.file);
        Taken taken = defaults();
        c.change(taken);

        ASSERT_EQ(startPlugin(), 0);
        expectTaken(taken);
        hostReload();
        expectTaken(taken);
        // Reading never writes, whatever the file holds.
        EXPECT_TRUE(readSettings() == c.file) << "the file changed";
        EXPECT_TRUE(pluginCalls.messageBoxes.empty());
        unloadPlugin();
    }
}

#define RUN_CATALOGUE(cases) runCatalogue(cases, sizeof cases / sizeof cases[0])

struct BadSettingsTest : PluginTest {};

// Bytes of every value, the same on every run.
static std::string garbage(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = (char)(seed >> 24);
    }
    return bytes;
}

static const size_t MEGABYTE = 1024 * 1024;

TEST_F(BadSettingsTest, FileShapes)
{
    const std::string noise = garbage(64 * 1024, 20240611);
    const std::string manyLines = [] {
        std::string text;
        for (int i = 0; i < 100000; i++)
            text += "other.key" + std::to_string(i) + ": value\n";
        return text;
    }();
    const FileCase cases[] = {
        { "empty", "", same },
        { "only line breaks", "\n\n\r\n\r\n\n", same },
        { "binary garbage", noise, same },
        { "garbage, then keys", noise + "\nqxsdk.xpos: 200\nqxsdk.windowText: after noise\n",
          [](Taken &t) { t.xpos = 200; t.text = "after noise"; } },
        { "keys, then garbage", "qxsdk.ypos: 150\n" + noise, [](Taken &t) { t.ypos = 150; } },
        { "one line of 1 MB holding the text",
          "qxsdk.windowText: " + std::string(MEGABYTE, 'w') + "\n",
          [](Taken &t) { t.text = std::string(99, 'w'); } },
        { "a 1 MB line without a colon before the keys",
          std::string(MEGABYTE, 'z') + "\nqxsdk.ypos: 150\n", [](Taken &t) { t.ypos = 150; } },
        { "a 1 MB number", "qxsdk.width: " + std::string(MEGABYTE, '9') + "\n",
          [](Taken &t) { t.width = INT_MAX; } },
        { "a key of 1 MB", std::string(MEGABYTE, 'k') + ": 5\nqxsdk.height: 30\n",
          [](Taken &t) { t.height = 30; } },
        { "100,000 other lines before the keys",
          manyLines + "qxsdk.xpos: 222\nqxsdk.drawBorder: false\n",
          [](Taken &t) { t.xpos = 222; t.drawBorder = false; } },
        { "the same key twice in other letter case: the first counts",
          "QXSDK.XPOS: 300\nqxsdk.xpos: 50\n", [](Taken &t) { t.xpos = 300; } },
        { "always-on-top under both spellings: the first counts",
          "qxsdk.alwaysOnTop: false\nqxsdk.alwaysOntop: true\n",
          [](Taken &t) { t.alwaysOnTop = false; } },
        { "the first of two lines unreadable: the default, not the second",
          "qxsdk.width: wide\nqxsdk.width: 120\n", same },
        { "comment lines", "#qxsdk.xpos: 300\n!qxsdk.ypos: 300\n", same },
        // The mark is the file's form, not a part of its first key.
        { "a UTF-8 byte order mark", "\xEF\xBB\xBFqxsdk.xpos: 200\nqxsdk.ypos: 150\n",
          [](Taken &t) { t.xpos = 200; t.ypos = 150; } },
        { "a blank before the colon", "qxsdk.xpos : 200\n", same },
        { "a blank before the key", " qxsdk.xpos: 200\n", same },
        { "a NUL inside a number", std::string("qxsdk.xpos: 2\0" "00\n", 17), same },
        { "a NUL inside the text", std::string("qxsdk.windowText: ab\0cd\n", 24),
          [](Taken &t) { t.text = "ab"; } },
    };
    RUN_CATALOGUE(cases);
}

TEST_F(BadSettingsTest, LineEndingsAndBlanks)
{
    const FileCase cases[] = {
        { "no line break at the end", "qxsdk.xpos: 200\nqxsdk.windowText: last line",
          [](Taken &t) { t.xpos = 200; t.text = "last line"; } },
        { "a number without a line break at the end", "qxsdk.height: 30",
          [](Taken &t) { t.height = 30; } },
        { "CR LF endings",
          "qxsdk.xpos: 200\r\nqxsdk.drawBorder: false\r\nqxsdk.windowText: crlf\r\n",
          [](Taken &t) { t.xpos = 200; t.drawBorder = false; t.text = "crlf"; } },
        { "CR LF and LF mixed", "qxsdk.xpos: 200\r\nqxsdk.ypos: 150\nqxsdk.windowText: mixed\r\n",
          [](Taken &t) { t.xpos = 200; t.ypos = 150; t.text = "mixed"; } },
        { "a CR LF ending without the LF at the end", "qxsdk.windowText: cut\r",
          [](Taken &t) { t.text = "cut"; } },
        { "CR endings", "qxsdk.xpos: 200\rqxsdk.ypos: 150\rqxsdk.windowText: cr\r",
          [](Taken &t) { t.xpos = 200; t.ypos = 150; t.text = "cr"; } },
        // A CR alone ends a line, then CR LF ends an empty one.
        { "CR CR LF", "qxsdk.windowText: two\r\r\n", [](Taken &t) { t.text = "two"; } },
        { "trailing blanks",
          "qxsdk.xpos: 200   \nqxsdk.drawBorder: false \t\nqxsdk.alphaValue: 77 \n"
          "qxsdk.windowText: padded   \n",
          [](Taken &t) {
              t.xpos = 200;
              t.drawBorder = false;
              t.alphaValue = 77;
              t.text = "padded   ";
          } },
        { "leading blanks of a value", "qxsdk.xpos:\t 200\nqxsdk.windowText:   lead\n",
          [](Taken &t) { t.xpos = 200; t.text = "lead"; } },
        { "no blank after the colon", "qxsdk.xpos:200\nqxsdk.snapWindow:false\n",
          [](Taken &t) { t.xpos = 200; t.snapWindow = false; } },
        { "a value of blanks only", "qxsdk.xpos:    \nqxsdk.windowText: \t \n",
          [](Taken &t) { t.text = ""; } },
    };
    RUN_CATALOGUE(cases);
}

TEST_F(BadSettingsTest, NumbersAndBooleans)
{
    const FileCase cases[] = {
        { "numbers with units, hexadecimal, exponents, two signs, nothing",
          "qxsdk.xpos: 200px\nqxsdk.ypos: 0x20\nqxsdk.width: 1e2\nqxsdk.height:\n"
          "qxsdk.alphaValue: --5\n",
          same },
        { "a plus sign and minus zero", "qxsdk.width: +120\nqxsdk.height: -0\n",
          [](Taken &t) { t.width = 120; t.height = 0; } },
        { "booleans that are not true or false",
          "qxsdk.drawBorder: no\nqxsdk.snapWindow: 0\nqxsdk.pluginToggle: yes\n"
          "qxsdk.alwaysOntop:\nqxsdk.alphaEnabled: 1\n",
          same },
        { "true and false in any letter case",
          "qxsdk.alphaEnabled: TRUE\nqxsdk.drawBorder: False\nqxsdk.snapWindow: fALSE\n",
          [](Taken &t) { t.alphaEnabled = true; t.drawBorder = false; t.snapWindow = false; } },
        { "a boolean with a word after it", "qxsdk.drawBorder: false please\n", same },
    };
    RUN_CATALOGUE(cases);
}

TEST_F(BadSettingsTest, Geometry)
{
    const FileCase cases[] = {
        { "negative", "qxsdk.xpos: -50\nqxsdk.ypos: -60\nqxsdk.width: -5\nqxsdk.height: -7\n",
          [](Taken &t) { t.xpos = -50; t.ypos = -60; t.width = -5; t.height = -7; } },
        { "zero", "qxsdk.xpos: 0\nqxsdk.ypos: 0\nqxsdk.width: 0\nqxsdk.height: 0\n",
          [](Taken &t) { t.xpos = 0; t.ypos = 0; t.width = 0; t.height = 0; } },
        { "huge", "qxsdk.width: 100000\nqxsdk.height: 50000\n",
          [](Taken &t) { t.width = 100000; t.height = 50000; } },
        { "wider than the desktop only", "qxsdk.xpos: 500\nqxsdk.ypos: 500\nqxsdk.width: 40000\n"
          "qxsdk.height: 200\n",
          [](Taken &t) { t.xpos = 500; t.ypos = 500; t.width = 40000; t.height = 200; } },
        { "the int limits",
          "qxsdk.xpos: 2147483647\nqxsdk.ypos: -2147483648\nqxsdk.width: 2147483647\n"
          "qxsdk.height: -2147483648\n",
          [](Taken &t) {
              t.xpos = INT_MAX;
              t.ypos = INT_MIN;
              t.width = INT_MAX;
              t.height = INT_MIN;
          } },
        // The desktop's edge minus the smallest int lies beyond the int range.
        { "the smallest int as size", "qxsdk.width: -2147483648\nqxsdk.height: -2147483648\n",
          [](Taken &t) { t.width = INT_MIN; t.height = INT_MIN; } },
        // Beyond the int range a number saturates; wrapped, these would read 10, 0, 100 and 100.
        { "beyond int",
          "qxsdk.xpos: 4294967306\nqxsdk.ypos: -4294967296\nqxsdk.width: 4294967396\n"
          "qxsdk.height: -4294967196\n",
          [](Taken &t) {
              t.xpos = INT_MAX;
              t.ypos = INT_MIN;
              t.width = INT_MAX;
              t.height = INT_MIN;
          } },
        { "a position beyond int with a plain size", "qxsdk.xpos: 4294967306\nqxsdk.width: 60\n",
          [](Taken &t) { t.xpos = INT_MAX; t.width = 60; } },
        { "a position far beyond int", "qxsdk.ypos: -99999999999999999999999999\n",
          [](Taken &t) { t.ypos = INT_MIN; } },
    };
    RUN_CATALOGUE(cases);
}

TEST_F(BadSettingsTest, AlphaOutsideTheByte)
{
    const FileCase cases[] = {
        { "300", "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 300\n",
          [](Taken &t) { t.alphaEnabled = true; t.alphaValue = 300; } },
        { "256", "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 256\n",
          [](Taken &t) { t.alphaEnabled = true; t.alphaValue = 256; } },
        { "254", "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 254\n",
          [](Taken &t) { t.alphaEnabled = true; t.alphaValue = 254; } },
        { "-1", "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: -1\n",
          [](Taken &t) { t.alphaEnabled = true; t.alphaValue = -1; } },
        { "-20", "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: -20\n",
          [](Taken &t) { t.alphaEnabled = true; t.alphaValue = -20; } },
        { "beyond int", "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: 4294967296\n",
          [](Taken &t) { t.alphaEnabled = true; t.alphaValue = INT_MAX; } },
        { "below int", "qxsdk.alphaEnabled: true\nqxsdk.alphaValue: -4294967296\n",
          [](Taken &t) { t.alphaEnabled = true; t.alphaValue = INT_MIN; } },
        { "300 with transparency off", "qxsdk.alphaValue: 300\n",
          [](Taken &t) { t.alphaValue = 300; } },
    };
    RUN_CATALOGUE(cases);
}

TEST_F(BadSettingsTest, Texts)
{
    std::string text300;
    for (int i = 0; i < 300; i++)
        text300 += (char)('a' + i % 26);
    const FileCase cases[] = {
        { "300 characters", "qxsdk.windowText: " + text300 + "\n",
          [=](Taken &t) { t.text = text300.substr(0, 99); } },
        { "high ANSI and control characters",
          "qxsdk.windowText: caf\xE9 \xA9\t\x01\x7F end\n",
          [](Taken &t) { t.text = "caf\xE9 \xA9\t\x01\x7F end"; } },
        { "a text that looks like another key", "qxsdk.windowText: qxsdk.xpos: 500\n",
          [](Taken &t) { t.text = "qxsdk.xpos: 500"; } },
    };
    RUN_CATALOGUE(cases);
}

// Above the store's size limit the file counts as unreadable: every setting is its default.
TEST_F(BadSettingsTest, FileAboveTheHostsLimit)
{
    const FileCase cases[] = {
        { "17 MB with the keys first",
          "qxsdk.xpos: 200\nqxsdk.windowText: big\n" + std::string(17 * MEGABYTE, 'x') + "\n",
          same },
    };
    RUN_CATALOGUE(cases);
}
