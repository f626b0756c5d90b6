// Which segment of a Fep's scale track (ScaleSegment records in the track's tables,
// document/tracks/track_table.h) is in force at a time for a layer, whether a segment applies to the
// track's layers, and a segment's colour. A segment is in force from 0.001 s before its bar line until
// the next segment that applies starts; segments at or past the bar count never are. Relies on
// document/timing/musical_scales.h and the layer lookups of document/tracks/layer_operations.h. Reads the
// track without a lock: main thread, or the renderer reading between edits.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct ScaleSegment;

// The layer id that matches every layer.
constexpr uint16_t kAnyLayerId = 65534;
// ScaleSegmentAtTime mode bit: pass over segments that do not apply to the track's (selected) layers.
constexpr uint32_t kScaleModeTrackLayers = 0x01;
// ScaleSegmentAtTime results besides a bar line.
constexpr int32_t kScaleBadTrack = -1;
constexpr int32_t kScaleNoneInForce = -2;

// The segment in force at time (seconds) for the layer (kAnyLayerId: any) on the track (-1 = current).
// Writes its scale and key (0 and 0 when none is in force) and returns its start bar line; -2 when none
// is in force or the track has no segments (then *colour, when asked, is white); -1 for a bad track.
// When count is given: the number of segments in force that start at the bar line of the last one
// found, and with colour the mean of their colours (white when none). count and colour may be null.
int32_t ScaleSegmentAtTime(uint32_t* scale, uint32_t* key, int32_t track, uint16_t layerId, uint32_t* count,
                           uint32_t mode, RGBColor* colour, float time);

// Whether the segment applies to the track's layers: a segment without a layer list always; an empty
// list, a track without layers or a bad track never; otherwise, while some layer is selected, when the
// list names a selected layer, else when it names any layer of the track.
bool ScaleSegmentHasLayer(const ScaleSegment* segment, int32_t track);

// White for a segment without a layer list; otherwise the mean (per 8-bit channel) of the colours of
// the track's layers its list names, each counted once per entry naming it (white when none matches).
// Black for a bad track.
RGBColor ScaleSegmentColour(const ScaleSegment* segment, int32_t track);

// Whether a segment that applies to the layer has started by time (0.001 s early). False for a bad
// track or a track without segments.
bool ScaleInForceAtTime(int32_t track, uint16_t layerId, float time);
