// The hit test of temporal effect boxes (see temporal_effect_hover.h). Main thread.
#include "editor/effects/temporal_effect_hover.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "document/selection/edit_lock.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection_queries.h"
#include "document/notes/note_data.h"
#include "platform/mutex.h"
#include "render/effects/track_effect_edits.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/effects/effect_lanes.h"
#include "editor/effects/temporal_effect_edit.h"
#include "document/view_ranges.h"
#include "sounds/palette_selection.h"
#include "storage/fep_list_lookup.h"

// Finds the temporal effect box under the pointer and leaves it in TemporalEffectAnchor.
// TemporalEffectHover tries the effect lanes first, then the listed boxes, then the boxes of the
// track or of the selected groups and notes, passing each candidate to HitTestEffectBox. That test
// replaces the anchor when a box's centre is nearer in time than the last hit, so the outcome
// builds up in the anchor across calls rather than in return values. The margins are worked out
// once per hover and shared by its tests.
int32_t PendingPointRemoval = -1;

namespace {

// Views end this far before the stretch label's right end.
constexpr float kStretchLabelInset = 0.08f;

// An effect index is unique only within its owner and an owner only within its Fep, so all four
// fields have to agree.
bool SamePoint(const TemporalEffectPoint& a, uint32_t fep, int32_t note, uint32_t group, uint32_t index) {
    return a.fepId == fep && a.noteIndex == note && a.groupId == group && a.effectIndex == index;
}

// The part of the anchor's or a listed box under (t, p); the tests run in order and the first wins.
uint32_t HitPart(const EffectEntry* e, const float* m, float low, float top, float t, float p) {
    // The bands are the outer part of the pitch margins. With a margin of 0.6 and a band of 0.3,
    // the top band starts 0.3 above the box; nearer than that still counts as body.
    if (p >= top + m[2] - m[4]) return 1;
    if (p < low - m[3] + m[5]) return 2;
    const bool wholeTrack = e->start == 0.0f && e->end == kWholeTrackEffectEnd;
    // Time 0 counts as the left edge whatever the start. Boxes of notes and groups have edge width
    // 0, so past the hit test's time limits no other time reaches either edge. A whole-track box
    // has no edges to drag.
    if (!wholeTrack && (t == 0.0f || t < e->start - m[0] + m[6])) return 3;
    if (!wholeTrack && t >= e->end + m[1] - m[7]) return 4;
    // The source list box starts at the visible start of the box and hangs down from its top, so
    // it stays reachable when the box begins left of the view.
    const float listStart = std::max(ViewTimeRange[0], e->start);
    if (t >= listStart && t < listStart + m[8] && p >= top - m[9] && p < top) return 5;
    const float labelEnd = std::min(ViewTimeRange[1] - kStretchLabelInset, e->end);
    if (t >= labelEnd - m[10] && t < labelEnd && p >= top - m[11] && p < top) return 6;
    return 0;
}

// The entry a listed point names, or null when its owner or index no longer exists.
EffectEntry* ListedEntry(DLTrack* track, const TemporalEffectPoint& point) {
    // Owner and index are checked against the present document, because an edit may have removed
    // either since the box was picked. The key is not compared here; HitTestEffectBox does that.
    if (point.noteIndex >= 0) {
        const DLNoteList& notes = track->noteLists[0];
        if (static_cast<uint32_t>(point.noteIndex) >= notes.count) return nullptr;
        DLNoteData* body = notes.notes[point.noteIndex].part.body;
        if (body == nullptr || body->effects == nullptr || point.effectIndex >= body->effectCount) return nullptr;
        return &body->effects[point.effectIndex];
    }
    if (point.groupId != 0) {
        NoteGroupNode* group = NoteGroupFind(track, point.groupId);
        if (group == nullptr || group->effects == nullptr || point.effectIndex >= group->effectCount) return nullptr;
        return &group->effects[point.effectIndex];
    }
    if (track->effects == nullptr || point.effectIndex >= track->effectCount) return nullptr;
    return &track->effects[point.effectIndex];
}

// A view keeps this far inside its ends when notes are walked.
constexpr float kViewEdgeSeconds = 0.01f;

}  // namespace

const PaletteSelection* PaletteSelectionForKey(EffectKey key) {
    // A hovered item takes precedence: while one is held, the armed selection is never returned,
    // even when its key matches. A hovered item that differs from the armed one therefore gives no
    // hit at all.
    if (!PaletteSelectionHoldsItem(PaletteHover)) return PaletteArmed.key == key ? &PaletteArmed : nullptr;
    if (PaletteHover.key == key && PaletteSelectionHoldsItem(PaletteArmed)) return &PaletteHover;
    return nullptr;
}

TemporalEffectPoint* FindAnchorInList(const TemporalEffectPoint& anchor, int32_t* index) {
    if (index != nullptr) *index = -1;
    TemporalEffectPointArray& list = TemporalEffectPointList;
    for (uint32_t k = 0; k < list.count; ++k) {
        // Compares with the anchor's own Fep id, not the current one.
        if (SamePoint(list.points[k], anchor.fepId, anchor.noteIndex, anchor.groupId, anchor.effectIndex)) {
            if (index != nullptr) *index = static_cast<int32_t>(k);
            return &list.points[k];
        }
    }
    return nullptr;
}

