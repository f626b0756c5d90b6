// The key and scale menu (see key_scale_menu.h). Main thread.
#include "gui/key_scale_menu.h"

#include <cstring>

#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/scale_markers.h"
#include "gui/popup_menu.h"
#include "notation/scale_commands.h"
#include "render/scale_randomizing.h"
#include "notation/scale_segments.h"
#include "platform/editor_setting_values.h"
#include "render/deferred_note_frees.h"
#include "render/playback_render_state.h"
#include "storage/undo_change_set.h"

namespace {

// Runs the key and scale menu for the bar of the selected scale marker. KeyScaleMenuCommand
// dispatches a picked row either to a command or, by column, to a key or scale choice;
// UpdateKeyScaleMenu derives the rows' marks from the track's segments. Both work on the current
// track's segment table, which is kept in ascending order of start bar. Changes replace the
// segments at the bar: the old ones are removed, a new one is inserted, the track is marked
// changed and the notes are refreshed or the scales randomized.
constexpr uint32_t kRandomizeCommand = 600;
constexpr uint32_t kAutoPitchCommand = 601;
constexpr uint32_t kClearCommand = 602;
constexpr uint32_t kDetectCommand = 603;
// More segments than this and no segment is inserted.
constexpr uint32_t kSegmentInsertLimit = kMaxScaleSegments - 1;
// Flags UpdateKeyScaleMenu clears and sets anew; others, such as PMF_SEPARATOR, survive the
// update.
constexpr uint16_t kRecomputedFlags = PMF_CHECKABLE | PMF_CHECKED | PMF_DISABLED | PMF_MARK_LEFT | PMF_MARK_RIGHT | PMF_BOLD;

void Refresh() {
    DLMarkPlaybackRenderDirty(-1, -1.0f, -1.0f);
    DLFlushDeferredNoteFrees();
    NoteImageCacheClear(-1, false);
}

// Null when the track or its tables are missing, which callers test before reading a segment.
ScaleSegment* Segments(DLTrack* track) {
    DLTrackTables* tables = track != nullptr ? DLTrackTablesOf(track) : nullptr;
    return tables != nullptr ? tables->scaleSegments : nullptr;
}

// Inserts a segment starting at bar before the first segment starting at or after it and gives it the
// selected layers; the index, or -1 when the track is full.
int32_t InsertSegment(DLTrack* track, int32_t bar, uint32_t key, uint32_t scale, uint8_t flags) {
    ScaleSegment* segments = Segments(track);
    if (segments == nullptr || track->scaleSegmentCount >= kMaxScaleSegments) return -1;
    // With starts 0, 4, 8 and bar 4 the loop stops at index 1, so two records move up and the new
    // one precedes the old segment at 4. The count check above guarantees room for the shift.
    uint32_t at = 0;
    while (at < track->scaleSegmentCount && segments[at].startBarLine < bar) ++at;
    std::memmove(&segments[at + 1], &segments[at], sizeof(ScaleSegment) * (track->scaleSegmentCount - at));
    segments[at] = ScaleSegment{};
    segments[at].startBarLine = static_cast<int16_t>(bar);
    segments[at].scale = scale;
    segments[at].key = key;
    segments[at].keptScale = 1;
    segments[at].keptKey = 12;
    segments[at].flags = flags;
    ++track->scaleSegmentCount;
    // Called once the count includes the new segment, so its index is already in range.
    SetScaleSegmentLayers(static_cast<int32_t>(at), -1);
    return static_cast<int32_t>(at);
}

// The first segment at bar that applies to the current layers, or null.
const ScaleSegment* FirstApplyingAt(DLTrack* track, int32_t bar) {
    const ScaleSegment* segments = Segments(track);
    for (uint32_t i = 0; segments != nullptr && i < track->scaleSegmentCount; ++i) {
        if (!ScaleSegmentHasLayer(&segments[i], -1)) continue;
        // Relies on the ascending start bars: past bar, no later segment can match.
        if (segments[i].startBarLine > bar) break;
        if (segments[i].startBarLine == bar) return &segments[i];
    }
    return nullptr;
}

// Works as a toggle: if a segment at the bar is random, the flag is cleared and key and scale
// stay; otherwise the bar's segments are replaced by one random segment.
bool RandomizeCommand(DLTrack* track, int32_t bar) {
    ScaleSegment* segments = Segments(track);
    bool anyRandom = false;
    for (uint32_t i = 0; segments != nullptr && i < track->scaleSegmentCount; ++i) {
        if (segments[i].startBarLine == bar && (segments[i].flags & kScaleSegmentRandom) != 0) anyRandom = true;
    }
    if (anyRandom) {
        for (uint32_t i = 0; i < track->scaleSegmentCount; ++i) {
            if (segments[i].startBarLine == bar) segments[i].flags &= static_cast<uint8_t>(~kScaleSegmentRandom);
        }
        Refresh();
        return true;
    }
    const bool removed = RemoveScaleSegmentsAtBar(bar, -1);
    // The table can still be full after the removal; then nothing is inserted, but the scales are
    // randomized all the same.
    if (track->scaleSegmentCount > kSegmentInsertLimit) {
        DLTrackMarkChanged(0, -1);
        RandomizeScales(-1);
        return true;
    }
    if (!removed) DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    InsertSegment(track, bar, 0, 1, kScaleSegmentRandom);
    track->flags |= kTrackFlagAutoScale;
    DLTrackMarkChanged(0, -1);
    RandomizeScales(-1);
    return true;
}

// Replaces only the picked half. With key 5 and scale 3 at the bar, row 7 in column 0 gives key 7
// and scale 3, in column 1 key 5 and scale 7. The new segment has no flags, so it is not random.
void ChooseKeyOrScale(DLTrack* track, int32_t bar, int32_t row, int32_t column) {
    const ScaleSegment* old = FirstApplyingAt(track, bar);
    // Key and scale are copied before the removal, as old points into the table being changed.
    const uint32_t oldKey = old != nullptr ? old->key : 0;
    const uint32_t oldScale = old != nullptr ? old->scale : 1;
    const bool removed = RemoveScaleSegmentsAtBar(bar, -1);
    if (track->scaleSegmentCount > kSegmentInsertLimit) {
        UpdateKeyScaleMenu();
        return;
    }
    if (!removed) DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    const uint32_t key = column == 0 ? static_cast<uint32_t>(row) : oldKey;
    const uint32_t scale = column == 1 ? static_cast<uint32_t>(row) : oldScale;
    InsertSegment(track, bar, key, scale, 0);
    DLTrackMarkChanged(0, -1);
    Refresh();
    UpdateKeyScaleMenu();
}

}  // namespace

