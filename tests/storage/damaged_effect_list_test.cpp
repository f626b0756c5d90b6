// Damaged effect lists: stored band edges of any float (NaN, huge, negative) land inside their 16-bit
// field instead of wrapping or reaching an undefined conversion, and envelope or companion counts the
// rest of the file cannot hold refuse the list at once, keeping nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "document/effects/effect_list_record.h"
#include "storage/record_file_fixture.h"

namespace {

constexpr int32_t kNewestVersion = 121;

// One Level entry with one constant slot and no envelope, then the two band edges.
std::vector<uint8_t> LevelEntryWithBand(float top, float bottom) {
    // The bytes run as the entry count 1, the key 6, the slot count 1, the slot's value 2.0, its
    // envelope point count 0 and the two edges, 26 bytes in all. The edges come last, so a damaged
    // top edge is followed by a good bottom one.
    return ByteBuilder().U8(1).I64(6).U8(1).F32(2.0f).I32(0).F32(top).F32(bottom).bytes;
}

}  // namespace

TEST(DamagedEffectList, BandEdgesAreHeldToTheirFieldAndNaNReadsAsZero) {
    struct Row { const char* name; float stored; uint16_t field; };
    // The field counts in steps of 1/512, rounded to the nearest: 17.72 * 512 = 9072.64 is kept as
    // 9073. The largest value, 65535, stands for 65535 / 512, just under 128, so 128.0 would need
    // 65536 and is held at 65535.
    const Row kRows[] = {
        {"an ordinary edge", 17.72f, 9073},
        {"the highest edge the field holds", 65535.0f / 512.0f, 65535},
        {"just past the field", 128.0f, 65535},
        {"1e30", 1e30f, 65535},
        {"infinity", std::numeric_limits<float>::infinity(), 65535},
        {"a negative edge", -1.0f, 0},
        {"-1e30", -1e30f, 0},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EffectEntry* read = nullptr;
        uint16_t count = 0;
        uint16_t capacity = 0;
        // A note body's list is read without companions, hence the null in their place.
        ReadRecordFile("band.bin", LevelEntryWithBand(row.stored, 24.92f), 0, [&](FILE* file) {
            EXPECT_NE(ReadEffectList(file, &read, nullptr, &count, &capacity, kEffectListOfNoteBody, kNewestVersion),
                      nullptr);
        });
        // This has to stop the row, because the checks below look into read[0].
        ASSERT_EQ(count, 1) << "an entry with a damaged band edge was refused";
        // The cast compares the field's 16 bits as an unsigned number, so the upper half of the
        // range is not taken for negative values.
        EXPECT_EQ(static_cast<uint16_t>(read[0].bandTop), row.field) << "the stored band edge read wrongly";
        // 24.92 * 512 = 12759.04, kept as 12759 in every row, whatever the top edge held.
        EXPECT_EQ(static_cast<uint16_t>(read[0].bandBottom), 12759) << "the edge after a damaged one moved";
        EffectListFree(&read, nullptr, &count, &capacity);
    }
}

TEST(DamagedEffectList, CountsPastTheEndRefuseTheListAtOnce) {
    struct Row { const char* name; std::vector<uint8_t> bytes; int32_t kind; };
    // Each record stops right after the count that lies, at 18, 32 and 22 bytes. The first would
    // need at least 65,535 points of three floats, 786,420 bytes, where none follow. The second
    // holds its one point whole, so the reader gets past the point count and fails on the id count
    // behind it.
    const Row kRows[] = {
        {"an envelope claiming the most points, none present",
         ByteBuilder().U8(1).I64(6).U8(1).F32(2.0f).I32(65535).bytes, kEffectListOfNoteBody},
        {"an envelope whose note-id list claims 65,535 ids",
         ByteBuilder().U8(1).I64(6).U8(1).F32(2.0f).I32(1).F32(0.0f).F32(5.0f).F32(1.0f).U16(65535).bytes,
         kEffectListOfNoteBody},
        {"a track entry whose companion claims 65,535 layers",
         ByteBuilder().U8(1).I64(6).U8(1).F32(2.0f).I32(0).U16(1).U16(65535).bytes, kEffectListOfTrack},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The refusal must not depend on how much of the file the stream has already buffered, so
        // each record is read again with every buffer size.
        for (uint32_t bufferSize : kRecordBufferSizes) {
            EffectEntry* read = nullptr;
            LayerIdList* companions = nullptr;
            uint16_t count = 0;
            uint16_t capacity = 0;
            const auto start = std::chrono::steady_clock::now();
            ReadRecordFile("counts.bin", row.bytes, bufferSize, [&](FILE* file) {
                EXPECT_EQ(ReadEffectList(file, &read, &companions, &count, &capacity, row.kind, kNewestVersion),
                          nullptr)
                    << "a list with a count past the end of the file was read";
            });
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_LT(seconds, 0.5) << "refusing a tiny damaged list took " << seconds << " s";
            // After a refusal the count holds a failure mark, not a length, so a caller must test
            // for it before using the count to walk the entries.
            EXPECT_EQ(count, kEffectListReadFailed) << "the refusal was not reported";
            // Both pointers must be null again because nothing is freed here: anything the reader
            // had allocated before the refusal is its own to release.
            EXPECT_EQ(read, nullptr) << "entries of a refused list were kept";
            EXPECT_EQ(companions, nullptr) << "companions of a refused list were kept";
        }
    }
}
