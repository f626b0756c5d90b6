// The note drags' steps (see note_drag_steps.h). Main thread, under the edit lock.
#include "editor/drag/note_drag_steps.h"

#include <algorithm>
#include <cmath>

#include "document/document_changes.h"
#include "render/playback_position.h"
#include "audio_io/playback/transport.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_frame_pitch.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection_queries.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_stretch.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/drag/group_effect_scaling.h"
#include "editor/edit_modes.h"
#include "gui/toolkit/guide_view_flags.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/time_grid_snap.h"
#include "editor/view/view_options.h"
#include "document/view_ranges.h"
#include "notation/scale_segments.h"
#include "platform/editor_setting_values.h"
#include "platform/key_state.h"
#include "render/effects/note_time_effects.h"

namespace {

// Turns pointer positions into edits of the selected notes while a drag runs: moves in time and
// pitch, stretches by an edge, and drawn pitch. NoteMoveStep and NoteEdgeStep snap the shift and
// let TryMove or TryStretch check the snapshots before rebuilding the live notes from them; a
// refused step is retried with the last values that worked. After a success they update those
// values and the selection's range, then sort the notes and refresh the track's extent.
// DrawPitchStep writes into the live body instead and remembers only where its previous call
// ended. BeginNoteDrag must have set up the drag's state first.
constexpr int32_t kKeyOption = 58;
// Edge drags below this ratio are ignored, so a note never shrinks under a twentieth of its length
// by the ratio, nor turns inside out when the edge crosses the pivot (a negative ratio).
constexpr float kLeastStretch = 0.05f;
constexpr uint32_t kSortEveryStepBelow = 1024;
constexpr uint32_t kSortWhileLoopingBelow = 8192;
// A note's edge coincides with the selection's within this many seconds.
constexpr float kEdgeSlack = 0.001f;
// The joins of a moved note: the neighbour search starts this many notes before it; a neighbour's pitch
// must lie this close to the moved note's old pitch, and the glide spans at most this many semitones.
constexpr uint32_t kJoinLookBack = 64;
constexpr float kJoinedSemitones = 0.67f;
constexpr float kLongestGlide = 2.5f;
constexpr float kReference = 440.0f;

int32_t Nearest(float x) { return static_cast<int32_t>(std::lround(x)); }
float SemitonesFrom(float to, float from) { return 12.0f * std::log2(to / from); }
// Semitone scale with 440 Hz at 69, so 880 Hz gives 81. PitchFreq is the inverse; both need
// positive frequencies to make sense, as the logarithm of 0 is not finite.
float PitchNumber(float f) { return 12.0f * std::log2(f / kReference) + 69.0f; }
float PitchFreq(float p) { return kReference * std::pow(2.0f, (p - 69.0f) / 12.0f); }

// Glides L frames of the body starting at pitch-array position at linearly in semitones from `from`
// toward `to` (frame k of them gets from + (to - from) (k + 1) / (L + 1)), harmonics following.
void Glide(DLNoteData* body, int32_t at, int32_t frames, float from, float to) {
    const float a = PitchNumber(from);
    const float b = PitchNumber(to);
    for (int32_t k = 0; k < frames; ++k) {
        // Neither end value is written itself: 3 frames from 60 to 64 get 61, 62 and 63, so the
        // glide fits between the frames on both sides of it.
        const float p = a + (b - a) * static_cast<float>(k + 1) / static_cast<float>(frames + 1);
        // The setter takes body frame numbers, which start at firstFrame, while at counts from the
        // start of the pitch array.
        NoteFrameSetPitch(body, body->firstFrame + at + k, true, PitchFreq(p));
    }
}

bool OptionHeld() { return IsKeyDown(kKeyOption, false) != 0; }

// The live note at selection position k, null when the position or its index is stale.
DLNote* LiveNote(uint32_t k) {
    const NoteSet* selection = NoteSelectionSet;
    DLTrack* track = DLTrackRecord(-1);
    if (selection == nullptr || track == nullptr || k >= selection->count) return nullptr;
    const uint32_t index = selection->indexes[k];
    return index < track->noteLists[0].count ? &track->noteLists[0].notes[index] : nullptr;
}

// The smallest of the three sizes, so a position below it is valid in the selection and in both
// arrays: 5 selected notes with 3 snapshots give 3. It is 0 after a start without snapshots.
uint32_t SnapshotCount() {
    const NoteSet* selection = NoteSelectionSet;
    const size_t count = selection != nullptr ? selection->count : 0;
    return static_cast<uint32_t>(std::min({count, DragOriginalNotes.size(), DragBodySnapshots.size()}));
}

bool Percussion(const DLNote& note) { return note.part.body != nullptr && NoteDataIsPercussion(note.part.body); }

// Puts the note's times and summary back as the snapshot has them; the body and lists stay.
void RestoreTimes(DLNote& note, const DLNote& from) {
    // SetTimes moves the sorted times by a difference, so each step has to start from the
    // snapshot's values; otherwise the shifts of successive steps would add up.
    note.start = from.start;
    note.end = from.end;
    note.placementStart = from.placementStart;
    note.placementEnd = from.placementEnd;
    note.sortedStart = from.sortedStart;
    note.sortedEnd = from.sortedEnd;
    note.part.frequency = from.part.frequency;
    note.part.pitch = from.part.pitch;
    note.part.volume = from.part.volume;
}

void SetTimes(DLNote& note, float start, float end) {
    // The sorted times are adjusted first because the difference needs the old start and end. They
    // keep their distance: a start going from 2.0 to 2.5 takes a sorted start of 1.9 to 2.4.
    note.sortedStart += start - note.start;
    note.sortedEnd += end - note.end;
    note.start = start;
    note.end = end;
    DLNoteApplyTimeEffects(&note, -1, nullptr, 0);
}

// Whether every pitched frame of the snapshot times ratio stays inside the axis' whole range.
bool PitchInRange(const DLNoteData* snapshot, float ratio) {
    if (snapshot == nullptr || snapshot->pitch == nullptr) return true;
    const int32_t frames = NoteDataPitchFrameCount(snapshot);
    for (int32_t i = 0; i < frames; ++i) {
        const float p = snapshot->pitch[i];
        // A pitch of 0 marks an unpitched frame; tested against the range, it could refuse the
        // whole move.
        if (p == 0.0f) continue;
        const float moved = p * ratio;
        if (moved < FullFreqRange[0] || moved > FullFreqRange[1]) return false;
    }
    return true;
}

// Applies one move from the snapshots; false, changing nothing, when a note would start before 0 s or a
// pitch leave the whole range.
bool TryMove(float shift, float ratio) {
    const uint32_t count = SnapshotCount();
    const bool time = TimeMoveEngaged != 0;
    const bool pitch = PitchMoveEngaged != 0;
    // True when the pitch is not being snapped: neither Option nor the snap setting is on, or
    // Option is held and turns the active setting off. This is the opposite of the test in
    // PitchMoveRatio.
    const bool freePitch = OptionHeld() == SemitoneSnapActive();
    // All notes are checked before the first one is changed, so a refusal never leaves the
    // selection half moved.
    for (uint32_t k = 0; k < count; ++k) {
        const DLNote& original = DragOriginalNotes[k];
        // A pitch move leaves percussion notes out altogether, their time shift included, so they
        // cannot cause a refusal either.
        if (pitch && Percussion(original)) continue;
        if (time && original.start + shift < 0.0f) return false;
        if (pitch && !PitchInRange(DragBodySnapshots[k], ratio)) return false;
    }
    for (uint32_t k = 0; k < count; ++k) {
        DLNote* note = LiveNote(k);
        const DLNote& original = DragOriginalNotes[k];
        if (note == nullptr || (pitch && Percussion(original))) continue;
        RestoreTimes(*note, original);
        if (time) SetTimes(*note, original.start + shift, original.end + shift);
        if (pitch && DragBodySnapshots[k] != nullptr) {
            // The ratio applies to the snapshot's body, not to the result of the previous step, so
            // repeated steps do not compound.
            NoteStretch(note, DragBodySnapshots[k], ratio, kNoteStretchPitch, -1);
        }
        if (pitch && freePitch && DragBodySnapshots[k] != nullptr) {
            const NoteSet* selection = NoteSelectionSet;
            // Either end of the selection's range may match either edge of the note. With a range
            // from 1.0 to 3.0 s, a placement start of 1.0005 counts as an edge and one of 1.01
            // does not.
            const bool startEdge = std::fabs(note->placementStart - selection->start) <= kEdgeSlack ||
                                   std::fabs(note->placementStart - selection->end) <= kEdgeSlack;
            const bool endEdge = std::fabs(note->placementEnd - selection->start) <= kEdgeSlack ||
                                 std::fabs(note->placementEnd - selection->end) <= kEdgeSlack;
            if (startEdge || endEdge) {
                // Has to follow NoteStretch, because the glides lead to the pitches the move has
                // just written.
                SmoothPitchJoinsAfterMove(selection->indexes[k], DragBodySnapshots[k], startEdge, endEdge);
            }
        }
        NoteLayerMarkDirty(note);
        DragLastGoodNotes[k] = *note;
    }
    return true;
}

// Snaps the place where the reference lands, not the distance: from 1.30 with dt 0.15 it lands at
// 1.45, and if the grid takes that to 1.50 the shift becomes 0.20.
float SnappedShift(float reference, float dt) {
    float snapped = reference + dt;
    SnapTimeToGrid(&snapped, 0, true, -1, nullptr, false);
    return snapped - reference;
}

// The stretch ratio of an edge drag by shift, about the pivot.
float EdgeRatio(bool startEdge, float reference, float pivot, float shift) {
    // An end at 3 with pivot 1, shifted by 1, gives (4 - 1) / 2 = 1.5; a start at 1 with pivot 3,
    // shifted by 1, gives (3 - 2) / 2 = 0.5. An empty span returns 0, which the caller rejects as
    // below kLeastStretch.
    const float span = startEdge ? pivot - reference : reference - pivot;
    if (!(span > 0.0f)) return 0.0f;
    return startEdge ? (pivot - (reference + shift)) / span : ((reference + shift) - pivot) / span;
}

// Gives every frame of the note's body without a pitch the note's frequency (held inside the axis' whole
// range) and its first harmonic the level of the frame before it (frame 0: of the first pitched frame).
void FillUnpitchedFrames(DLNote& note) {
    DLNoteData* body = note.part.body;
    if (body == nullptr || NoteDataIsPercussion(body) || body->pitch == nullptr || body->harmonicCount == 0) return;
    const int32_t frames = NoteDataPitchFrameCount(body);
    int32_t firstPitched = -1;
    for (int32_t i = 0; i < frames && firstPitched < 0; ++i) {
        if (body->pitch[i] != 0.0f) firstPitched = i;
    }
    // Without a pitched frame there is no level to copy, and without a note frequency no pitch to
    // give.
    if (firstPitched < 0 || !(note.part.frequency > 0.0f)) return;
    const float freq = std::clamp(note.part.frequency, FullFreqRange[0], FullFreqRange[1]);
    DLHarmonicData* first = body->harmonics[0];
    for (int32_t i = 0; i < frames; ++i) {
        if (body->pitch[i] != 0.0f) continue;
        // Going left to right lets a level carry across a gap, each filled frame serving the next.
        // For pitches 0, 0, 220, 0, frame 0 copies frame 2, frame 1 copies frame 0 and frame 3
        // copies frame 2.
        const int32_t from = i == 0 ? firstPitched : i - 1;
        for (uint32_t layer = 0; first != nullptr && first->amplitude != nullptr && layer < body->layerCounts[0]; ++layer) {
            // The levels lie layer after layer, one run of frames each: with 100 frames, frame 5
            // of layer 2 is element 205.
            uint16_t* amplitude = first->amplitude + static_cast<size_t>(layer) * static_cast<size_t>(frames);
            amplitude[i] = amplitude[from];
        }
        NoteFrameSetPitch(body, body->firstFrame + i, false, freq);
    }
}

// The edge a stretched note (original: before the drag) shares with its hovered neighbour: the
// stretched edge stays at least 1.5 analysis frames inside the neighbour and 2 frames from the note's
// other edge, and the neighbour's facing edge follows it.
void KeepSharedEdge(DLNote* note, const DLNote& original, bool startEdge) {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || HoverNeighbourNote < 0 ||
        static_cast<uint32_t>(HoverNeighbourNote) >= track->noteLists[0].count) {
        return;
    }
    DLNote& neighbour = track->noteLists[0].notes[HoverNeighbourNote];
    if (&neighbour == note) return;
    const float frame = track->timeStep > 0.0 ? static_cast<float>(track->timeStep) : 0.01f;
    // The neighbour must lie on the side of the dragged edge, judged by the note's start before
    // the drag; otherwise neither note is adjusted.
    if (startEdge && neighbour.start < original.start) {
        // With 0.01 s frames, a neighbour starting at 1.0 and a note ending at 2.0, the edge stays
        // between 1.015 and 1.98. The inner max keeps the upper bound from falling below the lower
        // one, which std::clamp does not allow; when room is short, the neighbour's limit wins.
        const float edge = std::clamp(note->start, neighbour.start + 1.5f * frame, std::max(neighbour.start + 1.5f * frame, note->end - 2.0f * frame));
        SetTimes(*note, edge, note->end);
        SetTimes(neighbour, neighbour.start, edge);
    } else if (!startEdge && neighbour.start > original.start) {
        // The mirrored case: a note starting at 1.0 and a neighbour ending at 3.0 hold the edge
        // between 1.02 and 2.985. Here min lowers the lower bound when the two limits would cross.
        const float edge = std::clamp(note->end, std::min(note->start + 2.0f * frame, neighbour.end - 1.5f * frame), neighbour.end - 1.5f * frame);
        SetTimes(*note, note->start, edge);
        SetTimes(neighbour, edge, neighbour.end);
    }
}

