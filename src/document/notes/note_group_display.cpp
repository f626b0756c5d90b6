// Note group boxes, hit tests and group commands (see note_group_display.h). Sections in order: the
// services, the box computation, the per-frame marks, the hit tests, hover, selection, the click and
// folding commands, names. Main thread.
#include "document/notes/note_group_display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "platform/clocks.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "platform/required_hook.h"

// Works out the box that stands for each note group on a track and turns pointer positions and
// clicks into hover, selection and folding. NoteGroupsRecompute refreshes changed boxes and clears
// the drawing marks, NoteGroupsUpdateFolding sets those marks anew, and the hit tests read both.
// Fold commands change node flags and mark the group changed upwards, so that the next recompute
// picks them up. View geometry arrives through the installed hooks, and these globals carry the
// fold state from one call to the next.
bool NoteGroupFoldMode = false;
// Time of the last fold flip in hundredths of a second; negative until there has been one.
int32_t NoteGroupLastClickTime = -1;
// Id of the group flipped last, 0 for none. NoteGroupOutermostFoldedOfNode passes it over while
// the fold animation runs.
uint32_t NoteGroupLastClicked = 0;
bool NoteGroupFoldAnimating = false;
// Value of NoteGroupFoldAnimating from the preceding update, kept so that the end of the animation
// can be noticed once.
bool NoteGroupFoldAnimatingBefore = false;
// While set, NoteGroupsUpdateFolding does nothing and no group counts as folded and selected.
bool NoteGroupDisplaySuppressed = false;

