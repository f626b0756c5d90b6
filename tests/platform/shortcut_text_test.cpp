// Shortcut texts as FepScript headers write them: the words found are taken out whole, the key words
// win in their order, a letter key is upper-cased; and the menu's text of a shortcut, in words and in
// symbols. The whole-word search keeps letters and digits as word characters only.
#include <gtest/gtest.h>

#include <string>

#include "platform/shortcut_text.h"
#include "platform/system_string.h"

namespace {

uint64_t Shortcut(uint32_t mask, uint32_t key) { return mask | static_cast<uint64_t>(key) << 32; }

}  // namespace

TEST(ShortcutText, ReadsModifiersAndKeys) {
    struct Case {
        const char16_t* text;
        uint64_t expected;
    };
    const Case cases[] = {
        {u"Ctrl+Shift+F5", Shortcut(6, 116)}, {u"shift-ctrl-f5", Shortcut(6, 116)},
        {u"CONTROL SHIFT F5", Shortcut(6, 116)}, {u"Cmd+s", Shortcut(2, 'S')},
        {u"F1 F5", Shortcut(0, 112)}, {u"Shift+", 0}, {u"ctrl+9", Shortcut(2, '9')},
        {u"ctrl+tab", Shortcut(2, 5029)}, {u"Shift_L", Shortcut(4, 'L')}, {u"", 0},
        {u"f12", Shortcut(0, 111)}, {u"Ctrl+Shift+F11", Shortcut(6, 103)},
    };
    for (const Case& entry : cases) {
        std::u16string text = entry.text;
        EXPECT_EQ(ParseShortcutText(text.data()), entry.expected)
            << "the shortcut text '" << WideToUtf8(entry.text) << "' was read wrongly";
    }
}

TEST(ShortcutText, FormatsWordsAndSymbols) {
    struct Case {
        uint64_t shortcut;
        bool words;
        const char16_t* expected;
    };
    const Case cases[] = {
        {Shortcut(7, 'S'), true, u"Shift-Option-Command-S"},
        {Shortcut(7, 'S'), false, u"\u21E7\u2325\u2318S"},
        {Shortcut(6, 116), false, u"\u21E7\u2318F5"},
        {Shortcut(2, 5029), true, u"Command-TAB"},
        {Shortcut(0, 103), true, u"F11"},
        {Shortcut(6, 0), true, u""},
    };
    for (const Case& entry : cases) {
        char16_t out[32];
        FormatShortcutText(out, entry.shortcut, entry.words);
        EXPECT_EQ(std::u16string(out), entry.expected) << "a shortcut's menu text is wrong";
    }
}

TEST(ShortcutText, RemovesWholeWordsOnly) {
    char bind[] = "<Shift-KeyPress-a>";
    EXPECT_TRUE(RemoveWholeWordA(bind, "Shift", false));
    EXPECT_STREQ(bind, "<-KeyPress-a>");
    char letters[] = "<KeyPress-ab>";
    EXPECT_FALSE(RemoveWholeWordA(letters, "a", false)) << "a letter inside a word was taken for a word";
    char16_t underscore[] = u"Shift_L";
    EXPECT_TRUE(RemoveWholeWord(underscore, u"shift", false)) << "an underscore ends a word";
    EXPECT_EQ(std::u16string(underscore), u"_L");
    char16_t exact[] = u"SHIFT+A";
    EXPECT_FALSE(RemoveWholeWord(exact, u"shift", true)) << "the exact search ignored case";
}
