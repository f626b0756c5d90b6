// Which scale segment is in force (see scale_segments_in_force.h): the walk over the track's segments in
// bar order, the layer lists a segment applies to and the mean colour of their layers. Relies on the bar
// lines, the scale tables and the layer lookups. Reads the track without a lock.
#include "document/timing/scale_segments_in_force.h"

#include "document/timing/bar_lines.h"
#include "document/timing/musical_scales.h"
#include "document/tracks/layer_operations.h"
#include "document/tracks/track_table.h"

namespace {

// A segment counts as started this long before its bar line, so a segment is already in force at a
// time read from the bar line itself.
constexpr float kSegmentLead = 0.001f;

constexpr RGBColor kNeutralScaleColour = MakeRGBColor(255, 255, 255);

// The segments of the track, with their count through *count; null when it has none.
const ScaleSegment* SegmentsOf(const DLTrack* record, uint32_t* count) {
    *count = 0;
    if (record == nullptr || record->tables == nullptr) return nullptr;
    *count = record->scaleSegmentCount < kMaxScaleSegments ? record->scaleSegmentCount : kMaxScaleSegments;
    return record->tables->scaleSegments;
}

// Seconds at which the segment starts: its bar line's time, 0 for -1.
float SegmentStartTime(const ScaleSegment& segment, int32_t track) {
    return segment.startBarLine < 0 ? 0.0f : DLBarLineTime(static_cast<uint32_t>(segment.startBarLine), track);
}

bool PastBarCount(const ScaleSegment& segment, const DLTrack& record) {
    return segment.startBarLine >= 0 && static_cast<uint32_t>(segment.startBarLine) >= record.barCount;
}

// Whether a segment with a layer list leaves out the layer (kAnyLayerId is never left out).
bool LeavesOutLayer(const ScaleSegment& segment, uint16_t layerId) {
    if (layerId == kAnyLayerId || segment.layers == nullptr) return false;
    for (uint16_t i = 0; i < segment.layerCount; ++i) {
        if (segment.layers[i] == layerId) return false;
    }
    return true;
}

const DLLayer* LayersOf(const DLTrack& record, uint32_t* count) {
    *count = record.tables != nullptr ? record.layerCount : 0;
    if (*count > kMaxTrackLayers) *count = kMaxTrackLayers;
    return record.tables != nullptr ? record.tables->layers : nullptr;
}

}  // namespace

int32_t ScaleSegmentAtTime(uint32_t* scale, uint32_t* key, int32_t track, uint16_t layerId, uint32_t* count,
                           uint32_t mode, RGBColor* colour, float time) {
    if (count != nullptr) *count = 0;
    *scale = 0;
    *key = 0;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return kScaleBadTrack;
    uint32_t segmentCount = 0;
    const ScaleSegment* segments = SegmentsOf(record, &segmentCount);
    if (segmentCount == 0) {
        if (colour != nullptr) *colour = kNeutralScaleColour;
        return kScaleNoneInForce;
    }
    const float until = time + kSegmentLead;
    int32_t result = kScaleNoneInForce;
    uint32_t red = 0, green = 0, blue = 0, summed = 0;
    for (uint32_t i = 0; i < segmentCount; ++i) {
        const ScaleSegment& segment = segments[i];
        if ((mode & kScaleModeTrackLayers) != 0 && !ScaleSegmentHasLayer(&segment, track)) continue;
        if (PastBarCount(segment, *record)) break;
        if (LeavesOutLayer(segment, layerId)) continue;
        if (SegmentStartTime(segment, track) > until) break;
        const bool sameBar = result != kScaleNoneInForce && result == segment.startBarLine;
        // A project file may hold any value; one outside the tables reads as 0.
        *scale = ScaleIndexOrChromatic(segment.scale);
        *key = KeyIndexOrC(segment.key);
        if (count != nullptr) {
            if (!sameBar) {
                *count = 0;
                red = green = blue = summed = 0;
            }
            ++*count;
            if (colour != nullptr) {
                const RGBColor c = ScaleSegmentColour(&segment, track);
                red += RGBColorRed8(c);
                green += RGBColorGreen8(c);
                blue += RGBColorBlue8(c);
                ++summed;
            }
        }
        result = segment.startBarLine;
    }
    if (colour != nullptr) {
        *colour = summed == 0 ? kNeutralScaleColour : MakeRGBColor(red / summed, green / summed, blue / summed);
    }
    return result;
}

bool ScaleSegmentHasLayer(const ScaleSegment* segment, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return false;
    if (segment->layers == nullptr) return true;
    uint32_t layerCount = 0;
    const DLLayer* layers = LayersOf(*record, &layerCount);
    if (segment->layerCount == 0 || layerCount == 0) return false;
    const bool someSelected = DLFirstSelectedLayerIndex(track) >= 0;
    for (uint16_t i = 0; i < segment->layerCount; ++i) {
        for (uint32_t l = 0; l < layerCount; ++l) {
            if (layers[l].id != segment->layers[i]) continue;
            if (!someSelected || (layers[l].flags & kLayerSelected) != 0) return true;
        }
    }
    return false;
}

RGBColor ScaleSegmentColour(const ScaleSegment* segment, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return MakeRGBColor(0, 0, 0);
    if (segment->layers == nullptr) return kNeutralScaleColour;
    uint32_t layerCount = 0;
    const DLLayer* layers = LayersOf(*record, &layerCount);
    uint32_t red = 0, green = 0, blue = 0, matched = 0;
    for (uint16_t i = 0; i < segment->layerCount; ++i) {
        for (uint32_t l = 0; l < layerCount; ++l) {
            if (layers[l].id != segment->layers[i]) continue;
            red += RGBColorRed8(layers[l].colour);
            green += RGBColorGreen8(layers[l].colour);
            blue += RGBColorBlue8(layers[l].colour);
            ++matched;
        }
    }
    if (matched == 0) return kNeutralScaleColour;
    return MakeRGBColor(red / matched, green / matched, blue / matched);
}

bool ScaleInForceAtTime(int32_t track, uint16_t layerId, float time) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return false;
    uint32_t segmentCount = 0;
    const ScaleSegment* segments = SegmentsOf(record, &segmentCount);
    const float until = time + kSegmentLead;
    bool inForce = false;
    for (uint32_t i = 0; i < segmentCount; ++i) {
        const ScaleSegment& segment = segments[i];
        if (PastBarCount(segment, *record)) break;
        if (LeavesOutLayer(segment, layerId)) continue;
        if (SegmentStartTime(segment, track) > until) break;
        inForce = true;
    }
    return inForce;
}
