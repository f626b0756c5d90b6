// Note bodies, layer ids and effect lists written and read back: with every combination of the
// note-data flags word that matters, pitched and percussion bodies, with and without the body id, with
// and without a buffered file; the reader takes exactly the record, stays inside the body's arrays when
// the stored counts disagree with them, and refuses what it cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/notes/note_data.h"
#include "platform/byte_order_io.h"
#include "platform/buffered_file.h"
#include "document/effects/effect_list.h"
#include "document/effects/effect_list_record.h"
#include "document/notes/note_data_codings.h"
#include "document/notes/note_data_record.h"
#include "record_file_fixture.h"

namespace {

// The braces zero every pointer and count, so a reader starts from an empty body, and a field it
// was meant to fill but did not shows up as 0 or null.
OwnedBody NewZeroedBody() { return OwnedBody(new DLNoteData{}); }

// A body whose rows hold slow vibrato, runs of equal values, silent stretches, a silent layer and
// pans that move in steps: every coding meets its byte kinds.
OwnedBody MakeTestBody(int32_t frames, const std::vector<uint8_t>& layers, bool percussion) {
    OwnedBody body = NewZeroedBody();
    // The range starts at 3 rather than 0, so code that takes endFrame for the frame count is
    // caught: 150 frames run from 3 to 153. Range and flags must be set before
    // NoteDataPitchFrameCount below, which has only the body to go by.
    body->firstFrame = 3;
    body->endFrame = 3 + frames;
    body->flags = static_cast<int16_t>((percussion ? kNoteDataPercussion : 0) | kNoteDataNoJoin);
    body->timeStep = 0.0116f;
    body->linkId = 0x01020304;
    body->originId = 77;
    body->id = 4242;
    body->analysisValue = 0xCAFE;
    body->inharmonicity = 0.0004f;
    // One slot for each possible harmonic; those past the given layers stay 0. The copy has no
    // bound of its own, so layers must not be longer than kMaxHarmonics.
    uint8_t counts[kMaxHarmonics] = {};
    std::copy(layers.begin(), layers.end(), counts);
    EXPECT_EQ(NoteDataAllocate(body.get(), kFramesOfBody, static_cast<uint32_t>(layers.size()), counts), 1);
    body->harmonicCount = static_cast<uint8_t>(layers.size());
    const int32_t pitchFrames = NoteDataPitchFrameCount(body.get());
    for (int32_t t = 0; t < pitchFrames; ++t) {
        // Frames 20 to 22 have pitch 0, and the second curve and the layer frequencies, being
        // multiples of the pitch, fall silent with it. A percussion body has a single pitch frame,
        // t = 0, and so no silence.
        const bool silent = t >= 20 && t < 23;
        body->pitch[t] = silent ? 0.0f : 220.0f * (1.0f + 0.003f * std::sin(0.3f * static_cast<float>(t)));
        body->formant[t] = body->pitch[t] * 1.5f;
    }
    for (uint32_t k = 0; k < layers.size(); ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        // Pitched harmonics are numbered from 1, percussion ones all carry 0.
        harmonic->harmonicNumber = percussion ? 0 : static_cast<uint8_t>(k + 1);
        for (uint32_t l = 0; l < layers[k]; ++l) {
            for (int32_t t = 0; t < frames; ++t) {
                // Layers lie one after another in a single array: with 150 frames, frame 5 of
                // layer 1 is at 155. Frequencies use the same layout, but with pitchFrames as the
                // row length.
                const size_t at = size_t{l} * frames + t;
                const bool flat = t >= 30 && t < 45;
                // Stays between 1000 and about 17150 for the few harmonics and layers used here,
                // so the cast to 16 bits loses only the fraction.
                const double wave = 9000 + 8000 * std::sin(0.21 * t + k) + 37 * k + 11 * l;
                // Layer 2 is the silent one, present only where a harmonic has three layers.
                // Frames 30 to 44 of the others hold a run of equal values.
                harmonic->amplitude[at] = l == 2 ? 0 : static_cast<uint16_t>(flat ? 5000 : wave);
                // Harmonic and layer go into the upper bits, so swapped rows would be noticed. The
                // product is unsigned and wraps, which gives neighbouring frames very different
                // values.
                harmonic->phase[at] = (k << 24) ^ (l << 16) ^ static_cast<uint32_t>(t * 2654435761u);
                // Rises by 1000 every seven frames: -3000 for frames 0 to 6, -2000 for 7 to 13, up
                // to 18000 at frame 149, still within 16 bits.
                harmonic->pan[at] = static_cast<int16_t>((t / 7) * 1000 - 3000 + static_cast<int32_t>(l));
            }
            for (int32_t t = 0; t < pitchFrames; ++t) {
                harmonic->frequency[size_t{l} * pitchFrames + t] = body->pitch[t] * static_cast<float>(k + 1) * (1.0f + 0.001f * l);
            }
        }
    }
    return body;
}

void ExpectCurve(const float* read, const float* written, int32_t count, bool coded, const char* what) {
    for (int32_t t = 0; t < count; ++t) {
        // Zero means silence and must come back as exactly zero even from a coded curve; testing
        // for it here also keeps the ratio below from dividing by zero.
        if (!coded || written[t] == 0.0f) {
            ASSERT_EQ(read[t], written[t]) << what << " at position " << t << " changed";
            continue;
        }
        ASSERT_LE(std::abs(read[t] / written[t] - 1.0), kCurveStepRatio)
            << what << " at position " << t << " moved more than one curve step: " << read[t] << " for " << written[t];
    }
}

// Compares a body read back with the one written. Coded rows may move within their coding's steps:
// one curve step for curves, two steps of 1/255 of the row's largest value for amplitudes.
void ExpectBodiesMatch(const DLNoteData* read, const DLNoteData* written, int32_t flagsWord, int32_t idFlag) {
    // The range, the flags and the harmonic count are asserted, not just expected, because the
    // loops below index the arrays of the read body by the written body's sizes. A failed ASSERT
    // leaves this helper only; the calling test goes on.
    ASSERT_EQ(read->firstFrame, written->firstFrame) << "the frame range changed";
    ASSERT_EQ(read->endFrame, written->endFrame) << "the frame range changed";
    ASSERT_EQ(read->flags, written->flags) << "the body flags changed";
    EXPECT_EQ(read->timeStep, written->timeStep) << "the time step changed";
    ASSERT_EQ(read->harmonicCount, written->harmonicCount) << "the harmonic count changed";
    EXPECT_EQ(read->linkId, written->linkId) << "the first body word changed";
    EXPECT_EQ(read->originId, written->originId) << "the second body word changed";
    EXPECT_EQ(read->analysisValue, written->analysisValue) << "the third body word changed";
    // Without the flag the id is not compared.
    if (idFlag != 0) {
        EXPECT_EQ(read->id, written->id) << "the body id of an undo body changed";
    }
    EXPECT_EQ(read->inharmonicity, written->inharmonicity) << "the inharmonicity changed";
    const int32_t frames = NoteDataFrameCount(written);
    const int32_t pitchFrames = NoteDataPitchFrameCount(written);
    // A percussion body has one value per curve, and that must come back exactly even when the
    // flags ask for coded curves.
    const bool codedCurves = (flagsWord & kNoteDataCodedCurves) != 0 && !NoteDataIsPercussion(written);
    ExpectCurve(read->pitch, written->pitch, pitchFrames, codedCurves, "the fundamental");
    // With no second curve stored, the reader has to fill it from the fundamental. It is compared
    // with the pitch that was read, not the one written, because coding may have moved that pitch
    // by a step.
    const float* formant = (flagsWord & kNoteDataNoFormantCurve) != 0 ? read->pitch : written->formant;
    ExpectCurve(read->formant, formant, pitchFrames, false, "the second curve");
    for (uint32_t k = 0; k < written->harmonicCount; ++k) {
        SCOPED_TRACE("harmonic " + std::to_string(k));
        ASSERT_EQ(read->layerCounts[k], written->layerCounts[k]) << "a layer count changed";
        const DLHarmonicData* a = read->harmonics[k];
        const DLHarmonicData* b = written->harmonics[k];
        EXPECT_EQ(a->harmonicNumber, b->harmonicNumber) << "a harmonic number changed";
        for (uint32_t l = 0; l < written->layerCounts[k]; ++l) {
            const size_t row = size_t{l} * frames;
            const uint16_t m = *std::max_element(b->amplitude + row, b->amplitude + row + frames);
            // For a row whose largest value is 17000 this allows 2 * 17000 / 255 + 1 = 134 in
            // whole numbers. The extra 1 leaves room for rounding when the largest value is small.
            const int32_t slack = (flagsWord & kNoteDataCodedAmplitudes) != 0 ? 2 * m / 255 + 1 : 0;
            for (int32_t t = 0; t < frames; ++t) {
                ASSERT_LE(std::abs(int32_t{a->amplitude[row + t]} - int32_t{b->amplitude[row + t]}), slack)
                    << "layer " << l << " amplitude at " << t << " moved beyond its coding step";
                // Phases and pans have no slack under any flags word: coded pans too must come
                // back exactly.
                ASSERT_EQ(a->phase[row + t], b->phase[row + t]) << "layer " << l << " phase at " << t << " changed";
                ASSERT_EQ(a->pan[row + t], b->pan[row + t]) << "layer " << l << " pan at " << t << " changed";
            }
            ExpectCurve(a->frequency + size_t{l} * pitchFrames, b->frequency + size_t{l} * pitchFrames, pitchFrames,
                        codedCurves, "a layer frequency");
        }
    }
}

// One way of storing a body. The same word must go to the writer and the reader, since the rows'
// layout depends on it; the name only labels failures.
struct FlagsRow {
    const char* name;
    int32_t flagsWord;
};

const FlagsRow kFlagsRows[] = {
    {"as this program writes (228)", kNoteDataFlagsWord},
    {"every row coded", kNoteDataFlagsWord | kNoteDataCodedCurves | kNoteDataCodedAmplitudes | kNoteDataCodedPans},
    {"every optional field stored (0)", 0},
    {"no second curve, phases one by one", kNoteDataFlagsWord | kNoteDataNoFormantCurve | kNoteDataPhasesByValue},
};

}  // namespace

