// The pieces of the MIDI file writer: variable-length quantities as bytes on disk, the metronome clocks
// of time signature events, velocity clamping and the velocity of a level.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/tracks/level_pitch_conversions.h"
#include "notation/midi_file_writing.h"
#include "support/test_files.h"

// Checks the writer's small conversions one by one, each test running a table of inputs and
// expected results through a single function. The quantities go through a real file, because the
// function writes to a stream; the clocks and velocities are compared as plain return values. Each
// case stands alone, so a failure names its input and the loop goes on to the next one.
TEST(MidiFileWriting, VariableLengthQuantitiesAreWrittenMostSignificantFirst) {
    const struct {
        uint64_t value;
        // Each byte carries seven bits, and all but the last have the high bit set: 0x2000 is 64 *
        // 128 + 0, hence 0xC0, 0x00.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0x00, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    const std::string path = FreshTestFolder("varlen") + "/bytes.bin";
    for (const auto& c : cases) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(WriteMidiVarLen(file, c.value), c.bytes.size()) << "wrong byte count for " << c.value;
        // Closing flushes the stream; the bytes are read back from disk only after that.
        std::fclose(file);
        EXPECT_EQ(FileBytes(path), c.bytes) << "wrong bytes for " << c.value;
    }
}

TEST(MidiFileWriting, ClocksPerClickFollowTheMetre) {
    // e = 7 - log2(denominator).
    const struct {
        uint32_t numerator;
        uint32_t denominator;
        uint32_t e;
        uint32_t clocks;
    } cases[] = {
        {4, 1, 7, 96}, {2, 2, 6, 48}, {3, 4, 5, 24}, {5, 4, 5, 24}, {6, 8, 4, 36},
        {9, 8, 4, 36}, {12, 8, 4, 36}, {7, 8, 4, 24}, {5, 8, 4, 24}, {6, 16, 3, 18}, {7, 16, 3, 12},
    };
    // With 24 clocks to a quarter note, 6/8 clicks on the dotted quarter (36), but 7/8 on the
    // plain quarter (24).
    for (const auto& c : cases) {
        EXPECT_EQ(MidiClocksPerClick(c.numerator, c.e), c.clocks)
            << c.numerator << "/" << c.denominator << " has the wrong clocks per click";
    }
}

TEST(MidiFileWriting, VelocitiesAreClampedToOneTo127) {
    const struct {
        int32_t value;
        int32_t velocity;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {64, 64}, {127, 127}, {128, 127}, {1000, 127}};
    for (const auto& c : cases) EXPECT_EQ(ClampVelocity(c.value), c.velocity) << "value " << c.value;
}

TEST(MidiFileWriting, VelocitiesFollowTheCompressedLevel) {
    // Levels given as fractions of the compressed scale.
    const struct {
        float fraction;
        int32_t velocity;
    } cases[] = {{0.0f, 1}, {0.01f, 3}, {0.3f, 76}, {0.5f, 127}, {0.75f, 127}, {1.0f, 127}};
    // The expected figures equal 254 times the fraction, rounded and then clamped: 0.3 gives 76.2,
    // so 76, and 0.5 already reaches 127.
    for (const auto& c : cases) {
        EXPECT_EQ(MidiVelocityFromLevel(DLExpandLevelFraction(c.fraction)), c.velocity)
            << "a level at " << c.fraction << " of the compressed scale has the wrong velocity";
    }
    EXPECT_EQ(MidiVelocityFromLevel(1e9f), 127) << "a level past full scale went past 127";
}
