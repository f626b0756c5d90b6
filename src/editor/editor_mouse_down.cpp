// The editing view's press rules (see editor_mouse_down.h). Main thread only.
//
// Sections: helpers over the selection and the modifier keys; the context rules; the press rules by
// target; the double-click rules on notes; the drag-start rules; the press order, before and after the
// FepScript bindings (gui/main_view_press.h offers them the press).
#include "editor/editor_mouse_down.h"

#include <algorithm>
#include <cstdlib>

#include "platform/general_setting_values.h"
#include "editor/view/view_geometry.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/playback/preview_playback.h"
#include "audio_io/playback/transport.h"
#include "document/document_changes.h"
#include "document/timing/bar_positions.h"
#include "document/selection/bar_selection.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/selection/selection_queries.h"
#include "document/tracks/track_table.h"
#include "editor/view/chord_track.h"
#include "editor/drag/drag_action.h"
#include "editor/effects/effect_lanes.h"
#include "editor/drag/drag_callbacks.h"
#include "editor/edit_brackets.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_scroll_bars.h"
#include "document/layers_panel_add_list.h"
#include "gui/toolkit/main_view_presence.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/notes/note_group_hover.h"
#include "editor/notes/note_group_press.h"
#include "editor/notes/note_join.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/drag/rubber_band.h"
#include "editor/notes/select_all_notes.h"
#include "editor/effects/temporal_effect_drawing.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/effects/temporal_effect_mouse.h"
#include "editor/notes/selection_bounds_and_copies.h"
#include "editor/notes/selection_duplicate.h"
#include "editor/notes/selection_edge_split.h"
#include "editor/view/time_grid_snap.h"
#include "editor/view/view_furniture_hover.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "gui/toolkit/frame_state.h"
#include "platform/gui_activity.h"
#include "gui/toolkit/in_view_menus_close.h"
#include "gui/toolkit/menu_bar_geometry.h"
#include "platform/clocks.h"
#include "platform/key_state.h"
#include "editor/effects/palette_effect_to_edit.h"
#include "platform/main_window_slots.h"
#include "platform/mouse_tracking.h"
#include "platform/window_changes.h"
#include "recognition/onset_curve.h"
#include "editor/effects/palette_preview.h"
#include "audio_io/playback/fep_time_range.h"
#include "storage/undo_change_set.h"
#include "platform/required_hook.h"

namespace {

// EditorPressBegins calls this hook before anything else, so it is told of a press even when a
// running drag then makes that press be dropped. SetEditorMouseDownHook installs it.
EditorMouseDownHook mouseDownHook = nullptr;

constexpr int32_t kKeyCommand = 55;
constexpr int32_t kKeyShift = 56;
// The limit itself still counts: a press 49 hundredths after the double click makes a triple
// click, one after 50 does not.
constexpr uint32_t kTripleClickTime = 49;  // hundredths after the double click
// Checked separately along x and y, so an offset of 7 in both directions is still near, while 8 in
// either one is not.
constexpr int32_t kTripleClickDistance = 7;
// The vertical scroll bar along the view's right edge, where presses are the bar's.
constexpr int32_t kRightMargin = 10;
// A new loop range may start at exactly this time; a drag in the draw or join mode must start at
// least one time step of the track before it.
constexpr float kLatestDragTime = 360000.0f;
// Track flag bits that decide whether a bar-line drag keeps the tempo.
constexpr uint8_t kKeepTempoBit = 0x01;
// This bit overrides kKeepTempoBit: flags 0x01 keep the tempo, 0x09 do not. Holding Command while
// the bar-line drag starts keeps it in either case.
constexpr uint8_t kNoKeepTempoBit = 0x08;

// The modifier keys are asked for at each call and are not part of the press record, so two rules
// of one press each see the keys as they are when the rule runs.
bool CommandHeld() { return IsKeyDown(kKeyCommand, false) != 0; }
bool ShiftHeld() { return IsKeyDown(kKeyShift, false) != 0; }

bool IsDragStart(uint32_t kind) { return kind == PressDragStart || kind == PressDragStartOption; }

// Needs NoteSelectionSet to be non-null. The query helpers below test the pointer before they come
// here.
NoteSet& Selection() { return *NoteSelectionSet; }
bool NotesSelected() { return NoteSelectionSet != nullptr && NoteSelectionSet->count > 0; }
// A caret has start equal to end and so is not a time range; rules that ask for a range treat it
// as nothing selected.
bool HasTimeRange() { return NoteSelectionSet != nullptr && NoteSelectionSet->end > NoteSelectionSet->start; }
// Both ends belong to the range: with 100 to 200 selected, t = 200 is inside. The overlap tests in
// the press rules are strict instead, so a note that ends at 100 does not overlap.
bool InsideTimeRange(float t) { return HasTimeRange() && t >= Selection().start && t <= Selection().end; }
bool TimeSelectionOnly() { return HasTimeRange() && !NotesSelected(); }

// Answers null for -1 and for an index past the list, so HoverNote can be passed in unchecked. The
// result points into the track's own note array and is only good while that array stays as it is.
const DLNote* NoteOf(int32_t index) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || index < 0 || static_cast<uint32_t>(index) >= track->noteLists[0].count) return nullptr;
    return &track->noteLists[0].notes[index];
}

