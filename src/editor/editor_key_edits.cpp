// The editor's delete, nudge and transpose keys (see editor_key_edits.h). Main thread.
#include "editor/editor_key_edits.h"

#include <algorithm>
#include <cmath>

#include "audio_io/playback/preview_playback.h"
#include "audio_io/playback/transport.h"
#include "document/selection/bar_selection.h"
#include "document/selection/bulk_edit_state.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_hooks.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/feps/fep_view_state.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_range.h"
#include "document/notes/note_record.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_delete.h"
#include "document/selection/selection.h"
#include "document/selection/selection_delete.h"
#include "document/selection/selection_nudge.h"
#include "document/selection/selection_span.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/tracks/unpitched_buffer.h"
#include "editor/edit_brackets.h"
#include "editor/edit_modes.h"
#include "editor/harmonic_transfer_command.h"
#include "editor/drag/drag_action.h"
#include "editor/effects/effect_box_commands.h"
#include "editor/notes/note_image_cache.h"
#include "editor/drag/note_drag_steps.h"
#include "editor/notes/note_transpose.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/notes/select_all_notes.h"
#include "editor/view/view_time_axis.h"
#include "notation/scale_segments.h"
#include "platform/key_state.h"
#include "platform/message_by_key.h"
#include "render/effects/note_time_effects.h"
#include "document/tracks/track_change_mark.h"
#include "render/note_effect_tail.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"

// Carries out the delete, nudge and transpose keys on the one shared NoteSelectionSet, which may
// hold notes, a bare time range or both. Each command first rules out the states it does not
// handle, then turns the key code into a kind of edit or a direction and size. Delete takes the
// bulk-edit scope and edit lock itself, transposing runs between BeginApplyingEdits and
// EndApplyingEdits, and nudging passes an offset to NudgeSelection. Nudges and transposes of notes
// may also ask for playback on key release.
float NudgeAnchor = -1.0f;

namespace {

constexpr int32_t kKeyOption = 58;

// No press makes a whole-bar selection on the bar ruler, so it is never active.
bool BarSelectionActive() { return false; }

bool NotesSelected() { return NoteSelectionSet != nullptr && NoteSelectionSet->count > 0; }

// The layer whose scale applies to the note (any layer for a note without a body).
uint16_t NoteLayer(const DLNote& note) {
    return note.part.body != nullptr ? note.part.body->layerBlock[0].layerId : kAnyLayerId;
}

// The call fills preview before the right side of the test is read, so the order of the two
// operands matters.
bool NothingPlaysButAPreview() {
    bool preview = false;
    return !DLIsPlayingOrRecording(0, nullptr, &preview, nullptr) || preview;
}

// Whether a layer of the current track is selected in the layers panel.
bool LayerSelected() {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->tables == nullptr) return false;
    for (uint32_t i = 0; i < track->layerCount; ++i) {
        if ((track->tables->layers[i].flags & kLayerSelected) != 0) return true;
    }
    return false;
}

// The change set belongs to this function and is freed once the step is stored. DeleteKeyCommand
// calls it before cutting or deleting anything.
void StoreSelectionUndo() {
    UndoChangeSet changes{};
    UndoChangeSetFromSelection(&changes, false, nullptr, 0);
    DLStoreUndoStep(&changes, 0, -1, 0, 0);
    UndoChangeSetFree(&changes);
}

// The time selection's edge after one step of direction (-1, 1) with Command (two steps).
float StepEdge(float edge, int32_t direction, bool command) {
    float moved = edge + SnapDelta(direction, edge);
    // The second step is measured from where the first one landed, because the grid distance there
    // may differ. With deltas of 0.5 and then 0.25, an edge at 2.0 ends at 2.75.
    if (command) moved += SnapDelta(direction, moved);
    return moved;
}

// Shift + Left/Right with no note selected: one edge of the time selection moves by a grid step.
void NudgeEdge(bool right, bool command) {
    NoteSet* selection = NoteSelectionSet;
    const DLTrack* track = DLTrackRecord(-1);
    if (selection == nullptr || selection->end < 0.0f || track == nullptr || track->barCount == 0) return;
    // An empty range, or an anchor that matches neither edge, restarts the anchor at the start.
    // The exact float comparison works because the anchor is a plain copy of an edge. From an
    // empty range at 3.0, Left moves the start to, say, 2.5; the anchor 3.0 is then the end, so a
    // following Right moves the start back.
    if (selection->start == selection->end || (NudgeAnchor != selection->start && NudgeAnchor != selection->end)) {
        NudgeAnchor = selection->start;
    }
    const bool anchorAtStart = NudgeAnchor == selection->start && selection->end > selection->start;
    constexpr float kLeastGap = 0.001f;
    float moved = 0.0f;
    if (!right) {
        if (anchorAtStart) {
            // The moving edge stops 0.001 short of the fixed one, so the range cannot turn over.
            // With start 2.0, end 2.25 and a step of 0.5, the result 1.75 is raised to 2.001.
            selection->end = moved = std::max(StepEdge(selection->end, -1, command), selection->start + kLeastGap);
        } else {
            selection->start = moved = std::max(0.0f, StepEdge(selection->start, -1, command));
        }
    } else if (NudgeAnchor == selection->end && selection->end > selection->start) {
        selection->start = moved = std::min(StepEdge(selection->start, 1, command), selection->end - kLeastGap);
    } else {
        selection->end = moved = StepEdge(selection->end, 1, command);
    }
    FepViewSeekVideo(selection->start);
    ScrollToTime(0, 0, 0, moved, moved);
}

}  // namespace