// Applies one stretch from the snapshots; false, changing nothing, when a note would start before 0 s.
bool TryStretch(bool startEdge, float pivot, float ratio) {
    const uint32_t count = SnapshotCount();
    const auto start = [&](const DLNote& n) { return pivot + ratio * (n.start - pivot); };
    const auto end = [&](const DLNote& n) { return pivot + ratio * (n.end - pivot); };
    // With a hovered neighbour only the reference note is stretched, not the whole selection; -1
    // lets every position through.
    const int32_t onlyPosition = HoverNeighbour != 0 ? DragReferencePosition : -1;
    for (uint32_t k = 0; k < count; ++k) {
        if (onlyPosition >= 0 && static_cast<int32_t>(k) != onlyPosition) continue;
        // With pivot 4 and ratio 1.5 a start at 2 goes to 1, but a start at 1 would go to -0.5 and
        // refuses the stretch before any note has changed.
        if (startEdge && start(DragOriginalNotes[k]) < 0.0f) return false;
    }
    for (uint32_t k = 0; k < count; ++k) {
        if (onlyPosition >= 0 && static_cast<int32_t>(k) != onlyPosition) continue;
        DLNote* note = LiveNote(k);
        if (note == nullptr) continue;
        const DLNote& original = DragOriginalNotes[k];
        RestoreTimes(*note, original);
        if (DragBodySnapshots[k] != nullptr) NoteStretch(note, DragBodySnapshots[k], ratio, kNoteStretchTime, -1);
        // Written after NoteStretch so that the exact times about the pivot stand. KeepSharedEdge
        // may then still move the dragged edge, so it has to come later.
        SetTimes(*note, start(original), end(original));
        if (!startEdge) FillUnpitchedFrames(*note);
        if (onlyPosition >= 0) KeepSharedEdge(note, original, startEdge);
        NoteLayerMarkDirty(note);
        DragLastGoodNotes[k] = *note;
    }
    return true;
}

}  // namespace

