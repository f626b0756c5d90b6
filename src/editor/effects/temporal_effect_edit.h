// The state shared by temporal effect editing in the editing view: the list of effect boxes the user
// picked for editing (TemporalEffectPointList), the box under the pointer or being dragged
// (TemporalEffectAnchor), the pitch range of the last pitch-dragged box, the hit margins, and the pitch
// encoding of a box's bounds (1/512 units of the whole pitch axis). List entries name their owner by
// note index, group id and effect index, never by pointer. Relies on document/view_ranges.h,
// render/effects/ and sounds/palette_selection.h. Main thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct PaletteSelection;

// Fep id of a point that names no box.
constexpr uint32_t kNoEffectFep = 0x7fffffff;

// One effect box: its owner, the pointer at the hit, and the widened box the hit was tested against.
struct TemporalEffectPoint {
    int32_t noteIndex;          // note in the current track; negative when the entry is no note's
    uint32_t fepId;             // CurrentFepId at the hit; kNoEffectFep = none
    uint32_t groupId;           // NoteGroupNode id, 0 = none
    uint32_t effectIndex;       // the entry's index in its owner's list (note body, group, or track)
    const PaletteSelection* selection;  // PaletteHover or PaletteArmed
    float pointerTime;          // seconds
    float pointerPitch;         // note number
    float previousTime;         // the pointer time of the drag's previous step
    float centreDistance;       // |pointer time - the box's centre time|; -1 = no box hit yet
    uint32_t hitPart;           // 0 body, 1 top band, 2 bottom band, 3 left edge, 4 right edge,
                                // 5 source list box, 6 stretch label
    float hitStart;             // the hit box, widened by the margins
    float hitEnd;
    float hitLow;
    float hitHigh;
    EffectEntry* realEntry;     // the entry behind a combo step proxy, else null
};

// The boxes picked for editing; a count above 0 means editing is on. Grows by 512 entries at a time.
struct TemporalEffectPointArray {
    TemporalEffectPoint* points;
    uint32_t count;
    uint32_t capacity;
};
extern TemporalEffectPointArray TemporalEffectPointList;
constexpr uint32_t kEffectPointGrowth = 512;

// The box under the pointer or being dragged; none while its Fep id is kNoEffectFep (note index -1).
extern TemporalEffectPoint TemporalEffectAnchor;

// The hit margins, in seconds and pitch units; field 0 at -1.0 = not computed.
//  0, 1: time before the start / after the end; 2, 3: pitch above / below; 4, 5: top / bottom band;
//  6, 7: left / right edge width; 8, 9: source list box width / height; 10, 11: stretch label's.
extern float EffectHitMargins[12];

// A point naming no box (note index -1, Fep id kNoEffectFep, centre distance -1, everything else 0 or
// null).
TemporalEffectPoint NoTemporalEffectPoint();

// Appends a copy of point to the list (emptied first when reset), growing it by kEffectPointGrowth
// when full. Null, the list unchanged, when the growth fails. A track-level point (negative note
// index, group 0) first has its effect index resolved over the current edit range and layers (rebind:
// an entry over more layers may be split for them).
TemporalEffectPoint* TemporalEffectListAppend(const TemporalEffectPoint& point, bool reset, bool rebind);

// Removes entry k (later entries move down); nothing for k out of the list.
void TemporalEffectListRemoveAt(uint32_t k);

// True when a listed entry of the current Fep has this owner.
bool TemporalEffectIsListed(int32_t noteIndex, uint32_t groupId, uint32_t effectIndex);

// True when some listed entry's hit box has end > t0, start < t1, high > p0 and low < p1.
bool BoxOverlapsListed(float t0, float t1, float p0, float p1);

// Ends temporal effect editing: forgetAnchor makes the anchor none; a non-empty list is emptied.
// Returns true when editing was on (the list held entries).
bool EndTemporalEffectEdit(bool forgetAnchor);

// Fills the margins for the current zoom and pitch axis: track-level boxes get 12 points of time margin
// and 6-point edges, others 6 points and no edges; 12 points of pitch margin and 6-point bands; the
// source list box and stretch label take the sizes of the last box's labels (the previous frame's).
void ComputeEffectHitMargins(float* margins, bool trackLevel);

// The lift (pitch units) the drawing gave a box to keep it clear of the effect lanes, by the box's owner
// (note index, group id, effect index, as in TemporalEffectPoint) in the current Fep; 0 for a box that
// was not lifted. The hit tests and drags add it to both of the box's bounds, so they follow the box
// where it is drawn. The drawing sets it for every box it draws (0 forgets it) and forgets them all at
// the start of each frame's first pass.
float EffectBoxDisplayOffset(int32_t noteIndex, uint32_t groupId, uint32_t effectIndex);
void SetEffectBoxDisplayOffset(int32_t noteIndex, uint32_t groupId, uint32_t effectIndex, float offset);
void ClearEffectBoxDisplayOffsets();

// A box bound u (1/512 units of the whole pitch axis FullPitchRange) as a view pitch, and back
// (rounded to the nearest unit); the span of d axis units in view pitch units.
float AxisToViewPitch(float axis);
float AxisToViewPitchSpan(float d);
float EffectPitchFromU16(uint16_t u);
uint16_t EffectPitchToU16(float pitch);
