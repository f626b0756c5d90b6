// The scale track's commands (see scale_commands.h). Main thread.
#include "notation/scale_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/document_changes.h"
#include "document/timing/bar_lines.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_table.h"
#include "notation/key_detection.h"
#include "document/timing/musical_scales.h"
#include "document/tracks/layer_operations.h"
#include "render/deferred_note_frees.h"
#include "render/playback_render_state.h"
#include "storage/undo_change_set.h"

namespace {

// The bar window of a detection: bars under 1.5 s are likely beats, so more of them are read.
constexpr float kShortBar = 1.5f;
constexpr float kMiddleBar = 2.25f;
constexpr int64_t kShortBarWindow = 8;
constexpr int64_t kMiddleBarWindow = 6;
constexpr int64_t kLongBarWindow = 4;
// The length taken for a bar without a following bar line.
constexpr float kLastBarLength = 1.0f;

void StoreScaleUndo(int32_t track) { DLStoreUndoStep(nullptr, 0, track, 0, 0); }

// Removes segment i, freeing its layer list; later segments move down.
void RemoveSegment(DLTrack& record, uint32_t i) {
    ScaleSegment* segments = record.tables->scaleSegments;
    std::free(segments[i].layers);
    // Moves the segments after i only; for the last one the size is 0 and nothing moves.
    std::memmove(&segments[i], &segments[i + 1], sizeof(ScaleSegment) * (record.scaleSegmentCount - i - 1));
    --record.scaleSegmentCount;
    // The vacated last slot still holds a copy of the segment moved down, including its layer
    // pointer. Clearing it leaves that list with a single owner.
    segments[record.scaleSegmentCount] = {};
}

// A new layer list of the track's layers whose selected flag equals `selected`, in layer order; null
// with *count 0 when none qualifies or memory fails.
uint16_t* LayerList(const DLTrack& record, bool selected, uint16_t* count) {
    *count = 0;
    // Allocated at the full limit whatever the number of matches, so the loop can append without
    // growing it. The caller owns the list.
    auto* list = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kMaxScaleSegmentLayers));
    if (list == nullptr) return nullptr;
    const uint32_t layers = std::min<uint32_t>(record.layerCount, kMaxTrackLayers);
    for (uint32_t l = 0; l < layers && *count < kMaxScaleSegmentLayers; ++l) {
        const DLLayer& layer = record.tables->layers[l];
        if (((layer.flags & kLayerSelected) != 0) == selected) list[(*count)++] = layer.id;
    }
    if (*count == 0) {
        std::free(list);
        return nullptr;
    }
    return list;
}

// An id that matches none of the track's layers counts as not selected.
bool IsSelectedLayerId(const DLTrack& record, uint16_t id) {
    const uint32_t layers = std::min<uint32_t>(record.layerCount, kMaxTrackLayers);
    for (uint32_t l = 0; l < layers; ++l) {
        const DLLayer& layer = record.tables->layers[l];
        if (layer.id == id && (layer.flags & kLayerSelected) != 0) return true;
    }
    return false;
}

}  // namespace

bool RemoveScaleSegmentsAtBar(int32_t barLine, int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return false;
    DLTrack& record = DLTracks[t];
    if (record.tables == nullptr) return false;
    const bool anySelected = DLFirstSelectedLayerIndex(t) >= 0;
    bool changed = false;
    // Stores the undo step on the first call only, so several segments at one bar line share a
    // single step.
    const auto change = [&] {
        if (!changed) StoreScaleUndo(t);
        changed = true;
    };
    uint32_t i = 0;
    // The index advances only past a segment that stays. After a removal the next segment has
    // moved into slot i and must be examined there.
    while (i < record.scaleSegmentCount) {
        ScaleSegment& segment = record.tables->scaleSegments[i];
        if (segment.startBarLine != barLine) {
            ++i;
            continue;
        }
        if (!anySelected) {
            change();
            RemoveSegment(record, i);
            continue;
        }
        if (segment.layers != nullptr) {
            uint16_t kept = 0;
            for (uint16_t k = 0; k < segment.layerCount; ++k) {
                if (!IsSelectedLayerId(record, segment.layers[k])) segment.layers[kept++] = segment.layers[k];
            }
            if (kept != segment.layerCount) change();
            segment.layerCount = kept;
            if (kept == 0) {
                change();
                RemoveSegment(record, i);
                continue;
            }
            ++i;
            continue;
        }
        change();
        uint16_t count = 0;
        // A null list means all layers, so the unselected ones have to be spelled out: with layers
        // 1, 2 and 3 and only 2 selected, the segment keeps 1 and 3.
        segment.layers = LayerList(record, false, &count);
        segment.layerCount = count;
        if (segment.layers == nullptr) {
            RemoveSegment(record, i);
            continue;
        }
        ++i;
    }
    return changed;
}

