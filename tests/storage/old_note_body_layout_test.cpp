// Note bodies of older files, made by hand byte by byte: below version 61 (one layer count for all
// harmonics, old phases, no kind byte, one frequency row), below 53 (frequencies from the model), below
// 76 (a pan row for the whole body, the percussion layer rule) and below 101 (layer assignment, body
// words and the effect list inside the record, old effect numbering).
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_data_record.h"
#include "record_file_fixture.h"

namespace {

// Flags word of the old files below: no frame pairs, no legacy block, no byte before harmonic numbers.
constexpr int32_t kOldFlagsWord = 4 | 32 | 64;

void LayerAssignmentEntry(ByteBuilder& out, uint16_t id, uint8_t low, uint8_t high, float weight) {
    out.U16(id).U8(low).U8(high).F32(weight);
}

// Versions 52 and 54: 3 frames, one harmonic of two layers.
std::vector<uint8_t> Version5xBody(int32_t version) {
    ByteBuilder out;
    out.I32(672).I32(0).I32(3);
    out.U8(2).U8(1);                              // one layer count for all harmonics, then one harmonic
    out.F32(200).F32(201).F32(202);               // fundamental, no kind byte
    out.F32(300).F32(301).F32(302);               // second curve
    LayerAssignmentEntry(out, 2, 7, 0, 0.5f);     // layer 2 folds into 1
    for (int e = 1; e < 8; ++e) LayerAssignmentEntry(out, 65535, 0, 0, 0.0f);
    out.U16(9);                                   // flags: reverb bit 3, harmony bit 0
    out.U8(0).I32(21);                            // body words
    out.F32(0.0f);                                // conversion value: none asked
    out.U8(1).I32(7).F32(0.25f).F32(0.0f).I32(0); // one old entry of type 7 (today's 9, negated)
    out.U8(0x10).U8(0x20).U8(0xF0);               // the body's pan row in 1/256
    out.I32(3).U8(1);                             // stored frames, harmonic number
    out.U16(10).U16(20).U16(30).U16(40).U16(50).U16(60);
    out.U8(1);                                    // old phases, a u16 each
    out.U16(10430).U16(0).U16(20860).U16(0).U16(0).U16(0);
    if (version >= 53) out.U8(1).F32(200.5f).F32(201.5f).F32(202.5f);  // the first layer's frequencies
    if (version == 54) out.U8(1).U8(9).U8(9).U8(9);                     // a byte and dropped frame bytes
    out.F32(0.001f);                              // inharmonicity
    return out.bytes;
}

uint32_t OldPhase(uint32_t value) {
    uint32_t pair = 0;
    DLPackPhasePair(&pair, value / 10430.219, value / 10430.219);
    return pair;
}

void CheckVersion5x(const DLNoteData* body, int32_t version) {
    EXPECT_EQ(body->endFrame - body->firstFrame, 3);
    EXPECT_EQ(body->layerCounts[0], 2) << "the shared layer count was not given to the harmonics";
    EXPECT_EQ(body->layerCounts[47], 2);
    EXPECT_EQ(body->flags, 9);
    EXPECT_EQ(body->formant[2], 302.0f) << "the second curve was misread";
    EXPECT_EQ(body->layerBlock[0].layerId, 1) << "the old layer id 2 must fold into 1";
    EXPECT_EQ(body->layerBlock[0].value, 7);
    EXPECT_EQ(std::bit_cast<float>(body->layerBlock[0].score), 0.5f);
    EXPECT_EQ(body->linkId, 21u);
    EXPECT_EQ(body->originId, 0xFFFFFFFFu) << "a file without the second body word must give -1";
    ASSERT_EQ(body->effectCount, 3) << "the stored entry and the two settings of the flags word were expected";
    EXPECT_EQ(EffectKeyType(body->effects[0].key), 9u) << "old type 7 is today's 9";
    EXPECT_EQ(body->effects[0].currentSlots[0].value, -0.25f) << "a type that becomes 9 has its value negated";
    EXPECT_EQ(EffectKeyType(body->effects[1].key), 8u) << "the reverb bits did not become an entry";
    EXPECT_FLOAT_EQ(body->effects[1].currentSlots[0].value, 0.16f);
    EXPECT_EQ(body->effects[1].currentSlots[1].value, 3.0f);
    EXPECT_EQ(EffectKeyType(body->effects[2].key), 0u) << "the harmony bits did not become an entry";
    EXPECT_EQ(body->effects[2].currentSlots[0].value, 5.0f);
    EXPECT_EQ(body->effects[2].currentSlots[1].value, -1.0f);
    EXPECT_EQ(body->effects[2].bandTop, 9073);
    const DLHarmonicData* harmonic = body->harmonics[0];
    EXPECT_EQ(harmonic->amplitude[5], 60);
    EXPECT_EQ(harmonic->phase[0], OldPhase(10430)) << "an old phase was not packed as a pair";
    EXPECT_EQ(harmonic->phase[2], OldPhase(20860));
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(harmonic->pan[l * 3 + 0], 4096) << "the body's pan row was not given to layer " << l;
        EXPECT_EQ(harmonic->pan[l * 3 + 2], -4096);
    }
    if (version >= 53) {
        EXPECT_EQ(harmonic->frequency[1], 201.5f);
        EXPECT_EQ(harmonic->frequency[3 + 1], 0.0f) << "only the first layer's frequencies are stored";
    } else {
        const float model = DLHarmonicFrequency(kPartialHarmonic, 1.0f, 0.001f, 201.0f);
        EXPECT_EQ(harmonic->frequency[1], model) << "frequencies of the oldest files follow the model";
        EXPECT_EQ(harmonic->frequency[3 + 1], model);
    }
}