namespace {

// ---- The services ----

NoteGroupDisplayHooks installed = {};

// The defaults are in place before the hook fills the structure. Scales that come back zero,
// negative or NaN are replaced, because Semitones and Seconds divide by them.
NoteGroupViewValues ViewValues() {
    NoteGroupViewValues values = {24.0f, 97.0f, 10.0f, 4.0f, 0.0f, 1.0e9f, 0, 0, false, false, 0, 0};
    RequiredHook(installed.viewValues, "NoteGroupDisplayHooks.viewValues")(&values);
    if (!(values.pixelsPerSemitone > 0.0f)) values.pixelsPerSemitone = 10.0f;
    if (!(values.timeZoom > 0.0f)) values.timeZoom = 4.0f;
    return values;
}

RGBColor LayerColour(uint16_t layerId) {
    return RequiredHook(installed.layerColour, "NoteGroupDisplayHooks.layerColour")(layerId);
}

// Widths of the display in pixels.
constexpr float kBoxMarginPixels = 22.0f;
constexpr float kBandPixels = 20.5f;
constexpr float kSelectBandPixels = 20.0f;
constexpr float kEdgePixels = 7.0f;
constexpr float kTopBandPixels = 4.5f;
constexpr float kHandlePixels = 14.0f;
constexpr float kHandleExtraPixels = 10.0f;
constexpr float kHandleInsetPixels = 5.5f;
// A frame pitch widens the box by this much either way (semitones).
constexpr float kPitchHalfRow = 0.75f;
// Subgroups deeper than this are not walked.
constexpr uint32_t kMaxBoxDepth = 17;
// The pitch top of a box of unpitched notes.
constexpr float kUnpitchedTop = 21.0f;
// How long a click highlights a group (hundredths; folded groups longer).
constexpr int32_t kHighlightTime = 10;
constexpr int32_t kHighlightTimeFolded = 15;
// Keys of the selection modifiers.
constexpr int32_t kControlKey = 59;
constexpr int32_t kShiftKey = 56;
// Group names from the prompt hold fewer characters than this, as its message says.
constexpr size_t kGroupNameLimit = 64;

// At 10 pixels per semitone the 22 pixel box margin is 2.2 semitones.
float Semitones(const NoteGroupViewValues& view, float pixels) { return pixels / view.pixelsPerSemitone; }
// A second is 32 pixels times the zoom: at zoom 4 that is 128 pixels, so a 7 pixel edge is about
// 0.055 s.
float Seconds(const NoteGroupViewValues& view, float pixels) { return pixels / (view.timeZoom * 32.0f); }

// The removed marker is excluded by its own test, so that it is not looked up as a subgroup id.
bool IsGroupMember(uint32_t member) { return (member & kGroupMemberIsGroup) != 0 && member != kGroupMemberRemoved; }
bool IsNoteMember(uint32_t member) { return (member & kGroupMemberIsGroup) == 0; }

// ---- The box computation ----

struct ColourSum {
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
    uint64_t weight = 0;
    // Channels are reduced to 8 bits and summed by weight. A channel of 200 with weight 3 and one
    // of 100 with weight 1 average to 175, so a subgroup counts by the weight it gathered and not
    // as a single member.
    void Add(RGBColor c, uint32_t w) {
        red += uint64_t{w} * (c.red >> 8);
        green += uint64_t{w} * (c.green >> 8);
        blue += uint64_t{w} * (c.blue >> 8);
        weight += w;
    }
};

// The box can grow here but not shrink, so the caller has to start it from inverted extremes, as
// NoteGroupComputeBox does.
void Widen(NoteGroupNode* node, float scriptStart, float scriptEnd, float placementStart, float placementEnd) {
    node->scriptStart = std::min(node->scriptStart, scriptStart);
    node->scriptEnd = std::max(node->scriptEnd, scriptEnd);
    node->placementStart = std::min(node->placementStart, placementStart);
    node->placementEnd = std::max(node->placementEnd, placementEnd);
}

// Widens the box by a note member; returns its colour.
RGBColor AddNote(NoteGroupNode* node, const DLNote& note) {
    Widen(node, note.start, note.end, note.placementStart, note.placementEnd);
    const DLNoteData* body = note.part.body;
    // Without a body there are no frames to scan, so the note's stored pitch bounds the box,
    // without the half row, and the colour is white.
    if (body == nullptr) {
        node->lowPitch = std::min(node->lowPitch, note.part.pitch);
        node->highPitch = std::max(node->highPitch, note.part.pitch);
        return MakeRGBColor(255, 255, 255);
    }
    // A percussion note widens the times but leaves the pitch range alone. NoteGroupsRecompute
    // relies on this to recognise a group that has no pitch.
    if (!NoteDataIsPercussion(body) && body->pitch != nullptr) {
        const int32_t frames = NoteDataPitchFrameCount(body);
        for (int32_t f = 0; f < frames; ++f) {
            const float m = FreqToMidiNote(body->pitch[f], 440.0f);
            node->lowPitch = std::min(node->lowPitch, m - kPitchHalfRow);
            node->highPitch = std::max(node->highPitch, m + kPitchHalfRow);
        }
    }
    return LayerColour(body->layerBlock[0].layerId);
}

// ---- Selection helpers ----

DLTrack* Current() { return DLTrackRecord(-1); }

NoteGroupNode* Find(uint32_t id) { return NoteGroupFind(Current(), id); }

bool SelectionEmpty() { return NoteSelectionSet == nullptr || NoteSelectionSet->count == 0; }

// Marks the content of a group for this frame: its notes with noteMark, its subgroups with groupMark,
// recursively.
void MarkContent(DLTrack* track, NoteGroupNode* node, uint32_t noteMark, uint16_t groupMark, uint32_t depth) {
    DLNoteList& list = track->noteLists[0];
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        const uint32_t member = node->members[k];
        if (IsNoteMember(member)) {
            // Marks are added with OR and stay until something clears them; an index past the end
            // of the list is ignored.
            if (member < list.count) list.notes[member].flags |= noteMark;
        } else if (IsGroupMember(member) && depth < kMaxBoxDepth) {
            // The depth test in the branch above bounds the recursion even if the groups were to
            // form a ring.
            NoteGroupNode* child = NoteGroupFind(track, member & ~kGroupMemberIsGroup);
            if (child == nullptr) continue;
            child->flags |= groupMark;
            MarkContent(track, child, noteMark, groupMark, depth + 1);
        }
    }
}

void MarkHovered(NoteGroupNode* node, uint32_t now) {
    // The start time is taken when the hover begins and kept while kGroupWasHovered carries over,
    // so a steady hover does not restart it.
    if ((node->flags & kGroupWasHovered) == 0) node->hoverStart = now;
    node->flags |= kGroupHovered | kGroupHoverReachesUp;
}

