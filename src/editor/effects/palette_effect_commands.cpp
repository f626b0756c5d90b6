// The Sound Palette's effect commands (see palette_effect_commands.h).
#include "editor/effects/palette_effect_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio_io/input_layers/input_key_effects.h"
#include "audio_io/input_layers/live_effect_recording.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/selection/selection_span.h"
#include "document/tracks/track_table.h"
#include "editor/edit_brackets.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_envelope.h"
#include "render/effects/effect_gathering.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_list.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/effect_value_edits.h"
#include "render/effects/note_time_effects.h"
#include "render/effects/track_effect_edits.h"
#include "editor/effects/palette_preview.h"
#include "sounds/palette_selection.h"
#include "sounds/palette_targets.h"

namespace {

// Bit of a group's flags: a group of percussion notes.
constexpr uint16_t kGroupPercussion = 0x0040;
// The range a time-altering edit leaves on the selection so that it is measured again.
constexpr float kUnmeasuredStart = 16777216.0f;
// Start value of a group's extent before it is measured; with an end of -1 it forms an empty span.
constexpr float kExtentUnsetStart = 1e8f;

// One reading of the palette's modes, taken at the start of a command so that its branches decide
// from the same values.
struct Modes {
    bool wholeTrack = false;
    bool timeRange = false;
    bool soundTool = false;
};

// The palette's modes: the whole-track mode, the range mode of the selection and whether the palette's
// effects go to the selected layers (the sound tool).
Modes CurrentModes() {
    Modes modes;
    modes.wholeTrack = PaletteWholeTrackMode;
    modes.timeRange = SelectionByTimeRange;
    modes.soundTool = !PaletteToolsFree();
    return modes;
}

// The palette's track-level edits are the editor's time-selection bracket: the layer prompt when the track
// has no layer, the notes cut at the range's edges (its own undo step), the edit lock.
bool BeginTrackLevelEdit() { return BeginTimeSelectionEdit(false) != 0; }

// Looks at the count, not just at the set: a selection of time alone has a set without notes, and
// the commands then edit the track's effects instead of notes.
bool SelectionHasNotes() { return NoteSelectionSet != nullptr && NoteSelectionSet->count != 0; }

// A group the effect goes to: selected, not a percussion group receiving a pitch-only key, and not
// inside a selected group.
bool GroupTakesEffect(DLTrack* record, NoteGroupNode* group, EffectKey key) {
    if ((group->flags & kGroupSelected) == 0) return false;
    if ((group->flags & kGroupPercussion) != 0 && DLEffectIsPitchOnly(key)) return false;
    // With nested selected groups the effect goes to the outermost one, so the inner groups do not
    // receive it a second time. DirectTarget does the same for notes inside a selected group.
    return !NoteGroupNodeChainSelected(record, group, true);
}

// A note the effect goes to directly: visible, with a body, and in no selected group.
DLNote* DirectTarget(DLTrack* record, uint32_t index) {
    DLNoteList& list = record->noteLists[0];
    // Selection indexes are checked against the current note list, so one beyond its end yields
    // null and the callers skip it.
    if (index >= list.count) return nullptr;
    DLNote* note = &list.notes[index];
    if (note->part.body == nullptr || !DLNoteIsVisible(note, -1, false, false)) return nullptr;
    if (note->groupId != 0 && NoteGroupChainSelected(record, note->groupId, false)) return nullptr;
    return note;
}

// The selection's extent over its notes' placements.
void MeasureSelection(DLTrack* record) {
    // Takes the smallest start and largest end: placements 2 to 3 and 2.5 to 6 give 2 to 6. When
    // no index is valid, end stays -1 and start becomes -1 as well, so the large starting value
    // does not remain on the selection. NoteSelectionSet must not be null.
    NoteSet* set = NoteSelectionSet;
    float start = kUnmeasuredStart;
    float end = -1.0f;
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < set->count; ++i) {
        if (set->indexes[i] >= list.count) continue;
        start = std::min(start, list.notes[set->indexes[i]].placementStart);
        end = std::max(end, list.notes[set->indexes[i]].placementEnd);
    }
    set->start = end >= 0.0f ? start : -1.0f;
    set->end = end;
}