void ClearSelection() { NoteSelectionClear(kClearCollapseRange, kClearRefresh, kClearKeepEffectEdit); }

// Loops that select many notes call NoteSelect themselves with the fifth argument false and sort
// the selection once at the end.
void SelectNote(int32_t index) {
    NoteSelect(static_cast<uint32_t>(index), nullptr, nullptr, true, true, false, kSelectOptionsPlain);
}

void SelectOnly(int32_t index) {
    ClearSelection();
    SelectNote(index);
}

// The selection becomes a caret at t; snap: the caret is snapped to the playback range's edges or the
// grid, and the video window (when the Fep has one) shows the frame there.
void PlaceCaret(float t, bool snap = false) {
    // Clearing comes first because it also touches the range; the caret is written afterwards. A
    // negative time is raised to 0, and start equals end, so HasTimeRange is false from here on.
    ClearSelection();
    if (NoteSelectionSet == nullptr) return;
    Selection().start = std::max(0.0f, t);
    Selection().end = Selection().start;
    if (!snap) return;
    SnapTimeSelectionEdges();
    FepViewSeekVideo(Selection().start);
}

// The hovered group's node on the current track, null when none.
NoteGroupNode* HoveredGroupNode() {
    return HoverGroup != 0 ? NoteGroupFind(DLTrackRecord(-1), HoverGroup) : nullptr;
}

// Whether the note's group, or a group enclosing it, is selected.
bool NoteGroupChainOfNoteSelected(const DLNote* note) {
    // A group id of 0 means the note is in no group. A null note answers false, so the result of
    // NoteOf can be passed straight in.
    return note != nullptr && note->groupId != 0 && NoteGroupChainSelected(DLTrackRecord(-1), note->groupId, false);
}

// Selects the notes of the current track that overlap [start, end] (insideOnly: that also end inside it),
// visible and on unlocked layers, keeping the selection's time range.
void SelectNotesInRange(float start, float end, bool insideOnly) {
    if (DLCurrentTrack < 0 || NoteSelectionSet == nullptr) return;
    // The notes found are held in a temporary set known by its id. It must be removed after the
    // loop, and the found pointer must not be used after that.
    const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(DLCurrentTrack), false, false, 0, false,
                                                  insideOnly, false, false, nullptr, 0, start, end);
    const NoteSet* found = NoteSetFind(id);
    if (found == nullptr) return;
    // Selecting notes can alter the selection's own start and end, so both are saved here and
    // written back after the sort. Without this the range would follow the notes instead of
    // staying as the caller set it.
    const float rangeStart = Selection().start;
    const float rangeEnd = Selection().end;
    for (uint32_t i = 0; i < found->count; ++i) {
        NoteSelect(found->indexes[i], nullptr, nullptr, true, false, false, kSelectOptionsPlain);
    }
    NoteSetRemove(id);
    NoteSelectionSort(0, false);
    Selection().start = rangeStart;
    Selection().end = rangeEnd;
}

// -1 stands for no anchor. ShiftAnchorDirection is left alone; the callers that need a direction
// set it themselves.
void ClearShiftAnchors() {
    ShiftAnchorStart = -1.0f;
    ShiftAnchorEnd = -1.0f;
    PlayPointerPlaced = 0;
}


PressPlace PlaceOf(const PressRecord& record) {
    PressPlace p{};
    p.x = record.x;
    p.y = -record.negY;
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    // Pixels become time by taking off the left edge of the main area, adding the scroll and
    // dividing by 32 times the zoom. With x = 163, a left edge of 100, no scroll and zoom 1 this
    // is (163 - 100 + 1) / 32 = 2. Places left of the area's start give 0, not a negative time.
    p.t = std::max(0.0f, (static_cast<float>(p.x) + ViewScrollX - static_cast<float>(MainAreaLeft(false)) + 1.0f) /
                             (ViewZoomX * 32.0f));
    p.overRuler = p.y < ViewTopMargin;
    p.overPitchAxis = p.x < MainAreaLeft(false);
    p.overVerticalBar = p.x >= bounds.right - kRightMargin;
    // A hovered bar line also takes the press out of the note area. That is what keeps the note,
    // caret and rubber-band rules away from a bar line that is about to be dragged.
    p.inNoteArea = !p.overRuler && !p.overPitchAxis && !p.overVerticalBar && HoverBarLine < 0;
    return p;
}

