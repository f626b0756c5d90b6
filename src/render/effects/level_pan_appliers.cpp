// The level and stereo appliers (see level_pan_appliers.h). No state.
#include "render/effects/level_pan_appliers.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_data.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_frame_walk.h"
#include "document/effects/effect_neutrality.h"
#include "document/tracks/level_pan_conversions.h"

namespace {

// Changes a note body's amplitude and pan matrices in place, by a gain, a pan shift or a pan
// window. Each applier checks its body and entry, then EffectWalkFrames hands a lambda the frame
// and its evaluated values, and EffectForEachLayer hands an inner lambda the layers to change at
// that frame. The matrices are laid out layer after layer, so the cell of layer l at frame f is l
// * frames + f. Results overwrite their input, so a second run acts on what the first one left.
constexpr int32_t kFullPan = 32767;
constexpr double kFullAmplitude = 32767.0;
// Stereo Pass: the value's scale, the half width of the kept window and the width of its fades.
constexpr float kPassValueScale = 1.333f;
constexpr int32_t kPassHalfWidth = 8192;
constexpr int32_t kPassFadeWidth = 4096;
// A centre this close to a side opens the window's outer edge past the pan range, so the hard-panned
// harmonics on that side are kept whole rather than faded.
constexpr int32_t kPassSideCentre = 24573;
constexpr int32_t kPassOuterEdge = 36864;

bool AppliersRun(const DLNoteData* body, const EffectEntry* entry) {
    return body != nullptr && entry != nullptr && EffectEntryIsActive(entry);
}

// Rounds to nearest by adding 0.5 before truncating, and caps while still in double so that the
// narrowing cannot wrap. A gain of 2 turns 20000 into 40000.5, which is stored as 32767; a gain of
// 0.5 turns 101 into 51. The gain must not be negative.
uint16_t ScaledAmplitude(uint16_t amplitude, double gain) {
    return static_cast<uint16_t>(std::trunc(std::min(kFullAmplitude, gain * amplitude + 0.5)));
}

}  // namespace

void LevelApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step, float offset) {
    if (!AppliersRun(body, entry)) return;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    // The gain is worked out again only when the value moves (an envelope), not for every frame.
    float gainDecibels = 0.0f;
    double gain = 1.0;
    bool hasGain = false;
    EffectWalkFrames(body, entry, first, end, step, offset, 1, 0, [&](int32_t f, const float* values) {
        // hasGain makes the first walked frame compute its gain even when its value equals the
        // starting 0.
        if (!hasGain || values[0] != gainDecibels) {
            gainDecibels = values[0];
            gain = DecibelsToGain(gainDecibels);
            hasGain = true;
        }
        EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
            uint16_t& amplitude = harmonic.amplitude[l * frames + static_cast<size_t>(f)];
            amplitude = ScaledAmplitude(amplitude, gain);
        });
    });
}

void StereoPanApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                    float offset) {
    if (!AppliersRun(body, entry)) return;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    EffectWalkFrames(body, entry, first, end, step, offset, 1, kEffectWalkEveryFrame,
                     [&](int32_t f, const float* values) {
                         const int32_t move = static_cast<int32_t>(std::trunc(values[0]));
                         EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
                             int16_t& pan = harmonic.pan[l * frames + static_cast<size_t>(f)];
                             // The sum is formed in int, so it cannot wrap before the clamp: 30000
                             // moved by 10000 gives 40000, held to 32767.
                             pan = static_cast<int16_t>(std::clamp(pan + move, -kFullPan, kFullPan));
                         });
                     });
}

void StereoPassApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                     float offset) {
    if (!AppliersRun(body, entry)) return;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    EffectWalkFrames(body, entry, first, end, step, offset, 1, kEffectWalkEveryFrame,
                     [&](int32_t f, const float* values) {
                         const int32_t centre = static_cast<int32_t>(std::trunc(values[0] / kPassValueScale));
                         // A value of 32767 gives centre 24581, past kPassSideCentre, so the
                         // window runs from 16389 to 36864. The upper fade then starts above
                         // 32768, beyond any pan, and hard right keeps its full amplitude. The
                         // other side works the same way.
                         const int32_t low = centre < -kPassSideCentre ? -kPassOuterEdge : centre - kPassHalfWidth;
                         const int32_t high = centre > kPassSideCentre ? kPassOuterEdge : centre + kPassHalfWidth;
                         EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
                             const size_t at = l * frames + static_cast<size_t>(f);
                             const int32_t pan = harmonic.pan[at];
                             uint16_t& amplitude = harmonic.amplitude[at];
                             if (pan < low || pan > high) {
                                 amplitude = 0;
                             } else if (pan < low + kPassFadeWidth) {
                                 // With low at -8192, a pan of -7168 is 1024 inside the edge and
                                 // keeps a quarter: 20000 becomes 5000. The window is at least
                                 // 16384 wide, so the two fades never overlap.
                                 amplitude = static_cast<uint16_t>(int64_t{amplitude} * (pan - low) / kPassFadeWidth);
                             } else if (pan > high - kPassFadeWidth) {
                                 amplitude = static_cast<uint16_t>(int64_t{amplitude} * (high - pan) / kPassFadeWidth);
                             }
                         });
                     });
}

// The track number is not used, and state must not be null.
void LevelApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    LevelApply(body, entry, state->firstFrame, state->endFrame, state->frameStep, state->noteStart);
}

void StereoPanApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    StereoPanApply(body, entry, state->firstFrame, state->endFrame, state->frameStep, state->noteStart);
}

void StereoPassApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    StereoPassApply(body, entry, state->firstFrame, state->endFrame, state->frameStep, state->noteStart);
}
