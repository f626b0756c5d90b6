// The stored bytes of the note-body row codings, envelopes and effect entries, one table: each row
// writes its values (or stores hand-made bytes), compares the bytes with the layout, and reads them
// back, with and without a buffered file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "document/effects/effect_list.h"
#include "document/effects/effect_list_record.h"
#include "document/notes/note_data_codings.h"
#include "record_file_fixture.h"

namespace {

// The test at the end runs each row once per buffer size: write, when set, must produce exactly
// bytes, and readAndCheck then decodes those same bytes. Keeping the expected layout by hand lets
// a row catch a writer and a reader that agree with each other but have both left the format.
struct CodingRow {
    const char* name;
    std::function<void(FILE*)> write;         // null: the row's bytes are stored as they are
    std::vector<uint8_t> bytes;               // what write must produce, or what is stored
    std::function<void(FILE*)> readAndCheck;  // reads the bytes back and checks the values
};

std::vector<float> Repeated(float value, size_t count) { return std::vector<float>(count, value); }

// A curve read back must lie within one step of the curve written (a ratio of 1 + 0.12/1024).
void ExpectCurveWithinOneStep(const std::vector<float>& read, const std::vector<float>& written) {
    // The sizes must match before the loop, which indexes both vectors with one counter.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        // Zero is handled apart because it would be the divisor of the ratio below, and because
        // the coding must return it exactly. Around 440 the tolerance for other values is about
        // 0.05.
        if (written[i] == 0.0f) {
            EXPECT_EQ(read[i], 0.0f) << "curve position " << i << " lost its zero";
            continue;
        }
        const double ratio = read[i] / written[i];
        EXPECT_LE(std::abs(ratio - 1.0), kCurveStepRatio)
            << "curve position " << i << " read back as " << read[i] << " for " << written[i];
    }
}

// The lambda holds its own copy of the values, because it is stored in a row and runs after the
// caller's vector is gone.
std::function<void(FILE*)> CurveWriter(std::vector<float> values) {
    return [values](FILE* file) {
        EXPECT_EQ(WritePitchCurve(file, values.data(), static_cast<uint32_t>(values.size()), kNoteDataCodedCurves), 1)
            << "the curve could not be written";
    };
}

std::function<void(FILE*)> CurveChecker(std::vector<float> values) {
    return [values](FILE* file) {
        // The filler of -1 fails the check for zero and positive values alike, so a position the
        // reader skipped cannot pass.
        std::vector<float> read(values.size(), -1.0f);
        ReadPitchCurve(file, read.data(), static_cast<uint32_t>(read.size()), kNoteDataCodedCurves, false);
        ExpectCurveWithinOneStep(read, values);
    };
}

// The layout is the count, 8 zero bytes per point, then a float 1.0 and a 16-bit 0. For 1,440,000
// points that is 4 + 11,520,000 + 6 bytes.
std::vector<uint8_t> EnvelopeOfPoints(uint32_t count) {
    ByteBuilder stored;
    stored.I32(count);
    stored.bytes.resize(stored.bytes.size() + size_t{count} * 8, 0);
    stored.F32(1.0f).U16(0);
    return stored.bytes;
}

// Null is accepted because a read may leave the slot without an envelope. The two arrays are freed
// before the structure that holds their pointers.
void FreeEnvelope(EffectEnvelope* envelope) {
    if (envelope == nullptr) return;
    std::free(envelope->points);
    std::free(envelope->noteIds);
    std::free(envelope);
}

// Reads a list of the given kind and version and checks it with check; the list is freed afterwards.
std::function<void(FILE*)> ListChecker(int32_t kind, int32_t version,
                                       std::function<void(EffectEntry*, LayerIdList*, uint16_t)> check) {
    return [kind, version, check](FILE* file) {
        EffectEntry* entries = nullptr;
        LayerIdList* companions = nullptr;
        uint16_t count = 0;
        uint16_t capacity = 0;
        // The reader hands the list back twice, through the pointer it was given and as its
        // result, and both must name the same array.
        EffectEntry* result = ReadEffectList(file, &entries, &companions, &count, &capacity, kind, version);
        EXPECT_EQ(result, entries) << "the list read answered something other than its entries";
        check(entries, companions, count);
        // A failed ASSERT inside check returns from check alone, so the list is still freed here.
        // The entries passed to check are valid only during that call.
        FreeOwnedEffectList(&entries, &companions, &count, &capacity);
    };
}