// The walk of NoteGroupSelectNotes: true once a note was taken (or given up).
bool SelectWalk(DLTrack* track, NoteGroupNode* node, bool toggle, uint8_t mode, bool unpitchedGroup, uint32_t depth) {
    // Walks the members in order, descending into subgroups where they occur, and stops at the
    // first note that NoteSelect or NoteDeselect accepts. One success ends every level of the
    // recursion, so the remaining members are not tried.
    DLNoteList& list = track->noteLists[0];
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        const uint32_t member = node->members[k];
        if (IsGroupMember(member)) {
            NoteGroupNode* child = NoteGroupFind(track, member & ~kGroupMemberIsGroup);
            // The subgroup's own unpitched flag is handed down, not the parent's, so percussion is
            // judged by the group that directly holds it.
            if (child != nullptr && depth < kMaxBoxDepth &&
                SelectWalk(track, child, toggle, mode, (child->flags & kGroupUnpitched) != 0, depth + 1)) {
                return true;
            }
            continue;
        }
        if (!IsNoteMember(member) || member >= list.count) continue;
        // Percussion inside a pitched group is passed over; it can be taken through a group
        // flagged kGroupUnpitched.
        if (DLNoteIsPercussion(&list.notes[member]) && !unpitchedGroup) continue;
        if (!toggle) {
            // The mode travels in bits 16 to 23 of the last argument: mode 2 becomes 0x20000.
            if (NoteSelect(member, nullptr, nullptr, kSelectWithGroup, kSelectSortAfter, kSelectTestDuplicate,
                           static_cast<uint32_t>(mode) << 16) != 0) {
                return true;
            }
        } else if (NoteDeselect(member, true, mode != 0) != 0) {
            // The mark is dropped by hand so that the note's flag agrees with the selection at
            // once.
            list.notes[member].flags &= ~kNoteSelectedMark;
            return true;
        }
    }
    return false;
}

// Sets the selection marks of the current track's notes from the selection.
void SyncSelectionMarks(DLTrack* track) {
    DLNoteList& list = track->noteLists[0];
    // All marks are cleared before the selected ones are set, so a note that has left the
    // selection loses its mark.
    for (uint32_t i = 0; i < list.count; ++i) list.notes[i].flags &= ~kNoteSelectedMark;
    if (NoteSelectionSet == nullptr) return;
    for (uint32_t k = 0; k < NoteSelectionSet->count; ++k) {
        const uint32_t index = NoteSelectionSet->indexes[k];
        if (index < list.count) list.notes[index].flags |= kNoteSelectedMark;
    }
}

bool Visible(int32_t track, NoteGroupNode* node) { return NoteGroupAnyVisible(track, node, true); }

}  // namespace

NoteGroupDisplayHooks SetNoteGroupDisplayHooks(NoteGroupDisplayHooks hooks) {
    // The earlier hooks are returned so that a caller can put them back later.
    const NoteGroupDisplayHooks previous = installed;
    installed = hooks;
    return previous;
}

// Rebuilds a group's box from its members, children first, because the parent reads the pitches,
// times, colour and weight each child has just stored. Clears kGroupChanged, which lets later
// calls without force return early.
void NoteGroupComputeBox(DLTrack* track, NoteGroupNode* node, uint32_t force, uint32_t depth) {
    if (track == nullptr || node == nullptr) return;
    if (force == 0 && (node->flags & kGroupChanged) == 0) return;
    const NoteGroupViewValues view = ViewValues();
    const float margin = Semitones(view, kBoxMarginPixels);
    // The range starts inverted, so the first pitched member sets both ends. A highPitch still at
    // exactly 1 afterwards means that no member gave a pitch.
    node->lowPitch = 1000.0f;
    node->highPitch = 1.0f;
    node->flags &= static_cast<uint16_t>(~(kGroupChanged | kGroupUnpitched));
    node->scriptStart = node->placementStart = 1.0e8f;
    node->scriptEnd = node->placementEnd = 0.0f;
    node->colour[0] = node->colour[1] = node->colour[2] = 0;

    ColourSum sum;
    const DLNoteList& list = track->noteLists[0];
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        const uint32_t member = node->members[k];
        RGBColor colour = MakeRGBColor(255, 255, 255);
        uint32_t weight = 1;
        NoteGroupNode* child = IsGroupMember(member) ? NoteGroupFind(track, member & ~kGroupMemberIsGroup) : nullptr;
        if (child != nullptr && depth < kMaxBoxDepth) {
            // Force is passed as 1, so a child is rebuilt whatever its own changed flag says.
            NoteGroupComputeBox(track, child, 1, depth + 1);
            node->lowPitch = std::min(node->lowPitch, child->lowPitch);
            // The margin goes on the child's top alone, which leaves room for the child's band
            // inside the parent. With a margin of 2.2, a child top of 70 gives the parent at least
            // 72.2.
            node->highPitch = std::max(node->highPitch, child->highPitch + margin);
            Widen(node, child->scriptStart, child->scriptEnd, child->placementStart, child->placementEnd);
            colour = {child->colour[0], child->colour[1], child->colour[2]};
            weight = child->colourWeight;
        } else if (IsNoteMember(member) && member < list.count) {
            colour = AddNote(node, list.notes[member]);
        }
        sum.Add(colour, weight);
    }
    // Folding shrinks the box to a strip one margin high beneath its highest pitch: a top of 70
    // gives a bottom of 67.8.
    if ((node->flags & kGroupFolded) != 0) node->lowPitch = node->highPitch - margin;
    // The top is held below the view's, one margin lower per level, so that nested bands do not
    // pile up at the edge. For a view top of 97 and a margin of 2.2, depth 0 stops at 94.05 and
    // depth 1 at 91.85.
    node->highPitch = std::min(node->highPitch, view.topPitch - kPitchHalfRow - margin * static_cast<float>(depth + 1));
    // A group without members has weight 0; the test avoids dividing by it and leaves the colour
    // black.
    if (sum.weight != 0) {
        // The 8-bit mean is shifted back to the 16-bit range that ColourSum::Add expects when a
        // parent reads it.
        node->colour[0] = static_cast<uint16_t>((sum.red / sum.weight) << 8);
        node->colour[1] = static_cast<uint16_t>((sum.green / sum.weight) << 8);
        node->colour[2] = static_cast<uint16_t>((sum.blue / sum.weight) << 8);
    }
    node->colourWeight = static_cast<uint32_t>(sum.weight);
}