void ClearEffectAnchor() {
    TemporalEffectAnchor = NoTemporalEffectPoint();
    // The lane hover goes with the anchor, so the help text does not keep naming a lane item. The
    // list of picked boxes is left alone.
    HoveredLaneItem.lane = -1;
    HoveredLaneItem.item = -1;
}

bool HitTestEffectBox(const EffectEntry* e, int32_t note, uint32_t group, uint32_t index, float* margins, float t,
                      float p) {
    if (e == nullptr || margins == nullptr || e->key != PaletteArmed.key || DLResolveTrack(-1) < 0) return false;
    // Only the first box tested computes the margins; later ones reuse them until field 0 is set
    // negative again.
    if (margins[0] < 0.0f) ComputeEffectHitMargins(margins, note < 0 && group == 0);
    const float* m = margins;
    const uint32_t fep = CurrentFepId();
    // Read before the anchor is overwritten below, since both the widened test and the hit part
    // depend on whether this box was the anchor on entry.
    const bool anchored = SamePoint(TemporalEffectAnchor, fep, note, group, index);
    const bool listed = TemporalEffectIsListed(note, group, index);
    // Margins at the top and sides go only to the anchor or to a single listed box, so that with
    // several boxes the neighbours are not covered. The margin below applies either way.
    const bool wide = anchored || (listed && TemporalEffectPointList.count == 1);

    const float offset = EffectBoxDisplayOffset(note, group, index);
    const float low = EffectPitchFromU16(static_cast<uint16_t>(e->bandBottom)) + offset;
    const float top = std::min(ViewPitchRange[1], EffectPitchFromU16(static_cast<uint16_t>(e->bandTop)) + offset);
    if (!((wide ? e->start - m[0] : e->start) <= t && t < e->end + (wide ? m[1] : 0.0f) && low - m[3] <= p &&
          p < top + (wide ? m[2] : 0.0f))) {
        return false;
    }
    const float distance = std::fabs(t - (e->start + e->end) * 0.5f);
    const float anchorDistance = TemporalEffectAnchor.centreDistance;
    // The nearest centre wins, and a tie keeps the earlier box. With the pointer at 5 s, a box
    // from 2 to 6 has distance 1; one from 3 to 10 has 1.5 and is refused. A listed box is taken
    // regardless of distance.
    if (!(distance < anchorDistance || anchorDistance < 0.0f || listed)) return false;
    const PaletteSelection* selection = PaletteSelectionForKey(e->key);
    if (selection == nullptr) return false;

    TemporalEffectPoint& a = TemporalEffectAnchor;
    a = NoTemporalEffectPoint();
    a.noteIndex = note;
    a.fepId = fep;
    a.groupId = group;
    a.effectIndex = index;
    a.selection = selection;
    a.pointerTime = t;
    a.pointerPitch = p;
    a.centreDistance = distance;
    // The stored hit box is always the widened one, even when the test used the bare bounds;
    // BoxOverlapsListed reads it.
    a.hitStart = e->start - m[0];
    a.hitEnd = e->end + m[1];
    a.hitLow = low - m[3];
    a.hitHigh = top + m[2];
    HoveredLaneItem.lane = -1;
    if (anchored || listed) a.hitPart = HitPart(e, m, low, top, t, p);
    // True tells the caller to stop looking, not that a box was hit: an ordinary hit answers false
    // and shows only in the anchor.
    return listed || distance == 0.0f;
}

bool EffectBoxesShown() {
    if (!PaletteSelectionHoldsItem(PaletteHover) && !PaletteSelectionHoldsItem(PaletteArmed)) return false;
    if (PaletteWholeTrackMode) return true;
    const NoteSet* selection = NoteSelectionSet;
    // A selection without notes still counts when it spans time.
    return selection != nullptr && (selection->count > 0 || selection->end > selection->start);
}

bool TemporalEffectHelpKey(char16_t* key) {
    if (key == nullptr) return false;
    const char* text = "POSITIONMODE_OVERBLOCK";
    // Lane items come first; the box texts are used only when no lane item is hovered.
    if (HoveredLaneItem.lane < 0 || HoveredLaneItem.item < 0) {
        if (!EffectBoxesShown() || TemporalEffectAnchor.fepId == kNoEffectFep) return false;
        text = TemporalEffectAnchor.hitPart == 0 && DragAction == kDragTemporalEffect ? "TEMPORAL_EFFECT_DRAWING"
                                                                                        : "TEMPORAL_EFFECT";
    }
    uint32_t n = 0;
    // The key is plain ASCII, so each char widens to one UTF-16 unit. One unit is kept for the
    // terminator and a longer key is cut.
    for (; n + 1 < kEffectHelpKeyUnits && text[n] != 0; ++n) key[n] = static_cast<char16_t>(text[n]);
    key[n] = 0;
    return true;
}