// Four flags words, pitched and percussion, with and without the id give 16 combinations for each
// buffer size.
TEST(NoteBodyRecord, ReadsBackWhatWasWrittenUnderEveryFlagsWord) {
    for (const FlagsRow& flags : kFlagsRows) {
        for (bool percussion : {false, true}) {
            for (int32_t idFlag : {0, 1}) {
                for (uint32_t bufferSize : kRecordBufferSizes) {
                    SCOPED_TRACE(std::string(flags.name) + (percussion ? ", percussion" : ", pitched") +
                                 ", id flag " + std::to_string(idFlag) + ", buffer " + std::to_string(bufferSize));
                    // Four harmonics with seven layers in all; the second has three, which brings
                    // in the silent layer. 150 frames are enough to take in the silence at 20 and
                    // the flat run at 30.
                    OwnedBody written = MakeTestBody(150, {1, 3, 2, 1}, percussion);
                    // Two records back to back: the reader must stop exactly at the end of the first.
                    const std::vector<uint8_t> bytes = WriteRecordFile("body.bin", bufferSize, [&](FILE* file) {
                        EXPECT_EQ(WriteNoteData(file, written.get(), flags.flagsWord, idFlag), 1);
                        EXPECT_EQ(WriteNoteData(file, written.get(), flags.flagsWord, idFlag), 1);
                    });
                    OwnedBody first = NewZeroedBody();
                    OwnedBody second = NewZeroedBody();
                    const int64_t left = ReadRecordFile("body.bin", bytes, bufferSize, [&](FILE* file) {
                        // The ASSERTs return from the lambda only. If the first read fails the
                        // second is skipped, since its starting position would mean nothing.
                        ASSERT_EQ(ReadNoteData(file, first.get(), kNoteRecordVersion, flags.flagsWord, idFlag, 0), 1);
                        ASSERT_EQ(ReadNoteData(file, second.get(), kNoteRecordVersion, flags.flagsWord, idFlag, 0), 1);
                    });
                    // Bytes left over would mean that a read stopped early.
                    EXPECT_EQ(left, 0) << "the two records were not read exactly";
                    ExpectBodiesMatch(first.get(), written.get(), flags.flagsWord, idFlag);
                    ExpectBodiesMatch(second.get(), written.get(), flags.flagsWord, idFlag);
                    EXPECT_EQ(first->renderCache, nullptr) << "a read body must start without render caches";
                }
            }
        }
    }
}