// Runs over all groups of the track: rebuilds the boxes that need it, then moves the hover state
// on by one frame. It has to come before NoteGroupsUpdateFolding, whose group marks it clears.
void NoteGroupsRecompute(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    const NoteGroupViewValues view = ViewValues();
    const uint32_t now = GetTime100ths();
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & (kGroupBoxed | kGroupSelected)) != 0) {
            // Force is 0 here, so a box whose group has not changed keeps its values.
            NoteGroupComputeBox(record, node, 0, 0);
            const bool outermost = node->parentId == 0;
            // The exact comparison with 1 works because NoteGroupComputeBox stores that very value
            // and pitched members raise it. Once the top is replaced, an unchanged group fails
            // this test on later calls.
            if (node->placementEnd > 0.0f && node->highPitch == 1.0f && (outermost || (node->flags & kGroupBoxed) != 0)) {
                node->lowPitch = view.bottomPitch;
                node->highPitch = kUnpitchedTop;
                node->flags |= kGroupUnpitched;
            }
        }
        // This frame's hover becomes the previous frame's before the current flag is cleared
        // below; the other way round, MarkHovered would restart the hover time on each frame.
        node->flags = static_cast<uint16_t>((node->flags & ~kGroupWasHovered) |
                                            ((node->flags & kGroupHovered) != 0 ? kGroupWasHovered : 0));
        if ((node->flags & kGroupHovered) == 0 && node->firstSeen == 0xFFFFFFFF) node->firstSeen = now;
        // During a drag the hover flags are kept, so the highlighted groups stay the same until it
        // ends.
        if (view.dragAction == 0) node->flags &= static_cast<uint16_t>(~(kGroupHovered | kGroupHoverReachesUp));
        node->flags &= static_cast<uint16_t>(~(kGroupDrawnFolded | kGroupDrawnHighlighted));
    }
}

// Sets this frame's marks on the content of boxed groups: highlighted for a short time after a
// flip, then hidden if the group is folded.
void NoteGroupsUpdateFolding(uint32_t now, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (NoteGroupDisplaySuppressed || record == nullptr) return;
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupBoxed) == 0) continue;
        const bool folded = (node->flags & kGroupFolded) != 0;
        const int32_t since = static_cast<int32_t>(now) - node->clickTime;
        // A negative clickTime means the group was not flipped. One folded at time 1000 has its
        // content highlighted up to 1014 and hidden from 1015 on; an unfolded one stops being
        // highlighted at 1010.
        if (node->clickTime >= 0 && since < (folded ? kHighlightTimeFolded : kHighlightTime)) {
            MarkContent(record, node, kNoteOpensGroup, kGroupDrawnHighlighted, 0);
        } else if (folded) {
            MarkContent(record, node, kNoteHidden, kGroupDrawnFolded, 0);
        }
    }
    NoteGroupFoldAnimatingBefore = NoteGroupFoldAnimating;
    NoteGroupFoldAnimating = NoteGroupFoldMode && NoteGroupLastClickTime >= 0 &&
                             static_cast<int32_t>(now) - NoteGroupLastClickTime < kHighlightTimeFolded;
    // The images are announced stale on the change from animating to not animating, so once per
    // animation and not on each frame.
    if (NoteGroupFoldAnimatingBefore && !NoteGroupFoldAnimating) AnnounceDocumentChange({DocumentChange::NoteImagesStale});
}