// Where an unselected neighbour touched the note at nearly its old pitch, the note's first or last
// frames are bent into a glide that meets the neighbour again. The snapshot supplies the old
// pitch, the live body the moved one; only the moved note is written, and each edge takes the
// first neighbour that fits.
void SmoothPitchJoinsAfterMove(uint32_t index, const DLNoteData* snapshot, bool startEdge, bool endEdge) {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || index >= track->noteLists[0].count) return;
    const DLNoteList& list = track->noteLists[0];
    const DLNote& note = list.notes[index];
    DLNoteData* body = note.part.body;
    if (body == nullptr || NoteDataIsPercussion(body) || body->pitch == nullptr || snapshot->pitch == nullptr) return;
    const float step = body->timeStep;
    const int32_t frames = NoteDataPitchFrameCount(body);
    // Old and new pitches are compared at the same array positions, so both bodies need the same
    // number of frames.
    if (!(step > 0.0f) || frames != NoteDataPitchFrameCount(snapshot)) return;
    // About 0.1 s, but at most a third of the note, so glides at both ends leave the middle alone.
    // With 0.01 s steps, 90 frames give 10 and 12 frames give 4; fewer than 3 frames give 0 and
    // end the call.
    const int32_t glide = std::min(std::max(1, Nearest(0.1f / step)), frames / 3);
    if (glide < 1 || 2 * glide > frames) return;
    const int32_t touch = std::min(std::max(1, Nearest(0.05f / step)), frames / 4);
    const int32_t first = DLTimeToFrame(-1, note.placementStart);
    const int32_t end = DLTimeToFrame(-1, note.placementEnd);
    const uint16_t layer = body->layerBlock[0].layerId;
    bool startDone = !startEdge;
    bool endDone = !endEdge;
    // Note 100 starts the search at 36; the test for small indexes keeps the unsigned subtraction
    // from wrapping. The search can run to the end of the list if a requested edge finds no
    // partner.
    for (uint32_t i = index > kJoinLookBack ? index - kJoinLookBack : 0; i < list.count && !(startDone && endDone); ++i) {
        if (i == index) continue;
        const DLNote& other = list.notes[i];
        const DLNoteData* otherBody = other.part.body;
        if (otherBody == nullptr || NoteDataIsPercussion(otherBody) || otherBody->pitch == nullptr) continue;
        // Selected notes are passed over because the drag changes them too; a join is sought only
        // with a note of the same layer that stays put.
        if (otherBody->layerBlock[0].layerId != layer || NoteIsSelected(static_cast<int32_t>(i), nullptr)) continue;
        if (!DLNoteIsVisible(&other, DLCurrentTrack, false, false)) continue;
        const int32_t otherFrames = NoteDataPitchFrameCount(otherBody);
        if (otherFrames < 1) continue;
        int32_t reach = touch;
        const float shorter = std::min(note.placementEnd - note.placementStart, other.placementEnd - other.placementStart);
        // Two notes of at least 0.2 s may lie further apart and still count as touching: with 0.01
        // s steps the reach grows from at most 5 frames to 15.
        if (shorter >= 0.2f) reach = std::max(reach, std::max(1, Nearest(0.15f / step)));
        if (!startDone && other.placementStart < note.placementStart &&
            std::abs(DLTimeToFrame(-1, other.placementEnd) - first) <= reach) {
            const float joined = otherBody->pitch[otherFrames - 1];
            // The first frame after the glide, which the glide itself leaves unwritten.
            const float target = body->pitch[glide];
            // The positive tests come first because unpitched frames hold 0 and would spoil the
            // logarithm. Then the neighbour must match the old pitch (440 against 452 Hz is about
            // 0.47 semitones and passes), and the remaining jump must be short enough to glide
            // over.
            if (joined > 0.0f && snapshot->pitch[0] > 0.0f && target > 0.0f &&
                std::fabs(SemitonesFrom(joined, snapshot->pitch[0])) <= kJoinedSemitones &&
                std::fabs(SemitonesFrom(target, joined)) < kLongestGlide) {
                Glide(body, 0, glide, joined, target);
                startDone = true;
            }
        }
        if (!endDone && other.placementEnd > note.placementEnd &&
            std::abs(DLTimeToFrame(-1, other.placementStart) - end) <= reach) {
            const float joined = otherBody->pitch[0];
            // The last frame before the closing glide: with 90 frames and a glide of 10 this is
            // frame 79, and frames 80 to 89 are rewritten.
            const float from = body->pitch[frames - 1 - glide];
            if (joined > 0.0f && snapshot->pitch[frames - 1] > 0.0f && from > 0.0f &&
                std::fabs(SemitonesFrom(joined, snapshot->pitch[frames - 1])) <= kJoinedSemitones &&
                std::fabs(SemitonesFrom(joined, from)) < kLongestGlide) {
                Glide(body, frames - glide, glide, from, joined);
                endDone = true;
            }
        }
    }
}


