// Mouse editing of temporal effect boxes while the editor's drag action is kDragTemporalEffect: picking
// boxes for editing (a plain click picks one, Command or Shift adds or, on a picked box, takes it out at
// the button-up), drawing and erasing the envelope with the pointer, scaling its values (Shift), moving
// a box in pitch or resizing it from below, dragging its start or end in time (Command moves, Shift
// stretches the envelope with it), rebuilding a loudness-driven envelope and switching a combo step's
// stretch. Each press stores one undo step; each step opens and closes an edit bracket. Relies on
// editor/effects/temporal_effect_edit.h, editor/effects/temporal_effect_hover.h, editor/edit_brackets.h and the effect
// engine. Main thread; called without the edit lock held (the brackets take it).
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct NoteGroupNode;
struct TemporalEffectPoint;

// What a drag recorded at its first edit.
struct EffectDragStartRecord {
    float pointerPitch;  // pitch drag: the pointer's and the dragged edge's pitch at the start
    float edgePitch;
    float pointerTime;   // edge drag: the pointer's and the dragged edge's time at the start
    float edgeTime;
    float scalePitch;    // scale drag: the pointer's pitch and the envelope's scale at the start
    float scale;
    uint8_t scaleActive;
    uint8_t undoStored;  // the press stored its undo step
};
extern EffectDragStartRecord EffectDragStart;

// The combo step proxy that edits reach a combo step through.
extern EffectEntry EditedStepProxy;

// The edit bracket of a box's owner: the selected notes' edit for a note's box, else the time-selection
// edit; neither cuts notes at the selection's edges. storeUndo asks for an undo step. False when the
// bracket is refused.
bool BeginEffectOwnerEdit(const TemporalEffectPoint& point, bool storeUndo);
// Closes it; for a note's box the selection's extent is measured again first when the effect alters time.
void EndEffectOwnerEdit(const TemporalEffectPoint& point, bool altersTime);

// Takes the box's entry out of its owner's list (a group's box: group, looked up by id when null), under
// the edit lock. Nothing when the owner is gone.
void RemoveEffectOfPoint(const TemporalEffectPoint& point, NoteGroupNode* group);

// Adds the point's owner to the selection (a track-level box that is not whole-track sets the time
// range to the box and empties the note list; a group is selected with its notes; a note is added);
// clear empties the selection first. *group is looked up by id when null. False, with the point's Fep
// id set to none, when the group is gone.
bool SelectEffectOwner(TemporalEffectPoint* point, NoteGroupNode** group, bool clear);

// The value slot the point edits and its entry (a combo step's proxy, the real entry kept in the
// point), the owner's list, companions (track level only) and count; a note's entry takes the note's
// times. Null when the owner or the entry is gone or the proxy cannot be built.
EffectSlot* ResolveEffectSlot(TemporalEffectPoint* point, EffectEntry** entry, NoteGroupNode** group,
                              EffectEntry** list, LayerIdList** companions, uint16_t* count);

// The button-down (dragging false) or one drag step over the boxes; true when the event was taken.
bool TemporalEffectMouse(bool dragging);

// A drag step at view point (x, y) (x without the scroll): the anchor's pointer follows, then
// TemporalEffectMouse(true).
void TemporalEffectDragStep(int32_t x, int32_t y);

// The drag's end: an entry the drag left changing nothing and without envelope is removed from its
// owner. Nothing when cancelled or when the box's body was not dragged.
void EndTemporalEffectDrag(bool cancel);

// The box whose envelope the mouse edits: the listed entry naming the anchor's box; null when the
// anchor is none or its box is not listed.
const TemporalEffectPoint* DLEditedEffectNode();

// Hit part 6: switches the combo step's stretch (on takes the current duration as the reference).
void ToggleStepStretch(TemporalEffectPoint* point);

// Hit part 5: rebuilds the envelope from the loudness of its source layers, one undo step. False when
// the bracket was refused or the slot is gone.
bool RecomputeEffectEnvelope(TemporalEffectPoint* point);
