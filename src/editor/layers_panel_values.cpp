// The Layers panel's slider values and layer queries (see layers_panel_values.h). Main thread.
#include "editor/layers_panel_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/analysis/input_activity.h"
#include "document/analysis/input_layer_recording.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_operations.h"
#include "render/mix_gains.h"

namespace {

constexpr float kLevelLimit = 30.0f;
constexpr float kPanLimit = 32767.0f;
constexpr uint32_t kNoIndex = 0xFFFFFFFF;

// The levels of a row: main, then bands 1..3 (1/128 dB), and its pan. False when the row does not exist.
bool RowValues(uint32_t rowKey, int16_t levels[4], int16_t* pan) {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return false;
    // The two special keys are tested before the key is used as a layer index.
    if (rowKey == kLayersMasterKey) {
        for (uint32_t i = 0; i < 4; ++i) levels[i] = track->mixValues[kTrackMixMaster + i];
        *pan = track->mixValues[kTrackMixPan];
        return true;
    }
    const DLLayer* layer = nullptr;
    if (rowKey == kLayersMetronomeKey) {
        // During a timed stop the metronome of the input track is read, which need not be the
        // current track and may be missing.
        const DLTrack* source = InputLayerTimedStop() ? DLTrackRecord(InputLayerTrack) : track;
        if (source == nullptr) return false;
        layer = &source->metronomeLayer;
    } else if (track->tables != nullptr && rowKey < track->layerCount) {
        layer = &track->tables->layers[rowKey];
    }
    if (layer == nullptr) return false;
    levels[0] = layer->level;
    for (uint32_t i = 0; i < 3; ++i) levels[i + 1] = layer->levels[i];
    *pan = LayerPanValue(layer);
    return true;
}

std::u16string Widen(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

}  // namespace

float LayerLevelValue(uint32_t rowKey, int32_t band) {
    // Band 0 is the pan and has no level. Refusing it here leaves -1 and 1 to 3, so the index into
    // levels below stays within 0 to 3.
    if (band == 0 || band > 3 || band < -1) return 0.0f;
    int16_t levels[4] = {};
    int16_t pan = 0;
    if (!RowValues(rowKey, levels, &pan)) return 0.0f;
    const int16_t value = levels[band == -1 ? 0 : band];
    // Stored levels are in 1/128 dB: 384 gives 3 dB, while 5120 would be 40 dB and is held to 30.
    return std::clamp(static_cast<float>(value) / 128.0f, -kLevelLimit, kLevelLimit);
}

float LayerPanValue(uint32_t rowKey) {
    int16_t levels[4] = {};
    int16_t pan = 0;
    if (!RowValues(rowKey, levels, &pan)) return 0.0f;
    // For a 16-bit pan the clamp changes only -32768, which becomes -32767 so that both sides
    // reach equally far.
    return std::clamp(static_cast<float>(pan), -kPanLimit, kPanLimit);
}

// Maps each range onto 0 to 1 with zero in the middle: pan 0 gives 32767 / 65534 = 0.5, and a
// level of -15 dB gives 15 / 60 = 0.25. A row that does not exist reads as 0 and so also gives
// 0.5.
float LayerSliderValue(uint32_t rowKey, int32_t band) {
    if (band == 0) return (LayerPanValue(rowKey) + kPanLimit) / (2.0f * kPanLimit);
    return (LayerLevelValue(rowKey, band) + kLevelLimit) / (2.0f * kLevelLimit);
}

std::u16string LayerSliderText(uint32_t rowKey, int32_t band) {
    char text[32] = {};
    if (band == 0) {
        // Turns the pan into percent: 32767 gives 100, and 16384 gives about 50.
        const float p = LayerPanValue(rowKey) / 327.67f;
        if (p == 0.0f) return u"";
        if (p > 0.0f) {
            std::snprintf(text, sizeof text, "%d%% R", static_cast<int32_t>(p + 0.5f));
        } else {
            // p is negative here, so subtracting it rounds its size to the nearest whole percent
            // and the letter carries the side.
            std::snprintf(text, sizeof text, "%d%% L", static_cast<int32_t>(0.5f - p));
        }
        return Widen(text);
    }
    const float level = LayerLevelValue(rowKey, band);
    if (level == 0.0f) return u"";
    std::snprintf(text, sizeof text, "%+.0f dB", static_cast<double>(level));
    // A small positive level such as 0.3 dB rounds to "+0 dB" and is left blank like an exact
    // zero. The space in the pattern ends the number.
    if (std::char_traits<char>::compare(text, "+0 ", 3) == 0) return u"";
    return Widen(text);
}

std::u16string LayerBandName(int32_t band) {
    switch (band) {
        case 0: return u"Stereo";
        case 1: return u"Low";
        case 2: return u"Mid";
        case 3: return u"High";
        default: return u"";
    }
}

uint32_t LayerIndexById(uint16_t id) {
    const uint16_t index = DLLayerIndexById(id, -1);
    // The 16-bit missing mark is translated, so that callers do not take it for a row index.
    return index == kNoLayerIndex ? kNoIndex : index;
}
