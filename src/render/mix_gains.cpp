// Mix gains and pan offsets of note bodies (see mix_gains.h).
#include "render/mix_gains.h"

#include <algorithm>

#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_levels.h"
#include "document/tracks/layer_operations.h"

namespace {

// A band's trapezoid over frequency in Hz.
struct BandShape {
    float start;
    float fullFrom;
    float fullTo;
    float end;
};

// Bass reaches down to 0 Hz at full weight; the middle and treble bands overlap between 4 and 6 kHz so
// that a partial there follows both.
constexpr BandShape kBands[3] = {
    {0.0f, 0.0f, 20.0f, 70.0f},
    {700.0f, 2000.0f, 3000.0f, 6000.0f},
    {4000.0f, 11000.0f, 100000.0f, 200000.0f},
};

constexpr int32_t kPanLimit = 32767;

}  // namespace

int16_t LayerPanValue(const DLLayer* layer) { return static_cast<int16_t>(layer->levelSetting); }

float MixBandWeight(uint32_t band, float freq) {
    if (band >= 3) return 0.0f;
    const BandShape& shape = kBands[band];
    // The edges themselves weigh 0, so bass gives 0 at exactly 0 Hz. As its start equals its
    // fullFrom, no frequency that passes here reaches the rising slope, which would divide by
    // zero.
    if (freq <= shape.start || freq >= shape.end) return 0.0f;
    if (freq < shape.fullFrom) return (freq - shape.start) / (shape.fullFrom - shape.start);
    if (freq <= shape.fullTo) return 1.0f;
    // The middle band at 4500 Hz gives (6000 - 4500) / 3000 = 0.5.
    return (shape.end - freq) / (shape.end - shape.fullTo);
}

float DLNoteMixGain(const DLNoteData* body, int32_t track, float freq) {
    if (body == nullptr) return 0.0f;
    const DLLayer* layer = DLLayerById(body->layerBlock[0].layerId, track);
    const DLTrack* record = DLTrackRecord(track);
    if (layer == nullptr || record == nullptr) return 1.0f;
    // Levels are logarithmic, so adding them multiplies the gains. The sum is 32 bits wide and may
    // pass the range of a single level.
    int32_t level = record->mixValues[kTrackMixMaster] + layer->level;
    // Frequency 0 asks for the master levels alone; the mix-list collector uses it to pass over
    // notes whose gain is 0.
    if (freq != 0.0f) {
        double sum = 0.0;
        double weightSum = 0.0;
        for (uint32_t band = 0; band < 3; ++band) {
            const float weight = MixBandWeight(band, freq);
            if (weight == 0.0f) continue;
            sum += weight * (layer->levels[band] + record->mixValues[kTrackMixFirstBand + band]);
            weightSum += weight;
        }
        // Between 70 and 700 Hz no band weighs, so the master levels stand alone and a division by
        // zero is avoided.
        if (weightSum != 0.0) {
            // At 5000 Hz the middle band weighs 1/3 and treble 1/7, so a middle sum of 1280 with
            // treble at 0 adds 0.7 x 1280 = 896.
            const double mean = sum / weightSum;
            level += static_cast<int32_t>(mean < 0.0 ? mean - 0.5 : mean + 0.5);
        }
    }
    return LayerLevelToGain(level);
}

int32_t DLNotePanOffset(const DLNoteData* body, int32_t track) {
    if (body == nullptr) return 0;
    const DLLayer* layer = DLLayerById(body->layerBlock[0].layerId, track);
    const DLTrack* record = DLTrackRecord(track);
    if (layer == nullptr || record == nullptr) return 0;
    // Added in 32 bits, because two full pans make 65534, which would not fit the 16-bit fields
    // before clamping.
    const int32_t pan = record->mixValues[kTrackMixPan] + LayerPanValue(layer);
    return std::clamp(pan, -kPanLimit, kPanLimit);
}
