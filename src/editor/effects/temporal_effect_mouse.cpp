// Mouse editing of temporal effect boxes (see temporal_effect_mouse.h). Main thread.
#include "editor/effects/temporal_effect_mouse.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/timing/bar_count.h"
#include "document/selection/edit_lock.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/selection/selection_extent.h"
#include "document/tracks/track_table.h"
#include "editor/effects/derived_envelopes.h"
#include "editor/edit_brackets.h"
#include "editor/effects/effect_lanes.h"
#include "document/effects/editor_band_pair.h"
#include "editor/effects/effect_step_proxy.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/view/time_grid_snap.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "platform/key_state.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_envelope.h"
#include "document/effects/effect_list.h"
#include "document/effects/effect_neutrality.h"
#include "document/effects/effect_pools.h"
#include "render/effects/note_time_effects.h"
#include "editor/effects/palette_combos.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "document/effects/palette_steps.h"
#include "sounds/sounds_panel.h"

// Shared baseline of the running drag: the first step records the pointer and the dragged edge or
// scale, and later steps compute from that record instead of from the step before, so snapping and
// rounding do not add up. undoStored goes to 0 on a press and to 1 once an edit has opened, which
// makes the first opened edit the one that stores undo and takes the baseline.
EffectDragStartRecord EffectDragStart = {};
// Storage for the stand-alone entry that ResolveEffectSlot builds for a combo step. The next
// resolve of a step resets its slot pool and rebuilds it, so do not hold a slot or entry pointer
// across two resolves.
EffectEntry EditedStepProxy = {};

