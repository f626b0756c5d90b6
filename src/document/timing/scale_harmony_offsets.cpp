// Harmony offsets within the key (see scale_harmony_offsets.h): the chord tables of major and minor
// keys by the note's interval above the tonic. Reads the track without a lock.
#include "document/timing/scale_harmony_offsets.h"

#include <cmath>
#include <cstdlib>

#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "document/timing/musical_scales.h"
#include "document/timing/scale_segments_in_force.h"

namespace {

// A chord as semitones above the tonic; three-tone chords end at their third tone.
struct Chord {
    uint8_t toneCount;
    uint8_t tones[4];
};

constexpr Chord kI = {3, {0, 4, 7, 0}};
constexpr Chord kIV = {3, {5, 9, 0, 0}};
constexpr Chord kvi = {3, {9, 0, 4, 0}};
constexpr Chord kV = {3, {7, 11, 2, 0}};
constexpr Chord kV7 = {4, {7, 11, 2, 5}};
constexpr Chord kii = {3, {2, 5, 9, 0}};
constexpr Chord kvii7 = {4, {11, 2, 5, 8}};
constexpr Chord kiii = {3, {4, 7, 11, 0}};
constexpr Chord kMinorI = {3, {0, 3, 7, 0}};
constexpr Chord kMinorIV = {3, {5, 8, 0, 0}};
constexpr Chord kMinorVI = {3, {8, 0, 3, 0}};
constexpr Chord kMinorIII = {3, {3, 7, 10, 0}};
constexpr Chord kMinorVII = {3, {10, 2, 5, 0}};

// The chords that hold a note, in the order a choice picks them, for one interval above the tonic.
struct ChordRow {
    uint8_t count;
    const Chord* chords[5];
};

constexpr ChordRow kMajorRows[12] = {
    {3, {&kI, &kIV, &kvi}},
    {0, {}},
    {4, {&kV, &kV7, &kii, &kvii7}},
    {0, {}},
    {3, {&kI, &kvi, &kiii}},
    {3, {&kIV, &kii, &kvii7}},
    {0, {}},
    {4, {&kV, &kI, &kV7, &kiii}},
    {1, {&kvii7}},
    {3, {&kIV, &kvi, &kii}},
    {0, {}},
    {4, {&kV, &kV7, &kiii, &kvii7}},
};

constexpr ChordRow kMinorRows[12] = {
    {3, {&kMinorI, &kMinorIV, &kMinorVI}},
    {0, {}},
    {5, {&kV, &kV7, &kii, &kMinorVII, &kvii7}},
    {3, {&kMinorI, &kMinorVI, &kMinorIII}},
    {0, {}},
    {4, {&kMinorIV, &kii, &kMinorVII, &kvii7}},
    {0, {}},
    {4, {&kV, &kMinorI, &kV7, &kMinorIII}},
    {3, {&kMinorIV, &kMinorVI, &kvii7}},
    {1, {&kii}},
    {2, {&kMinorIII, &kMinorVII}},
    {3, {&kV, &kV7, &kvii7}},
};

constexpr uint16_t kMaxChordTones = 4;

}  // namespace

uint16_t ScaleHarmonyOffsets(float time, const DLNoteData* body, float meanPitch, int32_t choice, bool below,
                             float* out, uint16_t capacity, int32_t track) {
    if (body == nullptr || DLTrackRecord(track) == nullptr) return 0;
    uint32_t scale = 0, key = 0;
    ScaleSegmentAtTime(&scale, &key, track, body->layerBlock[0].layerId, nullptr, 0, nullptr, time);
    const int32_t tonic = static_cast<int32_t>(KeyIndexOrC(key));
    const bool minor = IsMinorScale(static_cast<int32_t>(ScaleIndexOrChromatic(scale))) != 0;
    // Nearest integer, halves away from zero.
    const auto pitch = static_cast<int32_t>(std::lround(meanPitch));
    const int32_t pitchClass = ((pitch % 12) + 12) % 12;
    const int32_t row = ((pitchClass - tonic) % 12 + 12) % 12;
    const ChordRow& chords = minor ? kMinorRows[row] : kMajorRows[row];
    if (chords.count == 0 || capacity == 0) return 0;
    const Chord& chord = *chords.chords[choice >= 0 && choice < chords.count ? choice : chords.count - 1];
    uint16_t written = 0;
    for (uint16_t i = 0; i < chord.toneCount && i < kMaxChordTones && written < capacity; ++i) {
        const int32_t toneClass = (tonic + chord.tones[i]) % 12;
        out[written++] = static_cast<float>(below ? toneClass - pitchClass - 12 : toneClass - pitchClass + 12);
    }
    // A stable exchange sort by size: the nearest tone first.
    for (uint16_t i = 1; i < written; ++i) {
        for (uint16_t j = i; j > 0 && std::fabs(out[j]) < std::fabs(out[j - 1]); --j) {
            const float swap = out[j];
            out[j] = out[j - 1];
            out[j - 1] = swap;
        }
    }
    return written;
}