namespace {

// The whole-semitone shift of a pitch move adjusted so that the drag's reference note (as it was at the
// press) lands on the scale in force at its middle for its layer.
int32_t ScaleSnappedShift(int32_t semitones) {
    // Without a reference note there is nothing to place on the scale, so the shift is returned
    // unchanged.
    if (DragReferencePosition < 0 || SnapshotCount() == 0) return semitones;
    const DLNote& reference = DragOriginalNotes[std::min<size_t>(DragReferencePosition, SnapshotCount() - 1)];
    const uint16_t layer = reference.part.body != nullptr ? reference.part.body->layerBlock[0].layerId : kAnyLayerId;
    return ScaleSnapPitchStep(&reference, semitones, -1, layer);
}

}  // namespace

bool SemitoneSnapActive() { return ShowSemitoneGuides != 0 && DLSettings.snapToSemitoneGuides != 0; }

float PitchMoveRatio(float pointerFreq) {
    // A ratio of 1 leaves the pitch alone when either frequency is missing.
    if (!(AnchorFreq > 0.0f) || !(pointerFreq > 0.0f)) return 1.0f;
    float ratio = pointerFreq / AnchorFreq;
    // Option reverses the setting: it snaps when the setting is off and frees the pitch when it is
    // on. From 440 to 500 Hz is 2.21 semitones, rounded to 2, so the ratio becomes about 1.122
    // before any scale adjustment.
    if (OptionHeld() != SemitoneSnapActive()) {
        float semitones = std::round(12.0f * std::log2(ratio));
        // Snapping by the setting (not by Option) takes the reference note onto the scale in force.
        if (!OptionHeld()) semitones = static_cast<float>(ScaleSnappedShift(static_cast<int32_t>(semitones)));
        ratio = std::pow(2.0f, semitones / 12.0f);
    }
    return ratio;
}