// The selection becomes every visible note whose index lies between the anchor and the pressed note.
void SelectRun(int32_t pressed) {
    // Needs at least one selected note, since indexes[0] is read; PressByTarget comes here only
    // when notes are selected.
    const NoteSet& s = Selection();
    if (s.count == 1 && static_cast<int32_t>(s.indexes[0]) == pressed) return;
    uint32_t lowest = s.indexes[0];
    uint32_t highest = s.indexes[0];
    // Lowest and highest are searched for, so the run does not depend on the order of the set.
    // They must be read before ClearSelection below, because s is the live selection.
    for (uint32_t i = 0; i < s.count; ++i) {
        lowest = std::min(lowest, s.indexes[i]);
        highest = std::max(highest, s.indexes[i]);
    }
    int32_t anchor = 0;
    // The anchor is the end of the run that stays put. With notes 4 to 7 selected and direction 1,
    // pressing 2 anchors at 4, turns the direction to -1 and selects 2 to 4. Pressing 9 next
    // anchors at 4 again, the highest now, and selects 4 to 9. A direction of 0 is handled like
    // -1.
    if (ShiftAnchorDirection == 1) {
        anchor = static_cast<int32_t>(lowest);
        if (pressed < anchor) ShiftAnchorDirection = -1;
    } else {
        anchor = static_cast<int32_t>(highest);
        if (pressed > anchor) ShiftAnchorDirection = 1;
    }
    ClearSelection();
    const int32_t from = std::min(anchor, pressed);
    const int32_t to = std::max(anchor, pressed);
    for (int32_t i = from; i <= to; ++i) {
        const DLNote* note = NoteOf(i);
        // Hidden notes inside the run are skipped, so the selection can have gaps in its indexes.
        if (note != nullptr && DLNoteIsVisible(note, -1, false, false)) {
            NoteSelect(static_cast<uint32_t>(i), nullptr, nullptr, true, false, false, kSelectOptionsPlain);
        }
    }
    NoteSelectionSort(0, false);
}

// Rule 11 of a plain press: the time caret, or with Shift the time selection's extension.
void CaretOrShiftExtension(const PressPlace& p) {
    NoteSet& s = Selection();
    const bool shift = ShiftHeld();
    PlayPointerPlaced = 1;
    PointerPlacedOutsideNotes = 0;
    if (!shift) {
        // Over a note the caret stays where it is; only the flags above and the anchors below are
        // updated.
        if (HoverNote < 0) PlaceCaret(p.t, true);
    } else {
        float target = p.t;
        // Over a note the target becomes one of the note's edges, so the extension takes in or
        // leaves out the note as a whole and does not cut it at the pointer.
        if (const DLNote* note = NoteOf(HoverNote)) {
            if (ShiftAnchorDirection == 1) {
                target = p.t >= s.start ? note->placementEnd : note->placementStart;
            } else {
                target = p.t > s.end ? note->placementEnd : note->placementStart;
            }
        }
        // A negative start means there is no caret or range to extend, so both ends begin at the
        // target.
        if (s.start < 0.0f) {
            s.start = s.end = target;
        } else if (ShiftAnchorDirection == 1) {
            if (target < s.start) {
                s.start = target;
                ShiftAnchorDirection = -1;
            } else {
                s.end = target;
            }
        } else if (ShiftAnchorDirection == -1) {
            if (target > s.end) {
                s.end = target;
                ShiftAnchorDirection = 1;
            } else {
                s.start = target;
            }
        } else if (target < s.start) {
            s.start = target;
            ShiftAnchorDirection = -1;
        } else {
            s.end = target;
            ShiftAnchorDirection = 1;
        }
        // Extending a pure time range onto a note turns it into a note selection of the notes that
        // end inside the new range.
        if (HoverNote >= 0 && TimeSelectionOnly()) {
            SelectNotesInRange(s.start, s.end, true);
        } else if (NotesSelected()) {
            const float start = s.start;
            const float end = s.end;
            NoteSelectionClear(kClearKeepRange, kClearRefresh, kClearKeepEffectEdit);
            s.start = start;
            s.end = end;
        }
    }
    ShiftAnchorStart = s.start;
    ShiftAnchorEnd = s.start;
}

// Rule 5: a press on the hovered group. Answers whether the press ended there.
bool PressOnGroup(const PressPlace& p) {
    NoteGroupNode* node = HoveredGroupNode();
    if (node == nullptr) return false;
    // In the join and split modes only the group's body is taken here; a press elsewhere on the
    // group falls through to the rules of those modes.
    if (HoverGroupBody == 0 && (EditMode == kEditModeJoin || EditMode == kEditModeSplit)) return false;
    const bool selected = (node->flags & kGroupSelected) != 0;
    const bool enclosingSelected = NoteGroupChainSelected(DLTrackRecord(-1), node->id, true);
    const bool overlapsRange = HasTimeRange() && node->placementStart < Selection().end &&
                               node->placementEnd > Selection().start;
    // The selection is left untouched when the press lands on something it already covers, because
    // a drag may follow and must carry the whole selection, or the bare time range that
    // DragStartRules turns into notes. ApplyDeferredSelect does the selecting later.
    if ((EditMode != kEditModeDrawPitch && selected && InsideTimeRange(p.t) && !enclosingSelected) ||
        (!NotesSelected() && InsideTimeRange(PointerTime) && overlapsRange)) {
        DeferredSelect = 1;
    } else if (!NoteGroupPress(node->id)) {
        return false;
    }
    if (!ShiftHeld()) ClearShiftAnchors();
    // A later Shift press then extends towards higher indexes and later times first.
    ShiftAnchorDirection = 1;
    return true;
}

