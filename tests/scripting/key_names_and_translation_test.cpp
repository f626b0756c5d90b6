// The keysym names bind sequences accept and key events report, and the translation of a key inside the
// application into what a script's key event tells: character text, X keycode, keysym and its name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "scripting/events/key_translation.h"
#include "scripting/events/keysym_names.h"

// The table of names is checked first as a whole, then through KeysymNameOf for single keysyms,
// and last through TranslateBindingKey, which turns a key code, modifiers and a character into the
// fields of an event. The parts have to agree: keysym 65480 is "L1" both in the lookup and in the
// translation of F11. The tests share no state and can run in any order.
TEST(KeysymNames, OneNamePerKeysymInAscendingOrder) {
    std::set<std::string> names;
    for (uint32_t index = 0; index < kKeysymNameCount; ++index) {
        const KeysymName& entry = KeysymNameTable[index];
        // The first entry has no predecessor, and index - 1 would wrap round at 0. The strict
        // comparison also rules out a keysym listed twice.
        if (index > 0) {
            EXPECT_LT(KeysymNameTable[index - 1].keysym, entry.keysym) << "keysyms out of order at " << entry.name;
        }
        EXPECT_TRUE(names.insert(entry.name).second) << "the name " << entry.name << " is listed twice";
        EXPECT_LE(std::string(entry.name).size(), 31u) << entry.name << " is too long for a key name";
    }
    // Together with the ascending order, the two ends prove that every keysym lies between 32 and
    // 65535.
    EXPECT_EQ(KeysymNameTable[0].keysym, 32u);
    EXPECT_EQ(KeysymNameTable[kKeysymNameCount - 1].keysym, 65535u);
}

TEST(KeysymNames, OlderSpellingsAndTheKeyboardSet) {
    const struct {
        uint32_t keysym;
        const char* name;
    } kSamples[] = {
        {32, "space"},          {39, "quoteright"},  {96, "quoteleft"},       {65, "A"},
        {97, "a"},              {48, "0"},           {255, "ydiaeresis"},     {417, "Aogonek"},
        {511, "abovedot"},      {930, "kappa"},      {1199, "kana_tu"},       {1700, "Ukranian_je"},
        {1711, "Serbian_dze"},  {2041, "Greek_omega"}, {3322, "hebrew_taf"},  {65288, "BackSpace"},
        {65307, "Escape"},      {65470, "F1"},       {65479, "F10"},          {65480, "L1"},
        {65481, "L2"},          {65502, "F33"},      {65505, "Shift_L"},      {65535, "Delete"},
        {160, "nobreakspace"},  {0, ""},             {127, ""},               {65291, "Clear"},
    };
    for (const auto& sample : kSamples) {
        SCOPED_TRACE(sample.keysym);
        // A keysym without a name, such as 0 or 127, must give an empty string; a null pointer
        // would fail this comparison.
        EXPECT_STREQ(KeysymNameOf(sample.keysym), sample.name) << "a key event would report the wrong key name";
    }
    // The keysyms themselves are present under other names: 65480 is "L1", 65481 "L2" and 39
    // "quoteright". The whole table is searched, since a lookup shows only the name found for one
    // keysym.
    for (const char* missing : {"F11", "F12", "apostrophe"}) {
        for (const KeysymName& entry : KeysymNameTable) {
            EXPECT_STRNE(entry.name, missing) << "a key name that scripts must not be offered is listed";
        }
    }
}

TEST(KeyTranslation, KeysReportTheirXNames) {
    const struct {
        const char* name;
        uint32_t keyCode;
        uint32_t modifiers;
        uint32_t character;
        const char* text;
        uint32_t keycode;
        uint32_t keysym;
        const char* keysymName;
    } kRows[] = {
        {"F11 without a character", 103, 0, 0, "", 95, 65480, "L1"},
        {"dollar from the number row", 52, 0, '$', "$", 52, 36, "dollar"},
        {"delete with DEL", 5010, 0, 127, "\x7f", 22, 65288, "BackSpace"},
        {"Command+A", 65, 2, 'a', "a", 91, 97, "a"},
        {"Shift+A reports the small letter", 65, 4, 'A', "A", 91, 97, "a"},
        {"a modifier change", 0, 0, 0, "", 0, 0, ""},
        {"Return with its control character", 36, 0, 13, "", 36, 65293, "Return"},
        {"Tab typed", 5029, 0, 9, "", 23, 65289, "Tab"},
        {"Escape", 27, 0, 27, "", 9, 65307, "Escape"},
        {"keypad 8", 91, 0, 0, "", 80, 65464, "KP_8"},
        {"left Option", 5003, 1, 0, "", 64, 65513, "Alt_L"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        // The translation may change the character through the pointer, so it gets a copy and the
        // row keeps the original for the check below.
        uint32_t character = row.character;
        const BindingKeyTranslation key = TranslateBindingKey(row.keyCode, row.modifiers, &character);
        EXPECT_STREQ(key.characterText, row.text) << "the event's char is wrong";
        EXPECT_EQ(key.keycode, row.keycode) << "the event's keycode is wrong";
        EXPECT_EQ(key.keysym, row.keysym) << "the event's keysym is wrong";
        EXPECT_STREQ(key.keysymName, row.keysymName) << "the event's keysym name is wrong";
        // Return comes in with 13 and must leave 0 behind. DEL is 127, outside this range, and its
        // row expects the character as text.
        if (row.character < 32) {
            EXPECT_EQ(character, 0u) << "a control character was handed on";
        }
    }
}
