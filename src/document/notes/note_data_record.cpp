// The note-body record (see note_data_record.h). Sections: layout gates, the writer, the reader's
// steps in file order (head, curves, body words, the older arrangement of files below version 101,
// harmonics, tail), and the layer assignment. The reader never stores outside the arrays the body was
// given for its own frame and layer counts, whatever the counts stored in the file say, and makes or
// walks no more frames than the rest of the file can hold.
#include "document/notes/note_data_record.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "document/notes/note_data_convert_old.h"
#include "document/notes/note_record.h"
#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "document/effects/effect_list.h"
#include "document/effects/effect_list_record.h"
#include "document/notes/note_data_codings.h"
#include "platform/record_fields.h"

namespace {

// Layout gates: the first version with each field or arrangement.
constexpr int32_t kVersionStoredFrequencies = 53;  // per-harmonic frequency flag and rows
constexpr int32_t kVersionPackedPhases = 57;       // phase pairs instead of single old phase values
constexpr int32_t kVersionCurveKind = 58;          // a kind byte before the fundamental curve
constexpr int32_t kVersionLayerFrequencies = 60;   // a frequency row for every layer, not just the first
constexpr int32_t kVersionPerHarmonicLayers = 61;  // a layer count per harmonic
constexpr int32_t kVersionStoredFlags = 62;        // the flags word in the head
constexpr int32_t kVersionWidePanRow = 66;         // the old body-wide pan row in u16 values
constexpr int32_t kVersionNoConversionValue = 74;  // no f32 layer conversion value
constexpr int32_t kVersionLayerPans = 76;          // a pan flag and pan rows per harmonic
constexpr int32_t kVersionAmplitudeMarker = 77;    // the u8 after the body words
constexpr int32_t kVersionThirdWord = 86;
constexpr int32_t kVersionSecondWord = 87;
constexpr int32_t kVersionWholeFlags = 92;         // below: the flags lose bits 2, 4, 5, 11 and 12
constexpr int32_t kVersionNoEffectBits = 95;       // below: effect settings live in the flags word
constexpr int32_t kVersionBodyOnly = 101;          // effect list and layer assignment left the record
constexpr int32_t kVersionTimeStep = 108;
constexpr int32_t kFirstPercussionRuleVersion = 75;  // unassigned percussion entries get 19 or 20
constexpr int32_t kLastPercussionRuleVersion = 82;

constexpr uint16_t kOldFlagsMask = 0xE7CB;
constexpr uint16_t kPercussionBit = 0x8000;

constexpr uint32_t kCurveKindNone = 0;
constexpr uint32_t kCurveKindCurve = 1;
constexpr uint32_t kCurveKindPercussion = 2;

// Flags before the phase, pan and frequency rows of a harmonic.
constexpr uint32_t kRowsAbsent = 0;
constexpr uint32_t kRowsStored = 1;
constexpr uint32_t kRowsSingle = 2;  // one value per layer row (phases, percussion frequencies)

constexpr uint32_t kLegacyBlockFloats = 96;
// The densest any row of a body is stored: one run byte of the row codings covers 64 positions.
constexpr uint64_t kPositionsPerStoredByte = 64;
constexpr double kOldPhaseUnitsPerRadian = 10430.219;
constexpr uint16_t kUnassignedLayer = 65535;

// Whether rows stored rows of positions each can still lie in the rest of the file, at the densest
// coding. Asked before a body's arrays are made for its frames and before a harmonic's stored frames
// are walked: a frame range or a stored count from a damaged file would otherwise ask for gigabytes or
// walk billions of positions past the end of a file of a few hundred bytes.
bool RowsFit(FILE* file, uint64_t rows, uint64_t positions) {
    if (rows == 0 || positions == 0) return true;
    // rows is at most 48 x 254 layers and positions below 2^31, so the product cannot overflow.
    return StoredCountFits(file, (rows * positions + kPositionsPerStoredByte - 1) / kPositionsPerStoredByte, 1);
}

// Layer rows the body's stores hold for harmonics blocks with these layer counts (at least 1), as
// NoteDataAllocHarmonics makes them.
uint64_t StoreLayerRows(uint32_t harmonics, const uint8_t* layerCounts) {
    uint64_t rows = 0;
    for (uint32_t k = 0; k < std::max(harmonics, 1u); ++k) rows += layerCounts[k];
    return std::max<uint64_t>(rows, 1);
}

uint16_t FoldLayerId(uint16_t id) {
    if (id == 2) return 1;
    if (id == 5) return 4;
    return id;
}

// ---------------------------------------------------------------------------------------------------
// Writer

void WriteHarmonic(FieldWriter& out, const DLNoteData* body, uint32_t k, int32_t flagsWord) {
    const DLHarmonicData* harmonic = body->harmonics[k];
    const auto frames = static_cast<uint32_t>(NoteDataFrameCount(body));
    const auto pitchFrames = static_cast<uint32_t>(NoteDataPitchFrameCount(body));
    const uint32_t layers = body->layerCounts[k];
    if (harmonic == nullptr || frames == 0) {
        out.I32(0);
        return;
    }
    FILE* file = out.file;
    out.I32(static_cast<int32_t>(frames));
    if ((flagsWord & kNoteDataNoNumberByte) == 0) out.U8(0);
    out.U8(harmonic->harmonicNumber);
    for (uint32_t l = 0; l < layers; ++l) {
        const uint16_t* row = harmonic->amplitude + size_t{l} * frames;
        if ((flagsWord & kNoteDataCodedAmplitudes) != 0) {
            if (WriteAmplitudeRow(file, row, frames) == 0) out.failed = true;
        } else {
            out.Bytes(row, uint64_t{frames} * sizeof(uint16_t));
        }
    }
    if ((flagsWord & kNoteDataNoFramePairs) == 0) {
        for (uint32_t t = 0; t < frames; ++t) out.U32(0);
    }
    out.U8(kRowsStored);
    for (uint32_t l = 0; l < layers; ++l) {
        const uint32_t* row = harmonic->phase + size_t{l} * frames;
        if ((flagsWord & kNoteDataPhasesByValue) != 0) {
            for (uint32_t t = 0; t < frames; ++t) out.U32(row[t]);
        } else {
            out.Bytes(row, uint64_t{frames} * sizeof(uint32_t));
        }
    }
    out.U8(kRowsStored);
    for (uint32_t l = 0; l < layers; ++l) {
        const int16_t* row = harmonic->pan + size_t{l} * frames;
        if ((flagsWord & kNoteDataCodedPans) != 0) {
            if (WritePanRow(file, row, frames) == 0) out.failed = true;
        } else {
            out.Bytes(row, uint64_t{frames} * sizeof(int16_t));
        }
    }
    if (NoteDataIsPercussion(body)) {
        out.U8(kRowsSingle);
        for (uint32_t l = 0; l < layers; ++l) out.F32(harmonic->frequency[size_t{l} * pitchFrames]);
        return;
    }
    out.U8(kRowsStored);
    for (uint32_t l = 0; l < layers; ++l) {
        if (WritePitchCurve(file, harmonic->frequency + size_t{l} * pitchFrames, frames, flagsWord) == 0) {
            out.failed = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Reader

struct BodyReader {
    FILE* file;
    DLNoteData* body;
    int32_t version;
    int32_t flagsWord;
    int32_t idFlag;
    uint32_t frames = 0;       // F of the arrays made for the body
    uint32_t pitchFrames = 0;  // PF of the arrays made for the body
    bool percussion = false;
    float conversionValue = 0;  // files below version 74: non-zero asks for the old layer conversion
};

// Releases the slot arrays of a body's effect list as read from an old file (no envelopes there), so
// that a refused body leaves nothing behind, then empties the body.
int RefuseBody(DLNoteData* body) {
    if (body->effectCount == kEffectListReadFailed) body->effectCount = 0;
    for (uint32_t i = 0; i < body->effectCount && body->effects != nullptr; ++i) {
        std::free(body->effects[i].currentSlots);
        std::free(body->effects[i].baseSlots);
        body->effects[i].currentSlots = nullptr;
        body->effects[i].baseSlots = nullptr;
    }
    DLNoteDataDestroy(body);
    return 0;
}

void ReadCurves(BodyReader& r) {
    DLNoteData* body = r.body;
    uint32_t kind = kCurveKindCurve;
    if (r.version >= kVersionCurveKind) kind = ReadFieldByte(r.file);
    if (kind == kCurveKindCurve) {
        ReadPitchCurve(r.file, body->pitch, r.frames, r.flagsWord, r.percussion, r.pitchFrames);
    } else if (kind == kCurveKindPercussion) {
        const float value = ReadFloat32(r.file);
        std::fill(body->pitch, body->pitch + r.pitchFrames, value);
    }
    if ((r.flagsWord & kNoteDataNoFormantCurve) != 0) {
        std::copy(body->pitch, body->pitch + r.pitchFrames, body->formant);
        return;
    }
    const uint32_t stored = r.version < kVersionStoredFlags ? r.frames : r.pitchFrames;
    ReadRawRow(r.file, body->formant, stored, r.pitchFrames, sizeof(float));
}

void ReadBodyWords(BodyReader& r) {
    DLNoteData* body = r.body;
    ReadFieldByte(r.file);
    body->linkId = static_cast<uint32_t>(ReadInt32(r.file));
    if (r.idFlag != 0) body->id = static_cast<uint32_t>(ReadInt32(r.file));
    body->analysisValue = r.version >= kVersionThirdWord ? static_cast<uint32_t>(ReadInt32(r.file)) : 0;
    if (r.version >= kVersionAmplitudeMarker) ReadFieldByte(r.file);
    if ((r.flagsWord & kNoteDataNoLegacyBlock) == 0) {
        SkipFileBytes(r.file, kLegacyBlockFloats * sizeof(float));
        const int32_t further = ReadInt32(r.file);
        if (further > 0) SkipFileBytes(r.file, uint64_t(further) * 4);
    }
}

// Appends an effect entry of two values to the body's list (old effect settings of the flags word).
bool AppendOldEffect(DLNoteData* body, uint32_t type, float first, float second) {
    if (!EffectListReserve(&body->effects, nullptr, body->effectCount, &body->effectCapacity, 1)) return false;
    EffectEntry& entry = body->effects[body->effectCount];
    entry = EffectEntry{};
    entry.key = type;
    if (!EffectEntryAllocSlots(&entry, 2, 0)) return false;
    entry.currentSlots[0].value = entry.baseSlots[0].value = first;
    entry.currentSlots[1].value = entry.baseSlots[1].value = second;
    entry.start = -1.0f;
    entry.end = -1.0f;
    entry.bandTop = static_cast<int16_t>(To512ths(kDefaultEffectBandTop));
    entry.bandBottom = static_cast<int16_t>(To512ths(kDefaultEffectBandBottom));
    ++body->effectCount;
    return true;
}

// Files below version 95 keep a reverb setting in bits 3, 1 and 7 of the flags word and a harmony
// setting in bits 0, 9 and 8; they become entries of the body's list.
bool AppendEffectsOfFlags(DLNoteData* body) {
    static constexpr float kHarmonyFirst[7] = {3, 3, 4, 5, 1, 0, 2};
    static constexpr float kHarmonySecond[7] = {-3, -3, -1, -1, 0, 0, 1};
    const auto flags = static_cast<uint16_t>(body->flags);
    auto bit = [flags](uint32_t n) { return static_cast<uint32_t>((flags >> n) & 1); };
    const uint32_t reverb = 4 * bit(3) + 2 * bit(1) + bit(7);
    if (reverb != 0 && !AppendOldEffect(body, 8, 0.04f * static_cast<float>(reverb), 3.0f)) return false;
    const uint32_t harmony = 4 * bit(0) + 2 * bit(9) + bit(8);
    if (harmony != 0 && !AppendOldEffect(body, 0, kHarmonyFirst[harmony - 1], kHarmonySecond[harmony - 1])) {
        return false;
    }
    return true;
}

// The body-wide pan row of files below version 76, given to every layer of every harmonic.
bool ReadBodyPanRow(BodyReader& r) {
    const uint32_t frames = r.frames;
    std::unique_ptr<int16_t[]> row(new (std::nothrow) int16_t[std::max(frames, 1u)]());
    if (!row) return false;
    const bool runs = (r.flagsWord & kNoteDataCodedPans) != 0;
    if (r.version >= kVersionWidePanRow) {
        if (runs) {
            ReadPanRow(r.file, row.get(), frames);
        } else {
            ReadRawRow(r.file, row.get(), frames, frames, sizeof(int16_t));
        }
    } else {
        // Bytes in 1/256 of the pan range; with runs, the byte 0x80 and a u8 length repeat the last.
        int16_t previous = 0;
        for (uint32_t i = 0; i < frames;) {
            const uint32_t b = ReadFieldByte(r.file);
            if (runs && b == 0x80) {
                const uint32_t run = ReadFieldByte(r.file);
                for (uint32_t j = 0; j < run && i < frames; ++j) row[i++] = previous;
                continue;
            }
            previous = static_cast<int16_t>(static_cast<uint16_t>(b << 8));
            row[i++] = previous;
        }
    }
    DLNoteData* body = r.body;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            std::memcpy(body->harmonics[k]->pan + size_t{l} * frames, row.get(), size_t{frames} * sizeof(int16_t));
        }
    }
    return true;
}

// Files below version 101: after the curves come the layer assignment, a second flags word (the one
// that counts; the percussion bit stays as the arrays were made), the body words, a conversion value
// (below 74), the body's effect list with the old effect settings of the flags word (below 95) and a
// pan row for the whole body (below 76).
bool ReadOlderArrangement(BodyReader& r) {
    DLNoteData* body = r.body;
    ReadNoteLayerAssignment(r.file, body, body->layerBlock, r.version);
    const uint16_t flags = ReadUInt16(r.file) & kOldFlagsMask;
    body->flags = static_cast<int16_t>((flags & ~kPercussionBit) | (static_cast<uint16_t>(body->flags) & kPercussionBit));
    ReadBodyWords(r);
    if (r.version < kVersionNoConversionValue) r.conversionValue = ReadFloat32(r.file);
    if (ReadEffectList(r.file, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                       kEffectListOfNoteBody, r.version) == nullptr &&
        body->effectCount != 0) {
        return false;
    }
    if (r.version < kVersionNoEffectBits && !AppendEffectsOfFlags(body)) return false;
    if (r.version < kVersionLayerPans && !ReadBodyPanRow(r)) return false;
    return true;
}

void ClearHarmonicRows(const BodyReader& r, DLHarmonicData* harmonic, uint32_t layers) {
    const size_t samples = size_t{layers} * r.frames;
    std::memset(harmonic->amplitude, 0, samples * sizeof(uint16_t));
    std::memset(harmonic->phase, 0, samples * sizeof(uint32_t));
    std::memset(harmonic->pan, 0, samples * sizeof(int16_t));
    std::memset(harmonic->frequency, 0, size_t{layers} * r.pitchFrames * sizeof(float));
}

uint32_t OldPhasePair(uint32_t value) {
    uint32_t pair = 0;
    const double radians = value / kOldPhaseUnitsPerRadian;
    DLPackPhasePair(&pair, radians, radians);
    return pair;
}

void ReadPhaseRows(const BodyReader& r, DLHarmonicData* harmonic, uint32_t layers, uint32_t stored) {
    const uint32_t flag = ReadFieldByte(r.file);
    const uint32_t frames = r.frames;
    const uint32_t kept = std::min(stored, frames);
    for (uint32_t l = 0; l < layers; ++l) {
        uint32_t* row = harmonic->phase + size_t{l} * frames;
        std::memset(row, 0, size_t{frames} * sizeof(uint32_t));
        if (flag == kRowsStored && r.version < kVersionPackedPhases) {
            // Old phases: a u16 per value in 1/10430.219 radian, the same phase for both channels.
            for (uint32_t t = 0; t < stored; ++t) {
                const uint32_t value = ReadUInt16(r.file);
                if (t < frames) row[t] = OldPhasePair(value);
            }
        } else if (flag == kRowsSingle && r.version < kVersionPackedPhases) {
            // The same in a byte per value, 255 standing for 65535.
            for (uint32_t t = 0; t < stored; ++t) {
                const uint32_t b = ReadFieldByte(r.file);
                if (t < frames) row[t] = OldPhasePair(b == 255 ? 65535 : b);
            }
        } else if (flag == kRowsStored && (r.flagsWord & kNoteDataPhasesByValue) != 0) {
            for (uint32_t t = 0; t < stored; ++t) {
                const auto value = static_cast<uint32_t>(ReadInt32(r.file));
                if (t < frames) row[t] = value;
            }
        } else if (flag == kRowsStored) {
            ReadRawRow(r.file, row, stored, frames, sizeof(uint32_t));
        } else if (flag == kRowsSingle) {
            std::fill(row, row + kept, static_cast<uint32_t>(ReadInt32(r.file)));
        }
    }
}

void ReadPanRows(const BodyReader& r, DLHarmonicData* harmonic, uint32_t layers) {
    const uint32_t flag = ReadFieldByte(r.file);
    for (uint32_t l = 0; l < layers; ++l) {
        int16_t* row = harmonic->pan + size_t{l} * r.frames;
        if (flag != kRowsStored) {
            std::memset(row, 0, size_t{r.frames} * sizeof(int16_t));
        } else if ((r.flagsWord & kNoteDataCodedPans) != 0) {
            ReadPanRow(r.file, row, r.frames);
        } else {
            ReadRawRow(r.file, row, r.frames, r.frames, sizeof(int16_t));
        }
    }
}

void ReadFrequencyRows(const BodyReader& r, DLHarmonicData* harmonic, uint32_t layers, uint32_t stored) {
    std::memset(harmonic->frequency, 0, size_t{layers} * r.pitchFrames * sizeof(float));
    const uint32_t flag = ReadFieldByte(r.file);
    const uint32_t storedLayers = r.version < kVersionLayerFrequencies ? std::min(layers, 1u) : layers;
    for (uint32_t l = 0; l < storedLayers; ++l) {
        float* row = harmonic->frequency + size_t{l} * r.pitchFrames;
        if (flag == kRowsSingle) {
            std::fill(row, row + std::min(r.pitchFrames, stored), ReadFloat32(r.file));
        } else if (flag == kRowsStored) {
            ReadPitchCurve(r.file, row, stored, r.flagsWord, r.percussion, r.pitchFrames);
        }
    }
}

// Reads harmonic k's rows. False, with nothing walked, when its stored frame count is more than the
// rest of the file can hold in its layers' rows.
bool ReadHarmonic(const BodyReader& r, uint32_t k) {
    DLHarmonicData* harmonic = r.body->harmonics[k];
    const uint32_t layers = r.body->layerCounts[k];
    const int32_t storedFrames = ReadInt32(r.file);
    if (storedFrames <= 0) {
        harmonic->harmonicNumber = static_cast<uint8_t>(k + 1);
        ClearHarmonicRows(r, harmonic, layers);
        return true;
    }
    const auto stored = static_cast<uint32_t>(storedFrames);
    if (!RowsFit(r.file, layers, stored)) return false;
    if ((r.flagsWord & kNoteDataNoNumberByte) == 0) ReadFieldByte(r.file);
    harmonic->harmonicNumber = static_cast<uint8_t>(ReadFieldByte(r.file));
    for (uint32_t l = 0; l < layers; ++l) {
        uint16_t* row = harmonic->amplitude + size_t{l} * r.frames;
        if ((r.flagsWord & kNoteDataCodedAmplitudes) != 0) {
            ReadAmplitudeRow(r.file, row, stored, r.frames);
        } else {
            ReadRawRow(r.file, row, stored, r.frames, sizeof(uint16_t));
        }
    }
    if ((r.flagsWord & kNoteDataNoFramePairs) == 0) SkipFileBytes(r.file, uint64_t{stored} * 4);
    ReadPhaseRows(r, harmonic, layers, stored);
    if (r.version >= kVersionLayerPans) ReadPanRows(r, harmonic, layers);
    if (r.version >= kVersionStoredFrequencies) ReadFrequencyRows(r, harmonic, layers, stored);
    // Versions 54 and 55 close a harmonic with a byte and, when it is not 0, a byte per stored frame.
    if ((r.version == 54 || r.version == 55) && ReadFieldByte(r.file) != 0) SkipFileBytes(r.file, stored);
    return true;
}

// Files below version 53 store no frequencies: every layer follows the model of its harmonic number.
void ComputeModelFrequencies(const BodyReader& r) {
    DLNoteData* body = r.body;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        DLHarmonicData* harmonic = body->harmonics[k];
        const auto multiple = static_cast<float>(harmonic->harmonicNumber);
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            float* row = harmonic->frequency + size_t{l} * r.pitchFrames;
            for (uint32_t t = 0; t < r.pitchFrames; ++t) {
                row[t] = DLHarmonicFrequency(kPartialHarmonic, multiple, body->inharmonicity, body->pitch[t]);
            }
        }
    }
}

}  // namespace

