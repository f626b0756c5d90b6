// The value rules on the entries of one harmonic (or one of its layers) over a run of frames (see
// harmonic_part_values.h). Relies on the body readers of document/notes/body_measurements.h and the shared
// rules of script_api/note_body_values.h. No state of its own. Main thread; writes under the edit lock.
#include "script_api/harmonic_part_values.h"

#include <algorithm>

#include "document/notes/body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "script_api/note_body_values.h"
#include "script_api/script_validators.h"

namespace {

// Runs visit(layer, position) over the part's layers of h in the target and its frames.
template <typename Visit>
void ForEachEntry(const HarmonicPart& part, Visit visit) {
    // The emptiness test comes first because it also catches a null target, which the next tests
    // read through. A harmonic at or past the body's count, or one with no entry block, gives no
    // visits instead of an error.
    if (HarmonicPartIsEmpty(part) || part.harmonic >= part.target->harmonicCount) return;
    if (part.target->harmonics[part.harmonic] == nullptr) return;
    const uint32_t layers = part.target->layerCounts[part.harmonic];
    const int32_t frames = NoteDataFrameCount(part.target);
    // A layer number the harmonic does not have matches no l, so nothing is visited.
    for (uint32_t l = 0; l < layers; ++l) {
        if (part.layer >= 0 && l != static_cast<uint32_t>(part.layer)) continue;
        // Clips the run to the body: positions 2..9 in a body of 6 frames visit 2 to 5 only.
        for (int32_t t = part.first; t <= part.last && t < frames; ++t) visit(l, t);
    }
}

// The 48-entry mask holding harmonic h only.
struct OneHarmonicMask {
    // All entries start at 0, and an h at or past kMaxHarmonics leaves them so instead of writing
    // past the array.
    uint8_t bytes[kMaxHarmonics] = {};
    explicit OneHarmonicMask(uint32_t h) {
        if (h < kMaxHarmonics) bytes[h] = 1;
    }
};

}  // namespace

// Target and reference are looked up at the time of the call, so a part taken before an edit
// begins should not be used after it.
HarmonicPart HarmonicPartOf(const NoteObject* note, uint32_t harmonic, int32_t layer, int32_t first, int32_t last) {
    DLNote* record = ScriptNoteRecord(note);
    const NoteBodies bodies = NoteBodyAndReference(record);
    return {record, bodies.target, bodies.reference, harmonic, layer, first, last};
}

bool HarmonicPartIsEmpty(const HarmonicPart& part) {
    return part.target == nullptr || part.first < 0 || part.first > part.last;
}

int32_t HarmonicPartFrames(const HarmonicPart& part) {
    // Both ends count, so 3..5 is 3 frames. The run is not clipped to the body's length here,
    // unlike in ForEachEntry.
    return HarmonicPartIsEmpty(part) ? 0 : part.last - part.first + 1;
}

float HarmonicPartPitch(const HarmonicPart& part) {
    if (HarmonicPartIsEmpty(part)) return 0.0f;
    const OneHarmonicMask mask(part.harmonic);
    // Part positions count from the body's own start, while the reader wants them offset by
    // firstFrame: with firstFrame 10, positions 2..4 are read as 12..14.
    const int32_t base = part.target->firstFrame;
    return HarmonicPitchAtFrame(part.record, false, base + part.first, base + part.last, mask.bytes, part.layer, true);
}

double HarmonicPartVolume(const HarmonicPart& part) {
    if (HarmonicPartIsEmpty(part)) return 0.0;
    const OneHarmonicMask mask(part.harmonic);
    const int32_t base = part.target->firstFrame;
    return HarmonicVolumeAtFrame(part.record, base + part.first, base + part.last, mask.bytes, part.layer, true);
}

void HarmonicPartScaleFrequencies(const HarmonicPart& part, double ratio, float fallback) {
    if (HarmonicPartIsEmpty(part) || NoteDataIsPercussion(part.target)) return;
    // Stride of the frequency array, which holds one layer's frames after another: with 6 frames,
    // layer 1 position 2 is entry 8.
    const int32_t frames = NoteDataPitchFrameCount(part.target);
    ForEachEntry(part, [&](uint32_t l, int32_t t) {
        part.target->harmonics[part.harmonic]->frequency[size_t{l} * frames + t] =
            ScaledFrequency(part.reference, part.harmonic, l, static_cast<uint32_t>(t), ratio, fallback);
    });
}

double HarmonicPartScaleAmplitudes(const HarmonicPart& part, float gain) {
    double sum = 0.0;
    // The frame count is asked for only when there is a target; an empty part visits nothing and
    // returns a sum of 0.
    const int32_t frames = HarmonicPartIsEmpty(part) ? 0 : NoteDataFrameCount(part.target);
    ForEachEntry(part, [&](uint32_t l, int32_t t) {
        const uint16_t amplitude = ScaledAmplitude(part.reference, part.harmonic, l, static_cast<uint32_t>(t), gain);
        part.target->harmonics[part.harmonic]->amplitude[size_t{l} * frames + t] = amplitude;
        // Adds the 16-bit value actually stored, not the unrounded product, so the sum matches the
        // body.
        sum += amplitude;
    });
    return sum;
}

void HarmonicPartSetAmplitudes(const HarmonicPart& part, uint16_t value) {
    const int32_t frames = HarmonicPartIsEmpty(part) ? 0 : NoteDataFrameCount(part.target);
    ForEachEntry(part, [&](uint32_t l, int32_t t) {
        part.target->harmonics[part.harmonic]->amplitude[size_t{l} * frames + t] = value;
    });
}

uint32_t HarmonicPartLayers(const HarmonicPart& part) {
    if (part.target == nullptr || part.harmonic >= part.target->harmonicCount) return 0;
    const uint32_t layers = part.target->layerCounts[part.harmonic];
    // Of 3 layers, -1 gives 3, layer 2 gives 1 and layer 3 gives 0. The run of frames plays no
    // part.
    if (part.layer < 0) return layers;
    return static_cast<uint32_t>(part.layer) < layers ? 1 : 0;
}