namespace {

constexpr int32_t kKeyCommand = 55;
constexpr int32_t kKeyShift = 56;
// Seconds within which two envelope times are the same point, beyond the frame step's tolerance.
constexpr float kTimeEpsilon = 0.001f;
// The low bound keeps a dragged scale above zero, so ScaleDrag can divide by it on the next step
// and the curve's shape survives a drag to the bottom.
constexpr float kScaleLow = 0.01f;
constexpr float kScaleHigh = 32767.0f;
// Scale gained per pitch unit of a scale drag.
constexpr float kScalePerPitch = 0.1f;
// Pitch-axis units a box keeps from the axis' ends and of height.
constexpr float kTopClearance = 1.6f;
// Least distance of a moved box's top edge from the low end of the axis; a taller box uses its own
// height instead.
constexpr float kMovedLowest = 5.5f;
constexpr float kResizedHeight = 5.0f;
constexpr float kBottomClearance = 0.5f;
constexpr float kReference = 440.0f;

bool CommandHeld() { return IsKeyDown(kKeyCommand, false) != 0; }
bool ShiftHeld() { return IsKeyDown(kKeyShift, false) != 0; }

// Null when -1 resolves to no track, so callers test the result before they touch lists.
DLTrack* CurrentTrack() {
    const int32_t t = DLResolveTrack(-1);
    return t >= 0 ? &DLTracks[t] : nullptr;
}

// A point names a note by index, else a group by nonzero id; with neither, effectIndex counts in
// the track's own effect list.
bool TrackLevel(const TemporalEffectPoint& p) { return p.noteIndex < 0 && p.groupId == 0; }

// How far the drawing lifted the point's box above the effect lanes.
float LiftOf(const TemporalEffectPoint& p) { return EffectBoxDisplayOffset(p.noteIndex, p.groupId, p.effectIndex); }


// The slot's time base: a combo step with stretch on counts its points over the reference duration.
float TimeScale(const EffectEntry* e, const TemporalEffectPoint& p) {
    // DrawEnvelope divides by this factor to store pointer times. With a reference of 2 s and an
    // entry 4 s long the factor is 2, so a pointer 3 s after the start is stored at 1.5. A
    // reference of zero or below, no selection or an empty span gives 1.
    const float reference = p.selection != nullptr ? p.selection->stretchReference : -1.0f;
    if (reference > 0.0f && e != nullptr) {
        const float span = SpanDurationClamped(e->start, e->end);
        if (span > 0.0f) return span / reference;
    }
    return 1.0f;
}

// Drops the slot's envelope; a combo step's envelope belongs to the step and stays allocated.
void DropEnvelope(EffectSlot* slot, const TemporalEffectPoint& p) {
    EffectEnvelopeClear(slot, !SelectionNamesStep(p.selection));
}

// The span is half open: a point exactly at its end does not count. Points left beyond the end,
// for instance after the box was shortened, therefore do not keep an envelope alive while erasing.
bool PointsInSpan(const EffectEnvelope* envelope, float span) {
    for (uint32_t k = 0; k < envelope->count; ++k) {
        if (envelope->points[k].time >= 0.0f && envelope->points[k].time < span) return true;
    }
    return false;
}

// Closes the gap and keeps the time order. Afterwards k names the point that followed, so a loop
// must not advance after a removal; k must be below count.
void RemovePoint(EffectEnvelope* envelope, uint32_t k) {
    for (uint32_t j = k + 1; j < envelope->count; ++j) envelope->points[j - 1] = envelope->points[j];
    --envelope->count;
}

// Brings the owner up to date after its entry changed.
void UpdateOwner(const TemporalEffectPoint& p, NoteGroupNode* group, bool altersTime) {
    // Runs inside an open owner edit, after the entry has its new values. Only an effect that
    // alters time needs the note times computed again, and for a note this comes before it is
    // marked dirty.
    DLTrack* track = CurrentTrack();
    if (track == nullptr) return;
    if (p.noteIndex >= 0) {
        if (static_cast<uint32_t>(p.noteIndex) >= track->noteLists[0].count) return;
        DLNote* note = &track->noteLists[0].notes[p.noteIndex];
        if (altersTime) DLNoteApplyTimeEffects(note, -1, nullptr, 0);
        NoteLayerMarkDirty(note);
    } else if (group != nullptr) {
        DLGroupApplyTimeEffects(group, -1, altersTime);
        if (altersTime) {
            float earliest = 1e8f;
            float latest = 0.0f;
            NoteGroupExtent(track, group, &earliest, &latest);
        }
    } else if (altersTime) {
        float start = 0.0f;
        float end = 0.0f;
        // The track-level update covers the selection's range, not the entry's: SelectEffectOwner
        // set that range to the box's span, and EdgeDrag keeps it in step.
        if (NoteSelectionSet != nullptr) {
            start = NoteSelectionSet->start;
            end = NoteSelectionSet->end;
        }
        DLTrackApplyTimeEffectsInRange(-1, start, end);
    }
}

// Pitch drag: part 1 moves the box, part 2 its lower edge.
void PitchDrag(EffectEntry* e, const TemporalEffectPoint& a, bool first) {
    // The first step only records where pointer and edge stand and changes nothing, so the box
    // does not move until the pointer does.
    if (first) {
        EffectDragStart.pointerPitch = a.pointerPitch;
        EffectDragStart.edgePitch =
            a.hitPart == 1 ? EffectPitchFromU16(static_cast<uint16_t>(e->bandTop)) + LiftOf(a)
                           : EffectPitchFromU16(static_cast<uint16_t>(e->bandBottom));
        return;
    }
    // Offset from the drag start: an edge at 60 grabbed with the pointer at 58 goes to 63 when the
    // pointer reaches 61.
    const float next = EffectDragStart.edgePitch + a.pointerPitch - EffectDragStart.pointerPitch;
    const float a0 = FullPitchRange[0];
    const float a1 = FullPitchRange[1];
    const float pL = EffectPitchFromU16(static_cast<uint16_t>(e->bandBottom));
    const float pH = EffectPitchFromU16(static_cast<uint16_t>(e->bandTop));
    uint16_t high = static_cast<uint16_t>(e->bandTop);
    uint16_t low = static_cast<uint16_t>(e->bandBottom);
    if (a.hitPart == 1) {
        const float height = pH - pL;
        // The lower limit is applied last and wins over the upper one. As it includes the box's
        // height, the bottom edge stays on the axis too.
        const float top = std::max(AxisToViewPitch(a0) + std::max(AxisToViewPitchSpan(kMovedLowest), height),
                                   std::min(AxisToViewPitch(a1 - kTopClearance), next));
        high = EffectPitchToU16(top);
        // Taken from the converted top rather than from the pointer, so the height survives the
        // conversion to 16 bits.
        low = EffectPitchToU16(EffectPitchFromU16(high) - height);
    } else {
        low = EffectPitchToU16(std::max(AxisToViewPitch(a0 + kBottomClearance), next));
        // Applied after the floor, so the minimum height wins when the two limits collide.
        const float lowest = EffectPitchFromU16(high) - AxisToViewPitchSpan(kResizedHeight);
        if (EffectPitchFromU16(low) > lowest) low = EffectPitchToU16(lowest);
    }
    e->bandTop = static_cast<int16_t>(high);
    e->bandBottom = static_cast<int16_t>(low);
    // New entries take the band of the box dragged last.
    EditorBandPair[0] = static_cast<float>(e->bandTop) / 512.0f;
    EditorBandPair[1] = static_cast<float>(e->bandBottom) / 512.0f;
}

// Sorts the track-level list by start time; the anchor and the listed track-level points follow.
void SortTrackEffects(DLTrack* track) {
    // Neighbours are swapped one pair at a time because the companion list and the points' indices
    // must follow each exchange. The strict comparison leaves boxes with equal start in their
    // order and lets the loop end.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (uint16_t k = 0; k + 1 < track->effectCount; ++k) {
            if (!(track->effects[k].start > track->effects[k + 1].start)) continue;
            std::swap(track->effects[k], track->effects[k + 1]);
            if (track->effectCompanions != nullptr) std::swap(track->effectCompanions[k], track->effectCompanions[k + 1]);
            // Remaps one point for the swap of k and k + 1: with k = 1, a point at 1 goes to 2 and
            // one at 2 goes to 1. The else matters, since two separate tests would move the first
            // one back.
            const auto follow = [k](TemporalEffectPoint& p) {
                if (!TrackLevel(p)) return;
                if (p.effectIndex == k) {
                    p.effectIndex = k + 1u;
                } else if (p.effectIndex == k + 1u) {
                    p.effectIndex = k;
                }
            };
            follow(TemporalEffectAnchor);
            for (uint32_t i = 0; i < TemporalEffectPointList.count; ++i) follow(TemporalEffectPointList.points[i]);
            swapped = true;
        }
    }
}