void SortNotesDuringDrag(float shift) {
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return;
    if (selection->count >= kSortEveryStepBelow) {
        // Large selections are sorted at every step only while a loop plays them, and not at all from
        // 8192 notes; otherwise once at the end of the drag.
        const bool looping = DLIsPlayingOrRecording(0, nullptr, nullptr, nullptr) && DLIsLoopPlayback();
        if (!looping || selection->count >= kSortWhileLoopingBelow) return;
    }
    DLSortNotes(0, -1, 0, 0, 0, shift < -15.0f || shift > 20.0f);
    SortedDuringDrag = 1;
}

void NoteMoveStep(float dt, float pointerFreq) {
    if (DragReferencePosition < 0 || SnapshotCount() == 0) return;
    if (TimeMoveEngaged == 0 && PitchMoveEngaged == 0) return;
    const DLNote& reference = DragOriginalNotes[std::min<size_t>(DragReferencePosition, SnapshotCount() - 1)];
    // One note is snapped and its shift is used for the whole selection, so the notes keep their
    // distances from each other.
    float shift = TimeMoveEngaged != 0 ? SnappedShift(reference.placementStart, dt) : 0.0f;
    float freq = pointerFreq;
    bool done = TryMove(shift, PitchMoveEngaged != 0 ? PitchMoveRatio(freq) : 1.0f);
    if (!done) {
        // The refused try changed nothing, so this one puts the notes where the last accepted step
        // had them. Both values go back together: a pitch out of range also holds the time shift.
        shift = LastTimeDelta;
        freq = LastGoodPointerFreq;
        done = TryMove(shift, PitchMoveEngaged != 0 ? PitchMoveRatio(freq) : 1.0f);
    }
    if (!done) return;
    NoteSet* selection = NoteSelectionSet;
    if (TimeMoveEngaged != 0) {
        NoteMoveMovedX = 1;
        LastTimeDelta = shift;
        // Counted from the range at the snapshot, as the notes are, so the range cannot drift away
        // from them.
        selection->start = DragSelStart + shift;
        selection->end = DragSelEnd + shift;
    }
    if (PitchMoveEngaged != 0) {
        NoteMoveMovedY = 1;
        LastGoodPointerFreq = freq;
        LastPitchRatio = PitchMoveRatio(freq);
        AnnounceDocumentChange({DocumentChange::NotesReshaped});
        ChordTrackDirty = true;
    }
    SortNotesDuringDrag(shift);
    DLCurrentTrackRecomputeExtent();
    FepViewSeekVideo(reference.placementStart + shift);
}