// Closes the bracket that NoteCommandBeginApplyingEdits opened, so call it just once after a begin
// that succeeded. The selection is measured first, while the notes already have their new
// placements.
void CloseNoteEdit(DLTrack* record, EffectKey key, bool timeAltering, bool checkPreview) {
    if (timeAltering) MeasureSelection(record);
    NoteCommandEndApplyingEdits(NoteSelectionSet);
    // While the key is previewed or a palette drag runs, the notes are not sorted at each step;
    // the end of a slider drag sorts them.
    const bool blocked = checkPreview && (DLIsSoundPreviewing(key) || DLPaletteDragActive());
    if (timeAltering && !blocked) DLSortNotes(0, DLResolveTrack(-1), 0, 0, 0, true);
}

// A key that is not in the list changes nothing. companions is null for lists that keep no layer
// lists beside their effects.
void RemoveFromList(EffectEntry* entries, LayerIdList** companions, uint16_t* count, EffectKey key) {
    const int32_t index = EffectListFind(entries, *count, key);
    if (index >= 0) EffectListRemoveAt(entries, companions, count, index);
}

}  // namespace

// The first destination that fits takes the change: the key chosen in MIDI learn, the selected
// layers, the track's effects over a time range, or else the selected notes and groups. The result
// 0 means an integral value rounded to nothing; 1 is also returned when a later check stops the
// command, so it does not prove that something changed.
int64_t DLApplyPaletteEffect(EffectKey key, uint32_t slider, int32_t liveSource, bool editMode, uint32_t flags,
                             float value) {
    const uint32_t type = EffectKeyType(key);
    if (DLSliderIsIntegral(type, slider)) {
        // Whole-number sliders take whole steps: 0.4 rounds to 0 and returns 0 unless editing or
        // forced, while 0.5 rounds to 1. A small drag step can therefore be turned down without
        // touching the document.
        value = std::round(value);
        if (value == 0.0f && !editMode && (flags & kPaletteApplyForced) == 0) return 0;
    }
    const bool absolute = (flags & kPaletteApplyAbsolute) != 0;
    // Just the slider being changed carries a value; the other two stay unset. The bounds test
    // keeps a slider above 2 from writing outside the array.
    float values[3] = {EffectValueUnset, EffectValueUnset, EffectValueUnset};
    if (slider <= 2) values[slider] = value;
    // While MIDI learn is on the palette only sets what the chosen key places.
    if (DLLearnKeyEffect(key, absolute, values)) return 1;
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || slider > 2) return 1;
    const Modes modes = CurrentModes();
    if (!modes.wholeTrack && !modes.soundTool && !NoteSelectionHasNotes(true)) return 1;

    if (modes.soundTool) {
        // One lock spans both the layers and the notes being recorded, so the two take the change
        // together. The unlock has to stay ahead of the return.
        EditLock();
        DLLayersSetEffect(key, values, absolute);
        // The notes being recorded take the change too: no device, the live source's note record (-1
        // every one), at the playback time.
        DLRecordLiveEffect(-1, key, true, values, 0, liveSource, absolute, false, -1.0f);
        EditUnlock();
        return 1;
    }
    const bool timeAltering = DLEffectAltersTime(key, false);
    // In time-range mode this branch is taken even when notes are selected. A begin that fails
    // returns without the matching end; once it succeeds, EndTimeSelectionEdit is reached even if
    // the range is empty and no effect was set.
    if (!SelectionHasNotes() || modes.timeRange) {
        if (!BeginTrackLevelEdit()) return 1;
        float start = 0.0f;
        float end = 0.0f;
        DLEffectEditRange(&start, &end, nullptr);
        if (end >= 0.0f && end > start) {
            DLTrackEffectSet(key, true, absolute, false, kNoTrackEffect, nullptr, 0, false, -1.0f, values, -1.0f);
            if (timeAltering) DLTrackApplyTimeEffectsInRange(DLResolveTrack(-1), start, end);
        }
        // The flag is false during a preview or a drag, the same condition under which
        // CloseNoteEdit leaves out the sort.
        EndTimeSelectionEdit(timeAltering && !DLIsSoundPreviewing(key) && !DLPaletteDragActive());
        // The effect sits in the track's list and not in the notes, so the track's notes are
        // marked here for rendering again.
        DLTrackMarkNotesForRerender(-1);
            return 1;
    }

    const bool percussionOk = EffectKeyAppliesToPercussion(key);
    NoteSet* selection = NoteSelectionSet;
    // The range is copied before a time-altering key overwrites it on the selection below; the
    // loop clips the notes against these copies.
    const float rangeStart = selection->start;
    const float rangeEnd = selection->end;
    // The palette's own commands keep the undo steps: the bracket stores none.
    if (!NoteCommandBeginApplyingEdits(selection, false)) return 1;
    if (timeAltering) {
        selection->start = kUnmeasuredStart;
        selection->end = -1.0f;
    }
    for (uint32_t i = 0; i < selection->count; ++i) {
        DLNote* note = DirectTarget(record, selection->indexes[i]);
        if (note == nullptr || (!percussionOk && NoteDataIsPercussion(note->part.body))) continue;
        float start = -1.0f;
        float end = -1.0f;
        // The effect is limited to the part of the note inside the selected range. For a range of
        // 4 to 8, a note from 6 to 10 gets 6 to 8. A note from 9 to 12 would give 9 to 8, so it
        // gets -1 for both, as when the selection has no range.
        if (rangeEnd > rangeStart && rangeEnd >= 0.0f) {
            start = std::max(rangeStart, note->start);
            end = std::min(rangeEnd, note->end);
            if (end <= start) start = end = -1.0f;
        }
        DLNoteEffectsEdit(note, key, true, true, absolute, values, start, end);
        // Runs after the effect edit, so that the note's timing is worked out from the changed
        // effect list.
        if (timeAltering) DLNoteApplyTimeEffects(note, -1, nullptr, 0);
        NoteLayerMarkDirty(note);
    }
    // Groups are found by walking the track's whole list, since the selection set holds note
    // indexes and a group's selection is a flag on the group itself.
    for (NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
        if (!GroupTakesEffect(record, group, key)) continue;
        NoteGroupEffectsEdit(group, key, true, true, absolute, values);
        DLGroupApplyTimeEffects(group, -1, timeAltering);
        if (timeAltering) {
            // The extent is emptied before NoteGroupExtent receives it by address, so bounds from
            // before the time change are not carried into the new measurement.
            group->placementStart = kExtentUnsetStart;
            group->placementEnd = -1.0f;
            NoteGroupExtent(record, group, &group->placementStart, &group->placementEnd);
        }
    }
    CloseNoteEdit(record, key, timeAltering, true);
    return 1;
}