TEST(NoteBodyRecord, PercussionBodyStoresOneCurveValueAndOneFrequencyPerLayer) {
    // The two bodies differ only in being percussion, so the difference in file size comes from
    // the curves and the frequency rows.
    OwnedBody pitched = MakeTestBody(40, {2}, false);
    OwnedBody percussion = MakeTestBody(40, {2}, true);
    const auto pitchedBytes = WriteRecordFile("pitched.bin", 0, [&](FILE* file) {
        WriteNoteData(file, pitched.get(), kNoteDataFlagsWord, 0);
    });
    const auto percussionBytes = WriteRecordFile("percussion.bin", 0, [&](FILE* file) {
        WriteNoteData(file, percussion.get(), kNoteDataFlagsWord, 0);
    });
    // The pitched body stores 39 more values in each curve and in each of its two frequency rows.
    EXPECT_EQ(pitchedBytes.size() - percussionBytes.size(), size_t{39 * 4 * (1 + 1 + 2)})
        << "a percussion body must keep one value per curve and per layer frequency row";
}

TEST(NoteBodyRecord, NullBodyIsASingleZeroAndReadsBackEmpty) {
    for (uint32_t bufferSize : kRecordBufferSizes) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize));
        const auto bytes = WriteRecordFile("null.bin", bufferSize, [](FILE* file) {
            EXPECT_EQ(WriteNoteData(file, nullptr, kNoteDataFlagsWord, 0), 1);
        });
        EXPECT_EQ(bytes, ByteBuilder().I32(0).bytes) << "a missing body must be stored as the i32 0";
        OwnedBody read = NewZeroedBody();
        ReadRecordFile("null.bin", bytes, bufferSize, [&](FILE* file) {
            EXPECT_EQ(ReadNoteData(file, read.get(), kNoteRecordVersion, kNoteDataFlagsWord, 0, 0), 1);
        });
        // The body started with firstFrame 0, so -1 can only have come from the reader.
        EXPECT_EQ(read->firstFrame, -1) << "a missing body must read back marked empty";
    }
}