void NoteGroupsMarkUnboxed(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        // Subgroups need no recursion here, because the list visits each group in its own turn.
        if ((node->flags & (kGroupBoxed | kGroupFolded)) != 0) continue;
        for (uint32_t k = 0; k < node->memberCount; ++k) {
            const uint32_t member = node->members[k];
            if (IsNoteMember(member) && member < list.count) list.notes[member].flags |= kNoteInOpenGroup;
        }
    }
}

// Finds the band above a group box that lies under the pointer, then the part of it that was hit.
// At most one of the four answers becomes true, and the id can come back with none of them set.
uint32_t NoteGroupHitTest(bool* leftEdge, bool* rightEdge, bool* handle, bool* topBand, float time, float pitch) {
    *leftEdge = *rightEdge = *handle = *topBand = false;
    DLTrack* record = Current();
    if (record == nullptr) return 0;
    const NoteGroupViewValues view = ViewValues();
    const float band = Semitones(view, kBandPixels);
    const float edge = Seconds(view, kEdgePixels);
    NoteGroupNode* picked = nullptr;
    float pickedDistance = 0.0f;
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupBoxed) == 0 || (node->flags & kGroupDrawnFolded) != 0) continue;
        if (!(node->highPitch > 0.0f) || !(node->placementStart <= time && time < node->placementEnd)) continue;
        // The band starts at the top of the box and reaches upwards, so the area over the notes
        // themselves is not a hit.
        if (!(node->highPitch <= pitch && pitch <= node->highPitch + band)) continue;
        if (!Visible(DLCurrentTrack, node)) continue;
        // Of overlapping bands the one with an edge nearest in time wins, which favours short
        // inner groups. At time 5, a box from 0 to 20 has distance 5 and one from 4 to 7 has
        // distance 1. Equal distances keep the earlier group in the list.
        const float distance = std::min(time - node->placementStart, node->placementEnd - time);
        if (picked == nullptr || distance < pickedDistance) {
            picked = node;
            pickedDistance = distance;
        }
    }
    if (picked == nullptr) return 0;
    const float start = picked->placementStart;
    const float end = picked->placementEnd;
    const float high = picked->highPitch;
    // The order of the tests settles overlaps: the top strip goes before the edges, and the left
    // edge before the right on a box too short for both. The view limits keep an edge reachable
    // when the box runs off the screen.
    if (NoteGroupFoldMode && pitch >= high + band - Semitones(view, kTopBandPixels)) {
        *topBand = true;
    } else if (time < std::max(view.leftTime + edge / 3.0f, start + edge)) {
        *leftEdge = true;
    } else if (time >= std::min(view.rightTime - 2.0f * edge, end - edge)) {
        *rightEdge = true;
    } else if (time < std::max(view.leftTime + Seconds(view, kHandlePixels), start + edge + Seconds(view, kHandleExtraPixels))) {
        // In split and join modes the handle leaves out a strip at the top and bottom. At 10
        // pixels per semitone it covers 0.55 to 1.5 semitones above the box, out of a 2.05 high
        // band.
        const float inset = Semitones(view, kHandleInsetPixels);
        const bool narrowMode = view.noteMode == kNoteModeSplit || view.noteMode == kNoteModeJoin;
        *handle = !narrowMode || (high + inset <= pitch && pitch <= high + band - inset);
    }
    return picked->id;
}

