// Mix levels and pans of layers and tracks (see layer_mix_levels.h). Main thread.
#include "render/layer_mix_levels.h"

#include <algorithm>

#include "document/document_changes.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_operations.h"
#include "render/mix_gains.h"

namespace {

// Converts levels in dB and pans in percent to the 16-bit fields kept by the current track's
// layers and by the track itself, and back. Setters and getters alike first resolve the id to
// pointers into the live track data, so the same code then serves a layer and the track's own mix
// values, and a null pointer stands for a missing target. The setters write through the pointer
// before they mark the track and announce the change; the getters divide by the same units.
constexpr float kLevelUnitsPerDecibel = 128.0f;
constexpr float kPanUnitsPerPercent = 327.67f;
constexpr float kPanLimit = 32767.0f;

// Where the levels and pan of a layer id live on the current track: the layer's fields, or the track's
// mix values for id 65534. All null when there is no such layer.
struct MixFields {
    int16_t* master = nullptr;
    int16_t* bands[3] = {nullptr, nullptr, nullptr};
    // When a target is found, exactly one of pan and layerPan is set: the track's mix values hold
    // a signed pan, a layer holds its pan in an unsigned field.
    int16_t* pan = nullptr;
    uint16_t* layerPan = nullptr;
};

MixFields FindMixFields(uint16_t layerId) {
    MixFields fields;
    if (layerId == kTrackMixLayerId) {
        DLTrack* record = DLTrackRecord(-1);
        if (record == nullptr) return fields;
        fields.master = &record->mixValues[kTrackMixMaster];
        for (uint32_t band = 0; band < 3; ++band) fields.bands[band] = &record->mixValues[kTrackMixFirstBand + band];
        fields.pan = &record->mixValues[kTrackMixPan];
        return fields;
    }
    DLLayer* layer = DLLayerById(layerId, -1);
    if (layer == nullptr) return fields;
    fields.master = &layer->level;
    for (uint32_t band = 0; band < 3; ++band) fields.bands[band] = &layer->levels[band];
    fields.layerPan = &layer->levelSetting;
    return fields;
}

bool Found(const MixFields& fields) { return fields.master != nullptr; }

// The level field that which names, or null.
int16_t* LevelField(const MixFields& fields, int32_t which) {
    if (which == -1) return fields.master;
    // Bands count from 1 for callers but from 0 in the array, so which 3 reaches bands[2]. For a
    // missing layer the entry is null as well, so callers need only test the result.
    if (which >= 1 && which <= 3) return fields.bands[which - 1];
    return nullptr;
}

void AfterChange(bool changed) {
    if (changed) DLTrackMarkChanged(0, -1);
    AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
}

}  // namespace

void LayerSetLevel(uint16_t layerId, int32_t which, float dB) {
    if (which != -1 && (which < 1 || which > 3)) return;
    const MixFields fields = FindMixFields(layerId);
    int16_t* field = LevelField(fields, which);
    if (field != nullptr) {
        // The cast below truncates toward zero, so half a unit is added away from zero first. The
        // limit is applied while the value is still a float, so the cast stays within int16_t: -40
        // dB gives -5120 and is stored as -3840.
        const float units = dB * kLevelUnitsPerDecibel;
        const float limit = static_cast<float>(kMixLevelLimit);
        *field = static_cast<int16_t>(dB >= 0.0f ? std::min(limit, units + 0.5f) : std::max(-limit, units - 0.5f));
    }
    AfterChange(field != nullptr);
}

void LayerSetPan(uint16_t layerId, float percent) {
    const MixFields fields = FindMixFields(layerId);
    if (Found(fields)) {
        // 10 percent gives 3276.7 + 0.5 and is stored as 3277; -10 percent gives -3277.
        const float units = percent * kPanUnitsPerPercent + (percent >= 0.0f ? 0.5f : -0.5f);
        const int16_t value = static_cast<int16_t>(std::clamp(units, -kPanLimit, kPanLimit));
        if (fields.pan != nullptr) *fields.pan = value;
        if (fields.layerPan != nullptr) *fields.layerPan = static_cast<uint16_t>(value);
    }
    AfterChange(Found(fields));
}

float LayerGetLevel(uint16_t layerId, int32_t which) {
    const int16_t* field = LevelField(FindMixFields(layerId), which);
    return field != nullptr ? static_cast<float>(*field) / kLevelUnitsPerDecibel : 0.0f;
}

float LayerGetPan(uint16_t layerId) {
    const MixFields fields = FindMixFields(layerId);
    if (fields.pan != nullptr) return static_cast<float>(*fields.pan) / kPanUnitsPerPercent;
    // The cast to int16_t restores the sign: a pan of -3277 is kept as 62259 and would otherwise
    // read as far right.
    if (fields.layerPan != nullptr) return static_cast<float>(static_cast<int16_t>(*fields.layerPan)) / kPanUnitsPerPercent;
    return 0.0f;
}