// Takes the same route as DLApplyPaletteEffect: MIDI learn, layers, track effects, then notes and
// groups. In the last three the key is taken out before time effects are applied again, so that
// the timing comes out without it.
void DLRemovePaletteEffect(EffectKey key) {
    // While MIDI learn is on the palette only takes the effect off the chosen key.
    if (DLLearnKeyRemoveEffect(key)) return;
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    const Modes modes = CurrentModes();
    if (modes.soundTool) {
        EditLockGuard lock;
        DLLayersRemoveEffect(key);
        return;
    }
    const bool timeAltering = DLEffectAltersTime(key, false);
    if (!SelectionHasNotes() || modes.timeRange) {
        if (!BeginTrackLevelEdit()) return;
        uint16_t* ids = nullptr;
        uint16_t count = 0;
        const bool all = DLTrackLayerIdList(-1, &ids, &count);
        // Works on the entry for the track's current layer list, and its index is what gets
        // removed. The id array belongs to this function and is freed once the index is known;
        // without one, the index stays kNoTrackEffect and no entry is removed.
        const uint16_t index = ids != nullptr ? DLTrackEffectsEdit(key, -1, ids, count, all, 0) : kNoTrackEffect;
        std::free(ids);
        if (index != kNoTrackEffect) {
            // The entry and its companion layer list are handed over together because both are
            // found by the same index; removing just one would shift them against each other.
            EffectListRemoveAt(record->effects, &record->effectCompanions, &record->effectCount, index);
        }
        float start = 0.0f;
        float end = 0.0f;
        DLEffectEditRange(&start, &end, nullptr);
        if (timeAltering) DLTrackApplyTimeEffectsInRange(DLResolveTrack(-1), start, end);
        EndTimeSelectionEdit(timeAltering);
        DLTrackMarkNotesForRerender(-1);
            return;
    }
    NoteSet* selection = NoteSelectionSet;
    if (!NoteCommandBeginApplyingEdits(selection, false)) return;
    for (uint32_t i = 0; i < selection->count; ++i) {
        DLNote* note = DirectTarget(record, selection->indexes[i]);
        if (note == nullptr) continue;
        // Percussion needs no test here, unlike when applying: a note without the key has nothing
        // to remove.
        const int32_t index = DLNoteDataFindEffect(note->part.body, key);
        if (index >= 0) DLNoteDataRemoveEffectAt(note->part.body, index);
        if (timeAltering) DLNoteApplyTimeEffects(note, -1, nullptr, 0);
        NoteLayerMarkDirty(note);
    }
    for (NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
        if (!GroupTakesEffect(record, group, key)) continue;
        RemoveFromList(group->effects, nullptr, &group->effectCount, key);
        DLGroupApplyTimeEffects(group, -1, timeAltering);
    }
    CloseNoteEdit(record, key, timeAltering, true);
}

