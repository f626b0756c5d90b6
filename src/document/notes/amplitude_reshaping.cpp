// Amplitude reshaping against the formant (see amplitude_reshaping.h). Edit lock held by the caller.
#include "document/notes/amplitude_reshaping.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "document/notes/note_data.h"

namespace {

// Amplitudes below this count as silence when the window is summed.
constexpr float kAudibleAmplitude = 4.0f;

uint32_t FirstLayerOf(const uint8_t* firstLayer, uint32_t h) { return firstLayer != nullptr ? firstLayer[h] : 0; }

// Takes the smaller of the two counts, so a table entry larger than the harmonic's own count
// cannot lead past its stored layers: 3 stored layers with a table entry of 5 end at 3.
uint32_t EndLayerOf(const DLNoteData* body, const uint8_t* layerCounts, uint32_t h) {
    const uint32_t own = body->layerCounts[h];
    return layerCounts != nullptr ? std::min<uint32_t>(own, layerCounts[h]) : own;
}

}  // namespace

void HarmonicAmplitudesRescale(DLNoteData* body, int32_t frame, float* const* scratch, const uint8_t* firstLayer,
                               const uint8_t* layerCounts, float formant, float pitch) {
    if (body == nullptr || scratch == nullptr) return;
    const int32_t frames = NoteDataFrameCount(body);
    if (frame < 0 || frame >= frames) return;
    // A zero formant or pitch gives a ratio of 1, which the next test treats as no change, so the
    // division never sees a zero formant.
    const float r = (formant != 0.0f && pitch != 0.0f) ? pitch / formant : 1.0f;
    if ((r >= 0.999f && r <= 1.001f) || body->harmonicCount == 0) return;
    const uint32_t harmonics = body->harmonicCount;

    // The frame is copied to scratch before anything is rewritten, because a new harmonic draws on
    // old ones that the second loop may already have replaced. top[h] ends one past the highest
    // audible layer of harmonic h.
    uint32_t top[kMaxHarmonics] = {};
    uint32_t lastSounding = 0;
    for (uint32_t h = 0; h < harmonics; ++h) {
        const DLHarmonicData* data = body->harmonics[h];
        for (uint32_t l = FirstLayerOf(firstLayer, h); l < EndLayerOf(body, layerCounts, h); ++l) {
            const float v = data->amplitude[size_t{l} * frames + frame];
            scratch[h][l] = v;
            if (v >= kAudibleAmplitude) top[h] = l + 1;
        }
        if (top[h] > 0) lastSounding = h + 1;
    }

    for (uint32_t k = 0; k < harmonics; ++k) {
        // The window is r wide and centred on 1 + k r, counted in old harmonic numbers. With r =
        // 1.5 and k = 1 it runs from 1.75 to 3.25, so lo = 2 and hi = 3; harmonic 2 counts 2.5 -
        // 1.75 = 0.75 and harmonic 3 counts 3.25 - 2.5 = 0.75.
        const float a = 1.0f - r / 2.0f + static_cast<float>(k) * r;
        const float b = a + r;
        const int32_t lo = static_cast<int32_t>(a + 0.5f);
        const int32_t hi = std::min(int32_t{kMaxHarmonics}, static_cast<int32_t>(b + 0.4999f));
        // With r = 0.25 the limit is 2.5, so k = 0 and 1 keep the larger value; with r above 1 the
        // limit is below 1 and no harmonic does.
        const bool keepsLarger = static_cast<float>(k + 1) <= 0.5f / r + 0.5f;
        DLHarmonicData* data = body->harmonics[k];
        for (uint32_t l = FirstLayerOf(firstLayer, k); l < EndLayerOf(body, layerCounts, k); ++l) {
            float sum = 0.0f;
            for (int32_t j = std::max(1, lo); j <= hi && j <= static_cast<int32_t>(lastSounding); ++j) {
                const uint32_t source = static_cast<uint32_t>(j - 1);
                // These bounds also keep the read to scratch entries filled for this frame; others
                // may still hold an earlier frame's values.
                if (l >= top[source] || l < FirstLayerOf(firstLayer, source)) continue;
                const float v = scratch[source][l];
                if (v < kAudibleAmplitude) continue;
                if (lo == hi) {
                    sum += (b - a) * v;
                } else if (j == lo) {
                    sum += (static_cast<float>(lo) + 0.5f - a) * v;
                } else if (j == hi) {
                    sum += (b - (static_cast<float>(hi) - 0.5f)) * v;
                } else {
                    sum += v;
                }
            }
            uint16_t& stored = data->amplitude[size_t{l} * frames + frame];
            const float value = keepsLarger ? std::max(static_cast<float>(stored), sum) : sum;
            // Several loud harmonics can add up past the 16-bit range, so the sum is held there
            // before the conversion.
            stored = static_cast<uint16_t>(std::clamp(value, 0.0f, 65535.0f));
        }
    }
}

void NoteDataResampleFrames(DLNoteData* body, bool copyPitchToFormant, const uint8_t* firstLayer,
                            const uint8_t* layerCounts, int32_t fromFrame, int32_t toFrame) {
    if (body == nullptr || body->pitch == nullptr) return;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    const int32_t from = std::max(0, fromFrame == -1 ? 0 : fromFrame);
    const int32_t to = std::min(frames, toFrame == -1 ? frames : toFrame);
    if (from >= to || pitchFrames <= 0) return;

    std::vector<std::unique_ptr<float[]>> storage(kMaxHarmonics);
    float* scratch[kMaxHarmonics] = {};
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        // The arrays are made before the first frame is touched, so a failed allocation here
        // leaves the amplitudes unchanged.
        storage[h].reset(new (std::nothrow) float[std::max<uint32_t>(1, body->layerCounts[h])]());
        if (storage[h] == nullptr) return;
        scratch[h] = storage[h].get();
    }
    for (int32_t t = from; t < to; ++t) {
        // A body can have fewer pitch frames than amplitude frames; later positions then share the
        // last pitch frame.
        const int32_t p = std::min(t, pitchFrames - 1);
        const float formant = body->formant != nullptr ? body->formant[p] : 0.0f;
        HarmonicAmplitudesRescale(body, t, scratch, firstLayer, layerCounts, formant, body->pitch[p]);
        // This must follow the rescale, which needs the old formant for its ratio.
        if (copyPitchToFormant && body->formant != nullptr) body->formant[p] = body->pitch[p];
    }
}