// The press rules by target; the edit lock is held and released by the caller.
void PressByTarget(const PressPlace& p) {
    if (p.y < kMenuBarBottom) return;
    // The loop section is the playback range strip; markers sit in the bar ruler; the toolbar is the
    // menu bar's.
    if (p.overRuler || p.overPitchAxis) return;
    // The order matters: effect lanes, then the chord track, then groups get the press before
    // single notes, and each one that takes it ends the press.
    if (ClickEffectLane(false, false)) return;
    if (ChordTrackClick()) return;
    if (PressOnGroup(p)) return;
    const bool command = CommandHeld();
    const bool shift = ShiftHeld();
    if (HoverNote >= 0 && EditMode == kEditModeSplit) {
        float at = p.t;
        SnapTimeToGrid(&at, 0, true, -1, nullptr, false);
        SelectOnly(HoverNote);
        // The split runs with the edit lock released. It is taken again right after, so that the
        // unlock in EditorPressRules still matches.
        EditUnlock();
        SplitNotesAtSelectionEdges(nullptr, false, at, at);
        EditLock();
        // The selection may not begin before the cut: with a cut at 150 and a start of 120, the
        // start becomes 150.
        if (NoteSelectionSet != nullptr) Selection().start = std::max(Selection().start, at);
        ChordTrackDirty = true;
        return;
    }
    if ((HoverNote >= 0 || HoverGroup != 0) && EditMode == kEditModeJoin) {
        ClearSelection();
        // A hovered note with a hovered neighbour is joined with it at once, the lower index being
        // selected first; two hovered groups are joined likewise. With only one item under the
        // pointer the press just selects it.
        if (HoverNote >= 0 && HoverNeighbour != 0 && NoteOf(HoverNeighbourNote) != nullptr) {
            SelectNote(std::min(HoverNote, HoverNeighbourNote));
            SelectNote(std::max(HoverNote, HoverNeighbourNote));
            JoinSelectedNotes(nullptr, 0, true);
        } else if (HoverGroup != 0 && HoverGroup2 != 0) {
            NoteGroupSelectById(HoverGroup, 0, 0);
            NoteGroupSelectById(HoverGroup2, 0, 0);
            JoinSelectedNotes(nullptr, 0, false);
        } else if (HoverNote >= 0) {
            SelectNote(HoverNote);
        } else {
            NoteGroupSelectById(HoverGroup, 0, 0);
        }
        ChordTrackDirty = true;
        return;
    }
    if (HoverNote >= 0 && p.inNoteArea) {
        const bool selected = NoteIsSelected(HoverNote, nullptr);
        const bool notes = NotesSelected();
        // This branch is the plain press, and also a press with Shift or Command while no notes
        // are selected, as there is then nothing to extend or toggle.
        if (!(notes && (shift || command))) {
            const DLNote* note = NoteOf(HoverNote);
            const bool overlapsRange = note != nullptr && HasTimeRange() && note->placementStart < Selection().end &&
                                       note->placementEnd > Selection().start;
            // Same deferral as in PressOnGroup. A selected note whose group, or an enclosing one,
            // is selected does not count: pressing it selects that note alone.
            if ((EditMode != kEditModeDrawPitch && selected && InsideTimeRange(p.t) &&
                 !NoteGroupChainOfNoteSelected(note)) ||
                (!notes && InsideTimeRange(PointerTime) && overlapsRange)) {
                DeferredSelect = 1;
            } else {
                SelectOnly(HoverNote);
            }
            if (!shift) ClearShiftAnchors();
            ShiftAnchorDirection = 1;
        } else if (command) {
            // The toggle waits, because Command may also begin a duplicating drag; DragStartRules
            // drops the toggle in that case.
            DeferredToggle = 1;
        } else if (!TimeSelectionOnly()) {
            SelectRun(HoverNote);
        }
    }
    if (HoverNote < 0 && p.inNoteArea) {
        if (DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr) && DLIsPreviewing()) {
            StopPreviewOnRelease = 1;
        } else if (!shift && !command) {
            PlaceCaret(p.t, true);
            // Stopping playback after an edit is done outside the edit lock, which is then taken
            // back for the caller's unlock. The return keeps the caret just placed from being
            // handled a second time below.
            EditUnlock();
            DLStopPlaybackAfterEdit(true);
            EditLock();
            return;
        }
    }
    if (p.inNoteArea) ViewSelectedBarCount = 0;
    // Over a note this is reached only while a bare time range is still selected, as after a
    // deferred press. Over empty space it serves mainly Shift and Command, since the plain press
    // has normally returned above.
    if (p.inNoteArea && !(NotesSelected() && (shift || command)) && (HoverNote < 0 || TimeSelectionOnly())) {
        CaretOrShiftExtension(p);
    }
}