// Edge drag: part 3 the start, part 4 the end.
void EdgeDrag(EffectEntry* e, EffectSlot* slot, const TemporalEffectPoint& a, bool first) {
    // A whole-track box has no time edges, so its end value must not be dragged.
    if (e->end == kWholeTrackEffectEnd) return;
    if (first) {
        EffectDragStart.pointerTime = a.pointerTime;
        EffectDragStart.edgeTime = a.hitPart == 3 ? e->start : e->end;
        return;
    }
    float next = EffectDragStart.edgeTime + a.pointerTime - EffectDragStart.pointerTime;
    SnapTimeToGrid(&next, 0, true, -1, nullptr, false);
    NoteSet* selection = NoteSelectionSet;
    DLTrack* track = CurrentTrack();
    if (selection == nullptr || track == nullptr) return;
    // The old range is read before either edge is written; shifting and scaling the envelope below
    // need the old start, end and length.
    const float s0 = selection->start;
    const float s1 = selection->end;
    const float d = s1 - s0;
    const float step = static_cast<float>(track->timeStep);
    EffectEnvelope* envelope = slot != nullptr ? slot->envelope : nullptr;
    const bool command = CommandHeld();
    const bool shift = ShiftHeld();
    if (a.hitPart == 4) {
        // At least one time step of length remains, so the end cannot reach or pass the start.
        e->end = std::max(e->start + step, next);
        selection->end = e->end;
        if (envelope != nullptr) {
            // Point times count from the box's start, so a plain end drag leaves them alone.
            // Moving the end of a box from 2-4 to 2-5 shifts the points by 1 with Command, keeping
            // their distance to the end, or scales them by 3 / 2 with Shift, taking a point at 1
            // to 1.5.
            if (command) {
                EnvelopeShiftTimes(envelope, e->end - s1);
            } else if (shift && d > 0.0f) {
                EnvelopeScaleTimes(envelope, (selection->end - selection->start) / d);
            }
        }
    } else {
        e->start = std::max(0.0f, std::min(e->end - step, next));
        selection->start = e->start;
        if (envelope != nullptr) {
            // Here a plain drag has to correct the points so that they stay at their place on the
            // track: moving the start from 2 to 1 adds 1, so a point at 0.5 becomes 1.5 and still
            // lies at 2.5 s. With Command they travel with the start; Shift stretches them and
            // takes precedence over Command.
            if (shift && d > 0.0f) {
                EnvelopeScaleTimes(envelope, (selection->end - selection->start) / d);
            } else if (!command) {
                EnvelopeShiftTimes(envelope, s0 - e->start);
            }
        }
    }
    // Sorting swaps entries in place, so from here on e may hold another box. It has to stay the
    // last step of this method.
    if (TrackLevel(a)) SortTrackEffects(track);
}

