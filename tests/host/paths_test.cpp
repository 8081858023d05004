// Settings paths at the edge of MAX_PATH: FindRCFile hands out a path only when it is whole,
// and the store writes every path FindRCFile hands out.
#include "plugin_fixture.h"

#include <string.h>

// What folder holds, as names each followed by a blank.
static std::string folderListing(const std::string &folder)
{
    std::string names;
    for (const std::string &name : namesIn(folder))
        names += name + " ";
    return names;
}

TEST_F(PluginTest, FindRCFileAnswersAWholePathOrNone)
{
    startHost();
    const struct {
        size_t      folderLength;
        const char *fileName;
        bool        whole;
    } cases[] = {
        { 200, "store.rc", true },
        { 250, "store.rc", true },   // 259 characters: the longest that fits
        { 251, "store.rc", false },  // 260
        { 255, "store.rc", false },
        { 240, "a-plugin-with-a-long-name.rc", false },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(std::to_string(test.folderLength) + " + " + test.fileName);
        std::string folder = folderOfLength(test.folderLength);
        snprintf(hostOptions.settingsFolder, sizeof hostOptions.settingsFolder, "%s",
                 folder.c_str());
        char path[MAX_PATH];
        memset(path, 'z', sizeof path);
        BOOL whole = FindRCFile(path, test.fileName, GetModuleHandleA(NULL));
        EXPECT_EQ(whole != FALSE, test.whole);
        if (test.whole)
            EXPECT_EQ(std::string(path), folder + "\\" + test.fileName);
        else
            EXPECT_EQ(std::string(path), "") << "a cut path names another file";
    }
}

TEST_F(PluginTest, TheStoreWritesAFileWhosePathIsTheLongestThatFits)
{
    std::string folder = folderOfLength(250);
    std::string path = folder + "\\store.rc";
    ASSERT_EQ(path.size(), (size_t)MAX_PATH - 1);
    ASSERT_TRUE(writeFile(path, "store.xpos: 5\n"));

    WriteInt(path.c_str(), "store.xpos:", 77);
    WriteString(path.c_str(), "store.text:", "long way");
    EXPECT_EQ(readFile(path), "store.xpos: 77\nstore.text: long way\n");
    EXPECT_EQ(ReadInt(path.c_str(), "store.xpos:", 0), 77);
    EXPECT_EQ(folderListing(folder), "store.rc ") << "a temporary file was left behind";
}