// A menuType of 0 stands for no open popup, so preparing the layout leaves none marked open.
void PrepareKeyScaleMenu() {
    LayoutPopupMenuOfType(PopupKeyScale);
    PopupState.menuType = 0;
}

void UpdateKeyScaleMenu() {
    PopupMenuItem* rows = PopupMenuItems(PopupKeyScale, 0);
    for (int32_t i = 0; i < kKeyScaleRowCount; ++i) rows[i].flags &= static_cast<uint16_t>(~kRecomputedFlags);
    DLTrack* track = DLTrackRecord(-1);
    const ScaleSegment* segments = Segments(track);
    int32_t bar = 0;
    bool anyAtBar = false;
    if (segments != nullptr && SelectedScaleMarkerBar(&bar)) {
        for (uint32_t i = 0; i < track->scaleSegmentCount; ++i) {
            const ScaleSegment& segment = segments[i];
            if (!ScaleSegmentHasLayer(&segment, -1)) continue;
            if (segment.startBarLine > bar) break;
            if (segment.startBarLine != bar) continue;
            anyAtBar = true;
            // The two columns share rows: key 3 and scale 3 put a left and a right mark on the
            // same row. The range checks keep values beyond the lists from marking other rows.
            if (segment.key < static_cast<uint32_t>(kKeyRowCount)) rows[segment.key].flags |= PMF_MARK_LEFT;
            if (segment.scale < static_cast<uint32_t>(kScaleRowCount)) rows[segment.scale].flags |= PMF_MARK_RIGHT;
            PopupMenuItem& randomize = rows[kKeyScaleRowRandomize];
            randomize.flags &= static_cast<uint16_t>(~(PMF_CHECKED | PMF_CHECKABLE));
            if ((segment.flags & kScaleSegmentRandom) != 0) {
                randomize.flags |= PMF_CHECKED | PMF_BOLD;
                for (int32_t k = 0; k < kScaleRowCount; ++k) rows[k].flags |= PMF_DISABLED;
            } else {
                randomize.flags |= PMF_CHECKABLE;
            }
        }
    }
    // True only when segments were found, so track is not null here.
    if (anyAtBar) {
        rows[kKeyScaleRowAutoPitch].flags |= (track->flags & kTrackFlagAutoScale) != 0 ? PMF_CHECKED : PMF_CHECKABLE;
        return;
    }
    // With no applying segment at a selected bar, randomizing stays available, while auto pitch
    // and clear have nothing to act on and are disabled.
    rows[kKeyScaleRowRandomize].flags |= PMF_CHECKABLE;
    rows[kKeyScaleRowAutoPitch].flags |= PMF_CHECKABLE | PMF_DISABLED;
    rows[kKeyScaleRowClear].flags |= PMF_DISABLED;
}

// Answers true for the commands and when no marker, track or valid row is there; key or scale
// choices and rows that name neither answer false.
bool KeyScaleMenuCommand(int32_t row, int32_t column) {
    int32_t bar = 0;
    if (!SelectedScaleMarkerBar(&bar)) return true;
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || row < 0 || row >= kKeyScaleRowCount) return true;
    const PopupMenuItem& item = PopupMenuItems(PopupKeyScale, 0)[row];
    switch (item.command) {
        case kRandomizeCommand: return RandomizeCommand(track, bar);
        case kAutoPitchCommand:
            DLStoreUndoStep(nullptr, 0, -1, 0, 0);
            // Flips the track's flag, then copies the result into the setting so that both agree.
            track->flags ^= kTrackFlagAutoScale;
            DLSettings.autoPitchToScale = (track->flags & kTrackFlagAutoScale) != 0;
            DLTrackMarkChanged(0, -1);
            Refresh();
            return true;
        case kClearCommand:
            if (RemoveScaleSegmentsAtBar(bar, -1)) {
                DLTrackMarkChanged(0, -1);
                Refresh();
            }
            // The marker is deselected even if nothing was removed.
            SelectedScaleMarker = -1;
            return true;
        case kDetectCommand: DetectScaleAtBar(bar, -1); return true;
        default: break;
    }
    if ((item.flags & PMF_SEPARATOR) != 0) return false;
    // Each column has its own row count, so a row valid as a scale may be none as a key.
    if (column == 0 && row >= kKeyRowCount) return false;
    if (column == 1 && row >= kScaleRowCount) return false;
    if (column != 0 && column != 1) return false;
    ChooseKeyOrScale(track, bar, row, column);
    return false;
}