// Scale drag: the pointer's rise multiplies the envelope's values.
void ScaleDrag(EffectSlot* slot, const TemporalEffectPoint& a, bool first) {
    EffectEnvelope* envelope = slot != nullptr ? slot->envelope : nullptr;
    if (envelope == nullptr) return;
    // DrawEnvelope clears scaleActive, so pressing Shift again in the middle of a drag starts from
    // the current pointer and scale instead of jumping to an old baseline.
    if (first || EffectDragStart.scaleActive == 0) {
        EffectDragStart.scalePitch = a.pointerPitch;
        EffectDragStart.scale = envelope->scale;
        EffectDragStart.scaleActive = 1;
        return;
    }
    // At 0.1 per pitch unit, a scale of 1 becomes 1.5 when the pointer has risen by 5.
    const float s = std::clamp(EffectDragStart.scale + (a.pointerPitch - EffectDragStart.scalePitch) * kScalePerPitch,
                               kScaleLow, kScaleHigh);
    const float before = envelope->scale != 0.0f ? envelope->scale : 1.0f;
    // The values already contain the previous scale, so only the ratio is applied: going from 1.5
    // to 2 multiplies them by 2 / 1.5. A stored scale of 0 counts as 1.
    for (uint32_t k = 0; k < envelope->count; ++k) envelope->points[k].value *= s / before;
    envelope->scale = s;
}

// Drawing (and erasing with Command) the envelope at the pointer.
// pressing: the button went down now (a drag step otherwise).
void DrawEnvelope(EffectEntry* e, EffectSlot* slot, const TemporalEffectPoint& a, float previousTime, bool pressing) {
    EffectDragStart.scaleActive = 0;
    DLTrack* track = CurrentTrack();
    if (track == nullptr) return;
    const float k = TimeScale(e, a);
    float t = a.pointerTime;
    // Only the press snaps to the grid; drag steps follow the raw pointer so that a stroke can be
    // drawn freely.
    if (pressing) SnapTimeToGrid(&t, 0, true, -1, nullptr, false);
    // Envelope times count from the box's start in the slot's time base: start 10, pointer 13 and
    // a factor of 1.5 give 2. A pointer before the start is held at 0.
    const float relT = std::max(0.0f, t - e->start) / k;
    // Slightly less than a time step, so that points a full step apart remain separate.
    const float tolerance = static_cast<float>(track->timeStep) - kTimeEpsilon;
    EffectEnvelope* envelope = slot->envelope;
    uint32_t i = 0;
    bool found = false;
    if (envelope != nullptr) {
        // Leaves i at the matching point, or else at the first later point, or at count when there
        // is none. In the latter cases i is where a new point keeps the list sorted.
        for (; i < envelope->count; ++i) {
            const float pt = envelope->points[i].time;
            if (std::fabs(pt - relT) < tolerance) {
                found = true;
                break;
            }
            if (pt >= relT + kTimeEpsilon) break;
        }
    }
    if (CommandHeld()) {
        if (envelope == nullptr) return;
        const float span = SpanDurationClamped(e->start, e->end);
        if (!PointsInSpan(envelope, span) || (found && i + 1 == envelope->count)) {
            DropEnvelope(slot, a);
            return;
        }
        if (found) RemovePoint(envelope, i);
    } else {
        const float low = EffectPitchFromU16(static_cast<uint16_t>(e->bandBottom)) + LiftOf(a);
        // The value range ends at the visible top, so the maximum stays reachable when the box
        // runs out of view: for a band of 40 to 80 in a view ending at 70, without lift, a pointer
        // at 55 gives position 0.5.
        const float top = std::min(ViewPitchRange[1], EffectPitchFromU16(static_cast<uint16_t>(e->bandTop)) + LiftOf(a));
        const float position = top > low ? std::clamp((a.pointerPitch - low) / (top - low), 0.0f, 1.0f) : 0.0f;
        const uint32_t index = a.selection != nullptr ? a.selection->valueIndex : 0;
        // Points hold offsets from the slot's base value: a slider value of 3 over a base of 1 is
        // stored as 2.
        const float value = PaletteEntrySliderValue(e->key, index, 1, position) - slot->value;
        if (found) {
            envelope->points[i].value = value;
            // While dragging, a matched point keeps its time and only changes value; otherwise a
            // slow stroke would pull it along.
            if (pressing) envelope->points[i].time = relT;
        } else {
            if (!EffectEnvelopeGrow(slot, 1)) return;
            // Read again after growing, since a slot without an envelope had none to point at
            // before.
            envelope = slot->envelope;
            // Moves the tail from the back, so that no point is overwritten before it is copied.
            for (uint32_t j = envelope->count; j > i; --j) envelope->points[j] = envelope->points[j - 1];
            envelope->points[i] = EffectPoint{relT, value};
            ++envelope->count;
        }
    }
    if (pressing || envelope == nullptr) return;
    // A fast stroke leaves a straight segment: the points it skipped go.
    const float prev = std::max(0.0f, previousTime - e->start) / k;
    float from = 0.0f;
    float to = 0.0f;
    if (relT > prev + kTimeEpsilon) {
        from = prev;
        to = relT;
    } else if (relT < prev - kTimeEpsilon) {
        from = relT;
        to = prev;
    } else {
        return;
    }
    for (uint32_t j = 0; j < envelope->count;) {
        const float pt = envelope->points[j].time;
        // Both ends of the stretch stay: moving from 1.0 to 1.5 removes points at 1.2 and 1.4 but
        // keeps those at 1.0 and 1.5. Strokes to the left work the same with the ends exchanged,
        // and with Command held this erases the skipped points.
        if (pt > from + kTimeEpsilon && pt < to - kTimeEpsilon) {
            RemovePoint(envelope, j);
        } else {
            ++j;
        }
    }
    if (envelope->count == 0) DropEnvelope(slot, a);
}


}  // namespace