int WriteNoteData(FILE* file, const DLNoteData* body, int32_t flagsWord, int32_t idFlag) {
    FieldWriter out{file};
    if (body == nullptr) {
        out.I32(0);
        return out.Result();
    }
    const auto frames = static_cast<uint32_t>(NoteDataFrameCount(body));
    const auto pitchFrames = static_cast<uint32_t>(NoteDataPitchFrameCount(body));
    const uint32_t harmonics = std::min<uint32_t>(body->harmonicCount, kMaxHarmonics);
    out.I32(kNoteDataRecordMarker);
    out.I32(body->firstFrame);
    out.I32(body->endFrame);
    out.U8(harmonics);
    for (uint32_t k = 0; k < harmonics; ++k) out.U8(body->layerCounts[k]);
    out.U16(static_cast<uint16_t>(body->flags));
    out.F32(body->timeStep);
    if (NoteDataIsPercussion(body)) {
        out.U8(kCurveKindPercussion);
        out.F32(pitchFrames > 0 && body->pitch != nullptr ? body->pitch[0] : 0.0f);
    } else {
        out.U8(kCurveKindCurve);
        if (WritePitchCurve(file, body->pitch, body->pitch != nullptr ? frames : 0, flagsWord) == 0) out.failed = true;
    }
    if ((flagsWord & kNoteDataNoFormantCurve) == 0) {
        // A body whose formant array was dropped stores its fundamental there, as a new body has.
        const float* second = body->formant != nullptr ? body->formant : body->pitch;
        if (second != nullptr) {
            out.Bytes(second, uint64_t{pitchFrames} * sizeof(float));
        } else {
            for (uint32_t t = 0; t < pitchFrames; ++t) out.F32(0.0f);
        }
    }
    out.U8(0);
    out.U32(body->linkId);
    if (idFlag != 0) out.U32(body->id);
    out.U32(body->analysisValue);
    out.U8(0);
    if ((flagsWord & kNoteDataNoLegacyBlock) == 0) {
        for (uint32_t i = 0; i < kLegacyBlockFloats; ++i) out.F32(0.0f);
        out.I32(0);
    }
    for (uint32_t k = 0; k < harmonics; ++k) WriteHarmonic(out, body, k, flagsWord);
    out.F32(body->inharmonicity);
    out.U32(body->originId);
    return out.Result();
}

