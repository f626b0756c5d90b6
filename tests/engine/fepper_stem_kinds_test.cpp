// The stem kind a file's name announces, as a table of names: the last word after a space, "(", "[" or
// "_", ignoring case, with one retry without a trailing "s", and the names that announce nothing.
#include <gtest/gtest.h>

#include "app/fepper/fepper_stem_kinds.h"

TEST(FepperStemKinds, TheLastWordOfTheNameGivesTheKind) {
    const struct {
        const char16_t* path;
        int32_t kind;
    } cases[] = {
        {u"/music/Song_vocals.wav", kStemKindVoice},
        {u"Song (Voice).wav", kStemKindVoice},
        {u"Song [BASS].wav", kStemKindBass},
        {u"Bass.wav", kStemKindBass},
        {u"Song drums.wav", kStemKindDrums},
        {u"Song_Percussion.aiff", kStemKindDrums},
        {u"Song_strings.wav", kStemKindOther},
        {u"Song_ElectricGuitar.wav", kStemKindOther},
        {u"Song_sfx.wav", kStemKindEffects},
        {u"Song effects.wav", kStemKindEffects},
        {u"Song-vocals.wav", kStemKindNone},      // a hyphen does not start a word
        {u"Song_vocalss.wav", kStemKindNone},     // only one "s" comes off
        {u"Song_xy.wav", kStemKindNone},          // a word of two letters
        {u"sax.wav", kStemKindNone},              // fewer than 4 characters
        {u"Song_mix.wav", kStemKindNone},
        {u"Song_2.wav", kStemKindNone},
        {u"/a.b/Song_Piano", kStemKindOther},     // no extension; a dot in a folder name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FepperStemKindFromName(c.path), c.kind) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    }
}