void DoubleClickOnNote(uint32_t kind) {
    PlayPointerPlaced = 0;
    if (EditMode == kEditModeMoveResize && HoverGroup != 0) return;
    if (HoverNote < 0) return;
    // This toggle acts at once, unlike the deferred one of a single Command press.
    if (kind == PressOptionDoubleClick && CommandHeld() && NotesSelected()) {
        NoteToggleSelect(static_cast<uint32_t>(HoverNote));
        return;
    }
    // The note's effect (the picked one, else its first) opens for editing as its only listed box.
    DLTrack* track = DLTrackRecord(-1);
    DLNoteData* body = track != nullptr && static_cast<uint32_t>(HoverNote) < track->noteLists[0].count
                           ? track->noteLists[0].notes[HoverNote].part.body
                           : nullptr;
    if (body == nullptr) return;
    // A negative result means the note has no effect to edit, and the double click then does
    // nothing more.
    const int32_t k = FindEffectToEdit(body->effects, body->effectCount);
    if (k >= 0) AddTemporalEffectPoint(&body->effects[k], HoverNote, 0, static_cast<uint32_t>(k));
}

// What the action reads while it runs, such as DragPressRange, DragZoomRecord or DragBarLineTime,
// is filled in before this is called.
void StartDrag(uint32_t action) {
    DragAction = action;
    DragCancelled = false;
    SetDragHandlers(EditorDragMove, EndDragAction);
}

void DragStartRules(const PressPlace& p) {
    // The press has turned into a drag, so its release no longer stops the preview.
    StopPreviewOnRelease = 0;
    // The anchor is kept in scrolled coordinates, so it stays on the same content when the view
    // scrolls during the drag. With x = 50 and a scroll of 300.7 it is 350, the fraction being cut
    // off.
    DragAnchorX = p.x + static_cast<int32_t>(ViewScrollX);
    DragAnchorY = p.y + ViewScrollY;
    // The loop section: its handles and body move the range; elsewhere a new range starts at the pointer.
    if (ViewHover.loopSection != 0) {
        float a = -1.0f;
        float b = -1.0f;
        CurrentFepTimeRange(&a, &b);
        uint32_t action = kDragRangeEnd;
        // The end handle is tested before the start handle, so it wins when both are hovered, as
        // can happen on a very short range.
        if (ViewHover.loopTo != 0) {
            action = kDragRangeEnd;
        } else if (ViewHover.loopFrom != 0) {
            action = kDragRangeStart;
        } else if (ViewHover.loopRange != 0) {
            action = kDragRangeMove;
        } else {
            if (PointerTime < 0.0f || PointerTime > kLatestDragTime) return;
            // The new range starts empty, with both ends at the pointer, and the end is marked as
            // hovered so that the drag pulls it out. A pointer time outside the allowed span
            // leaves the old range as it was.
            a = b = PointerTime;
            SetCurrentFepTimeRange(a, b, false);
            ViewHover.loopTo = 1;
        }
        DragPressRange[0] = a;
        DragPressRange[1] = b;
        StartDrag(action);
        return;
    }
    if (p.overRuler && HoverBarLine < 0) {
        DragZoomRecord = DragZoomStart{p.x, p.y, ViewScrollX, ViewZoomX, PointerPitch, 0};
        StartDrag(kDragTimeZoom);
        return;
    }
    // EditorPressReachesNotes lets drag starts over the vertical bar through for this rule, though
    // it holds back plain presses there.
    if (p.overPitchAxis || p.overVerticalBar) {
        DragZoomRecord = DragZoomStart{p.x, p.y, ViewScrollX, ViewZoomX, PointerPitch, 0};
        DragOriginY = p.y;
        StartDrag(p.overPitchAxis ? kDragPitchZoom : kDragPitchThumb);
        return;
    }
    // A drag from a chord name stays with the chord track: no drag starts.
    if (ChordHover >= 0) return;
    // Nothing is under the pointer, so the general setting decides: 0 moves the view by hand, any
    // other value draws a rubber band, and that only from inside the note area.
    if (HoverNote < 0 && HoverGroup == 0 && HoverBarLine < 0) {
        if (GeneralSettings.outputDragMode == 0) {
            HandDragActive = 1;
            SetDragHandlers(HandDragMove, HandDragEnd);
        } else if (p.inNoteArea) {
            RubberBandBegin(p.x, p.y, CommandHeld());
            SetDragHandlers(RubberBandMove, RubberBandEnd);
        }
        return;
    }
    const DLTrack* track = DLTrackRecord(-1);
    const float frame = track != nullptr ? static_cast<float>(track->timeStep) : 0.0f;
    const PitchAxis axis = PitchAxisLayout();
    const float f = YToFreq(p.y, axis);
    // The pitch range includes its low end but not its high end. The last time step before the
    // limit is kept free, so a drag cannot start right at the end of the time line.
    const bool inRange = f >= axis.fLow && f < axis.fHigh && p.t >= 0.0f && p.t < kLatestDragTime - frame && p.inNoteArea;
    if (EditMode == kEditModeDrawPitch) {
        // BeginNoteDrag comes last in the test, so it runs only when the other conditions hold; if
        // it refuses, no drag starts. The same holds for the join mode below.
        if (!inRange || HoverNote < 0 || !BeginNoteDrag(false, false, false, false, false, false, true)) return;
        if (HoverStartEdge != 0) {
            StartDrag(kDragNoteStart);
        } else if (HoverEndEdge != 0) {
            StartDrag(kDragNoteEnd);
        } else {
            StartDrag(kDragDrawPitch);
            AuditionOnRelease = 1;
        }
        return;
    }
    if (EditMode == kEditModeJoin) {
        if (!inRange || (HoverNote < 0 && HoverGroup == 0) ||
            !BeginNoteDrag(false, false, false, false, false, false, true)) {
            return;
        }
        StartDrag(kDragJoin);
        return;
    }
    if (EditMode == kEditModeMoveResize && p.inNoteArea && (HoverNote >= 0 || HoverGroup != 0)) {
        // Remembers whether an undo step was already taken on the way, so that the duplicate does
        // not store a second one and BeginNoteDrag is told about it.
        bool undoStored = false;
        // A bare time range holds no notes to drag. It is turned into a selection of notes first,
        // between the begin and end calls and with the edit lock released; if the begin call
        // answers 0, the range is left as it is.
        if (!NotesSelected() && HasTimeRange()) {
            EditUnlock();
            if (BeginTimeSelectionEdit(true) != 0) {
                SelectNotesInTimeSelection(false);
                EndTimeSelectionEdit(true);
                undoStored = true;
            }
            EditLock();
        }
        if (CommandHeld()) {
            if (!undoStored) undoStored = DLStoreUndoStep(nullptr, 0, -1, 0, 0) != 0;
            // Command-dragging a note outside the selection adds it, so the duplicate includes the
            // note under the pointer.
            if (HoverNote >= 0 && !NoteIsSelected(HoverNote, nullptr)) SelectNote(HoverNote);
            DuplicateSelectionInTimeRange();
            // Command meant a copy here, so the toggle noted by the press must not be applied as
            // well.
            DeferredToggle = 0;
        }
        // While a group is hovered its edges decide and those of the note are ignored. If both
        // edges are hovered, the start edge wins below.
        const bool startEdge = HoverGroup != 0 ? HoverGroupStartEdge != 0 : HoverStartEdge != 0;
        const bool endEdge = HoverGroup != 0 ? HoverGroupEndEdge != 0 : HoverEndEdge != 0;
        const bool edge = startEdge || endEdge;
        // A move takes its undo step and snapshots only once it engages (editor/drag/drag_tracking.cpp).
        if (!BeginNoteDrag(false, undoStored, false, !edge, false, edge, true)) return;
        StartDrag(startEdge ? kDragNoteStart : (endEdge ? kDragNoteEnd : kDragMoveNotes));
        SuppressAudition = 0;
        return;
    }
    // A hovered bar line is never inside the note area, so the move rule above lets it pass. The
    // draw and join modes have already returned, so bar lines cannot be dragged in them.
    if (HoverBarLine >= 0 && track != nullptr && track->tables != nullptr &&
        static_cast<uint32_t>(HoverBarLine) < track->barCount) {
        // The undo step is taken before the bar line moves, and DragUndoStored is set only if
        // storing it worked.
        if (DLStoreUndoStep(nullptr, 0, -1, 0, 0) != 0) DragUndoStored = 1;
        DragBarLineTime = track->tables->barLineTimes[HoverBarLine];
        const bool keep = (track->flags & kKeepTempoBit) != 0 && (track->flags & kNoKeepTempoBit) == 0;
        KeepTempo = keep || CommandHeld() ? 1 : 0;
        ClearShiftAnchors();
        // The bar line snaps to the peaks of this curve while it is dragged (editor/drag/drag_tracking.cpp).
        BuildOnsetCurveCache(-1);
        StartDrag(kDragBarLine);
    }
}