// Version 75: a percussion body of 5 frames, two harmonics of one layer.
std::vector<uint8_t> Version75Body() {
    ByteBuilder out;
    out.I32(672).I32(0).I32(5);
    out.U8(2).U8(1).U8(1);
    out.U16(0x8010);                              // percussion; bit 4 is dropped by files before 92
    out.U8(2).F32(3500.0f);                       // percussion curve: one value
    out.F32(3400.0f);                             // second curve: one value
    LayerAssignmentEntry(out, 65535, 0, 0, 1.0f);
    LayerAssignmentEntry(out, 65535, 0, 0, 0.0f);
    for (int e = 2; e < 8; ++e) LayerAssignmentEntry(out, 5, 0, 0, 0.0f);
    out.U16(0x8A00);                              // percussion, bit 11 (dropped), harmony bit 9
    out.U8(0).I32(5);
    out.U8(0);                                    // no stored entries
    out.U16(500).U16(0x8000).U8(3).U16(static_cast<uint16_t>(-500));  // pan row with a run
    for (int k = 0; k < 2; ++k) {
        out.I32(5).U8(0);
        for (int t = 0; t < 5; ++t) out.U16(100 * (k + 1) + t);
        out.U8(2).I32(0x00010002);                // one phase pair for the whole row
        out.U8(2).F32(3500.0f * (k + 1));         // percussion frequency: one value
    }
    out.F32(0.0f);
    return out.bytes;
}

void CheckVersion75(const DLNoteData* body, int32_t) {
    EXPECT_EQ(body->flags, static_cast<int16_t>(0x8200)) << "the old flags were not masked";
    EXPECT_EQ(NoteDataPitchFrameCount(body), 1);
    EXPECT_EQ(body->pitch[0], 3500.0f);
    EXPECT_EQ(body->formant[0], 3400.0f);
    EXPECT_EQ(body->layerBlock[0].layerId, 20) << "an unassigned high percussion body belongs to layer 20";
    EXPECT_EQ(body->layerBlock[1].layerId, 20);
    EXPECT_EQ(body->layerBlock[2].layerId, 4) << "layer 5 folds into 4";
    ASSERT_EQ(body->effectCount, 1);
    EXPECT_EQ(EffectKeyType(body->effects[0].key), 0u);
    EXPECT_EQ(body->effects[0].currentSlots[0].value, 3.0f) << "harmony setting 2 gives 3 and -3";
    EXPECT_EQ(body->effects[0].currentSlots[1].value, -3.0f);
    for (int k = 0; k < 2; ++k) {
        const DLHarmonicData* harmonic = body->harmonics[k];
        EXPECT_EQ(harmonic->amplitude[4], 100 * (k + 1) + 4);
        EXPECT_EQ(harmonic->phase[3], 0x00010002u) << "a single phase must fill the row";
        EXPECT_EQ(harmonic->frequency[0], 3500.0f * (k + 1));
        EXPECT_EQ(std::vector<int16_t>(harmonic->pan, harmonic->pan + 5), (std::vector<int16_t>{500, 500, 500, 500, -500}))
            << "the run-coded body pan row was not given to harmonic " << k;
    }
}

