// How boxed note groups show and answer the pointer: each group's box (time extents, pitch range and weighted
// colour, one band per nesting level under the top of the view), the per-frame fold and highlight marks, the hit
// tests of the label band, its edges and handle, group selection, the click, folding and renaming commands. The
// view values come from the editing view through the hooks declared here; undo steps, redraws, note images,
// snapping and the prompt through the track, note and FepCut command hooks. Relies on document/notes/note_group_tree.h
// and document/selection/selection.h. Main thread; renaming takes the edit lock.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct DLTrack;
struct NoteGroupNode;

// Display bits of NoteGroupNode::flags besides those of the group tree.
constexpr uint16_t kGroupHovered = 0x0010;          // under the pointer
constexpr uint16_t kGroupUnpitched = 0x0040;        // no pitched note inside: a low box
constexpr uint16_t kGroupWasHovered = 0x0400;       // hovered at the last recompute
constexpr uint16_t kGroupHoverReachesUp = 0x0800;   // the hover reaches up from here
constexpr uint16_t kGroupDrawnFolded = 0x1000;      // drawn folded into an enclosing group this frame
constexpr uint16_t kGroupDrawnHighlighted = 0x2000; // drawn highlighted this frame

// Note modes of the editing view that change what groups do.
constexpr uint32_t kNoteModeNoGroups = 64;   // clicks on groups do nothing
constexpr uint32_t kNoteModeJoin = 128;      // the handle only in the middle of the band
constexpr uint32_t kNoteModeSplit = 256;

// What the group display needs of the editing view, read afresh for each operation.
struct NoteGroupViewValues {
    float bottomPitch;          // MIDI number at the bottom of the view; 24 by default
    float topPitch;             // at the top; 97 by default
    float pixelsPerSemitone;    // the editor's height over the pitch span
    float timeZoom;             // one second is timeZoom x 32 pixels
    float leftTime;             // seconds at the view's left and right edges
    float rightTime;
    uint32_t noteMode;          // kNoteMode* or 0
    uint32_t dragAction;        // 0 while no drag runs
    bool foldModifier;          // a click folds or unfolds
    bool timeSelectionModifier; // a click selects the group's time range
    uint32_t hoverGroup;        // the group under the pointer, 0 none
    uint32_t hoverSecondGroup;  // the other group when the pointer is on a boundary, 0 none
};

// The services the group display takes from higher subsystems; the program's composition root installs every one.
struct NoteGroupDisplayHooks {
    void (*viewValues)(NoteGroupViewValues* values);
    // The display colour of a layer of the current track.
    RGBColor (*layerColour)(uint16_t layerId);
    // Cuts the selected notes at the edges of the selection's time range.
    void (*splitAtSelectionEdges)();
};
// Installs the services and returns the ones they replace. Start-up, main thread.
NoteGroupDisplayHooks SetNoteGroupDisplayHooks(NoteGroupDisplayHooks hooks);

// Display state kept between frames.
extern bool NoteGroupFoldMode;            // a fold was made last; the top band folds
extern int32_t NoteGroupLastClickTime;    // hundredths of a second; -1 none
extern uint32_t NoteGroupLastClicked;     // id of the group last clicked; 0 none
extern bool NoteGroupFoldAnimating;       // the folding animation runs
extern bool NoteGroupFoldAnimatingBefore; // its value at the previous frame
extern bool NoteGroupDisplaySuppressed;   // the per-frame work is off

// Recomputes the box of a group (only when it carries kGroupChanged, unless force): pitch range from
// its notes' frame pitches (±0.75) and from its subgroups' boxes (one margin of 22 pixels above each),
// script and placement extents, the colour averaged over its members weighted by their weights; a
// folded group is one margin high; the top stays one margin per nesting level (depth + 1) below the
// view's top. Clears kGroupChanged and kGroupUnpitched. depth: nesting level, subgroups below 17 only.
void NoteGroupComputeBox(DLTrack* track, NoteGroupNode* node, uint32_t force, uint32_t depth);

// Recomputes every boxed or selected group of the track (-1 = current) that needs it; an outermost or
// boxed group with no pitched note gets the pitch range [bottom pitch, 21] and kGroupUnpitched. Moves
// the hover bit to kGroupWasHovered, stamps the first-seen time of groups not hovered, clears the hover
// bits when no drag runs and the per-frame drawing marks always.
void NoteGroupsRecompute(int32_t track);