// Tries the narrowest target first: a temporal effect ends the command, otherwise the edit range
// decides between deleting notes and deleting time. The undo step, the cut at the range edges and
// the deletion must run in that order.
void DeleteKeyCommand(uint32_t code) {
    if (BarSelectionActive()) return;
    DLStopPreviewPlayback(false, false);
    if (DeleteTemporalEffects()) return;
    NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return;
    const bool layerSelected = LayerSelected();
    // With a layer selected, a bare time range becomes a note selection here. The flag read above
    // also keeps the command out of the time-deleting branch below, so the gap stays open.
    if (!NotesSelected() && selection->end > selection->start && layerSelected) {
        SelectAllNotes(false, selection->start, selection->end);
    }
    // An active transfer first moves the selected notes' harmonics by its amount; its undo step is the
    // delete's.
    bool transferStoredUndo = false;
    if (NotesSelected() && !HasTimeSelectionOnly() && HarmonicTransferMode1Active()) {
        UndoChangeSet changes{};
        UndoChangeSetFromNoteSet(&changes, selection);
        HarmonicTransferCommand(kTransferPassTransfer, true, &changes);
        UndoChangeSetFree(&changes);
        transferStoredUndo = true;
    }
    float start = -1.0f;
    float end = -1.0f;
    NoteEditRange(&start, &end, false, nullptr);
    const DLTrack* track = DLTrackRecord(-1);
    const float halfFrame = track != nullptr ? static_cast<float>(track->timeStep) * 0.5f : 0.0f;
    // A range no longer than half an analysis frame counts as empty. With a timeStep of 0.01, it
    // must exceed 0.005. An end still at -1 means no range was found, and a drag in progress also
    // stops the delete.
    if (DragAction != 0 || end < 0.0f || !(end - start > halfFrame)) return;
    // Kept because the calls below may change the selection, which must collapse to this time
    // afterwards.
    const float formerStart = selection->start;
    bool transferRefused = false;
    {
        // Both guards last to the end of this block, so the extent is recomputed under the lock.
        BulkEditScope editing;
        EditLockGuard lock;
        // In unpitched mode, an empty note selection alone does not choose the time-deleting
        // branch.
        const bool timeOnly = HasTimeSelectionOnly() || (!NotesSelected() && EditMode != kEditModeUnpitched);
        if (!layerSelected && timeOnly) {
            TimeRangeDelete(selection->id, true);
            NoteGroupsMarkChanged(-1);
            DLTrackApplyTimeEffectsFrom(-1, 0.0f);
            FepStoreDurationAndTempo();
            NoteImageCacheClear(-1, false);
        } else {
            // Code 2207 or the transfer with unpitched material first moves the selected notes' sound
            // into the range's unpitched notes; that transfer stores the one undo step of the delete.
            // While a fep's analysis runs the transfer is refused and the notes stay: deleting them
            // would lose their sound with no undo step stored.
            if ((code == 2207 || HarmonicTransferMode2Active()) && NotesSelected()) {
                transferRefused = !UnpitchedTransferSelection(255, nullptr);
            } else if (!transferStoredUndo) {
                StoreSelectionUndo();
            }
            if (!transferRefused) {
                // Cutting first keeps the parts of the notes outside the range; without a range,
                // the selected notes go whole.
                if (selection->end > selection->start) {
                    NoteSetSplitAtRange(selection, true, true, false, 0, nullptr, false);
                }
                DeleteSelectedNotes(nullptr);
                NoteGroupsMarkChanged(-1);
                NoteSelectionClear(kClearKeepRange, kClearRefresh, kClearKeepEffectEdit);
            }
        }
        if (!transferRefused) selection->start = selection->end = formerStart;
        DLCurrentTrackRecomputeExtent();
    }
    // Said once the edit lock is released, so the fep goes on storing notes under the message.
    if (transferRefused) ShowMessageByKey(0, "ER_DLopening");
    // The hovered note is held as an index, which may no longer match after a deletion, so it is
    // reset.
    HoverNote = -1;
    HoverPart = 0;
    DLTrackMarkChanged(0, -1);
}