// Selection and modes play no part: the key goes from the track's own list, from the notes and
// from the groups. The edit bracket is used just for the current track; another track's lists are
// changed without it.
void DLRemoveEffectFromTrack(EffectKey key, int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    DLTrack* record = DLTrackRecord(resolved);
    if (record == nullptr) return;
    const bool current = resolved == DLCurrentTrack;
    NoteSet* everyNote = nullptr;
    if (current) {
        // The bracket covers every note of the track, so the entries go whether or not notes are selected.
        DLNoteList& list = record->noteLists[0];
        everyNote = NoteSetCreate(static_cast<int16_t>(resolved), list.count, false);
        if (everyNote == nullptr) return;
        for (uint32_t i = 0; i < list.count; ++i) everyNote->indexes[everyNote->count++] = i;
        // The set is owned here, so this early return frees it. On the normal path it must outlive
        // NoteCommandEndApplyingEdits, which still receives it.
        if (!NoteCommandBeginApplyingEdits(everyNote)) {
            NoteSetFree(everyNote);
            return;
        }
    }
    EffectListRemoveKey(record->effects, &record->effectCompanions, &record->effectCount, key);
    DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNoteData* body = list.notes[i].part.body;
        if (body != nullptr) EffectListRemoveKey(body->effects, nullptr, &body->effectCount, key);
    }
    for (NoteGroupNode* group = record->groupHead; group != nullptr; group = group->next) {
        EffectListRemoveKey(group->effects, nullptr, &group->effectCount, key);
    }
    if (current) {
        NoteCommandEndApplyingEdits(everyNote);
        NoteSetFree(everyNote);
    }
}