// Asks the view to open the editing view's context menu for the selection as it now stands.
void OpenEditingViewMenu() {
    DocumentChangeRecord opening;
    opening.change = DocumentChange::EditMenuOpening;
    AnnounceDocumentChange(opening);
}

void ContextRules(const PressPlace& p) {
    if (DLIsPreviewing()) DLStopPreviewPlayback(true, false);
    if (ChordHover >= 0) {
        CloseInViewMenus(kCloseMenuBarMenus | kClosePopupMenu);
        ChordTrackClick();
        return;
    }
    if (!p.inNoteArea || DLTrackRecord(-1) == nullptr) {
        CloseInViewMenus(kCloseMenuBarMenus | kClosePopupMenu);
        return;
    }
    if (HoverGroup != 0 && EditMode != kEditModeUnpitched) {
        const NoteGroupNode* node = HoveredGroupNode();
        // With Command or Shift, or when the group is already selected, the rest of the selection
        // stays and the menu applies to all of it. A group whose node is not found counts as
        // unselected.
        if (!CommandHeld() && !ShiftHeld() && (node == nullptr || (node->flags & kGroupSelected) == 0)) {
            ClearSelection();
        }
        NoteGroupSelectById(HoverGroup, 0, 0);
        OpenEditingViewMenu();
        return;
    }
    if (HoverNote < 0) {
        // A bare time range under the pointer is kept, so the menu acts on it. Otherwise a caret
        // is placed exactly at the pointer, without snapping and without moving the video.
        if (!(!NotesSelected() && InsideTimeRange(PointerTime))) PlaceCaret(PointerTime);
        OpenEditingViewMenu();
        return;
    }
    if (EditMode == kEditModeUnpitched) {
        OpenEditingViewMenu();
        return;
    }
    // Inside a bare time range the range stays the menu's target, even over a note; outside it the
    // note replaces it.
    if (TimeSelectionOnly()) {
        if (!InsideTimeRange(PointerTime)) SelectOnly(HoverNote);
    } else if (!NotesSelected() || !NoteIsSelected(HoverNote, nullptr)) {
        if (!CommandHeld() && !ShiftHeld()) ClearSelection();
        SelectNote(HoverNote);
    }
    OpenEditingViewMenu();
}