bool TemporalEffectHover(int32_t x, int32_t y, float time, float pitch) {
    // During a drag only the pointer moves; the box, its hit part and previousTime must stay those
    // of the drag.
    if (DragAction == kDragTemporalEffect) {
        TemporalEffectAnchor.pointerTime = time;
        TemporalEffectAnchor.pointerPitch = pitch;
        return true;
    }
    if (HitTestEffectLanes(x, y)) return true;
    if (!EffectBoxesShown()) {
        ClearEffectAnchor();
        TemporalEffectPointList.count = 0;
        return false;
    }
    // The lock is needed because the walk below reads the track's groups and notes and writes
    // times into note entries.
    assert(MutexHeldByThisThread(&EditMutex));
    const int32_t t = DLResolveTrack(-1);
    if (t < 0) return false;
    DLTrack* track = &DLTracks[t];
    float* margins = EffectHitMargins;
    // Forces new margins, as zoom, pitch range and label sizes may have changed since the last
    // hover.
    margins[0] = -1.0f;
    for (uint32_t k = 0; k < TemporalEffectPointList.count; ++k) {
        const TemporalEffectPoint point = TemporalEffectPointList.points[k];
        const EffectEntry* e = ListedEntry(track, point);
        // Listed boxes go first, and the first hit ends the search, so a picked box keeps the
        // pointer over an unlisted one nearer its centre.
        if (e != nullptr && HitTestEffectBox(e, point.noteIndex, point.groupId, point.effectIndex, margins, time, pitch)) {
            return true;
        }
    }
    // Forgets only the old distance. The anchor's identity stays, so the box hovered last still
    // gets its wide margins until another box replaces it.
    TemporalEffectAnchor.centreDistance = -1.0f;
    const EffectKey key = PaletteArmed.key;
    const NoteSet* selection = NoteSelectionSet;
    const bool holdsNotes = selection != nullptr && selection->count > 0;
    if (!holdsNotes && (PaletteWholeTrackMode || (selection != nullptr && selection->end > selection->start))) {
        float rangeStart = 0.0f;
        float rangeEnd = 0.0f;
        DLEffectEditRange(&rangeStart, &rangeEnd, selection);
        for (uint16_t i = 0; track->effects != nullptr && i < track->effectCount; ++i) {
            const EffectEntry& e = track->effects[i];
            // Exact comparison on purpose: only entries spanning the very range that an edit would
            // cover are candidates.
            if (e.key != key || e.start != rangeStart || e.end != rangeEnd) continue;
            const LayerIdList* layers = track->effectCompanions != nullptr ? &track->effectCompanions[i] : nullptr;
            if (!DLEffectListMatchesLayers(layers != nullptr ? layers->layerIds : nullptr,
                                           layers != nullptr ? layers->count : 0)) {
                continue;
            }
            HitTestEffectBox(&e, -1, 0, i, margins, time, pitch);
        }
    }
    if (holdsNotes) {
        for (NoteGroupNode* group = track->groupHead; group != nullptr; group = group->next) {
            if ((group->flags & kGroupSelected) == 0) continue;
            for (uint16_t i = 0; group->effects != nullptr && i < group->effectCount; ++i) {
                if (group->effects[i].key == key) HitTestEffectBox(&group->effects[i], -1, group->id, i, margins, time, pitch);
            }
        }
        const DLNoteList& notes = track->noteLists[0];
        uint32_t searchPosition = 0;
        for (uint32_t n = 0; n < notes.count; ++n) {
            DLNote& note = notes.notes[n];
            if (!(note.placementEnd > ViewTimeRange[0] + kViewEdgeSeconds)) continue;
            // Stopping here relies on notes being ordered by placementStart. With a view of 10 to
            // 20 s, notes ending by 10.01 are skipped and the first starting at 19.99 or later
            // ends the walk.
            if (note.placementStart >= ViewTimeRange[1] - kViewEdgeSeconds) break;
            DLNoteData* body = note.part.body;
            if (body == nullptr || body->effects == nullptr || !DLNoteIsVisible(&note, t, false, false) ||
                NoteIsOnLockedLayer(&note, t, 0) || !NoteIsSelected(static_cast<int32_t>(n), &searchPosition)) {
                continue;
            }
            for (uint16_t i = 0; i < body->effectCount; ++i) {
                EffectEntry& e = body->effects[i];
                if (e.key != key) continue;
                // A note's entry takes the note's span, and the hit test reads the times from the
                // entry, so they are refreshed before the call.
                e.start = note.start;
                e.end = note.end;
                HitTestEffectBox(&e, static_cast<int32_t>(n), 0, i, margins, time, pitch);
            }
        }
    }
    // Still negative means that no box accepted the pointer; the anchor then holds the previous
    // hover's box and is dropped.
    if (TemporalEffectAnchor.centreDistance < 0.0f) {
        ClearEffectAnchor();
        return false;
    }
    return true;
}
