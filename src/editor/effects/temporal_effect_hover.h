// Which temporal effect box lies under the pointer and which part of it: the hit test of one box, which
// makes the closest hit box the anchor (TemporalEffectAnchor) and lets a listed box capture the pointer;
// the palette selection a box is shown under; the box the button-up takes out of the list. Relies on
// editor/effects/temporal_effect_edit.h and sounds/palette_selection.h. Main thread, under EditMutex while boxes
// are tested.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct PaletteSelection;
struct TemporalEffectPoint;

// A box from time 0 to this end spans the whole track and has no time edges.
constexpr float kWholeTrackEffectEnd = 999999.0f;

// The list index of a listed box that was Cmd- or Shift-clicked, which the button-up takes out of the
// list; -1 none.
extern int32_t PendingPointRemoval;

// The palette selection a box of key is shown under: PaletteArmed when PaletteHover holds no item and
// the pick's key is key; PaletteHover when it holds key and the pick holds an item; else null.
const PaletteSelection* PaletteSelectionForKey(EffectKey key);

// The listed entry naming the anchor's box (same Fep, note, group and effect index) and its index in
// *index (may be null); null and -1 when the anchor's box is not listed.
TemporalEffectPoint* FindAnchorInList(const TemporalEffectPoint& anchor, int32_t* index);

// Makes the anchor none and forgets the hovered lane item.
void ClearEffectAnchor();

// Tests the box of entry e (owner: note index, group id, effect index) at the pointer (time t, pitch
// p). A box that is hit and lies closer to its centre time than the anchor's box so far (the anchor's
// centre distance; a hover round sets it to -1 first), or is listed,
// becomes the anchor, with the hit part of the anchor's or a listed box: 1 top band, 2 bottom band, 3
// start edge, 4 end edge, 5 source list box, 6 stretch label, else 0 body. margins: EffectHitMargins,
// computed first when field 0 is negative. True when the box captures the pointer: it is listed, or the
// pointer lies on its centre time.
bool HitTestEffectBox(const EffectEntry* e, int32_t note, uint32_t group, uint32_t index, float* margins, float t,
                      float p);

// Units of a hover-help key, the terminator included.
constexpr uint32_t kEffectHelpKeyUnits = 64;

// Writes the hover-help key for what is under the pointer: "POSITIONMODE_OVERBLOCK" over an effect lane
// item; for a box, "TEMPORAL_EFFECT_DRAWING" while its body is dragged, else "TEMPORAL_EFFECT". False
// (nothing written) without a lane item and without a palette item, with an empty selection outside
// whole-track mode, or without an anchor.
bool TemporalEffectHelpKey(char16_t* key);

// True when boxes can be shown: a palette item is hovered or picked, and the selection holds notes or a
// time range, or the palette is in whole-track mode.
bool EffectBoxesShown();

// The pointer moved over the editing view (x, y: view points as the effect lanes lay out, time in
// seconds, pitch as a note number): while a box is dragged only the anchor's pointer follows; else an
// effect lane item under the pointer is hovered (true), or the listed boxes are tested first (one capturing
// the pointer ends the test), then the track-level boxes over the edit range, the selected groups' and
// the selected visible notes' boxes of the picked item, the closest hit becoming the anchor. Without
// boxes shown the anchor becomes none and the list is emptied. True when a box is under the pointer.
// The caller holds EditMutex.
bool TemporalEffectHover(int32_t x, int32_t y, float time, float pitch);