void NoteEdgeStep(bool startEdge, float dt) {
    if (DragReferencePosition < 0 || SnapshotCount() == 0) return;
    const DLNote& note = DragOriginalNotes[std::min<size_t>(DragReferencePosition, SnapshotCount() - 1)];
    // When a group is resized, the edge of the whole selection follows the pointer instead of the
    // edge of the reference note.
    const bool byGroup = EditMode == kEditModeMoveResize && HoverGroup != 0;
    const float reference = startEdge ? (byGroup ? DragSelStart : note.placementStart)
                                      : (byGroup ? DragSelEnd : note.placementEnd);
    // The opposite end of the selection stays fixed, even if the reference note ends elsewhere.
    // For a selection from 1 to 5 and a note ending at 3, a shift of 1 gives the ratio (4 - 1) /
    // (3 - 1) = 1.5, and the selection then ends at 1 + 1.5 * 4 = 7.
    const float pivot = startEdge ? DragSelEnd : DragSelStart;
    float shift = SnappedShift(reference, dt);
    float ratio = EdgeRatio(startEdge, reference, pivot, shift);
    // Returns before anything is touched, so the notes keep the shape of the last accepted step.
    if (ratio < kLeastStretch) return;
    bool done = TryStretch(startEdge, pivot, ratio);
    if (!done) {
        shift = LastTimeDelta;
        ratio = EdgeRatio(startEdge, reference, pivot, shift);
        done = ratio >= kLeastStretch && TryStretch(startEdge, pivot, ratio);
    }
    if (!done) return;
    // Takes the full ratio since the start of the drag, because the group's times are scaled from
    // their kept copy. It runs only once the notes have accepted that ratio.
    if (HoverGroup != 0) NoteGroupScaleEffects(HoverGroup, ratio);
    LastTimeDelta = shift;
    NoteSet* selection = NoteSelectionSet;
    if (startEdge) {
        selection->start = pivot - ratio * (pivot - DragSelStart);
    } else {
        selection->end = pivot + ratio * (DragSelEnd - pivot);
    }
    SortNotesDuringDrag(shift);
    DLCurrentTrackRecomputeExtent();
    FepViewSeekVideo(pivot + ratio * (note.placementStart - pivot));
}