TEST(NoteBodyRecord, HarmonicRowsOfMoreFramesThanTheBodyAreReadWholeAndCut) {
    // A record of 4 frames, one harmonic of one layer whose rows store 6 frames: the reader keeps 4
    // values of each row, reads past the other 2 and still finds the fields after the rows.
    const float fundamental[4] = {100.0f, 100.0f, 100.0f, 100.0f};
    // Each value in the row differs from its neighbours, so a reader that kept the wrong four of
    // the six would be caught.
    const uint16_t amplitudes[6] = {1000, 1001, 1002, 1003, 1004, 1005};
    // Pans are stored for the 4 frames of the body, while amplitudes, phases and frequencies are
    // stored for 6.
    const int16_t pans[4] = {0, -1, -2, -3};
    const float frequencies[6] = {100.0f, 101.0f, 102.0f, 103.0f, 104.0f, 105.0f};
    const int32_t codedFlags = kNoteDataFlagsWord | kNoteDataCodedCurves | kNoteDataCodedAmplitudes | kNoteDataCodedPans;
    // Raw and coded rows are both tried, because the surplus frames must be passed over in either
    // form.
    for (int32_t flagsWord : {kNoteDataFlagsWord, codedFlags}) {
        const bool coded = flagsWord == codedFlags;
        const auto bytes = WriteRecordFile("cut.bin", 0, [&](FILE* file) {
            // The record is put together field by field because WriteNoteData takes a body, and a
            // body has one frame count for its own range and its rows.
            WriteInt32(file, 672);
            WriteInt32(file, 0);
            WriteInt32(file, 4);
            WriteFileByte(file, 1);  // one harmonic of one layer
            WriteFileByte(file, 1);
            WriteUInt16(file, 0);
            WriteFloat32(file, 0.01f);
            WriteFileByte(file, 1);
            WritePitchCurve(file, fundamental, 4, flagsWord);
            // The second curve is written as plain floats in both runs; no coding flag applies to
            // it.
            for (int t = 0; t < 4; ++t) WriteFloat32(file, 150.0f);
            WriteFileByte(file, 0);
            // 11 must come back as linkId and 33 as analysisValue. originId, 99, is written last,
            // behind the rows.
            WriteInt32(file, 11);
            WriteInt32(file, 33);
            WriteFileByte(file, 0);
            WriteInt32(file, 6);  // stored frames
            // A byte 1 goes ahead of each of the four rows: amplitudes, phases, pans and
            // frequencies.
            WriteFileByte(file, 1);
            if (coded) {
                WriteAmplitudeRow(file, amplitudes, 6);
            } else {
                for (uint16_t a : amplitudes) WriteUInt16(file, a);
            }
            WriteFileByte(file, 1);
            // 500 to 505; only 500 to 503 may reach the body. Phases are plain 32-bit words in
            // both runs.
            for (int t = 0; t < 6; ++t) WriteInt32(file, 500 + t);
            WriteFileByte(file, 1);
            if (coded) {
                WritePanRow(file, pans, 4);
            } else {
                // The cast keeps the bits of a negative pan: -1 is stored as 65535 and becomes -1
                // again when read as a signed value.
                for (int16_t p : pans) WriteUInt16(file, static_cast<uint16_t>(p));
            }
            WriteFileByte(file, 1);
            WritePitchCurve(file, frequencies, 6, flagsWord);
            WriteFloat32(file, 0.25f);
            WriteInt32(file, 99);
        });
        for (uint32_t bufferSize : kRecordBufferSizes) {
            SCOPED_TRACE(std::string(coded ? "coded" : "raw") + " rows, buffer " + std::to_string(bufferSize));
            OwnedBody read = NewZeroedBody();
            const int64_t left = ReadRecordFile("cut.bin", bytes, bufferSize, [&](FILE* file) {
                ASSERT_EQ(ReadNoteData(file, read.get(), kNoteRecordVersion, flagsWord, 0, 0), 1);
            });
            // Even with nothing left, a reader that lost its place inside the rows would hand back
            // wrong values for the inharmonicity and originId, which is why they are checked as
            // well.
            EXPECT_EQ(left, 0) << "the surplus stored frames were not read past";
            const DLHarmonicData* harmonic = read->harmonics[0];
            for (int t = 0; t < 4; ++t) {
                // The 8 is the slack of ExpectBodiesMatch for this row: 2 * 1005 / 255 + 1 in
                // whole numbers. The largest value is 1005 and not 1003, because the row was coded
                // with all six frames.
                EXPECT_LE(std::abs(int32_t{harmonic->amplitude[t]} - (1000 + t)), coded ? 8 : 0);
                EXPECT_EQ(harmonic->phase[t], uint32_t(500 + t));
                EXPECT_EQ(harmonic->pan[t], -t);
                // The tolerance grows with the value, as curve steps are relative. Raw rows are
                // held to the same limit.
                EXPECT_NEAR(harmonic->frequency[t], 100.0f + t, (100.0f + t) * kCurveStepRatio);
            }
            EXPECT_EQ(read->inharmonicity, 0.25f) << "the fields after the long rows were misread";
            EXPECT_EQ(read->originId, 99u);
            EXPECT_EQ(read->linkId, 11u);
            EXPECT_EQ(read->analysisValue, 33u);
        }
    }
}

