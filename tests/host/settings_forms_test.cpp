// Settings files as Windows tools write them: UTF-16 with a mark (the default of PowerShell 5's
// ">" and Out-File), UTF-8 with and without one (Notepad), ANSI; lines ended by CR LF, LF or a
// CR alone. Each is read, changed once through the host functions, and compared byte for byte.
#include "plugin_fixture.h"

#include <string>

struct SettingsFormsTest : PluginTest {};

// A wide text as the bytes of UTF-16, its mark first.
static std::string utf16(const std::wstring &text, bool bigEnd)
{
    std::string bytes = bigEnd ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        char high = (char)((c >> 8) & 0xFF), low = (char)(c & 0xFF);
        bytes += bigEnd ? high : low;
        bytes += bigEnd ? low : high;
    }
    return bytes;
}

// "new é" in the ANSI code page, as a plug-in writes it and reads it back.
static std::string ansiValue(void)
{
    char text[16] = "";
    WideCharToMultiByte(CP_ACP, 0, L"new \u00e9", -1, text, sizeof text, NULL, NULL);
    return text;
}

static std::string lastReport(void)
{
    char text[512];
    hostSettingsLastReport(text, sizeof text);
    return text;
}

TEST_F(SettingsFormsTest, EachFormIsReadAndWrittenBackInItsOwnForm)
{
    const std::string ansi = ansiValue();
    const struct {
        const char *name;
        std::string before;
        std::string after; // once "store.text:" is "new é"
    } cases[] = {
        { "ANSI, CR LF",
          "store.xpos: 100\r\nstore.text: old\r\n",
          "store.xpos: 100\r\nstore.text: " + ansi + "\r\n" },
        { "ANSI, LF",
          "store.xpos: 100\nstore.text: old\n",
          "store.xpos: 100\nstore.text: " + ansi + "\n" },
        { "CR alone: only the line of the key changes, four settings stay",
          "store.xpos: 100\rstore.text: old\rstore.ypos: 7\rstore.width: 90\r",
          "store.xpos: 100\rstore.text: " + ansi + "\rstore.ypos: 7\rstore.width: 90\r" },
        { "each line its own ending",
          "store.xpos: 100\r\nstore.text: old\rstore.ypos: 7\n",
          "store.xpos: 100\r\nstore.text: " + ansi + "\rstore.ypos: 7\n" },
        { "a new key in a file of CR endings",
          "store.xpos: 100\r# no text yet\r",
          "store.xpos: 100\r# no text yet\rstore.text: " + ansi + "\r" },
        { "UTF-8 without a mark: its bytes kept as they are",
          "store.xpos: 100\r\n# caf\xC3\xA9\r\nstore.text: old\r\n",
          "store.xpos: 100\r\n# caf\xC3\xA9\r\nstore.text: " + ansi + "\r\n" },
        { "UTF-8 with a mark",
          "\xEF\xBB\xBFstore.xpos: 100\r\n# caf\xC3\xA9\r\nstore.text: old\r\n",
          "\xEF\xBB\xBFstore.xpos: 100\r\n# caf\xC3\xA9\r\nstore.text: new \xC3\xA9\r\n" },
        { "UTF-16 LE with a mark, a comment the ANSI code page cannot hold",
          utf16(L"store.xpos: 100\r\n# \u4e2d\u6587\r\nstore.text: old\r\n", false),
          utf16(L"store.xpos: 100\r\n# \u4e2d\u6587\r\nstore.text: new \u00e9\r\n",
                false) },
        { "UTF-16 BE with a mark, LF",
          utf16(L"store.xpos: 100\nstore.text: old\n", true),
          utf16(L"store.xpos: 100\nstore.text: new \u00e9\n", true) },
        { "UTF-16 LE, a new key takes the first line's ending",
          utf16(L"store.xpos: 100\r\n", false),
          utf16(L"store.xpos: 100\r\nstore.text: new \u00e9\r\n", false) },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testPath("form" + std::to_string(n++) + ".rc");
        ASSERT_TRUE(writeFile(path, c.before));
        EXPECT_EQ(ReadInt(path.c_str(), "store.xpos:", -1), 100);
        WriteString(path.c_str(), "store.text:", ansi.c_str());
        EXPECT_TRUE(readFile(path) == c.after) << "the file is not as it should be";
        EXPECT_EQ(std::string(ReadString(path.c_str(), "store.text:", "")), ansi);
        EXPECT_EQ(hostSettingsPendingCount(), 0);
    }
}

// A file whose text would not come back as it was (UTF-16 with half a surrogate pair, or an odd
// number of bytes) is read, and left byte for byte as it was: the change applies and is kept,
// and the host says why.
TEST_F(SettingsFormsTest, AFileThatCannotBeWrittenBackIsLeftAsItWas)
{
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        { "half a surrogate pair", utf16(L"store.xpos: 100\r\n# \xD800.\r\n", false) },
        { "an odd number of bytes", utf16(L"store.xpos: 100\r\n", false) + "x" },
    };
    startHost();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testPath("unfaithful" + std::to_string(n++) + ".rc");
        ASSERT_TRUE(writeFile(path, c.bytes));
        EXPECT_EQ(ReadInt(path.c_str(), "store.xpos:", -1), 100);
        WriteInt(path.c_str(), "store.xpos:", 200);
        EXPECT_TRUE(readFile(path) == c.bytes) << "the file changed";
        EXPECT_EQ(ReadInt(path.c_str(), "store.xpos:", -1), 200);
        EXPECT_NE(lastReport().find("cannot be written back in its own form"), std::string::npos)
            << lastReport();
    }
    hostCoreStop();
    EXPECT_EQ(hostSettingsRecord.notSavedAtStop, 2);
}