void DrawPitchStep(float pointerTime, float pointerFreq) {
    if (DragReferencePosition < 0) return;
    DLNote* note = LiveNote(static_cast<uint32_t>(DragReferencePosition));
    if (note == nullptr || note->part.body == nullptr || Percussion(*note)) return;
    const float step = DLNoteTimeStep(note, -1);
    const float stretch = DLNoteStretchRatio(note, -1);
    if (!(step > 0.0f) || !(stretch > 0.0f)) return;
    // Held one step before the note's end so that the last frame is the furthest reachable. The
    // max keeps the bounds in order for a note shorter than one step.
    const float t = std::clamp(pointerTime, note->placementStart, std::max(note->placementStart, note->placementEnd - step));
    int32_t first = 0;
    int32_t end = 0;
    NoteFrameRange(note, 0, &first, &end, false, -1);
    if (end <= first) return;
    // Dividing by the stretch turns time on the track into time in the body: at stretch 2, a
    // pointer 1.0 s into the note addresses the frame 0.5 s after its start.
    const int32_t frame = std::clamp(DLTimeToFrame(-1, note->placementStart) + DLTimeToFrame(-1, (t - note->placementStart) / stretch),
                                     first, end - 1);
    const PitchAxis axis = PitchAxisLayout();
    const auto clampFreq = [&](float f) { return std::clamp(f, axis.fLow, axis.fHigh); };
    const float freq = clampFreq(pointerFreq);
    NoteSetF0AtTrackFrame(note, 0, frame, true, freq);
    // A fast pointer skips frames, so those between the two calls are filled in. From frame 10 to
    // 14, frames 11, 12 and 13 get shares 0.25, 0.5 and 0.75; drawing backwards works the same, as
    // both differences are negative.
    if (DrawPitchLastFrame >= 0 && std::abs(frame - DrawPitchLastFrame) > 1) {
        const int32_t from = DrawPitchLastFrame;
        // Interpolating between rows rather than frequencies makes the filled stretch a straight
        // line on the pitch axis.
        const float rowFrom = static_cast<float>(FreqToY(axis, DrawPitchLastFreq));
        const float rowTo = static_cast<float>(FreqToY(axis, freq));
        const int32_t direction = frame > from ? 1 : -1;
        for (int32_t f = from + direction; f != frame; f += direction) {
            // Skips instead of stopping, because a line that begins outside the note's frames may
            // still enter them.
            if (f < first || f >= end) continue;
            const float share = static_cast<float>(f - from) / static_cast<float>(frame - from);
            const int32_t row = static_cast<int32_t>(std::lround(rowFrom + (rowTo - rowFrom) * share));
            NoteSetF0AtTrackFrame(note, 0, f, true, clampFreq(YToFreq(row, axis)));
        }
    }
    // Comes after the last pitch write, so the summary covers the filled frames as well.
    NoteRefreshPartSummary(note, 0, -1);
    NoteLayerMarkDirty(note);
    AnnounceDocumentChange({DocumentChange::NotesReshaped});
    ChordTrackDirty = true;
    FepViewSeekVideo(t);
    const NoteSet* selection = NoteSelectionSet;
    // The stroke's end is kept only while the reference position still holds the hovered note;
    // otherwise the earlier values stay.
    if (HoverNote >= 0 && selection->indexes[DragReferencePosition] == static_cast<uint32_t>(HoverNote)) {
        DrawPitchLastFrame = frame;
        DrawPitchLastFreq = freq;
    }
}
