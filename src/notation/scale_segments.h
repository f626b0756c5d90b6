// The scale track's label and in-scale mask, the key signature in force and the scale step of a note
// nudged by semitones. Which segment is in force, whether it applies to the track's layers and its
// colour are document/timing/scale_segments_in_force.h's (included here for the callers of both).
// Relies on document/timing/musical_scales.h, the layer colours of recognition/layer_display.h and the
// guide settings. Reads the track without a lock: main thread, or the renderer reading between edits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/timing/scale_segments_in_force.h"
#include "platform/rgb_color.h"

struct DLNote;

// The scale track's label at time: "Set Musical Scale" (colour: the selected layers' colour of the
// current track) with -1 on a track without segments; otherwise the name of the scale in force for the
// selected layers ("Chromatic" before the first), or "Mixed Scales" when two or more start at that bar
// line (colour: their mean colour), returning as ScaleSegmentAtTime. A bad track empties the buffer and
// gives -1. colour may be null.
int32_t ScaleNameAtTime(char16_t* buffer, size_t capacity, int32_t track, uint16_t layerId, RGBColor* colour,
                        float time);

// The in-scale mask of the scale in force (the full chromatic mask when none is); all zero for a bad
// track. Returns as ScaleSegmentAtTime.
int32_t ScaleMaskAtTime(uint8_t* mask, int32_t track, uint16_t layerId, float time);

// The key signature of the scale in force for the first selected layer (any layer when none is
// selected): a minor scale takes its relative major's. fallback when none is in force; 0 for a bad track.
int32_t KeySignatureAtTime(int32_t track, int32_t fallback, float time);

// The pitch step to apply to the note's stored pitch when it is nudged by step semitones: step itself
// unless the semitone guides are shown and snapping to them is on; then the step that takes the note's
// sounding pitch to the next pitch of the scale in force at the note's middle, in the step's direction.
int32_t ScaleSnapPitchStep(const DLNote* note, int32_t step, int32_t track, uint16_t layerId);