TEST(NoteBodyRecord, MoreThan48HarmonicsAreRefused) {
    // Each record ends right after its harmonic count of 49, one more than a body can hold, so
    // there are no rows for the reader to go on with. Each row is read with its own version
    // because the header's layout differs.
    struct Row { int32_t version; std::vector<uint8_t> bytes; };
    const Row rows[] = {
        {kNoteRecordVersion, ByteBuilder().I32(672).I32(0).I32(4).U8(49).bytes},
        {60, ByteBuilder().I32(672).I32(0).I32(4).U8(1).U8(49).bytes},  // one layer count for all harmonics
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("version " + std::to_string(row.version));
        OwnedBody read = NewZeroedBody();
        ReadRecordFile("wide.bin", row.bytes, 0, [&](FILE* file) {
            EXPECT_EQ(ReadNoteData(file, read.get(), row.version, kNoteDataFlagsWord, 0, 0), 0)
                << "a body of 49 harmonics was accepted";
        });
        // Still null as in the zeroed body, so no curve storage stays with a refused one.
        EXPECT_EQ(read->pitch, nullptr) << "a refused body must be left empty";
    }
}

TEST(NoteLayerId, IsOneWordAndFoldsTheOldPairs) {
    // Stored 2 is read as 1 and stored 5 as 4; every other id in the rows, 65535 included, comes
    // back unchanged.
    struct Row { uint16_t stored; uint16_t read; };
    const Row rows[] = {{3, 3}, {1, 1}, {2, 1}, {4, 4}, {5, 4}, {65535, 65535}};
    for (const Row& row : rows) {
        SCOPED_TRACE("layer " + std::to_string(row.stored));
        // Only the id of the first entry is filled in, and only that is stored: the whole record
        // is two bytes.
        NoteLayerEntry assignment[kNoteLayerEntryCount] = {};
        assignment[0].layerId = row.stored;
        const auto bytes = WriteRecordFile("layer.bin", 0, [&](FILE* file) { WriteNoteLayerId(file, assignment); });
        EXPECT_EQ(bytes, ByteBuilder().U16(row.stored).bytes);
        // Nothing is set here, so the values checked below, in the first entry and in the rest,
        // have to come from the reader.
        NoteLayerEntry read[kNoteLayerEntryCount];
        ReadRecordFile("layer.bin", bytes, 0, [&](FILE* file) { ReadNoteLayerAssignment(file, nullptr, read, 121); });
        EXPECT_EQ(read[0].layerId, row.read) << "the layer id was not folded as old files need";
        EXPECT_EQ(read[0].value, 5);
        // The score field holds the bits of a float in an integer word, so it is reinterpreted and
        // not converted.
        EXPECT_EQ(std::bit_cast<float>(read[0].score), 1.0f) << "the first entry must weigh 1.0";
        for (uint32_t e = 1; e < kNoteLayerEntryCount; ++e) EXPECT_EQ(read[e].layerId, 65535);
    }
}