// Per drawn frame (now in hundredths): the content of a boxed group clicked less than 10 hundredths ago
// (15 when folded) is marked highlighted, that of other folded groups folded; when the folding
// animation ends, every note image is dropped. Nothing while suppressed.
void NoteGroupsUpdateFolding(uint32_t now, int32_t track);

// Gives every note of every group that is neither boxed nor folded the kNoteInOpenGroup mark.
void NoteGroupsMarkUnboxed(int32_t track);

// The boxed group whose label band (20.5 pixels above its box) lies under (time, pitch) on the current
// track, the nearest to its own start or end when several do; 0 when none. The outputs tell the part
// of the band: the top band (fold mode only), the left edge, the right edge or the handle.
uint32_t NoteGroupHitTest(bool* leftEdge, bool* rightEdge, bool* handle, bool* topBand, float time, float pitch);

// Whether (time, pitch) lies on the boundary between two boxed groups: one starting and another ending
// within tolerance seconds of time, both spanning pitch. Their ids go to *startEdgeGroup and
// *endEdgeGroup (either may be filled alone when false is returned).
bool NoteGroupEdgeHitTest(uint32_t* endEdgeGroup, uint32_t* startEdgeGroup, float time, float pitch,
                          float tolerance);

// The outermost folded group on the chain from the group up (the clicked group is passed over while
// the folding animation runs); null when none. *found tells whether one was found (may be null).
NoteGroupNode* NoteGroupOutermostFolded(DLTrack* track, uint32_t id, bool* found);
NoteGroupNode* NoteGroupOutermostFoldedOfNode(DLTrack* track, NoteGroupNode* node, bool* found);

// Hover marks from the view's hover values (nothing in note mode 64).
void NoteGroupsUpdateHover();

// Selects the group's notes (toggle: takes them out instead) through the selection's group walk: the
// first note the selection takes (or gives up) brings its group along and ends the walk with true.
// Percussion notes count only in unpitched groups. mode: the selection's outermost byte. clearFirst
// first sets the notes' selection marks from the selection. Sets the group's selected bit.
bool NoteGroupSelectNotes(NoteGroupNode* node, uint32_t toggle, uint8_t mode, uint32_t clearFirst);
bool NoteGroupSelectById(uint32_t id, uint32_t toggle, uint8_t mode);

// Selects every boxed group whose label band meets the rectangle [t0, t1] x [p0, p1] (seconds, MIDI).
void NoteGroupsSelectInBox(uint8_t mode, float t0, float t1, float p0, float p1);

// The editor's click on a group's band: folds or unfolds it with the fold modifier (after an undo
// step), selects its time range with the time-selection modifier, else selects it (Control or Shift
// add to or take from the selection). Nothing in note mode 64 or for a group that is not boxed.
// Returns true.
bool NoteGroupClick(uint32_t id);

// Folds or unfolds one group (the caller stores the undo step first): the fold mode follows it, an
// unfold drops the note images, and the click time starts the fold animation.
void NoteGroupFlipFold(DLTrack* track, NoteGroupNode* node);

bool NoteGroupIsBoxSelected(uint32_t id);
bool NoteGroupsAnyBoxSelected();
bool NoteGroupsAnyFoldedSelected();
// Folds every selected boxed group, or unfolds them all when one is folded (after an undo step).
void NoteGroupsToggleFold();

// Units of the shared buffer NoteGroupDisplayName writes.
constexpr uint32_t kGroupDisplayNameUnits = 264;
// "name (id)" or "name" for a named group, "Group id" or "Group" otherwise, empty for no group. The text
// lives in a shared buffer until the next call.
const char16_t* NoteGroupDisplayName(const NoteGroupNode* node, uint32_t withNumber);

// Asks with prompt (the display name offered) until the answer holds 1 to 63 characters ("Please enter
// a name between 1 and 64 characters long" otherwise) or is cancelled; the answer goes to name (room for
// kGroupDisplayNameUnits). False when cancelled.
bool NoteGroupNamePrompt(const char16_t* prompt, const NoteGroupNode* node, char16_t* name);

// Asks for a new name of the group ("Enter new name for Group:") and, when it differs, stores it after
// an undo step. Nothing for an unknown id.
void NoteGroupRename(uint32_t id);