// Looks for a place where one group ends and another starts within the tolerance of the time. It
// returns true when both were found; on false, one of the two ids may still be set.
bool NoteGroupEdgeHitTest(uint32_t* endEdgeGroup, uint32_t* startEdgeGroup, float time, float pitch,
                          float tolerance) {
    *endEdgeGroup = 0;
    *startEdgeGroup = 0;
    DLTrack* record = Current();
    if (record == nullptr) return false;
    auto near = [&](float edge) { return edge - tolerance <= time && time < edge + tolerance; };
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupBoxed) == 0 || !(node->highPitch > 0.0f)) continue;
        if (!(node->lowPitch <= pitch && pitch < node->highPitch) || !Visible(DLCurrentTrack, node)) continue;
        // The first match in list order fills each slot. A short group with both edges near the
        // time takes the start slot and is kept out of the end slot.
        if (*startEdgeGroup == 0 && near(node->placementStart)) {
            *startEdgeGroup = node->id;
        } else if (*endEdgeGroup == 0 && node->id != *startEdgeGroup && near(node->placementEnd)) {
            *endEdgeGroup = node->id;
        }
        if (*startEdgeGroup != 0 && *endEdgeGroup != 0) return true;
    }
    return false;
}

// Climbs from the node towards the root and overwrites the result at each folded group, so the
// last one written is the outermost. The depth limit ends the climb if the parent links do not.
NoteGroupNode* NoteGroupOutermostFoldedOfNode(DLTrack* track, NoteGroupNode* node, bool* found) {
    NoteGroupNode* outermost = nullptr;
    for (uint32_t depth = 0; node != nullptr && depth <= kGroupMaxDepth; ++depth) {
        // The group just flipped is passed over during its animation, so an enclosing or inner
        // folded group, or none, is answered meanwhile.
        const bool passedOver = NoteGroupFoldAnimating && node->id == NoteGroupLastClicked;
        if ((node->flags & kGroupFolded) != 0 && !passedOver) outermost = node;
        node = node->parentId == 0 ? nullptr : NoteGroupFind(track, node->parentId);
    }
    if (found != nullptr) *found = outermost != nullptr;
    return outermost;
}

NoteGroupNode* NoteGroupOutermostFolded(DLTrack* track, uint32_t id, bool* found) {
    return NoteGroupOutermostFoldedOfNode(track, NoteGroupFind(track, id), found);
}

void NoteGroupsUpdateHover() {
    DLTrack* record = Current();
    const NoteGroupViewValues view = ViewValues();
    if (record == nullptr || view.noteMode == kNoteModeNoGroups) return;
    const uint32_t now = GetTime100ths();
    // A group the view reports under the pointer takes precedence; the current note is considered
    // when there is none.
    if (view.hoverGroup != 0) {
        if (NoteGroupNode* node = NoteGroupFind(record, view.hoverGroup)) MarkHovered(node, now);
        if (NoteGroupNode* second = NoteGroupFind(record, view.hoverSecondGroup)) MarkHovered(second, now);
        return;
    }
    const DLNoteList& list = record->noteLists[0];
    if (CurrentNoteIndex < 0 || static_cast<uint32_t>(CurrentNoteIndex) >= list.count) return;
    const uint32_t current = static_cast<uint32_t>(CurrentNoteIndex);
    const DLNote& note = list.notes[current];
    const bool percussion = DLNoteIsPercussion(&note);
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        // The first group in the list that holds the note as a direct member decides, and the
        // search ends there; subgroups are not searched.
        const bool direct = std::find(node->members, node->members + node->memberCount, current) !=
                            node->members + node->memberCount;
        if (!direct) continue;
        const bool unpitchedBox = (node->flags & kGroupBoxed) != 0 && (node->flags & kGroupUnpitched) != 0;
        // Percussion counts for a boxed unpitched group or when the note carries kNoteInOpenGroup;
        // otherwise the next group is tried.
        if (percussion && !unpitchedBox && (note.flags & kNoteInOpenGroup) == 0) continue;
        // The climb ends at the first group without kGroupHoverReachesUp, or after one that has no
        // parent.
        for (NoteGroupNode* up = node; up != nullptr && (up->flags & kGroupHoverReachesUp) != 0;
             up = up->parentId == 0 ? nullptr : NoteGroupFind(record, up->parentId)) {
            MarkHovered(up, now);
        }
        return;
    }
}

bool NoteGroupSelectNotes(NoteGroupNode* node, uint32_t toggle, uint8_t mode, uint32_t clearFirst) {
    DLTrack* record = Current();
    if (record == nullptr || node == nullptr) return false;
    // Despite its name, clearFirst does not empty the selection: it brings the notes' selected
    // marks into line with it before the walk.
    if (clearFirst != 0) SyncSelectionMarks(record);
    node->flags |= kGroupSelected;
    return SelectWalk(record, node, toggle != 0, mode, (node->flags & kGroupUnpitched) != 0, 0);
}