namespace {

// An entry owning its slots, as the effect engine makes them.
EffectEntry MakeEntry(EffectKey key, std::vector<float> values, float start, float end) {
    // Times and band are set for every kind of list, though only track lists store the times; the
    // test relies on that to see them dropped elsewhere.
    EffectEntry entry{};
    entry.key = key;
    EXPECT_TRUE(EffectEntryAllocSlots(&entry, static_cast<uint32_t>(values.size()), 0));
    // Sets the current and the base value alike, matching what the reader must produce for both.
    for (size_t k = 0; k < values.size(); ++k) entry.currentSlots[k].value = entry.baseSlots[k].value = values[k];
    entry.start = start;
    entry.end = end;
    entry.bandTop = 9100;
    entry.bandBottom = -2;
    return entry;
}

}  // namespace

TEST(EffectListRecord, EveryKindReadsBackItsEntriesEnvelopesAndLayers) {
    for (int32_t kind : {kEffectListOfNoteBody, kEffectListOfTrack, kEffectListOfLayer, kEffectListOfGroup}) {
        for (uint32_t bufferSize : kRecordBufferSizes) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", buffer " + std::to_string(bufferSize));
            EffectEntry* entries = nullptr;
            LayerIdList* companions = nullptr;
            uint16_t count = 0;
            uint16_t capacity = 0;
            // One call makes room for three entries and their companions, which are then filled by
            // index; count stays 0 until all are complete.
            ASSERT_TRUE(EffectListReserve(&entries, &companions, 0, &capacity, 3));
            // The 0x55 sits above the low 32 bits, so a key cut to 32 bits would not compare
            // equal. Each entry needs at least as many values as DLEffectValueCount gives for its
            // type, because the comparison below indexes the slots up to that number.
            entries[0] = MakeEntry(0 | (uint64_t{0x55} << 32), {2.0f, -3.0f}, 1.0f, 2.5f);
            entries[1] = MakeEntry(15, {7.0f, 1.0f}, -1.0f, -1.0f);
            entries[2] = MakeEntry(40, {0.75f}, 0.5f, 0.75f);
            // The envelope hangs on the second slot of the second entry, so one that is attached
            // to the wrong slot or entry is found.
            ASSERT_TRUE(EffectEnvelopeReserve(&entries[1].currentSlots[1].envelope, 3));
            EffectEnvelope* envelope = entries[1].currentSlots[1].envelope;
            envelope->count = 3;
            envelope->points[0] = {0.0f, 1.0f};
            envelope->points[1] = {0.5f, -2.0f};
            envelope->points[2] = {999999.0f, -2.0f};
            envelope->scale = 1.5f;
            // Four bytes for two ids. From here on the block belongs to the list and goes with it
            // in FreeOwnedEffectList.
            envelope->noteIds = static_cast<uint16_t*>(std::malloc(4));
            envelope->noteIds[0] = 12;
            envelope->noteIds[1] = 13;
            envelope->noteIdCount = 2;
            companions[1].layerIds = static_cast<uint16_t*>(std::malloc(6));  // acts on layers 1, 3, 8
            companions[1].layerIds[0] = 1;
            companions[1].layerIds[1] = 3;
            companions[1].layerIds[2] = 8;
            companions[1].count = 3;
            // A block with count 0 stands for no layer, while the null pointer left in
            // companions[0] stands for every layer. The two must stay distinct through the file.
            companions[2].layerIds = static_cast<uint16_t*>(std::malloc(2));  // acts on no layer
            companions[2].count = 0;
            count = 3;

            const auto bytes = WriteRecordFile("list.bin", bufferSize, [&](FILE* file) {
                // Only track lists store companions, so the other kinds are written without them
                // although the list in memory has some.
                EXPECT_EQ(WriteEffectList(file, entries, kind == kEffectListOfTrack ? companions : nullptr, &count, kind), 1);
            });
            // The reader starts with no storage at all and makes the entries, and for a track the
            // companions, itself.
            EffectEntry* read = nullptr;
            LayerIdList* readCompanions = nullptr;
            uint16_t readCount = 0;
            uint16_t readCapacity = 0;
            const int64_t left = ReadRecordFile("list.bin", bytes, bufferSize, [&](FILE* file) {
                EXPECT_NE(ReadEffectList(file, &read, &readCompanions, &readCount, &readCapacity, kind, kNoteRecordVersion),
                          nullptr);
            });
            // Checked for each kind, since the kinds store different fields and a field too many
            // or too few would leave the position wrong.
            EXPECT_EQ(left, 0) << "the list was not read exactly";
            ASSERT_EQ(readCount, 3);
            for (uint32_t i = 0; i < 3; ++i) {
                SCOPED_TRACE("entry " + std::to_string(i));
                EXPECT_EQ(read[i].key, entries[i].key);
                for (uint32_t k = 0; k < DLEffectValueCount(EffectKeyType(entries[i].key)); ++k) {
                    EXPECT_EQ(read[i].currentSlots[k].value, entries[i].currentSlots[k].value);
                    // Only one value is stored per slot, so the base is compared with the current
                    // value that was written.
                    EXPECT_EQ(read[i].baseSlots[k].value, entries[i].currentSlots[k].value)
                        << "the base constants must start equal to the stored ones";
                }
                // Scaling by 512, a power of two, loses nothing in a binary float: 9100 / 512 is
                // 17.7734375 and gives 9100 again. Exact equality is therefore the right check.
                EXPECT_EQ(read[i].bandTop, entries[i].bandTop) << "the band did not survive its 1/512 round trip";
                EXPECT_EQ(read[i].bandBottom, entries[i].bandBottom);
                // In the other kinds even the first entry's times, 1.0 and 2.5, must read back as
                // -1.
                const bool timed = kind == kEffectListOfTrack;
                EXPECT_EQ(read[i].start, timed ? entries[i].start : -1.0f) << "only track entries keep times";
                EXPECT_EQ(read[i].end, timed ? entries[i].end : -1.0f);
            }
            const EffectEnvelope* readEnvelope = read[1].currentSlots[1].envelope;
            ASSERT_NE(readEnvelope, nullptr) << "the envelope was lost";
            ASSERT_EQ(readEnvelope->count, 3u);
            EXPECT_EQ(readEnvelope->points[1].time, 0.5f);
            EXPECT_EQ(readEnvelope->points[1].value, -2.0f);
            EXPECT_EQ(readEnvelope->points[2].time, 999999.0f);
            EXPECT_EQ(readEnvelope->scale, 1.5f);
            ASSERT_EQ(readEnvelope->noteIdCount, 2);
            EXPECT_EQ(readEnvelope->noteIds[1], 13);
            // Looks at an entry that had no envelope, so one given to every slot would be noticed.
            EXPECT_EQ(read[0].currentSlots[0].envelope, nullptr) << "a plain constant gained an envelope";
            if (kind == kEffectListOfTrack) {
                ASSERT_NE(readCompanions, nullptr);
                EXPECT_EQ(readCompanions[0].layerIds, nullptr) << "an entry for every layer must stay so";
                ASSERT_EQ(readCompanions[1].count, 3);
                EXPECT_EQ(readCompanions[1].layerIds[2], 8);
                // The pointer, not the count, tells no layer from every layer, as both have a
                // count of 0.
                EXPECT_NE(readCompanions[2].layerIds, nullptr) << "an entry for no layer became one for all";
                EXPECT_EQ(readCompanions[2].count, 0);
            } else {
                EXPECT_EQ(readCompanions, nullptr) << "a list without companions grew some";
            }
            // Both lists are made anew for every kind and buffer size, so both are released before
            // the next round.
            FreeOwnedEffectList(&read, &readCompanions, &readCount, &readCapacity);
            FreeOwnedEffectList(&entries, &companions, &count, &capacity);
        }
    }
}

