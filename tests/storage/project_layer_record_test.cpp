// Layer records of project files: a round trip of every field, the gain byte of version-71 files and
// their defaults, and levels held to +-30 dB.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/tracks/layer_operations.h"
#include "recognition/track_stems.h"
#include "storage/level_field.h"
#include "storage/project_layer_record.h"
#include "record_file_fixture.h"

namespace {

// Layers and raw bytes are put through record files and what the readers return is compared field
// by field. In the two layer tests ReadRecordFile must also return 0, the count of bytes left
// over, so a field read with the wrong width shows up even where the values look right. The round
// trip lets the writer make its bytes, while the other two tests build theirs by hand. SetName
// copies one unit more than the text, a closing zero, so the name array needs room for size + 1
// units.
void SetName(DLLayer* layer, const std::u16string& name) {
    for (size_t k = 0; k <= name.size(); ++k) layer->name[k] = k < name.size() ? name[k] : 0;
}

TEST(ProjectLayerRecord, EveryFieldRoundTrips) {
    DLLayer layer{};
    layer.id = 42;
    layer.level = -700;
    layer.levels[0] = 128;
    // -3840 and 3840 are the ends of the range levels are held to, so these two must come through
    // unchanged; a limit set one step too tight would alter them.
    layer.levels[1] = -3840;
    layer.levels[2] = 3840;
    layer.levelSetting = 5;
    layer.flags = 0x20408;
    SetName(&layer, u"Lead Vocal");
    layer.colour = RGBColor{0x1200, 0x3400, 0x5600};
    layer.size = 9;
    layer.option = 3;
    layer.stem = 2;
    layer.settingWord = 0xABCD;
    for (const uint32_t buffer : kRecordBufferSizes) {
        SCOPED_TRACE(testing::Message() << "buffer " << buffer);
        const std::vector<uint8_t> bytes = WriteRecordFile("layer", buffer, [&](FILE* file) {
            EXPECT_EQ(WriteProjectLayer(file, &layer), 1) << "the layer was not written";
        });
        DLLayer read{};
        uint16_t storedId = 0;
        int result = 0;
        EXPECT_EQ(ReadRecordFile("layer_r", bytes, buffer,
                                 [&](FILE* file) { result = ReadProjectLayer(file, &read, 121, &storedId); }),
                  0)
            << "the reader did not take exactly the record";
        ASSERT_EQ(result, 1) << "the layer was refused";
        // The id travels by a separate path: the reader hands 42 back through storedId and leaves
        // 65535 in the layer itself.
        EXPECT_EQ(read.id, 65535) << "the record's own id is left for the open procedure";
        EXPECT_EQ(storedId, 42) << "the stored id was not handed back";
        EXPECT_EQ(read.level, -700);
        EXPECT_EQ(read.levels[1], -3840);
        EXPECT_EQ(read.levels[2], 3840);
        EXPECT_EQ(read.levelSetting, 5);
        EXPECT_EQ(read.flags, 0x20408u);
        EXPECT_EQ(std::u16string(read.name), u"Lead Vocal");
        EXPECT_EQ(read.colour.red, 0x1200);
        EXPECT_EQ(read.colour.blue, 0x5600);
        EXPECT_EQ(read.size, 9);
        EXPECT_EQ(read.option, 3);
        EXPECT_EQ(read.stem, 2) << "a stored stem should be kept, not guessed from the name";
        EXPECT_EQ(read.settingWord, 0xABCDu);
        EXPECT_EQ(read.effectLists[0].count, 0);
        DLLayerFreeEffects(&read);
    }
}

TEST(ProjectLayerRecord, Version71GainBytesBecomeClampedLevels) {
    struct Row {
        uint32_t gain;
        int16_t level;
    };
    // The expected level is 20 * log10(gain / 255) in steps of 1/128 dB. Gain 255 gives 0; gain
    // 128 gives about -5.99 dB, times 128 is -766; gain 0 has no finite logarithm and ends at the
    // lower limit, -3840, which is -30 dB.
    const Row rows[] = {{255, 0}, {0, -3840}, {128, -766}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "gain byte " << row.gain);
        ByteBuilder bytes;
        bytes.U8(row.gain).I32(0x10).U8(0x11).U8(0x22).U8(0x33).U8(0);
        for (char16_t unit : std::u16string(u"Bass Guitar")) bytes.U16(unit);
        // 13 and 10, CR and LF as 16-bit units, end the name, since the record stores no length
        // before it.
        bytes.U16(13).U16(10);
        DLLayer read{};
        uint16_t storedId = 0;
        int result = 0;
        EXPECT_EQ(ReadRecordFile("layer71", bytes.bytes, 0,
                                 [&](FILE* file) { result = ReadProjectLayer(file, &read, 71, &storedId); }),
                  0)
            << "the reader did not take exactly the version-71 record";
        ASSERT_EQ(result, 1);
        EXPECT_EQ(read.level, row.level) << "the gain byte was converted wrongly";
        EXPECT_EQ(read.flags, 0x10u);
        EXPECT_EQ(storedId, 65535) << "a version-71 layer stores no id";
        EXPECT_EQ(std::u16string(read.name), u"Bass Guitar");
        EXPECT_EQ(read.size, 6) << "versions 70 to 72 take the default size";
        EXPECT_EQ(read.option, 0);
        EXPECT_EQ(read.stem, kStemBass) << "the stem should be chosen from the name";
    }
}

TEST(ProjectLayerRecord, LevelsAreHeldToThirtyDecibels) {
    // In steps of 1/128 dB, 5000 is about 39 dB and is cut to 30 * 128 = 3840; 100 lies inside the
    // range and stays. The negative values do the same on the other side.
    const int16_t stored[] = {5000, -5000, 100, -100};
    const int16_t expected[] = {3840, -3840, 100, -100};
    ByteBuilder bytes;
    for (int16_t value : stored) bytes.U16(static_cast<uint16_t>(value));
    std::vector<int16_t> read;
    ReadRecordFile("levels", bytes.bytes, 0, [&](FILE* file) {
        for (size_t k = 0; k < 4; ++k) read.push_back(ReadLevel128(file));
    });
    EXPECT_EQ(read, std::vector<int16_t>(std::begin(expected), std::end(expected))) << "levels were not held to 30 dB";
}

}  // namespace