void SetScaleSegmentLayers(int32_t index, int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    DLTrack& record = DLTracks[t];
    if (record.tables == nullptr || index < 0 || static_cast<uint32_t>(index) >= record.scaleSegmentCount) return;
    ScaleSegment& segment = record.tables->scaleSegments[index];
    uint16_t count = 0;
    // The old pointer is overwritten, which is why this suits only a segment whose list is still
    // null.
    segment.layers = DLFirstSelectedLayerIndex(t) >= 0 ? LayerList(record, true, &count) : nullptr;
    segment.layerCount = count;
}

void DetectScaleAtBar(int32_t barLine, int32_t track) {
    const int32_t t = DLResolveTrack(track);
    if (t < 0) return;
    DLTrack& record = DLTracks[t];
    // Signed and 64 bits wide, so that bars - 1 is -1 for a track without bars instead of wrapping
    // round.
    const int64_t bars = record.barCount;
    const float t0 = barLine < 0 ? record.startTime : DLBarLineTime(static_cast<uint32_t>(barLine), t);
    const float length = barLine + 1 < bars ? DLBarLineTime(static_cast<uint32_t>(barLine + 1), t) - t0 : kLastBarLength;
    // A 2 s bar lies between the two limits and reads 6 bar lines. The final bar line, with its
    // assumed length of 1 s, falls in the shortest class.
    const int64_t window = length < kShortBar ? kShortBarWindow : length < kMiddleBar ? kMiddleBarWindow : kLongBarWindow;
    const int64_t last = std::min<int64_t>(barLine + window, bars - 1);
    const float t1 = last >= 0 ? DLBarLineTime(static_cast<uint32_t>(last), t) : 0.0f;

    uint16_t masks[2];
    // Starts as C-side index 0 and major, which stand if the detection leaves them unset.
    uint8_t tonic = 0, major = 1;
    DetectKeyAndScale(masks, t, &tonic, &major, std::max(0.0f, t0), t1);
    const uint32_t scale = major != 0 ? kScaleMajor : kScaleHarmonicMinor;

    // The result tells whether an undo step was already stored, so that removal and insertion
    // together make one step.
    const bool removed = RemoveScaleSegmentsAtBar(barLine, t);
    // Tested after the removal, since a segment that went has made room for the new one.
    if (record.scaleSegmentCount >= kMaxScaleSegments) return;
    DLTrackTables* tables = DLTrackTablesOf(&record);
    if (tables == nullptr) return;
    if (!removed) StoreScaleUndo(t);

    // Finds the first segment not before the bar line, which keeps the list ordered by start; a
    // segment remaining at the same bar line ends up after the new one.
    uint32_t at = 0;
    while (at < record.scaleSegmentCount && tables->scaleSegments[at].startBarLine < barLine) ++at;
    std::memmove(&tables->scaleSegments[at + 1], &tables->scaleSegments[at],
                 sizeof(ScaleSegment) * (record.scaleSegmentCount - at));
    ScaleSegment& segment = tables->scaleSegments[at];
    // After the shift this slot still duplicates the segment that moved up. Resetting it keeps
    // that segment's flags and layer pointer out of the new one.
    segment = {};
    segment.startBarLine = static_cast<int16_t>(barLine);
    segment.scale = scale;
    segment.key = tonic;
    // Must precede SetScaleSegmentLayers, which rejects an index at or beyond the count; a segment
    // appended at the end would otherwise get no layers.
    ++record.scaleSegmentCount;
    SetScaleSegmentLayers(static_cast<int32_t>(at), t);

    DLTrackMarkChanged(0, t);
    DLMarkPlaybackRenderDirty(t, -1.0f, -1.0f);
    DLFlushDeferredNoteFrees();
    // Only the current track announces stale note images; the change mark and render mark above
    // apply to whichever track was edited.
    if (t == DLCurrentTrack) AnnounceDocumentChange({DocumentChange::NoteImagesStale});
}