TEST(EffectListRecord, RefusedListsLeaveNothingBehind) {
    struct Row {
        const char* name;
        int32_t kind;
        // Says whether the reader is given somewhere to put companions; if not, it gets a null
        // pointer.
        bool companionStorage;
        std::vector<uint8_t> bytes;
    };
    // The second entry of each list is the one refused; the first reads fine and must be released too.
    const std::vector<uint8_t> goodEntry = ByteBuilder().I64(3).U8(1).F32(1.0f).I32(0).F32(1.0f).F32(2.0f).bytes;
    // Unlike the plain entry it has a companion flag, a count of one and layer 5 after the
    // envelope size, then the times 0 and 1 ahead of the band.
    const std::vector<uint8_t> goodTrackEntry =
        ByteBuilder().I64(3).U8(1).F32(1.0f).I32(0).U16(1).U16(1).U16(5).F32(0.0f).F32(1.0f).F32(1.0f).F32(2.0f).bytes;
    // The first three records announce two entries and break off at the value to be refused. The
    // last has a single, well-formed entry: it is refused because the caller gives no storage for
    // its companions.
    const Row rows[] = {
        {"four value slots", kEffectListOfLayer, false,
         ByteBuilder().U8(2).Append(goodEntry).I64(3).U8(4).bytes},
        {"an envelope over the limit", kEffectListOfGroup, false,
         ByteBuilder().U8(2).Append(goodEntry).I64(3).U8(1).F32(1.0f).I32(1440001).bytes},
        {"a companion flag of 2", kEffectListOfTrack, true,
         ByteBuilder().U8(2).Append(goodTrackEntry).I64(3).U8(1).F32(1.0f).I32(0).U16(2).bytes},
        {"a track list without companion storage", kEffectListOfTrack, false,
         ByteBuilder().U8(1).Append(goodTrackEntry).bytes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EffectEntry* entries = nullptr;
        LayerIdList* companions = nullptr;
        uint16_t count = 0;
        uint16_t capacity = 0;
        ReadRecordFile("refused.bin", row.bytes, 0, [&](FILE* file) {
            EXPECT_EQ(ReadEffectList(file, &entries, row.companionStorage ? &companions : nullptr, &count, &capacity,
                                     row.kind, kNoteRecordVersion),
                      nullptr)
                << "a list that cannot be held was accepted";
        });
        // After a refusal the count is a marker and not a number of entries, so a caller must test
        // for it before looping over the list.
        EXPECT_EQ(count, kEffectListReadFailed) << "a refused list must say so in its count";
        EXPECT_EQ(entries, nullptr) << "a refused list kept entries behind a count that does not describe them";
        EXPECT_EQ(companions, nullptr);
        EXPECT_EQ(capacity, 0);
    }
}

TEST(EffectListRecord, MoreThan255EntriesAreStoredAsAnEmptyList) {
    // Zeroed entries will do, since not one of them may reach the file.
    EffectEntry entries[256] = {};
    const uint16_t count = 256;
    const auto bytes = WriteRecordFile("full.bin", 0, [&](FILE* file) {
        WriteEffectList(file, entries, nullptr, &count, kEffectListOfNoteBody);
    });
    // Cutting 256 to a byte would give 0 as well, but with 256 entries behind it. Comparing the
    // whole file shows that the entries are left out too.
    EXPECT_EQ(bytes, ByteBuilder().U8(0).bytes) << "a count that does not fit its byte must be stored as 0";
}
