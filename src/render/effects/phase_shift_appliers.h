// The Shift Phase applier of the effect engine: turns both phases of every harmonic layer of a frame
// range by an angle, an angle near a half turn counting as exactly a half turn (the polarity flip users
// reach for). Effect application runs it in its phase pass, after every other effect, and on the body's
// reference copy too once the body has changed, so refreshed phases keep the turn.
// Relies on render/effects/effect_frame_walk.h and document/notes/note_record.h (phase pairs). No lock; the
// caller owns the render body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;
struct EffectPassState;

// An angle within this distance of pi (radians) is taken as pi exactly.
constexpr double kPhaseHalfTurnSnap = 0.15707963267948966;

// The angle Shift Phase turns by for a value in radians: pi (3.1415927) when the value lies within
// kPhaseHalfTurnSnap of pi, else the value.
double PhaseShiftAngle(double value);

// Shift Phase (34): for each walked frame (first, first + step, ... below end, body-relative, held to
// the body; offset the track time of frame 0; with the entry's end above 0 only frames whose time lies in
// [start, end)), both phases of every layer of every harmonic are unpacked, turned by
// PhaseShiftAngle(slot 0) and packed again. The slot is evaluated per frame when it has an envelope.
// Nothing for a null body or an entry that is not active.
void PhaseShiftApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                     float offset);

// The form effect application dispatches to: the state's frame range, step and note start; when the
// state's changed flag is raised and the body has a reference copy, the copy is turned too.
void PhaseShiftApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