// Rule 12: a double click away from notes (or with Command) makes the bar under the pointer the time
// selection. Answers whether the press ended there.
bool DoubleClickAwayFromNotes(const PressPlace& p) {
    if (HoverNote >= 0 && !CommandHeld()) return false;
    // Over an effect box or lane item the double click stays with them (the bar under it is not selected).
    if (p.inNoteArea && (TemporalEffectAnchor.fepId != kNoEffectFep || HoveredLaneItem.item >= 0)) return true;
    if (ChordTrackClick()) return true;
    const DLTrack* track = DLTrackRecord(-1);
    // From here on the answer is true even when no bar is selected, so such a double click does
    // not go on to DoubleClickOnNote.
    if (track == nullptr || track->barCount == 0 || p.overRuler) return true;
    if (PointerTime < track->startTime) return true;
    float start = 0.0f;
    float end = 0.0f;
    if (DLBarSpanAtTime(&start, &end, -1, PointerTime) == 0) return true;
    ClearSelection();
    if (NoteSelectionSet != nullptr) {
        Selection().start = start;
        Selection().end = end;
        // Over empty space only the time range is set. Notes are added for a Command double click
        // on a note and in the unpitched mode; those that merely overlap the bar count too.
        if (HoverNote >= 0 || EditMode == kEditModeUnpitched) SelectNotesInRange(start, end, false);
    }
    // No end of the bar is preferred, so the next Shift press decides by its own position which
    // end moves.
    ShiftAnchorDirection = 0;
    AuditionOnRelease = 0;
    return true;
}

// Rule 11's bookkeeping; answers true when a triple click selected the whole track.
bool TripleClick(uint32_t kind, const PressRecord& record) {
    if (kind == PressButtonDown) {
        // The third click arrives as a plain press, so it is measured against the double click
        // just before it. After a double click at time 1000, a press at 1049 still counts; a
        // stored time of 0 means there is none.
        const uint32_t now = GetTime100ths();
        const bool near = LastDoubleClick.time != 0 && ClockSpan(now, LastDoubleClick.time) <= kTripleClickTime &&
                          std::abs(record.x - LastDoubleClick.x) <= kTripleClickDistance &&
                          std::abs(record.negY - LastDoubleClick.negY) <= kTripleClickDistance;
        // Forgotten before the result is used, so one double click can lead to a single triple
        // click at most, and any press in between breaks the chain.
        LastDoubleClick = DoubleClickPlace{0, 0, 0};
        if (near && HoverNote < 0 && HoverGroup == 0 && EditMode != kEditModeUnpitched && -record.negY >= ViewTopMargin) {
            NoteSelectWholeRange();
            return true;
        }
        return false;
    }
    if (kind == PressDoubleClick) {
        LastDoubleClick = DoubleClickPlace{GetTime100ths(), record.x, record.negY};
    } else {
        LastDoubleClick = DoubleClickPlace{0, 0, 0};
    }
    return false;
}

}  // namespace

bool EditorPressBegins(const PressRecord& record, int32_t viewKind, EditorPress* press) {
    RequiredHook(mouseDownHook, "EditorMouseDownHook")(&record, viewKind);
    // While a drag, a rubber band or a hand drag runs, further presses are dropped and *press is
    // left unwritten.
    if (DragAction != 0 || RubberBandActive != 0 || HandDragActive != 0) return false;
    uint32_t kind = record.kind;
    // The press before this one only stopped a preview, so its second click counts as a first
    // click. The flag lasts for a single press, whatever its kind. The record keeps the received
    // kind, which EditorPressRules still compares.
    if (SwallowNextDoubleClick != 0 && kind == PressDoubleClick) kind = PressButtonDown;
    SwallowNextDoubleClick = 0;
    *press = EditorPress{record, kind, PlaceOf(record)};
    return true;
}