// Odd codes go right and even ones left: 397 is right, 396 left. Shift acts only on a bare time
// range; with notes selected it does nothing.
void NudgeKeyCommand(uint32_t code) {
    if (BarSelectionActive()) return;
    const bool notes = NotesSelected();
    const bool shift = code == 412 || code == 413 || code == 444 || code == 445;
    const bool right = (code & 1) != 0;
    const bool command = code == 428 || code == 429 || code == 444 || code == 445;
    if (shift) {
        if (!notes) NudgeEdge(right, command);
        return;
    }
    if (EditMode == kEditModeUnpitched && notes) return;
    const int32_t direction = right ? 1 : -1;
    float offset = 0.0f;
    // These codes move by one analysis frame without consulting the grid. With a timeStep of 0.01,
    // 2444 gives -0.01 and 2445 gives 0.01.
    if (code >= 2444) {
        const DLTrack* track = DLTrackRecord(-1);
        offset = track != nullptr ? static_cast<float>(direction * track->timeStep) : 0.0f;
    } else {
        offset = SnapDelta(direction, kSnapSelectionStart);
        if (command) {
            // The second grid step starts where the first one ends, and both add up to a single
            // offset, so NudgeSelection runs once.
            const float from = (NoteSelectionSet != nullptr ? NoteSelectionSet->start : 0.0f) + offset;
            offset += SnapDelta(direction, from);
        }
    }
    NudgeSelection(offset);
    const NoteSet* selection = NoteSelectionSet;
    // The upper bound keeps a selection with a practically endless range from being replayed.
    if (notes && NothingPlaysButAPreview() && selection != nullptr && selection->end - selection->start < 1e10f) {
        PlayOnKeyRelease = 1;
    }
}

void TransposeKeyCommand(uint32_t code) {
    if (code == 414 || code == 415) return;
    if (EditMode == kEditModeUnpitched || BarSelectionActive()) return;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->noteLists[0].count == 0 || !NoteSelectionHasNotes(true)) return;
    NoteSet* set = NoteSelectionSet;
    uint32_t temporary = kNoteSetNoId;
    if (set->count == 0) {
        // A bare time range lists no note indexes, so a temporary set collects them. Once it is
        // found, each way out below has to remove it again.
        temporary = NoteSetCollectInTimeRange(static_cast<uint32_t>(DLCurrentTrack), false, false, 0, false, false,
                                              false, false, nullptr, 0, set->start, set->end);
        set = NoteSetFind(temporary);
        if (set == nullptr) return;
    }
    // A result of 0 means the bracket did not open, so EndApplyingEdits must not be called on this
    // path.
    if (BeginApplyingEdits(nullptr, false, false, true, set) == 0) {
        if (temporary != kNoteSetNoId) NoteSetRemove(temporary);
        return;
    }
    const bool up = (code & 1) != 0;
    const bool octave = code == 430 || code == 431;
    // Code 399 gives 1, 398 gives -1, 431 gives 12 and 430 gives -12.
    const float semitones = (octave ? 12.0f : 1.0f) * (up ? 1.0f : -1.0f);
    float low = -1.0f;
    float high = -1.0f;
    SelectionTimeBounds(&low, &high, false, set);
    // Joins are smoothed unless Option inverts the semitone snapping's say.
    const bool smoothing = (IsKeyDown(kKeyOption, false) != 0) == SemitoneSnapActive();
    DLTrack* record = DLTrackRecord(-1);
    for (uint32_t k = 0; k < set->count && record != nullptr; ++k) {
        const uint32_t index = set->indexes[k];
        // An index past the end of the note list is skipped before it is used to read a note.
        if (index >= record->noteLists[0].count) continue;
        const DLNote& note = record->noteLists[0].notes[index];
        if (note.part.body != nullptr && NoteDataIsPercussion(note.part.body)) continue;
        // Only notes at the outer edges of the edited span get a join flag. With low at 1.0, a
        // note starting at 1.0005 gets one and a note at 1.01 does not.
        const int32_t startJoin = smoothing && std::fabs(note.placementStart - low) <= 0.001f ? 1 : 0;
        const int32_t endJoin = smoothing && std::fabs(note.placementEnd - high) <= 0.001f ? 1 : 0;
        // A semitone step goes to the next note of the scale in force while the guides snap.
        const float step = octave || !SemitoneSnapActive()
                               ? semitones
                               : static_cast<float>(ScaleSnapPitchStep(&note, up ? 1 : -1, -1, NoteLayer(note)));
        TransposeNote(-1, index, startJoin, endJoin, 0, 0, 1, 0, -1, -1, true, false, step);
    }
    // The count is read before the bracket closes, so the replay depends on what was edited.
    const bool hadNotes = set->count > 0;
    EndApplyingEdits(false, set, false);
    if (hadNotes && NothingPlaysButAPreview()) PlayOnKeyRelease = 1;
    // The temporary set can go only now, since EndApplyingEdits needs the same set that opened the
    // bracket.
    if (temporary != kNoteSetNoId) NoteSetRemove(temporary);
}