int ReadNoteData(FILE* file, DLNoteData* body, int32_t version, int32_t flagsWord, int32_t idFlag,
                 int32_t track) {
    (void)track;
    if (body == nullptr) return 0;
    if (ReadInt32(file) == 0) {
        body->firstFrame = -1;
        return 1;
    }
    BodyReader r{file, body, version, flagsWord, idFlag};
    body->firstFrame = ReadInt32(file);
    body->endFrame = ReadInt32(file);
    uint8_t layerCounts[kMaxHarmonics];
    std::fill(std::begin(layerCounts), std::end(layerCounts), uint8_t{1});
    // More than 48 harmonics cannot be held: the record is refused before anything is stored.
    uint32_t harmonics = 0;
    if (version < kVersionPerHarmonicLayers) {
        std::fill(std::begin(layerCounts), std::end(layerCounts), static_cast<uint8_t>(ReadFieldByte(file)));
        harmonics = ReadFieldByte(file);
    } else {
        harmonics = ReadFieldByte(file);
        if (harmonics > kMaxHarmonics) return RefuseBody(body);
        for (uint32_t k = 0; k < harmonics; ++k) layerCounts[k] = static_cast<uint8_t>(ReadFieldByte(file));
    }
    if (harmonics > kMaxHarmonics) return RefuseBody(body);
    uint16_t flags = version >= kVersionStoredFlags ? ReadUInt16(file) : 0;
    if (version < kVersionWholeFlags) flags &= kOldFlagsMask;
    body->flags = static_cast<int16_t>(flags);
    if (version >= kVersionTimeStep) body->timeStep = ReadFloat32(file);
    // The frame range comes from the file: the stores made for it must be ones the rest of the file can
    // fill, or a few hundred bytes could ask for gigabytes.
    if (!RowsFit(file, StoreLayerRows(harmonics, layerCounts), static_cast<uint64_t>(NoteDataFrameCount(body)))) {
        return RefuseBody(body);
    }
    if (NoteDataAllocate(body, kFramesOfBody, std::max(harmonics, 1u), layerCounts) == 0) return RefuseBody(body);
    body->harmonicCount = static_cast<uint8_t>(harmonics);
    r.frames = static_cast<uint32_t>(NoteDataFrameCount(body));
    r.pitchFrames = static_cast<uint32_t>(NoteDataPitchFrameCount(body));
    r.percussion = NoteDataIsPercussion(body);

    ReadCurves(r);
    if (version >= kVersionBodyOnly) {
        ReadBodyWords(r);
    } else if (!ReadOlderArrangement(r)) {
        return RefuseBody(body);
    }
    for (uint32_t k = 0; k < harmonics; ++k) {
        if (!ReadHarmonic(r, k)) return RefuseBody(body);
    }
    body->inharmonicity = ReadFloat32(file);
    body->originId = version >= kVersionSecondWord ? static_cast<uint32_t>(ReadInt32(file)) : 0xFFFFFFFF;
    if (version < kVersionStoredFrequencies) ComputeModelFrequencies(r);
    if (version < kVersionNoConversionValue && r.conversionValue != 0) DLNoteDataConvertOld(body);
    body->renderCache = nullptr;
    body->renderCacheCount = 0;
    body->renderCacheCapacity = 0;
    body->preEffectCopy = nullptr;
    body->mixerLink = nullptr;
    return 1;
}