// Puts the key's current values in the notes back to their base values, leaving the effect itself
// in place. Effects held by groups or by the track are not changed. Targets are the selected
// notes, else the notes touching the selected time, else the whole track.
void DLResetEffectValues(EffectKey key, bool storeUndo) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    const Modes modes = CurrentModes();
    DLNoteList& list = record->noteLists[0];
    // The set has room for as many indexes as the track has notes, so the selection copied into it
    // must not hold more than that.
    NoteSet* targets = NoteSetCreate(static_cast<int16_t>(DLResolveTrack(-1)), list.count, false);
    if (targets == nullptr) return;
    const NoteSet* selection = NoteSelectionSet;
    if (selection != nullptr && selection->count != 0 && !modes.timeRange) {
        for (uint32_t i = 0; i < selection->count; ++i) targets->indexes[targets->count++] = selection->indexes[i];
    } else {
        const bool ranged = selection != nullptr && selection->end >= 0.0f && selection->end > selection->start;
        for (uint32_t i = 0; i < list.count; ++i) {
            const DLNote& note = list.notes[i];
            // Notes that merely touch the range do not count: for 4 to 8, a note placed from 2 to
            // 4 is left out and one from 3 to 5 is taken.
            if (ranged && (note.placementEnd <= selection->start || note.placementStart >= selection->end)) continue;
            targets->indexes[targets->count++] = i;
        }
    }
    if (NoteCommandBeginApplyingEdits(targets, storeUndo)) {
        for (uint32_t i = 0; i < targets->count; ++i) {
            if (targets->indexes[i] >= list.count) continue;
            DLNote* note = &list.notes[targets->indexes[i]];
            if (note->part.body == nullptr || !DLNoteIsVisible(note, -1, false, false)) continue;
            const int32_t index = DLNoteDataFindEffect(note->part.body, key);
            if (index < 0) continue;
            EffectEntry& entry = note->part.body->effects[index];
            if (entry.currentSlots == nullptr || entry.baseSlots == nullptr) continue;
            const uint32_t n = EffectValueRange(EffectKeyType(key), 0, nullptr, nullptr);
            // The count comes from the effect's type and is capped by the number of slots. Just
            // the value is copied; whatever else a slot holds stays as it is.
            for (uint32_t k = 0; k < n && k < kEffectValueSlotLimit; ++k) entry.currentSlots[k].value = entry.baseSlots[k].value;
            NoteLayerMarkDirty(note);
        }
        NoteCommandEndApplyingEdits(targets);
    }
    NoteSetFree(targets);
}

// Takes no lock itself: DLApplyPaletteEffect calls it with the edit lock held, and
// DLRemovePaletteEffect does the same for DLLayersRemoveEffect.
void DLLayersSetEffect(EffectKey key, const float* values, bool absolute) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->tables == nullptr) return;
    for (uint16_t i = 0; i < record->layerCount; ++i) {
        DLLayer& layer = record->tables->layers[i];
        if ((layer.flags & kLayerSelected) != 0) DLLayerEffectsEdit(&layer, key, true, values, absolute, true);
    }
}

void DLLayersRemoveEffect(EffectKey key) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->tables == nullptr) return;
    for (uint16_t i = 0; i < record->layerCount; ++i) {
        DLLayer& layer = record->tables->layers[i];
        if ((layer.flags & kLayerSelected) != 0) DLLayerRemoveEffect(&layer, key);
    }
}

// Looks first at the effects gathered from the track for this note, then at the note's own. The
// type alone is not enough: the entry's first current value is tested too, and an entry without
// current values does not count.
bool DLNoteHasQuantizePitch(const DLNoteData* body, const DLNote* note, int32_t track) {
    if (body == nullptr || NoteDataIsPercussion(body)) return false;
    const auto quantizes = [](const EffectEntry& entry) {
        return entry.currentSlots != nullptr &&
               DLEffectHasTypeValue(entry.key, kEffectQuantizePitch, entry.currentSlots[0].value);
    };
    EffectEntry* gathered = nullptr;
    const uint16_t count = DLGatherTrackEffects(body, note, track, &gathered, true, true);
    bool found = false;
    for (uint16_t i = 0; i < count && !found; ++i) found = quantizes(gathered[i]);
    // The gathered array belongs to the caller and is freed before the note's own list is
    // searched; the answer is kept in found, so nothing points into it afterwards.
    std::free(gathered);
    for (uint16_t i = 0; i < body->effectCount && !found; ++i) found = quantizes(body->effects[i]);
    return found;
}

bool NoteGroupHasEffect(DLTrack* track, const NoteGroupNode* group, EffectKey key1, EffectKey key2) {
    // Climbs from the group through its parents until either key is found or a group has no
    // parent. The depth bound ends the walk even if the parent ids form a loop. A null group gives
    // false.
    for (uint32_t depth = 0; group != nullptr && depth <= kEffectListLimit; ++depth) {
        if (EffectListFind(group->effects, group->effectCount, key1) >= 0 ||
            EffectListFind(group->effects, group->effectCount, key2) >= 0) {
            return true;
        }
        group = group->parentId != 0 ? NoteGroupFind(track, group->parentId) : nullptr;
    }
    return false;
}
