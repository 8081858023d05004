// In a double-byte ANSI code page (these tests run with a Japanese locale: code page 932) the
// window text, cut to its 99 bytes when read and when set by a command, keeps whole
// characters: the cut falls before a lead byte, in the file and in the window alike.
#include "menu_view.h"

#include <string>

static std::string repeated(const std::string &part, int times)
{
    std::string text;
    for (int i = 0; i < times; i++)
        text += part;
    return text;
}

struct CutCase {
    const char *name;
    std::string text; // as set
    std::string kept; // the text after the cut
};

static std::vector<CutCase> cutCases(void)
{
    const std::string a = "\x82\xA0";  // HIRAGANA LETTER A
    const std::string ji = "\x82\x82"; // HIRAGANA LETTER DI: its second byte is a lead byte too
    return {
        { "a character that ends at the 99th byte", repeated("x", 97) + a + "y",
          repeated("x", 97) + a },
        { "a character across the cut", repeated("x", 98) + a + "y", repeated("x", 98) },
        { "characters only", repeated(a, 60), repeated(a, 49) },
        // Only counting from the start tells a lead byte from a second byte of the same value.
        { "second bytes that look like lead bytes, whole", "x" + repeated(ji, 55),
          "x" + repeated(ji, 49) },
        { "second bytes that look like lead bytes, cut", repeated(ji, 55), repeated(ji, 49) },
        { "a lead byte without its second byte", repeated("x", 50) + "\x82",
          repeated("x", 50) },
    };
}

static void expectDoubleByteCodePage(void)
{
    ASSERT_TRUE(IsDBCSLeadByte(0x82)) << "code page " << GetACP() << " has no double-byte "
                                                                      "characters";
}

TEST_F(PluginTest, ACommandsTextIsCutBeforeADoubleByteCharacter)
{
    expectDoubleByteCodePage();
    ASSERT_EQ(startPlugin(), 0);
    HWND window = pluginWindow();
    ASSERT_NE(window, (HWND)NULL);
    for (const CutCase &c : cutCases()) {
        SCOPED_TRACE(c.name);
        const std::string command = "@qxSDK.windowText " + c.text;
        EXPECT_EQ(SendMessageA(window, HOST_MSG_COMMAND, 0, (LPARAM)command.c_str()), 0);
        std::string saved;
        EXPECT_TRUE(findSetting(readSettings(), "qxsdk.windowText:", &saved));
        EXPECT_EQ(saved, c.kept);
        EXPECT_EQ(shownValue(hostLastMenu(), "Display Text"), c.kept);
    }
}

TEST_F(PluginTest, TheFilesTextIsCutBeforeADoubleByteCharacter)
{
    expectDoubleByteCodePage();
    for (const CutCase &c : cutCases()) {
        SCOPED_TRACE(c.name);
        checkRow([&] {
            writeSettings("qxsdk.useSlit: false\nqxsdk.windowText: " + c.text + "\n");
            ASSERT_EQ(startPlugin(), 0);
            EXPECT_EQ(shownValue(rightClickMenu(), "Display Text"), c.kept);
            unloadPlugin();
        });
    }
}