// Opens a note edit for a note's box, or a time-selection edit for group and track boxes. When it
// is refused, SplitAtTimeSelection goes back to 1 and the caller must leave without calling
// EndEffectOwnerEdit.
bool BeginEffectOwnerEdit(const TemporalEffectPoint& p, bool storeUndo) {
    SplitAtTimeSelection = 0;
    const uint32_t opened = p.noteIndex >= 0 ? BeginApplyingEdits(nullptr, false, false, storeUndo, nullptr)
                                             : BeginTimeSelectionEdit(storeUndo);
    if (opened == 0) SplitAtTimeSelection = 1;
    return opened != 0;
}

// Must get a point of the same kind as the opening call, because noteIndex picks which bracket is
// closed. After a time effect the selection extent is refreshed first, while the edit is still
// open.
void EndEffectOwnerEdit(const TemporalEffectPoint& p, bool altersTime) {
    if (p.noteIndex >= 0) {
        if (altersTime) NoteSelectionUpdateExtent();
        EndApplyingEdits(false, nullptr, false);
    } else {
        EndTimeSelectionEdit(false);
    }
}

// Works under the edit lock and does nothing for a note index out of range or a group that no
// longer exists. At track level the companions go through the same call, as they run parallel to
// the effects. Later indices into the list shift down by one.
void RemoveEffectOfPoint(const TemporalEffectPoint& p, NoteGroupNode* group) {
    DLTrack* track = CurrentTrack();
    if (track == nullptr) return;
    const int32_t index = static_cast<int32_t>(p.effectIndex);
    EditLockGuard lock;
    if (p.noteIndex >= 0) {
        if (static_cast<uint32_t>(p.noteIndex) < track->noteLists[0].count) {
            DLNoteDataRemoveEffectAt(track->noteLists[0].notes[p.noteIndex].part.body, index);
        }
    } else if (p.groupId != 0) {
        if (group == nullptr) group = NoteGroupFind(track, p.groupId);
        if (group != nullptr) EffectListRemoveAt(group->effects, nullptr, &group->effectCount, index);
    } else {
        EffectListRemoveAt(track->effects, &track->effectCompanions, &track->effectCount, index);
    }
}

bool SelectEffectOwner(TemporalEffectPoint* point, NoteGroupNode** group, bool clear) {
    DLTrack* track = CurrentTrack();
    if (point == nullptr || track == nullptr) return false;
    EditLockGuard lock;
    // The group is looked up before the selection is cleared, so a vanished group leaves the
    // selection untouched and only turns the point into none.
    if (point->groupId != 0 && (group == nullptr || *group == nullptr)) {
        NoteGroupNode* found = NoteGroupFind(track, point->groupId);
        if (found == nullptr) {
            point->fepId = kNoEffectFep;
            return false;
        }
        if (group != nullptr) *group = found;
    }
    if (clear) NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    NoteSet* selection = NoteSelectionSet;
    if (point->noteIndex >= 0) {
        NoteSelect(static_cast<uint32_t>(point->noteIndex), nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder,
                   kSelectTestDuplicate, kSelectOptionsNone);
    } else if (point->groupId != 0) {
        NoteGroupNode* node = NoteGroupFind(track, point->groupId);
        if (node != nullptr && (node->flags & kGroupSelected) == 0) NoteGroupSelectById(point->groupId, 0, 0);
    } else if (selection != nullptr && point->effectIndex < track->effectCount) {
        const EffectEntry& e = track->effects[point->effectIndex];
        // A whole-track box leaves the selected range as it is. Other track boxes deselect the
        // notes and make the range their own span, which the edge drag and the track update rely
        // on.
        if (!(e.start == 0.0f && e.end == kWholeTrackEffectEnd)) {
            selection->count = 0;
            selection->start = e.start;
            selection->end = e.end;
        }
    }
    DLInvalidateSoundsPanel();
    return true;
}