int WriteNoteLayerId(FILE* file, const NoteLayerEntry* assignment) {
    FieldWriter out{file};
    out.U16(assignment != nullptr ? assignment[0].layerId : kUnassignedLayer);
    return out.Result();
}

void ReadNoteLayerAssignment(FILE* file, const DLNoteData* body, NoteLayerEntry* assignment, int32_t version) {
    if (version >= kVersionBodyOnly) {
        const uint16_t id = FoldLayerId(ReadUInt16(file));
        assignment[0] = NoteLayerEntry{id, 5, std::bit_cast<uint32_t>(1.0f)};
        for (uint32_t e = 1; e < kNoteLayerEntryCount; ++e) assignment[e] = NoteLayerEntry{kUnassignedLayer, 0, 0};
        return;
    }
    const bool percussionRule = version >= kFirstPercussionRuleVersion && version <= kLastPercussionRuleVersion &&
                                body != nullptr && NoteDataIsPercussion(body);
    for (uint32_t e = 0; e < kNoteLayerEntryCount; ++e) {
        uint16_t id = FoldLayerId(ReadUInt16(file));
        const uint32_t low = ReadFieldByte(file);
        const uint32_t high = ReadFieldByte(file);
        const float weight = ReadFloat32(file);
        if (percussionRule && id == kUnassignedLayer) {
            const bool high3000 = NoteDataPitchFrameCount(body) > 0 && body->pitch != nullptr && body->pitch[0] > 3000.0f;
            id = high3000 ? 20 : 19;
        }
        assignment[e] = NoteLayerEntry{id, static_cast<uint16_t>(low | (high << 8)), std::bit_cast<uint32_t>(weight)};
    }
}

void SkipFileBytes(FILE* file, uint64_t n) { SkipBytes(file, n); }