bool NoteGroupSelectById(uint32_t id, uint32_t toggle, uint8_t mode) {
    return NoteGroupSelectNotes(Find(id), toggle, mode, 0);
}

void NoteGroupsSelectInBox(uint8_t mode, float t0, float t1, float p0, float p1) {
    DLTrack* record = Current();
    if (record == nullptr) return;
    const float margin = Semitones(ViewValues(), kSelectBandPixels);
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupBoxed) == 0 || (node->flags & kGroupDrawnFolded) != 0) continue;
        if (!(node->highPitch > 0.0f) || node->placementStart > t1 || !(node->placementEnd > t0)) continue;
        // The test is against the band above the box, not its body. With a top of 70 at 10 pixels
        // per semitone, the dragged range must touch 70 to 72.
        if (node->highPitch <= p1 && node->highPitch + margin > p0) NoteGroupSelectNotes(node, 0, mode, 0);
    }
}

// Flips one group and starts its highlight. Storing an undo step is left to the caller, as
// NoteGroupClick does.
void NoteGroupFlipFold(DLTrack* track, NoteGroupNode* node) {
    node->flags ^= kGroupFolded;
    if ((node->flags & kGroupFolded) != 0) {
        NoteGroupFoldMode = true;
    } else {
        // Unfolding ends fold mode, which stops the animation, so the stale images are announced
        // at once. After folding, NoteGroupsUpdateFolding announces them when the animation runs
        // out.
        NoteGroupFoldMode = false;
        AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    }
    const int32_t now = static_cast<int32_t>(GetTime100ths());
    node->clickTime = now;
    NoteGroupLastClickTime = now;
    NoteGroupLastClicked = node->id;
    // Enclosing groups are marked too, since their boxes are built from this one's.
    NoteGroupMarkChangedUp(track, node);
}

bool NoteGroupClick(uint32_t id) {
    const NoteGroupViewValues view = ViewValues();
    DLTrack* record = Current();
    NoteGroupNode* node = Find(id);
    if (view.noteMode == kNoteModeNoGroups || node == nullptr || (node->flags & kGroupBoxed) == 0) return true;
    if (view.foldModifier) {
        // The undo step is stored before the flip so that it holds the earlier fold state.
        TrackCommandStoreUndoStep();
        NoteGroupFlipFold(record, node);
        return true;
    }
    if (view.timeSelectionModifier) {
        NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
        float snapped = view.leftTime;
        NoteCommandSnapTimeToGrid(&snapped, 0);
        NoteGroupSelectById(NoteGroupLastClicked != 0 ? NoteGroupLastClicked : id, 0, 0);
        RequiredHook(installed.splitAtSelectionEdges, "NoteGroupDisplayHooks.splitAtSelectionEdges")();
        // The start can move later but not earlier: with the view's left edge snapped to 3.0, a
        // start of 2.0 becomes 3.0 and a start of 4.0 stays.
        if (NoteSelectionSet != nullptr && snapped > NoteSelectionSet->start) NoteSelectionSet->start = snapped;
        return true;
    }
    // In join and split modes a click leaves the selection as it is.
    if (view.noteMode == kNoteModeJoin || view.noteMode == kNoteModeSplit) return true;
    const bool adding = IsKeyDown(kControlKey, false) != 0 || IsKeyDown(kShiftKey, false) != 0;
    if (!adding) NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    // A group is taken out of the selection when it was already selected and a modifier is held; a
    // plain click has just cleared the selection and selects it afresh.
    const bool toggle = (node->flags & kGroupSelected) != 0 && adding;
    NoteGroupSelectNotes(node, toggle ? 1 : 0, 0, 1);
    // When no note was taken, the time range collapses to a point at the group's start, or at the
    // set's own start if the group's is negative.
    if (SelectionEmpty() && NoteSelectionSet != nullptr) {
        const float start = node->placementStart < 0.0f ? NoteSelectionSet->start : node->placementStart;
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = start;
    }
    return true;
}

bool NoteGroupIsBoxSelected(uint32_t id) {
    const NoteGroupNode* node = Find(id);
    return node != nullptr && (node->flags & kGroupBoxed) != 0 && (node->flags & kGroupSelected) != 0;
}

bool NoteGroupsAnyBoxSelected() {
    DLTrack* record = Current();
    // Group flags alone do not count: with no notes selected the answer is false even if a group
    // still carries kGroupSelected.
    if (record == nullptr || SelectionEmpty()) return false;
    for (const NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupBoxed) != 0 && (node->flags & kGroupSelected) != 0) return true;
    }
    return false;
}