// The product 17.72 x 512 is 9072.64 and rounds to 9073; 24.92 x 512 is 12759.04 and rounds to
// 12759.
const int16_t kBand9073 = 9073;    // To512ths(17.72)
const int16_t kBand12759 = 12759;  // To512ths(24.92)

std::vector<CodingRow> CodingRows() {
    const float anchor = 440.0f;
    const float jump = anchor * 1.006f;
    const std::vector<float> pair = {anchor, anchor * 1.0002f, anchor * 0.9999f};
    std::vector<CodingRow> rows;

    // The first value is stored in full, leaving 69. A byte of 64 + n repeats the value n + 1
    // times, so 127 covers 64 positions and 68 covers the last 5.
    rows.push_back({"a run of equal values: byte 127 covers 64 positions", CurveWriter(Repeated(anchor, 70)),
                    ByteBuilder().F32(anchor).U8(127).U8(64 + 4).bytes, CurveChecker(Repeated(anchor, 70))});
    // The jump is about fifty times the step of 0.12/1024, too large for a small step code, so the
    // value follows in full after the escape byte.
    rows.push_back({"a 0.6 % jump is byte 128 and a new full value", CurveWriter({anchor, jump}),
                    ByteBuilder().F32(anchor).U8(128).F32(jump).bytes, CurveChecker({anchor, jump})});
    // Three values take one float and a single byte, 192 + 1 + 8 + 32 = 233. The result is not
    // exact, which is why the checker allows one step.
    rows.push_back({"+0.02 % then -0.01 % share one byte, bit 5 marking the second below",
                    CurveWriter(pair), ByteBuilder().F32(anchor).U8(192 + 1 + 8 * 1 + 32).bytes, CurveChecker(pair)});
    // No ratio leads from 440 to 0, so the zero takes the escape byte and a full float. The second
    // zero is then an ordinary run of one, byte 64.
    rows.push_back({"a zero after a positive value is written in full", CurveWriter({anchor, 0.0f, 0.0f}),
                    ByteBuilder().F32(anchor).U8(128).F32(0.0f).U8(64).bytes, CurveChecker({anchor, 0.0f, 0.0f})});

    // Nothing follows a maximum of 0, so the reader has to produce the zeros itself. The array
    // starts at 7777 to show that it does.
    rows.push_back({"an all-zero amplitude row is the maximum 0 alone",
                    [](FILE* file) {
                        const uint16_t zeros[5] = {};
                        EXPECT_EQ(WriteAmplitudeRow(file, zeros, 5), 1);
                    },
                    ByteBuilder().U16(0).bytes,
                    [](FILE* file) {
                        uint16_t read[5] = {7777, 7777, 7777, 7777, 7777};
                        ReadAmplitudeRow(file, read, 5, 5);
                        for (uint16_t value : read) EXPECT_EQ(value, 0) << "an all-zero row did not read back as zeros";
                    }});
    // Values are scaled to the row's maximum of 100: 100 becomes 255, byte 64 repeats it once, and
    // 128 announces a new value. For 50, 127.5 is cut to 127, which reads back as 100 x 127 / 255
    // = 49.8, cut to 49. The reader is told of 3 stored frames and 6 wanted, and fills the rest
    // with zeros.
    rows.push_back({"a short amplitude row is padded with zeros",
                    [](FILE* file) {
                        const uint16_t row[3] = {100, 100, 50};
                        EXPECT_EQ(WriteAmplitudeRow(file, row, 3), 1);
                    },
                    ByteBuilder().U16(100).U8(255).U8(64).U8(128).U8(127).bytes,
                    [](FILE* file) {
                        uint16_t read[6] = {7777, 7777, 7777, 7777, 7777, 7777};
                        ReadAmplitudeRow(file, read, 3, 6);
                        EXPECT_EQ(std::vector<uint16_t>(read, read + 6), (std::vector<uint16_t>{100, 100, 49, 0, 0, 0}))
                            << "the stored frames or the zero padding after them are wrong";
                    }});

    // The count after 0x8000 gives the repeats beyond the value already written, so five equal
    // values are one value and a 4. The expression 0x10000 - 2000 is the 16-bit pattern of -2000.
    rows.push_back({"pan x, y, y, y, y, y is x, y, 0x8000, 4",
                    [](FILE* file) {
                        const int16_t row[6] = {1000, -2000, -2000, -2000, -2000, -2000};
                        EXPECT_EQ(WritePanRow(file, row, 6), 1);
                    },
                    ByteBuilder().U16(1000).U16(0x10000 - 2000).U16(0x8000).U8(4).bytes,
                    [](FILE* file) {
                        int16_t read[6] = {};
                        ReadPanRow(file, read, 6);
                        EXPECT_EQ(std::vector<int16_t>(read, read + 6),
                                  (std::vector<int16_t>{1000, -2000, -2000, -2000, -2000, -2000}))
                            << "the pan row did not read back";
                    }});
    // As 16 bits, -32768 is the same pattern as the run marker 0x8000. Each one is written as 0
    // instead, so four of them become 0, the marker and 3 repeats. The array starts with ones so
    // the zeros must come from the reader.
    rows.push_back({"pan -32768 is stored as the centre so it never reads as a run",
                    [](FILE* file) {
                        const int16_t row[4] = {-32768, -32768, -32768, -32768};
                        EXPECT_EQ(WritePanRow(file, row, 4), 1);
                    },
                    ByteBuilder().U16(0).U16(0x8000).U8(3).bytes,
                    [](FILE* file) {
                        int16_t read[4] = {1, 1, 1, 1};
                        ReadPanRow(file, read, 4);
                        EXPECT_EQ(std::vector<int16_t>(read, read + 4), (std::vector<int16_t>{0, 0, 0, 0}));
                    }});

    // The writer treats the limit as already too many and stores a count of 0. The points are
    // reserved but never filled in, which is harmless as none are written.
    rows.push_back({"an envelope of 1,440,000 points is written without points",
                    [](FILE* file) {
                        EffectEnvelope* envelope = nullptr;
                        ASSERT_TRUE(EffectEnvelopeReserve(&envelope, kEnvelopePointLimit));
                        envelope->count = kEnvelopePointLimit;
                        EXPECT_EQ(WriteEffectEnvelope(file, envelope), 1);
                        FreeEnvelope(envelope);
                    },
                    ByteBuilder().I32(0).bytes,
                    [](FILE* file) {
                        EffectEnvelope* envelope = nullptr;
                        EXPECT_EQ(ReadEffectEnvelope(file, &envelope, 121), 1);
                        EXPECT_EQ(envelope, nullptr) << "a stored count of 0 must leave the slot without an envelope";
                    }});
    // The bytes are made by hand because the writer would store a count of 0 at this size. The
    // limit itself is accepted when reading but not when writing.
    rows.push_back({"a stored envelope of 1,440,000 points reads back", nullptr, EnvelopeOfPoints(kEnvelopePointLimit),
                    [](FILE* file) {
                        EffectEnvelope* envelope = nullptr;
                        EXPECT_EQ(ReadEffectEnvelope(file, &envelope, 121), 1)
                            << "an envelope at the limit was refused";
                        ASSERT_NE(envelope, nullptr);
                        EXPECT_EQ(envelope->count, kEnvelopePointLimit);
                        FreeEnvelope(envelope);
                    }});
    // Only the count is stored, so the refusal has to come before any point is read, with those 4
    // bytes taken.
    rows.push_back({"a stored envelope of 1,440,001 points is refused", nullptr, ByteBuilder().I32(1440001).bytes,
                    [](FILE* file) {
                        EffectEnvelope* envelope = nullptr;
                        EXPECT_EQ(ReadEffectEnvelope(file, &envelope, 121), 0)
                            << "an envelope over the limit was accepted";
                        FreeEnvelope(envelope);
                    }});

    rows.push_back({"an effect list of 0 entries is the byte 0",
                    [](FILE* file) {
                        const uint16_t count = 0;
                        EXPECT_EQ(WriteEffectList(file, nullptr, nullptr, &count, kEffectListOfLayer), 1);
                    },
                    ByteBuilder().U8(0).bytes,
                    ListChecker(kEffectListOfLayer, 121, [](EffectEntry*, LayerIdList*, uint16_t count) {
                        EXPECT_EQ(count, 0) << "an empty list read back with entries";
                    })});
    // The stored entry has no band and no times, so the reader must supply them: the two band
    // constants, and -1 for start and end. The key keeps 5 in its low 32 bits and 7 in its high 32
    // bits.
    rows.push_back({"a version-110 entry takes the default band", nullptr,
                    ByteBuilder().U8(1).I64(5 | (uint64_t{7} << 32)).U8(1).F32(0.5f).I32(0).bytes,
                    ListChecker(kEffectListOfLayer, 110, [=](EffectEntry* entries, LayerIdList*, uint16_t count) {
                        ASSERT_EQ(count, 1);
                        EXPECT_EQ(entries[0].key, 5 | (uint64_t{7} << 32)) << "the key was not kept";
                        EXPECT_EQ(entries[0].currentSlots[0].value, 0.5f);
                        EXPECT_EQ(entries[0].baseSlots[0].value, 0.5f) << "the base constant must start equal";
                        EXPECT_EQ(entries[0].bandTop, kBand9073) << "the first 1/512 parameter must default to 9073";
                        EXPECT_EQ(entries[0].bandBottom, kBand12759) << "the second must default to 24.92 x 512";
                        EXPECT_EQ(entries[0].start, -1.0f);
                        EXPECT_EQ(entries[0].end, -1.0f);
                    })});
    // Here the layer ids 4 and 9, preceded by their count of 2, and the times 0.25 and 2.0 are in
    // the bytes and must replace the defaults. The band is still absent at this version and is
    // filled in as in the row above.
    rows.push_back({"a version-110 track entry keeps its layers and times", nullptr,
                    ByteBuilder().U8(1).I64(3).U8(1).F32(1.5f).I32(0).U16(1).U16(2).U16(4).U16(9).F32(0.25f).F32(2.0f).bytes,
                    ListChecker(kEffectListOfTrack, 110, [=](EffectEntry* entries, LayerIdList* companions, uint16_t count) {
                        ASSERT_EQ(count, 1);
                        ASSERT_NE(companions, nullptr);
                        ASSERT_EQ(companions[0].count, 2);
                        EXPECT_EQ(companions[0].layerIds[0], 4);
                        EXPECT_EQ(companions[0].layerIds[1], 9);
                        EXPECT_EQ(entries[0].start, 0.25f);
                        EXPECT_EQ(entries[0].end, 2.0f);
                        EXPECT_EQ(entries[0].bandTop, kBand9073);
                    })});
    return rows;
}

}  // namespace

TEST(NoteDataCodings, StoreTheDocumentedBytesAndReadThemBack) {
    for (const CodingRow& row : CodingRows()) {
        for (uint32_t bufferSize : kRecordBufferSizes) {
            SCOPED_TRACE(std::string(row.name) + ", buffer of " + std::to_string(bufferSize) + " bytes");
            // An empty function is false, so rows with hand-made bytes skip the writing half.
            if (row.write) {
                const std::vector<uint8_t> written = WriteRecordFile("coding.bin", bufferSize, row.write);
                EXPECT_EQ(written, row.bytes) << "the stored bytes differ from the layout";
            }
            // The reader is given the row's expected bytes, not those just written, so a writer
            // failure does not carry over into the reading check. A remainder other than 0 means
            // the reader stopped early or went too far, which would misplace whatever follows in a
            // real file.
            const int64_t left = ReadRecordFile("coding.bin", row.bytes, bufferSize, row.readAndCheck);
            EXPECT_EQ(left, 0) << "the reader did not take exactly the stored bytes";
        }
    }
}
