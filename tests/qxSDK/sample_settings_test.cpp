// The sample settings file that ships beside the DLL (a copy of plugins/qxSDK/settings/qxSDK.rc
// beside the test host as sample.rc): Windows line endings and comments that stay true when the
// host rewrites the values. That it says the defaults is a conformance test of every plug-in.
#include "plugin_fixture.h"

#include <algorithm>

static std::string sampleSettings(void)
{
    return readFile(exeFolder() + "\\sample.rc");
}

// The numbers (from 1) of the lines that do not end in CR LF, the last one included.
static std::vector<int> linesWithoutCrLf(const std::string &text)
{
    std::vector<int> bad;
    int number = 1;
    for (size_t start = 0; start < text.size(); number++) {
        size_t lf = text.find('\n', start);
        if (lf == std::string::npos || lf == start || text[lf - 1] != '\r')
            bad.push_back(number);
        start = (lf == std::string::npos) ? text.size() : lf + 1;
    }
    return bad;
}

static std::vector<std::string> commentsAndBlanks(const std::string &text)
{
    std::vector<std::string> kept;
    for (const std::string &line : splitLines(text))
        if (line.empty() || line[0] == '#' || line[0] == '!')
            kept.push_back(line);
    return kept;
}

TEST_F(PluginTest, TheSampleSettingsKeepWindowsLineEndingsAndCommentsThroughRewrites)
{
    std::string sample = sampleSettings();
    ASSERT_FALSE(sample.empty()) << "no sample.rc beside the test host";
    EXPECT_EQ(linesWithoutCrLf(sample), std::vector<int>()) << sample;

    // Every setting a command writes, changed from its default.
    static const struct {
        const char *command;
        const char *line;
    } changes[] = {
        { "@qxSDK.useSlit false",       "qxsdk.useSlit: false" },
        { "@qxSDK.alwaysOnTop false",   "qxsdk.alwaysOnTop: false" },
        { "@qxSDK.drawBorder false",    "qxsdk.drawBorder: false" },
        { "@qxSDK.snapWindow false",    "qxsdk.snapWindow: false" },
        { "@qxSDK.pluginToggle false",  "qxsdk.pluginToggle: false" },
        { "@qxSDK.alphaEnabled true",   "qxsdk.alphaEnabled: true" },
        { "@qxSDK.alphaValue 77",       "qxsdk.alphaValue: 77" },
        { "@qxSDK.windowText Changed",  "qxsdk.windowText: Changed" },
    };
    writeSettings(sample);
    ASSERT_EQ(startPlugin(), 0);
    for (const auto &change : changes)
        hostCommand(change.command);

    std::string written = readSettings();
    std::vector<std::string> lines = splitLines(written);
    for (const auto &change : changes)
        EXPECT_NE(std::find(lines.begin(), lines.end(), change.line), lines.end())
            << change.command << " was not written over the sample's line:\n" << written;
    EXPECT_EQ(lines.size(), splitLines(sample).size()) << "a line was added or lost:\n" << written;
    EXPECT_EQ(linesWithoutCrLf(written), std::vector<int>()) << written;
    EXPECT_EQ(commentsAndBlanks(written), commentsAndBlanks(sample));
}