bool NoteGroupsAnyFoldedSelected() {
    DLTrack* record = Current();
    if (record == nullptr || SelectionEmpty() || NoteGroupDisplaySuppressed) return false;
    for (const NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        const uint16_t wanted = kGroupBoxed | kGroupSelected | kGroupFolded;
        // All three bits must be set on the same group.
        if ((node->flags & wanted) == wanted) return true;
    }
    return false;
}

void NoteGroupsToggleFold() {
    DLTrack* record = Current();
    if (record == nullptr || SelectionEmpty()) return;
    TrackCommandStoreUndoStep();
    // The direction is settled once, before the loop changes any flag. If one of the selected
    // groups is folded, all of them unfold; otherwise all fold.
    const bool folded = NoteGroupsAnyFoldedSelected();
    NoteGroupFoldMode = !folded;
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupBoxed) == 0 || (node->flags & kGroupSelected) == 0) continue;
        if (folded) {
            node->flags &= static_cast<uint16_t>(~kGroupFolded);
        } else {
            node->flags |= kGroupFolded;
        }
        NoteGroupMarkChangedUp(record, node);
    }
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}

const char16_t* NoteGroupDisplayName(const NoteGroupNode* node, uint32_t withNumber) {
    // The text lives in one static buffer that the next call overwrites, so a caller that needs it
    // for longer has to copy it.
    static char16_t text[kGroupDisplayNameUnits];
    text[0] = 0;
    if (node == nullptr) return text;
    std::u16string out;
    const std::string number = std::to_string(node->id);
    const std::u16string digits(number.begin(), number.end());
    if (node->name != nullptr && node->name[0] != 0) {
        // With the number, a group named Intro with id 7 reads "Intro (7)" and an unnamed one
        // "Group 7".
        out = node->name;
        if (withNumber != 0) out += u" (" + digits + u")";
    } else {
        out = withNumber != 0 ? u"Group " + digits : u"Group";
    }
    // Longer names are cut so that the terminating zero still fits.
    const size_t n = std::min<size_t>(out.size(), kGroupDisplayNameUnits - 1);
    out.copy(text, n);
    text[n] = 0;
    return text;
}

bool NoteGroupNamePrompt(const char16_t* prompt, const NoteGroupNode* node, char16_t* name) {
    char16_t text[kGroupDisplayNameUnits] = {};
    const char16_t* offered = NoteGroupDisplayName(node, 0);
    // Copied out of the static buffer, since the prompt edits the text in place.
    std::memcpy(text, offered, sizeof(char16_t) * (std::char_traits<char16_t>::length(offered) + 1));
    // Asks again until the length is accepted or the prompt is cancelled; on cancelling, the
    // caller's name is left untouched. That buffer needs room for the accepted characters and the
    // terminating zero.
    for (;;) {
        if (!FepCutServicePromptForText(prompt, text, kGroupDisplayNameUnits)) return false;
        const size_t n = std::char_traits<char16_t>::length(text);
        if (n >= 1 && n < kGroupNameLimit) {
            std::memcpy(name, text, sizeof(char16_t) * (n + 1));
            return true;
        }
        ShowMessage(0, u"Please enter a name between 1 and 64 characters long", 0);
        text[0] = 0;
    }
}

void NoteGroupRename(uint32_t id) {
    NoteGroupNode* node = Find(id);
    if (node == nullptr) return;
    char16_t name[kGroupDisplayNameUnits] = {};
    if (!NoteGroupNamePrompt(u"Enter new name for Group:", node, name)) return;
    // An unchanged name stores no undo step. This also means that accepting the offered "Group"
    // leaves an unnamed group unnamed.
    if (std::u16string(name) == NoteGroupDisplayName(node, 0)) return;
    TrackCommandStoreUndoStep();
    {
        // The lock covers the exchange of the name pointer and is released before the change is
        // announced.
        EditLockGuard lock;
        const size_t n = std::char_traits<char16_t>::length(name);
        auto* copy = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * (n + 1)));
        // The new name is allocated before the old one is freed, so if memory fails the group
        // keeps its old name. The node owns the string, which is why it comes from malloc to match
        // the free.
        if (copy != nullptr) {
            std::memcpy(copy, name, sizeof(char16_t) * (n + 1));
            std::free(node->name);
            node->name = copy;
        }
    }
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}