// Finds the owner's list from the point, then the entry and the value slot in it. For a combo
// step, *entry and the returned slot belong to the proxy and point->realEntry names the listed
// entry, while list, companions and count still describe the owner's list. Outputs and realEntry
// may be used only after a non-null return, since some are written before the last checks.
EffectSlot* ResolveEffectSlot(TemporalEffectPoint* point, EffectEntry** entry, NoteGroupNode** group,
                              EffectEntry** list, LayerIdList** companions, uint16_t* count) {
    DLTrack* track = CurrentTrack();
    if (point == nullptr || track == nullptr) return nullptr;
    EffectEntry* entries = nullptr;
    LayerIdList* companionList = nullptr;
    uint16_t n = 0;
    if (point->noteIndex >= 0) {
        const DLNoteList& notes = track->noteLists[0];
        if (static_cast<uint32_t>(point->noteIndex) >= notes.count) return nullptr;
        DLNote& note = notes.notes[point->noteIndex];
        if (note.part.body == nullptr) return nullptr;
        entries = note.part.body->effects;
        n = note.part.body->effectCount;
        if (entries != nullptr && point->effectIndex < n) {
            // A note's effect spans the note, so its times are refreshed here before anything
            // measures the entry.
            entries[point->effectIndex].start = note.start;
            entries[point->effectIndex].end = note.end;
        }
    } else if (point->groupId != 0) {
        NoteGroupNode* node = group != nullptr && *group != nullptr ? *group : NoteGroupFind(track, point->groupId);
        if (node == nullptr) return nullptr;
        if (group != nullptr) *group = node;
        entries = node->effects;
        n = node->effectCount;
    } else {
        entries = track->effects;
        companionList = track->effectCompanions;
        n = track->effectCount;
    }
    if (entries == nullptr || point->effectIndex >= n) return nullptr;
    if (list != nullptr) *list = entries;
    if (companions != nullptr) *companions = companionList;
    if (count != nullptr) *count = n;
    EffectEntry* e = &entries[point->effectIndex];
    point->realEntry = nullptr;
    if (SelectionNamesStep(point->selection)) {
        // The pool is emptied before the proxy is built, which drops the slots of the proxy
        // resolved before.
        EffectSlotPoolReset(kEditProxyPool);
        point->realEntry = e;
        e = BuildStepProxy(e, point->selection, true, &EditedStepProxy, kEditProxyPool);
        if (e == nullptr) return nullptr;
    }
    const uint32_t index = point->selection != nullptr ? point->selection->valueIndex : 0;
    if (e->currentSlots == nullptr || index >= kEffectValueSlotLimit) return nullptr;
    if (entry != nullptr) *entry = e;
    return &e->currentSlots[index];
}

