// A list filled to its limit saves and reads back whole; the count byte of the record can say every
// length a list can reach. An entry carrying more stored slots than its type reads back without the
// extra slots' envelopes, so releasing it leaves nothing behind.
#include <gtest/gtest.h>

#include "render/effects/effect_list_append.h"
#include "document/effects/effect_list_record.h"
#include "storage/record_file_fixture.h"

namespace {

constexpr int32_t kRoundTripNewestVersion = 121;

TEST(EffectListFullRoundTrip, AListAtItsLimitReadsBackWhole) {
    EffectEntry* entries = nullptr;
    LayerIdList* companions = nullptr;
    uint16_t count = 0;
    uint16_t capacity = 0;
    for (uint32_t i = 0; i < kEffectListLimit; ++i) {
        float values[2] = {static_cast<float>(i % 50), EffectValueUnset};
        ASSERT_EQ(EffectListAppend(6, &entries, &companions, &count, &capacity, values, true, -1.0f,
                                   static_cast<float>(i), static_cast<float>(i) + 0.5f),
                  static_cast<int32_t>(i));
    }
    float refused[2] = {1.0f, EffectValueUnset};
    EXPECT_EQ(EffectListAppend(6, &entries, &companions, &count, &capacity, refused, true, -1.0f, 0.0f, 1.0f), -1)
        << "a list grew past what its record can count";

    for (uint32_t bufferSize : kRecordBufferSizes) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize));
        const auto bytes = WriteRecordFile("full_list.bin", bufferSize, [&](FILE* file) {
            EXPECT_EQ(WriteEffectList(file, entries, companions, &count, kEffectListOfTrack), 1);
        });
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], kEffectListLimit) << "the record should count every entry of the full list";
        EffectEntry* read = nullptr;
        LayerIdList* readCompanions = nullptr;
        uint16_t readCount = 0;
        uint16_t readCapacity = 0;
        const int64_t left = ReadRecordFile("full_list.bin", bytes, bufferSize, [&](FILE* file) {
            EXPECT_NE(ReadEffectList(file, &read, &readCompanions, &readCount, &readCapacity, kEffectListOfTrack,
                                     kRoundTripNewestVersion),
                      nullptr);
        });
        EXPECT_EQ(left, 0) << "the list was not read exactly";
        ASSERT_EQ(readCount, kEffectListLimit) << "a full list came back short (saved as empty?)";
        EXPECT_EQ(read[kEffectListLimit - 1].start, static_cast<float>(kEffectListLimit - 1))
            << "the last entry lost its time";
        EXPECT_EQ(read[17].currentSlots[0].value, 17.0f);
        EffectListFree(&read, &readCompanions, &readCount, &readCapacity);
    }
    EffectListFree(&entries, &companions, &count, &capacity);
}

TEST(EffectListFullRoundTrip, SlotsBeyondTheTypesValuesKeepNoEnvelope) {
    // One Level entry stored with 3 slots (a file of a program with more values per type), the third
    // with an envelope of one point.
    const auto bytes = ByteBuilder()
                           .U8(1)
                           .I64(6)
                           .U8(3)
                           .F32(2.0f).I32(0)
                           .F32(0.0f).I32(0)
                           .F32(1.0f).I32(1).F32(0.0f).F32(5.0f).F32(1.0f).U16(0)
                           .F32(17.72f).F32(24.92f)
                           .bytes;
    EffectEntry* read = nullptr;
    uint16_t count = 0;
    uint16_t capacity = 0;
    ReadRecordFile("extra_slots.bin", bytes, 0, [&](FILE* file) {
        EXPECT_NE(ReadEffectList(file, &read, nullptr, &count, &capacity, kEffectListOfNoteBody, kRoundTripNewestVersion),
                  nullptr);
    });
    ASSERT_EQ(count, 1) << "an entry with extra stored slots was refused";
    EXPECT_EQ(read[0].currentSlots[0].value, 2.0f);
    EXPECT_EQ(read[0].currentSlots[2].envelope, nullptr)
        << "an envelope beyond the type's values would outlive the entry";
    EffectListFree(&read, nullptr, &count, &capacity);
}

}  // namespace