// Version 100: 4 frames, one harmonic of one layer, with the body id (undo form).
std::vector<uint8_t> Version100Body() {
    ByteBuilder out;
    out.I32(672).I32(2).I32(6);
    out.U8(1).U8(1);
    out.U16(0);
    out.U8(1).F32(440).F32(440).F32(440).F32(440);
    out.F32(441).F32(441).F32(441).F32(441);
    LayerAssignmentEntry(out, 5, 1, 2, 0.75f);
    for (int e = 1; e < 8; ++e) LayerAssignmentEntry(out, 1, 0, 0, 0.0f);
    out.U16(0x0041);
    out.U8(0).I32(8).I32(1234).I32(66).U8(0);        // body words with id, third word and marker
    out.U8(2);
    out.I32(2).F32(50.0f).F32(0.0f).I32(2);          // old type 2, selector 2: today's type 4
    out.I32(6).F32(0.5f).F32(9.0f).I32(3);           // old type 6 (today's 8), second value from the i32
    out.I32(4).U8(1);
    out.U16(1).U16(2).U16(3).U16(4);
    out.U8(1).I32(7).I32(8).I32(9).I32(10);
    out.U8(1).U16(0xFFFF).U16(0xFFFE).U16(0xFFFD).U16(0xFFFC);
    out.U8(1).F32(440).F32(440).F32(440).F32(440);
    out.F32(0.002f).I32(31);
    return out.bytes;
}

void CheckVersion100(const DLNoteData* body, int32_t) {
    EXPECT_EQ(body->firstFrame, 2);
    EXPECT_EQ(body->flags, 0x41) << "the flags word after the curves must count";
    EXPECT_EQ(body->id, 1234u) << "the body id of the undo form was not read";
    EXPECT_EQ(body->analysisValue, 66u);
    EXPECT_EQ(body->originId, 31u);
    EXPECT_EQ(body->layerBlock[0].layerId, 4);
    EXPECT_EQ(body->layerBlock[0].value, 0x0201);
    EXPECT_EQ(std::bit_cast<float>(body->layerBlock[0].score), 0.75f);
    ASSERT_EQ(body->effectCount, 2);
    EXPECT_EQ(EffectKeyType(body->effects[0].key), 4u) << "old type 2 with selector 2 is today's 4";
    EXPECT_EQ(body->effects[0].currentSlots[0].value, 50.0f) << "from version 88 the constant is kept";
    EXPECT_EQ(EffectKeyType(body->effects[1].key), 8u) << "old type 6 is today's 8";
    EXPECT_EQ(body->effects[1].currentSlots[1].value, 3.0f) << "the second value of old type 6 is the i32";
    EXPECT_EQ(body->effects[1].baseSlots[1].value, 3.0f);
    const DLHarmonicData* harmonic = body->harmonics[0];
    EXPECT_EQ(harmonic->phase[3], 10u);
    EXPECT_EQ(harmonic->pan[3], -4);
    EXPECT_EQ(harmonic->frequency[2], 440.0f);
}

struct OldBodyRow {
    const char* name;
    int32_t version;
    int32_t flagsWord;
    int32_t idFlag;
    std::vector<uint8_t> bytes;
    std::function<void(const DLNoteData*, int32_t)> check;
};

}  // namespace

TEST(OldNoteBodyLayouts, ReadIntoTodaysBody) {
    const OldBodyRow rows[] = {
        {"version 54", 54, kOldFlagsWord, 0, Version5xBody(54), CheckVersion5x},
        {"version 52", 52, kOldFlagsWord, 0, Version5xBody(52), CheckVersion5x},
        {"version 75", 75, kOldFlagsWord | 512, 0, Version75Body(), CheckVersion75},
        {"version 100", 100, kOldFlagsWord, 1, Version100Body(), CheckVersion100},
    };
    for (const OldBodyRow& row : rows) {
        for (uint32_t bufferSize : kRecordBufferSizes) {
            SCOPED_TRACE(std::string(row.name) + ", buffer " + std::to_string(bufferSize));
            OwnedBody body(new DLNoteData{});
            const int64_t left = ReadRecordFile("old.bin", row.bytes, bufferSize, [&](FILE* file) {
                ASSERT_EQ(ReadNoteData(file, body.get(), row.version, row.flagsWord, row.idFlag, 0), 1)
                    << "an old body was refused";
            });
            EXPECT_EQ(left, 0) << "the old record was not read exactly";
            EXPECT_TRUE(NoteDataLayoutIsValid(body.get())) << "the body read breaks the layout rules";
            row.check(body.get(), row.version);
        }
    }
}