// Handles the press and each drag step, in order: effect lanes, list and stretch controls,
// selecting an unlisted box, modifier clicks, then the edit itself. The edit is opened, the point
// resolved, the hit part's drag run and the edit closed. True means the event was used.
bool TemporalEffectMouse(bool dragging) {
    if (!dragging) EffectDragStart.undoStored = 0;
    if (ClickEffectLane(false, dragging)) return true;
    if (!EffectBoxesShown()) {
        ClearEffectAnchor();
        TemporalEffectPointList.count = 0;
        return false;
    }
    // A press with Command or Shift that turns into a drag is an edit, so the box is no longer due
    // to leave the list on button-up.
    if (dragging) PendingPointRemoval = -1;
    TemporalEffectPoint& a = TemporalEffectAnchor;
    int32_t listedIndex = -1;
    TemporalEffectPoint* listed = FindAnchorInList(a, &listedIndex);
    // Saved before it is overwritten: DrawEnvelope needs the time of the last event to clear the
    // points a stroke skipped.
    const float previousTime = a.previousTime;
    a.previousTime = a.pointerTime;
    if (a.fepId == kNoEffectFep) return false;
    const bool command = CommandHeld();
    const bool shift = ShiftHeld();
    NoteGroupNode* group = nullptr;

    if (a.hitPart == 5 || a.hitPart == 6) {
        // The list box and the stretch label act once, on the press; drag steps over them are
        // swallowed.
        if (dragging) return true;
        if (listed == nullptr) {
            SelectEffectOwner(&a, &group, false);
            if (TemporalEffectListAppend(a, true, false) == nullptr) return true;
        }
        if (a.hitPart == 6) {
            ToggleStepStretch(&a);
        } else {
            RecomputeEffectEnvelope(&a);
        }
        return true;
    }
    // Pressing an unlisted box selects and lists it without editing. A drag step that follows
    // finds it listed and, as undoStored is still 0, takes the baselines and stores the undo step.
    if (listed == nullptr) {
        SelectEffectOwner(&a, &group, false);
        TemporalEffectListAppend(a, !(command || shift), false);
        return true;
    }
    // Leaves the box unchanged for now: the button-up removes it, unless a drag comes first and
    // erases or scales instead.
    if (!dragging && (command || shift)) {
        PendingPointRemoval = listedIndex;
        return true;
    }
    listed->selection = a.selection;
    // The group is looked up again for each event rather than kept from an earlier one.
    if (a.groupId != 0) {
        DLTrack* track = CurrentTrack();
        group = track != nullptr ? NoteGroupFind(track, a.groupId) : nullptr;
    }
    if (!dragging && !SelectEffectOwner(&a, &group, false)) return true;

    // One undo step for the press: its first edit stores it.
    const bool first = EffectDragStart.undoStored == 0;
    if (!BeginEffectOwnerEdit(a, first)) return true;
    // Set only once the edit is open, so a refused opening does not use up the undo step.
    EffectDragStart.undoStored = 1;
    TemporalEffectPoint* kept = TemporalEffectListAppend(a, true, true);
    // The list's entry decides the index, so this must precede the resolve, which reads the index
    // from the anchor.
    if (kept != nullptr) a.effectIndex = kept->effectIndex;
    EffectEntry* e = nullptr;
    EffectSlot* slot = ResolveEffectSlot(&a, &e, &group, nullptr, nullptr, nullptr);
    if (slot == nullptr) {
        ClearEffectAnchor();
        EndEffectOwnerEdit(a, false);
        return true;
    }
    const bool altersTime = DLEffectAltersTime(e->key, false);
    // Band and time edges belong to the entry in the owner's list; drawing and scaling use e and
    // slot, which for a combo step are the proxy's.
    EffectEntry* target = a.realEntry != nullptr ? a.realEntry : e;
    bool drew = false;
    switch (a.hitPart) {
    case 1:
    case 2:
        PitchDrag(target, a, first);
        break;
    case 3:
    case 4:
        // A combo step passes no slot, so moving one box's edge leaves the times of the step's
        // envelope, which belongs to the combo, as they are.
        EdgeDrag(target, a.realEntry != nullptr ? nullptr : slot, a, first);
        break;
    case 0:
        if (shift) {
            ScaleDrag(slot, a, first);
        } else {
            DrawEnvelope(e, slot, a, previousTime, !dragging);
            UpdateOwner(a, group, altersTime);
            drew = true;
        }
        break;
    default:
        break;
    }
    // A combo step's edit reaches the notes through its combo.
    if (a.realEntry != nullptr) DLApplyPaletteCombo(a.realEntry->key);
    EndEffectOwnerEdit(a, altersTime);
    if (drew && TrackLevel(a)) DLTrackMarkNotesForRerender(-1);
    return true;
}

void TemporalEffectDragStep(int32_t x, int32_t y) {
    // Pixels per second. At zoom 2 that is 64, so x = 100 with scroll 60 and a left edge of 33
    // gives (160 - 33 + 1) / 64 = 2 s; positions left of time 0 are held at 0.
    const float pps = ViewZoomX * 32.0f;
    const float sx = static_cast<float>(x) + ViewScrollX;
    TemporalEffectAnchor.pointerTime = std::max(0.0f, (sx - static_cast<float>(MainAreaLeft(false)) + 1.0f) / pps);
    const PitchAxis axis = PitchAxisLayout();
    TemporalEffectAnchor.pointerPitch = FreqToPitch(YToFreq(y, axis), kReference);
    TemporalEffectMouse(true);
}