bool EditorPressEntersView(const EditorPress& press, int32_t viewKind) {
    const uint32_t kind = press.kind;
    const PressPlace& p = press.place;
    if (viewKind == kMainViewKind) {
        Rect32 bounds{};
        GetClientRect(kEditingViewHandle, &bounds);
        if (p.x < bounds.left || p.x >= bounds.right || p.y < bounds.top || p.y >= bounds.bottom) return false;
        RecordGuiActivity(0);
        // The credits box of Help > Credits lives until the next click in the view; the click goes on.
        if (CreditsShownAt >= 0) {
            CreditsShownAt = -1;
            RequestMainViewRedraw();
        }
    }
    if (viewKind != kMainViewKind) return false;
    // A press beside an open popup menu closes it; only a context press goes on to open another.
    return !CloseInViewMenus(kClosePopupMenu) || IsContextPress(kind);
}

bool EditorPressReachesNotes(const EditorPress& press) {
    const uint32_t kind = press.kind;
    const PressPlace& p = press.place;
    // A Sound Palette preview stops once the side panels (which may commit it) have passed on the press.
    DLStopSoundPreview(true);
    // A drag start is left out because the press that led to it has already done these steps.
    if (!IsDragStart(kind) && p.inNoteArea) {
        // A press among the notes ends live input into layers and MIDI learn.
        DLStopInputLayersIfActive();
        // The call toggles, so it is made only while the mode is on; otherwise a press would
        // switch it on.
        if (MidiLearnMode != 0) DLToggleMidiLearn();
        LayersPanelSetAddListCollapsed(true);
        PendingPointRemoval = -1;
    }
    if (IsMidiLearnActive() && !p.overPitchAxis) return false;
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    return p.x >= 0 && p.x < bounds.right && (IsDragStart(kind) || !p.overVerticalBar);
}

bool PressOfferedToBindings(const EditorPress& press) {
    const uint32_t kind = press.kind;
    return (kind == PressButtonDown || kind == PressDoubleClick || IsContextPress(kind)) && press.place.inNoteArea;
}

void EditorPressRules(const EditorPress& press) {
    const PressRecord& record = press.record;
    const PressPlace& p = press.place;
    uint32_t kind = press.kind;
    const uint32_t received = record.kind;
    const bool dragStart = IsDragStart(kind);
    if (IsContextPress(kind)) {
        ContextRules(p);
        return;
    }
    // A double click on a group's body or label is handled as another plain press, so it selects
    // through PressOnGroup and opens no effect.
    if ((kind == PressDoubleClick || kind == PressOptionDoubleClick) && HoverGroup != 0 &&
        (HoverGroupBody != 0 || HoverGroupLabel != 0)) {
        kind = PressButtonDown;
    }
    // Pressing a selected note during a preview just stops the sound and leaves the selection
    // alone. The next double click is then turned into a plain press. A press received as a double
    // click goes on to the rules below.
    if ((kind == PressButtonDown || kind == PressDoubleClick) && DLIsPreviewing() && HoverNote >= 0 &&
        NoteIsSelected(HoverNote, nullptr)) {
        DLStopPreviewPlayback(true, false);
        AuditionOnRelease = 0;
        if (kind == PressButtonDown) SwallowNextDoubleClick = 1;
        if (received != PressDoubleClick) return;
    }
    if (TripleClick(kind, record)) return;
    if (kind == PressDoubleClick && DoubleClickAwayFromNotes(p)) return;
    if (DLTrackRecord(-1) == nullptr) return;
    const bool onGroupHandle = HoverGroup != 0 && HoverGroupBody != 0;
    if (!p.overRuler && !p.overPitchAxis && !onGroupHandle && DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr) &&
        DLIsPreviewing()) {
        DLStopPreviewPlayback(true, false);
    }
    // The temporal effect boxes take the presses over them, and a drag that starts on a picked box.
    if (kind == PressButtonDown && p.inNoteArea && TemporalEffectMouse(false)) return;
    if (dragStart && p.inNoteArea && TemporalEffectAnchor.fepId != kNoEffectFep &&
        FindAnchorInList(TemporalEffectAnchor, nullptr) != nullptr) {
        StartDrag(kDragTemporalEffect);
        return;
    }
    // The returns above all leave before the lock is taken. Below, each rule may return early,
    // because the unlock is here and not in the rules; a rule that releases the lock for a while
    // must take it again.
    EditLock();
    // The note clipboard keeps no paste offset, so there is none to reset.
    if (kind == PressButtonDown) {
        PressByTarget(p);
    } else if (kind == PressDoubleClick || kind == PressOptionDoubleClick) {
        DoubleClickOnNote(kind);
    } else if (dragStart) {
        DragStartRules(p);
    }
    EditUnlock();
}

// Works on what is hovered when it is called, not on what was hovered at the press, and does
// nothing when that is neither a note nor a group. A group goes before a note, as it does in
// PressByTarget.
void ApplyDeferredSelect() {
    if (HoverNote < 0 && HoverGroup == 0) return;
    EditLock();
    if (HoverGroup != 0) {
        NoteGroupPress(HoverGroup);
    } else {
        SelectOnly(HoverNote);
    }
    EditUnlock();
}

// Answers the hook that was set before, so the caller can put it back or call it from its own.
EditorMouseDownHook SetEditorMouseDownHook(EditorMouseDownHook hook) {
    EditorMouseDownHook previous = mouseDownHook;
    mouseDownHook = hook;
    return previous;
}
