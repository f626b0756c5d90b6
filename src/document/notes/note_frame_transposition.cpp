// Keeping a transposed frame's spectral envelope (see note_frame_transposition.h).
#include "document/notes/note_frame_transposition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/notes/note_data.h"

// Re-reads the amplitudes of transposed layers from the envelope they drew before the move. A
// first pass collects points of old frequency and amplitude into the scratch, which are then
// sorted; a second pass looks each layer's present frequency up among them. The frequencies must
// already have been moved by to / from, since the first pass divides that ratio out again.
void NoteFrameAdjustForTransposition(DLNoteData* body, int32_t frame, float* scratch, const uint8_t* ownCounts,
                                     const uint8_t* counts, float from, float to) {
    if (body == nullptr || scratch == nullptr || ownCounts == nullptr || counts == nullptr) return;
    if (!(from > 0.0f) || !(to > 0.0f)) return;
    const float ratio = to / from;
    if (ratio >= 0.999f && ratio <= 1.001f) return;
    const int32_t frames = NoteDataFrameCount(body);
    if (frame < 0 || frame >= frames) return;
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    // Amplitudes are indexed by the frame itself; frequencies fall back to entry 0 when the body
    // does not hold one per frame.
    const int32_t at = pitchFrames == frames ? frame : 0;

    // The envelope: (frequency before the move, amplitude) of every taking part layer, by frequency.
    auto* points = reinterpret_cast<std::pair<float, float>*>(scratch);
    uint32_t count = 0;
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = body->harmonics[h];
        const uint32_t end = std::min(counts[h], body->layerCounts[h]);
        for (uint32_t l = ownCounts[h]; l < end; ++l) {
            const float f = harmonic->frequency[l * pitchFrames + at];
            if (!(f > 0.0f)) continue;
            points[count++] = {f / ratio, static_cast<float>(harmonic->amplitude[l * frames + frame])};
        }
    }
    if (count < 2) return;
    std::sort(points, points + count, [](const auto& a, const auto& b) { return a.first < b.first; });

    // Reading from the sorted points and not from the body lets amplitudes be overwritten while
    // later layers still see the old envelope.
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        DLHarmonicData* harmonic = body->harmonics[h];
        const uint32_t end = std::min(counts[h], body->layerCounts[h]);
        for (uint32_t l = ownCounts[h]; l < end; ++l) {
            const float f = harmonic->frequency[l * pitchFrames + at];
            if (!(f > 0.0f)) continue;
            const auto* upper = std::lower_bound(points, points + count, f,
                                                 [](const auto& p, float value) { return p.first < value; });
            float amplitude = 0.0f;
            if (upper == points) {
                amplitude = points[0].second;
            } else if (upper == points + count) {
                amplitude = points[count - 1].second;
            } else {
                const auto& below = upper[-1];
                const float span = upper->first - below.first;
                const float x = span > 0.0f ? (f - below.first) / span : 0.0f;
                // With points 440 Hz at 1000 and 880 Hz at 500, a layer now at 660 Hz gets 750.
                amplitude = below.second + (upper->second - below.second) * x;
            }
            // Adding 0.5 before the cast rounds to nearest, and the clamp keeps the value within
            // 16 bits.
            harmonic->amplitude[l * frames + frame] =
                static_cast<uint16_t>(std::clamp(amplitude + 0.5f, 0.0f, 65535.0f));
        }
    }
}