// After a body drag, removes an effect that has neither an envelope nor an active value, so that
// erasing the curve does not leave an idle box behind. A cancelled drag and the other hit parts
// remove nothing.
void EndTemporalEffectDrag(bool cancel) {
    TemporalEffectPoint& a = TemporalEffectAnchor;
    if (cancel || a.fepId == kNoEffectFep || a.hitPart != 0) return;
    EffectEntry* e = nullptr;
    EffectEntry* list = nullptr;
    LayerIdList* companions = nullptr;
    uint16_t count = 0;
    NoteGroupNode* group = nullptr;
    EffectSlot* slot = ResolveEffectSlot(&a, &e, &group, &list, &companions, &count);
    if (slot == nullptr || slot->envelope != nullptr || EffectEntryIsActive(e)) return;
    // Copied before the removal, because realEntry points into the list that the removal closes
    // up.
    const EffectKey comboKey = a.realEntry != nullptr ? a.realEntry->key : 0;
    RemoveEffectOfPoint(a, group);
    DLInvalidateSoundsPanel();
    EndTemporalEffectEdit(true);
    if (comboKey != 0) DLApplyPaletteCombo(comboKey);
}

// The result points into the list of selected points, so it must not be kept once that list
// changes.
const TemporalEffectPoint* DLEditedEffectNode() {
    if (TemporalEffectAnchor.fepId == kNoEffectFep) return nullptr;
    return FindAnchorInList(TemporalEffectAnchor, nullptr);
}

void ToggleStepStretch(TemporalEffectPoint* point) {
    // A negative reference means the selection has no stretch to switch.
    if (point == nullptr || point->selection == nullptr || point->selection->stretchReference < 0.0f) return;
    PaletteSelection* selection = WritableSelection(point->selection);
    if (selection == nullptr) return;
    if (!SelectionNamesStep(selection)) {
        selection->stretchReference = -1.0f;
        return;
    }
    const PaletteEntry* combo = PaletteEntryFind(selection->key);
    PaletteStep* step = combo != nullptr ? PaletteEntryFindStep(combo, selection->stepKey) : nullptr;
    if (step == nullptr || step->sliders == nullptr || selection->valueIndex >= step->sliderCount) return;
    // The entry behind the step (the combo's, whose span a reference takes) before the switch.
    EffectEntry* e = nullptr;
    ResolveEffectSlot(point, &e, nullptr, nullptr, nullptr, nullptr);
    float& reference = step->sliders[selection->valueIndex].envelopeSpan;
    // A nonzero span is on and turns to 0; 0 takes the box's current length. A 3 s box stores 3,
    // which leaves the time factor at 1 until the box is resized: at 6 s it becomes 2. Without a
    // resolved entry it stays off.
    if (reference != 0.0f) {
        reference = 0.0f;
    } else if (e != nullptr) {
        reference = SpanDurationClamped(e->start, e->end);
    }
    // TimeScale reads the selection's value, not the slider's, so both have to change together.
    selection->stretchReference = reference;
    if (point->realEntry != nullptr) DLApplyPaletteCombo(point->realEntry->key);
}

// Makes its own undo step, and each path after the opening closes the edit. The caller selects the
// owner beforehand when the box was not yet listed.
bool RecomputeEffectEnvelope(TemporalEffectPoint* point) {
    if (point == nullptr || !BeginEffectOwnerEdit(*point, true)) return false;
    NoteGroupNode* group = nullptr;
    EffectEntry* e = nullptr;
    EffectSlot* slot = ResolveEffectSlot(point, &e, &group, nullptr, nullptr, nullptr);
    if (slot == nullptr) {
        EndEffectOwnerEdit(*point, false);
        return false;
    }
    const bool altersTime = DLEffectAltersTime(e->key, false);
    // Empties the envelope but keeps it allocated, so the rebuilt points do not mix with the old
    // ones.
    if (slot->envelope != nullptr) slot->envelope->count = 0;
    BuildLoudnessEnvelope(e, point->selection != nullptr ? point->selection->valueIndex : 0);
    UpdateOwner(*point, group, altersTime);
    if (point->realEntry != nullptr) DLApplyPaletteCombo(point->realEntry->key);
    EndEffectOwnerEdit(*point, altersTime);
    if (TrackLevel(*point)) DLTrackMarkNotesForRerender(-1);
    return true;
}
