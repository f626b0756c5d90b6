// The Reverb voice applier (see reverb_voice_applier.h). The jitter table is made once, on first use,
// from a fixed seed; any thread may read it.
#include "render/effects/reverb_voice_applier.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "document/notes/note_data.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_frame_walk.h"
#include "document/effects/effect_neutrality.h"

namespace {

// The range is symmetric, so a clamped pan always fits int16_t.
constexpr int32_t kFullPan = 32767;
// At or below this reverb time (seconds) the reverb is dry: no tail fade, every voice placed.
constexpr float kDryReverbTime = 0.005f;
// The jitter's scale: a pitch divided by this, times the width, is the largest swing in Hz.
constexpr float kJitterPitchScale = 69.26862f;
constexpr uint32_t kJitterRange = 1000000000;
constexpr uint32_t kMaxVoices = 15;
constexpr int32_t kMaxJitterWidth = 8;
constexpr int32_t kPanSpreadPerWidth = 4096;
// The widest jitter gives 8 x 4096 = 32768, so this cap is not reached with the present constants.
constexpr int32_t kMaxPanSpread = 65534;
constexpr uint32_t kPlacementStep = 1024;
constexpr uint32_t kPlacementMask = ~uint32_t{0x7FF};
constexpr uint32_t kMaxPlacement = 0x3F800;

const std::array<uint32_t, kReverbJitterTableSize>& JitterTable() {
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const std::array<uint32_t, kReverbJitterTableSize> table = [] {
        std::array<uint32_t, kReverbJitterTableSize> values{};
        uint64_t state = 0x5EED2026ULL;  // a fixed seed: every run hears the same reverb
        for (uint32_t& value : values) {
            // splitmix64: well spread even from a small seed; the remainder's bias below 10^9 is negligible.
            state += 0x9E3779B97F4A7C15ULL;
            uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            z ^= z >> 31;
            value = static_cast<uint32_t>(z % kJitterRange);
        }
        return values;
    }();
    return table;
}

}  // namespace

// The modulo lets a voice's running index pass the end of the table and carry on from its
// beginning.
uint32_t ReverbJitterAt(uint32_t i) { return JitterTable()[i % kReverbJitterTableSize]; }

void ReverbVoiceApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, uint32_t voice,
                      int32_t step, float offset) {
    if (body == nullptr || entry == nullptr || !EffectEntryIsActive(entry)) return;
    float values[kEffectValueSlotLimit] = {};
    EffectWalkValues(entry, true, true, offset, values);
    const float reverbTime = values[0];
    const int32_t voiceCount = static_cast<int32_t>(std::trunc(values[1]));
    const bool dry = reverbTime <= kDryReverbTime;
    // A dry reverb gets 0 here, which makes every voice both placed and jittered below. Otherwise
    // 5 voices give 2 placed ones without jitter, and voices 2 and up are spread.
    const uint32_t placedCount = dry ? 0u : static_cast<uint32_t>(std::max(0, static_cast<int32_t>(voiceCount * 0.5)));
    const int32_t fadeFrames =
        body->timeStep > 0.0f ? static_cast<int32_t>(std::trunc(2.0f * reverbTime / body->timeStep + 0.5f)) : 0;
    // Voices 0, 1 and 2 get widths 2, 4 and 8; testing for 3 and above first keeps the shift count
    // small for any voice index.
    const int32_t width = voice >= 3 ? kMaxJitterWidth : std::min(kMaxJitterWidth, 1 << (voice + 1));
    const int32_t spread = std::min(kMaxPanSpread, width * kPanSpreadPerWidth);
    const int32_t halfSpread = spread / 2;
    // The mask clears the low 11 bits, so voices pair up at equal distances: voice 4 gives 4096
    // and moves left, voice 5 gives 5120, masked to 4096, and moves right. Voices 0 and 1 stay
    // where they are.
    const int32_t placement = static_cast<int32_t>(std::min((voice * kPlacementStep) & kPlacementMask, kMaxPlacement));
    const int32_t shift = voice % 2 == 1 ? placement : -placement;
    const bool placed = dry || voice < placedCount;
    const bool jittered = voice >= placedCount;
    const bool pitched = !NoteDataIsPercussion(body);
    const int32_t frames = NoteDataFrameCount(body);
    const size_t rows = static_cast<size_t>(frames);
    const size_t pitchRows = static_cast<size_t>(NoteDataPitchFrameCount(body));
    // Each voice starts at its own place in the table, voice 1 at 546. Every draw advances the
    // index, so adding, dropping or reordering draws changes all the later ones.
    uint32_t index = static_cast<uint32_t>(std::trunc(static_cast<double>(kReverbJitterTableSize) / kMaxVoices * voice));
    auto next = [&index] { return static_cast<double>(ReverbJitterAt(index++)) / kJitterRange; };

    EffectWalkFrames(body, entry, first, end, step, offset, 0, 0, [&](int32_t f, const float*) {
        // With 200 fade frames the last frame has gain 1/200, not 0. A fade longer than the body
        // already lowers frame 0.
        const bool fade = !dry && f > frames - fadeFrames;
        const double gain = fadeFrames > 0 ? static_cast<double>(frames - f) / fadeFrames : 1.0;
        // Taken before the body's pitch is changed below, so all layers of the frame share one
        // swing. At 440 Hz and width 8 it is about 50.8, which moves a frequency by up to 25.4 Hz
        // either way.
        const double swing = pitched ? width * (body->pitch[f] / kJitterPitchScale) : 0.0;
        EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
            const size_t at = l * rows + static_cast<size_t>(f);
            int16_t& pan = harmonic.pan[at];
            if (placed) {
                pan = static_cast<int16_t>(std::clamp(pan + shift, -kFullPan, kFullPan));
                if (jittered) {
                    const double r = next();
                    if (pitched) harmonic.frequency[l * pitchRows + static_cast<size_t>(f)] += static_cast<float>(swing * (r - 0.5));
                }
                return;
            }
            // For width 2 the spread is 8192, so a draw of 0.75 moves the pan by 6144 - 4096 =
            // 2048.
            const double r1 = next();
            pan = static_cast<int16_t>(
                std::clamp(pan + static_cast<int32_t>(std::trunc(spread * r1 - halfSpread)), -kFullPan, kFullPan));
            // Drawn for percussion too, though only pitched bodies use it, so each spread layer
            // takes two numbers.
            const double r2 = next();
            if (pitched) harmonic.frequency[l * pitchRows + static_cast<size_t>(f)] += static_cast<float>(swing * (r2 - 0.5));
            if (fade) harmonic.amplitude[at] = static_cast<uint16_t>(std::trunc(gain * harmonic.amplitude[at]));
        });
        // The target pitch takes a draw of its own after the layers, so it does not waver in step
        // with any one harmonic.
        if (pitched && jittered) body->pitch[f] += static_cast<float>(swing * (next() - 0.5));
    });
}

void ReverbVoiceApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    // The type is tested on the state's voiceEffect, not on the entry passed in; the state must
    // not be null.
    if (state->voiceEffect == nullptr || EffectKeyType(state->voiceEffect->key) != kEffectReverb) return;
    ReverbVoiceApply(body, entry, state->firstFrame, state->endFrame, state->voiceIndex, state->frameStep,
                     state->noteStart);
}
