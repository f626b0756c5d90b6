// What the desktop's opener is given for a URL or a file path (nothing is started here), and messages
// shown by key: the localised text, arguments formatted in, and the 512-unit limit.
// The recorded messages (support/shown_messages.h) tell what was shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "platform/open_url.h"
#include "support/shown_messages.h"

TEST(OpenURL, URLsStayURLsAndEverythingElseBecomesAnAbsolutePath) {
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr) << "the working folder is unknown";
    const std::string here(folder);
    struct Row {
        const char16_t* text;
        std::string argument;
    };
    const Row rows[] = {
        {u"https://example.org/help", "https://example.org/help"},
        {u"http://example.org", "http://example.org"},
        {u"file:///tmp/a.txt", "file:///tmp/a.txt"},
        {u"http://example.org/a song b", "http://example.org/a%20song%20b"},
        {u"/home/user/my song.wav", "/home/user/my song.wav"},
        {u"/home/user/song.wav", "/home/user/song.wav"},
        {u"-n", here + "/-n"},
        {u"mailto:someone", here + "/mailto:someone"},
        {u"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        EXPECT_EQ(OpenerArgumentFor(row.text), row.argument) << "the opener would get the wrong argument";
    }
    EXPECT_EQ(OpenerArgumentFor(nullptr), "") << "a null text must open nothing";
}

TEST(ShowMessageByKey, FormatsTheLocalisedTextWithItsArguments) {
    ClearShownMessages();
    ShowMessageByKey(0, "ER_maxevents");
    char16_t expected[512];
    LoadString(0, "ER_maxevents", expected, 512);
    ASSERT_EQ(ShownMessageCount(), 1u) << "the message was not shown";
    EXPECT_EQ(LastShownMessage(), std::u16string(expected)) << "the key's localised text was not shown";

    // A key the tables lack is its own text, which here carries the conversions.
    ShowMessageByKey(0, "No such key %d of %s", 7, u"eight");
    EXPECT_EQ(LastShownMessage(), u"No such key 7 of eight") << "the arguments were not formatted in";

    const std::string longKey(700, 'x');
    ShowMessageByKey(0, longKey.c_str());
    EXPECT_EQ(LastShownMessage().size(), 510u) << "the message must fit 512 units (at most 511 with its end)";
    ClearShownMessages();
}
