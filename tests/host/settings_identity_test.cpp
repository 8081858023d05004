// One settings file, however it is named: short and long names, letter case and slashes meet
// in one content and one writers' turn; a write through a symbolic link writes the link's
// target; a replace keeps the file's attributes.
#include "plugin_fixture.h"

#include <string>

struct SettingsIdentityTest : PluginTest {};

static std::string settingIn(const std::string &text, const char *key)
{
    std::string value;
    return findSetting(text, key, &value) ? value : "<missing>";
}

static std::string upperCase(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return text;
}

static std::string withSlashes(std::string text)
{
    for (char &c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// Writes kept under one spelling while the file is held, then read and written under the
// others: every spelling sees every kept value, and all of them land in the one file.
TEST_F(SettingsIdentityTest, EverySpellingOfAFileIsOneFile)
{
    startHost();
    const std::string folder = testPath("A Folder With A Long Name");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    const std::string longName = folder + "\\settings of the plugin.rc";
    ASSERT_TRUE(writeFile(longName, "store.xpos: 1\r\n"));
    char shortName[MAX_PATH];
    DWORD n = GetShortPathNameA(longName.c_str(), shortName, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    const std::string spellings[] = { longName, shortName, upperCase(longName),
                                      withSlashes(longName) };
    HANDLE held = CreateFileA(longName.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int i = 0;
    for (const std::string &spelled : spellings) {
        std::string key = "store.spelling" + std::to_string(i++) + ":";
        WriteInt(spelled.c_str(), key.c_str(), i);
    }
    for (const std::string &spelled : spellings) {
        SCOPED_TRACE(spelled);
        for (int k = 0; k < i; k++) {
            std::string key = "store.spelling" + std::to_string(k) + ":";
            EXPECT_EQ(ReadInt(spelled.c_str(), key.c_str(), -1), k + 1) << key;
        }
    }
    CloseHandle(held);
    EXPECT_EQ(hostSettingsSaveNow(1000), 0);
    std::string text = readFile(longName);
    for (int k = 0; k < i; k++)
        EXPECT_EQ(settingIn(text, ("store.spelling" + std::to_string(k) + ":").c_str()),
                  std::to_string(k + 1))
            << text;
    EXPECT_EQ(settingIn(text, "store.xpos:"), "1");
}

// A user who keeps the settings elsewhere and links to them: the write changes the target and
// the link stays. A hidden file stays hidden after a write.
TEST_F(SettingsIdentityTest, AReplaceKeepsLinksAndAttributes)
{
    const std::string target = testPath("kept elsewhere.rc");
    const std::string link = testPath("linked.rc");
    ASSERT_TRUE(writeFile(target, "# the real one\r\nstore.xpos: 1\r\n"));
    ASSERT_TRUE(makeFileLink(link, target));
    WriteInt(link.c_str(), "store.xpos:", 2);
    EXPECT_EQ(readFile(target), "# the real one\r\nstore.xpos: 2\r\n");
    EXPECT_EQ(ReadInt(link.c_str(), "store.xpos:", -1), 2);
    WriteInt(target.c_str(), "store.xpos:", 3);
    EXPECT_EQ(ReadInt(link.c_str(), "store.xpos:", -1), 3) << "the link is a file of its own";

    const std::string hidden = testPath("hidden.rc");
    ASSERT_TRUE(writeFile(hidden, "store.xpos: 1\r\n"));
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesA(hidden.c_str(), attributes));
    WriteInt(hidden.c_str(), "store.xpos:", 2);
    EXPECT_EQ(readFile(hidden), "store.xpos: 2\r\n");
    EXPECT_EQ(GetFileAttributesA(hidden.c_str()), attributes);
}
