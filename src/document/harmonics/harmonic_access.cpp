// Point access to the samples of a note body (see harmonic_access.h).
#include "document/harmonics/harmonic_access.h"

#include <cstddef>

#include "document/notes/note_data.h"

namespace {

// Turns a frame number into an index counted from the body's first frame, held inside the body:
// with firstFrame 10 and endFrame 20, t = 25 gives 9 and t = 3 gives 0. A body without frames
// would give -1, so both readers test the frame count before they call this.
int32_t ClampedPosition(const DLNoteData* body, int32_t t) {
    if (t < body->firstFrame) t = body->firstFrame;
    if (t > body->endFrame - 1) t = body->endFrame - 1;
    return t - body->firstFrame;
}

bool InsideBody(const DLNoteData* body, int32_t t) { return t >= body->firstFrame && t < body->endFrame; }

}  // namespace

float NoteDataHarmonicAmplitude(const DLNoteData* body, uint32_t k, int32_t t, int32_t l) {
    if (body == nullptr || k >= body->harmonicCount || l < kAllLayers) return 0.0f;
    const uint32_t layers = body->layerCounts[k];
    if (l >= 0 && static_cast<uint32_t>(l) >= layers) return 0.0f;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    const DLHarmonicData* harmonic = body->harmonics[k];
    if (frames == 0 || harmonic == nullptr || harmonic->amplitude == nullptr) return 0.0f;
    const size_t position = static_cast<size_t>(ClampedPosition(body, t));
    // Samples lie layer after layer, one full run of frames each: with 100 frames, position 5 of
    // layer 2 is entry 205.
    if (l >= 0) return static_cast<float>(harmonic->amplitude[static_cast<size_t>(l) * frames + position]);
    double sum = 0.0;
    for (uint32_t layer = 0; layer < layers; ++layer) sum += harmonic->amplitude[layer * frames + position];
    return static_cast<float>(sum);
}

void NoteDataSetHarmonicAmplitude(DLNoteData* body, uint32_t k, int32_t t, int32_t l, float value) {
    if (body == nullptr || !InsideBody(body, t) || k >= body->harmonicCount) return;
    if (l < 0 || l >= body->layerCounts[k]) return;
    DLHarmonicData* harmonic = body->harmonics[k];
    if (harmonic == nullptr || harmonic->amplitude == nullptr) return;
    // Adding 0.5 and letting the cast drop the fraction rounds half up: 3.5 is stored as 4, 3.4 as
    // 3. Both limits come before the cast because converting a double outside the range of
    // uint16_t is undefined.
    double rounded = static_cast<double>(value) + 0.5;
    if (!(rounded > 0.0)) rounded = 0.0;  // also catches NaN
    if (rounded > 65535.0) rounded = 65535.0;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    harmonic->amplitude[static_cast<size_t>(l) * frames + static_cast<size_t>(t - body->firstFrame)] =
        static_cast<uint16_t>(rounded);
}

void NoteDataSetHarmonicPhasePair(DLNoteData* body, uint32_t k, int32_t t, int32_t l, uint32_t pair) {
    if (body == nullptr || !InsideBody(body, t) || k >= body->harmonicCount) return;
    if (l < 0 || l >= body->layerCounts[k]) return;
    DLHarmonicData* harmonic = body->harmonics[k];
    if (harmonic == nullptr || harmonic->phase == nullptr) return;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    harmonic->phase[static_cast<size_t>(l) * frames + static_cast<size_t>(t - body->firstFrame)] = pair;
}

void NoteDataSetHarmonicFreq(DLNoteData* body, uint32_t k, int32_t t, int32_t l, float value) {
    if (body == nullptr || !InsideBody(body, t) || k >= body->harmonicCount) return;
    DLHarmonicData* harmonic = body->harmonics[k];
    if (harmonic == nullptr) return;
    const bool percussion = NoteDataIsPercussion(body);
    const size_t position = percussion ? 0 : static_cast<size_t>(t - body->firstFrame);
    const uint8_t number = harmonic->harmonicNumber;
    // The fundamental is found by plain division, with no inharmonicity in it: 660 Hz written
    // through harmonic number 3 stores a pitch of 220. The harmonic's own layer frequencies are
    // left as they are.
    if (l < 0 && !percussion && number > 0) {
        if (body->pitch == nullptr) return;
        body->pitch[position] = k == 0 ? value : value / static_cast<float>(number);
        return;
    }
    // A negative l gets here only on a percussion body or for a harmonic numbered 0, and then
    // means layer 0.
    const int32_t layer = l < 0 ? 0 : l;
    if (layer >= body->layerCounts[k] || harmonic->frequency == nullptr) return;
    // Frequency layers are spaced by the pitch frame count, not the frame count used for amplitude
    // and phase.
    const size_t pitchFrames = static_cast<size_t>(NoteDataPitchFrameCount(body));
    harmonic->frequency[static_cast<size_t>(layer) * pitchFrames + position] = value;
}

float NoteDataFormantAtFrame(const DLNoteData* body, int32_t t) {
    if (body == nullptr || NoteDataFrameCount(body) == 0 || body->formant == nullptr) return 0.0f;
    return body->formant[NoteDataIsPercussion(body) ? 0 : ClampedPosition(body, t)];
}

void NoteDataSetFormantAtFrame(DLNoteData* body, int32_t t, float value) {
    if (body == nullptr || !InsideBody(body, t) || body->formant == nullptr) return;
    // No clamping is needed here, since InsideBody has already turned away frames outside the
    // body.
    body->formant[NoteDataIsPercussion(body) ? 0 : t - body->firstFrame] = value;
}
