// The classes of effect types that effect application filters on (time, reshaping, phase, repair,
// level, pitch) and the pass in which each type acts, including repairs on voices without sounds.
#include <gtest/gtest.h>

#include <string>

#include "render/effects/effect_application.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_entry_dispatch.h"
#include "render/effects/effect_key.h"

namespace {

// Runs each row's type number through every class test and compares the answers with the row. The
// classes overlap, so one type can be in several: type 13 is time, reshaping and pitch at once,
// and types 50 and 54 are both repair and level.
TEST(EffectTypeClasses, EachTypeBelongsToItsClasses) {
    struct Row {
        uint32_t type;
        bool time;          // DLEffectAltersTime, soft types included
        // A type can be in the time class and drop out here: 13, 17 and 25 are soft, while 18 and
        // 32 stay. No row has this set without the time column.
        bool hardTime;      // DLEffectAltersTime with excludeSoft
        bool reshapes;      // DLEffectReshapesNote without warps
        // Asking for warps can add types but takes none away. In the rows only 18 and 32 change
        // from false to true, so a caller that passes the wrong flag misjudges exactly those two.
        bool reshapesWarp;  // with warps
        bool phase;
        bool repair;
        bool level;
        bool pitch;
    };
    const Row rows[] = {
        {0, false, false, false, false, false, false, false, false},   // Harmony
        {1, false, false, true, true, false, false, false, true},      // Vibrato
        {5, false, false, true, true, false, false, false, true},      // Slide Pitch
        {6, false, false, false, false, false, false, true, false},     // Level
        {7, false, false, false, false, false, false, false, false},   // Stereo Panning
        {8, false, false, true, true, false, false, false, true},      // Reverb
        {9, false, false, false, false, false, false, false, true},    // Shift Formant
        {13, true, false, true, true, false, false, false, true},      // Reverse
        {17, true, false, false, false, false, false, false, false},   // Quantize Time
        {18, true, true, false, true, false, false, false, false},     // Warp Time
        {24, false, false, false, false, false, false, true, false},
        {25, true, false, false, false, false, false, false, false},   // Shift Time
        {32, true, true, false, true, false, false, false, false},     // Fit To Bars
        {34, false, false, false, false, true, false, false, false},   // Shift Phase
        {48, false, false, false, false, false, false, true, false},   // Filter Background
        {50, false, false, false, false, false, true, true, false},
        {54, false, false, false, false, false, true, true, false},    // Purify
        {55, false, false, false, false, false, false, false, false},
        {224, false, false, true, true, false, false, true, true},     // a sound
        {61440, false, false, true, true, false, false, false, true},  // scale correction
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type));
        // A plain type number serves as a whole key here, with nothing in the upper bits that a
        // combo key uses.
        const EffectKey key = row.type;
        EXPECT_EQ(DLEffectAltersTime(key, false), row.time) << "time class wrong";
        EXPECT_EQ(DLEffectAltersTime(key, true), row.hardTime) << "time class without soft types wrong";
        EXPECT_EQ(DLEffectReshapesNote(key, false), row.reshapes) << "reshaping class wrong";
        EXPECT_EQ(DLEffectReshapesNote(key, true), row.reshapesWarp) << "reshaping class with warps wrong";
        EXPECT_EQ(DLEffectIsPhaseShift(key), row.phase) << "phase class wrong";
        EXPECT_EQ(DLEffectIsRepair(key), row.repair) << "repair class wrong";
        EXPECT_EQ(DLEffectIsLevel(key), row.level) << "level class wrong";
        EXPECT_EQ(DLEffectAltersPitch(key), row.pitch) << "pitch class wrong";
    }
}

// A combo's class cannot be read from its type bits alone. When its item cannot be found, each
// test asked here has to answer false instead of guessing.
TEST(EffectTypeClasses, ComboWithoutAPaletteItemBelongsToNoClass) {
    // The type sits in the low bits and the item number from bit 32 up. The braces widen 12345 to
    // the key type before the shift, because shifting a 32-bit value by 32 is undefined.
    const EffectKey combo = kEffectTypeCombo | (EffectKey{12345} << 32);
    // The time test is asked with soft types included and the reshaping test below with warps
    // included. These are the wider settings, so false here leaves no narrower match to worry
    // about.
    EXPECT_FALSE(DLEffectAltersTime(combo, false)) << "an unknown combo counted as a time effect";
    EXPECT_FALSE(DLEffectReshapesNote(combo, true)) << "an unknown combo counted as reshaping";
    EXPECT_FALSE(DLEffectIsRepair(combo)) << "an unknown combo counted as a repair";
    EXPECT_FALSE(DLEffectIsLevel(combo)) << "an unknown combo counted as a level effect";
    EXPECT_FALSE(DLEffectAltersPitch(combo)) << "an unknown combo counted as a pitch effect";
}

// Checks thirty combinations, ten rows in three passes. A type may act in one pass or in none, and
// no row acts twice, since that would apply the effect twice to the same voice.
TEST(EffectPassGroups, EachTypeActsInItsOwnPass) {
    // Passes in the order effect application runs them: (phase, sound) = (0, 0), (0, 1), (1, 0).
    struct Pass {
        uint8_t phase;
        uint8_t sound;
    };
    const Pass passes[] = {{0, 0}, {0, 1}, {1, 0}};
    struct Row {
        const char* name;
        uint32_t type;
        // Whether the voice has sounds moves Vibrato from the first pass to the second, yet leaves
        // Level in the first and the repair in the second.
        bool hasSound;
        // Indexed like the passes array, so reordering the passes means reordering these columns
        // too. Harmony and Warp Time are false throughout: they act in none of these passes.
        bool acts[3];
    };
    const Row rows[] = {
        {"Level, voice with sounds", 6, true, {true, false, false}},
        {"Level, voice without sounds", 6, false, {true, false, false}},
        {"Vibrato, voice with sounds", 1, true, {false, true, false}},
        {"Vibrato, voice without sounds", 1, false, {true, false, false}},
        {"Shift Phase", 34, false, {false, false, true}},
        {"Harmony", 0, true, {false, false, false}},
        {"Warp Time", 18, false, {false, false, false}},
        {"repair, voice with sounds", 52, true, {false, true, false}},
        {"repair, voice without sounds", 52, false, {false, true, false}},
        {"scale correction", 61440, false, {true, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE("pass " + std::to_string(p));
            // Value initialization zeroes the fields that are not set below, so a row's result
            // depends on just the three values assigned here.
            EffectPassState state{};
            state.phasePass = passes[p].phase;
            state.soundPass = passes[p].sound;
            state.hasSound = row.hasSound;
            EXPECT_EQ(DLEffectTypeActsInPass(row.type, &state), row.acts[p]) << "the type acts in the wrong pass";
        }
    }
}

}  // namespace
