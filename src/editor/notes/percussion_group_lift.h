// The group lift of a percussion note's column spectrum: a drum note in an open group whose layer also
// has pitched images in that group is drawn lifted from the foot of the pitch axis to the line of the
// group's leading pitched note (the one loudest around the start of the group's drum notes), so that a
// drum hit and the tone it rings with read as one sound. Worked out once per frame and group; the notes
// pass forgets the lifts at every call. Main thread, inside the frame; the caller holds
// NoteImageCacheMutex.
#pragma once

#include <cstdint>

#include "editor/view/pitch_axis_layout.h"

struct DLNote;

// Forgets the lifts of the previous call. The notes pass calls it at the start of each call.
void PercussionGroupLiftsReset();

// Whether the note image cache holds an image (not a ghost's) of a note of the layer.
bool LayerHasNoteImages(uint16_t layerId);

// The lift in points (added to every band row; negative moves up) of the percussion note, whose group
// must be resolved, for bands bandSpacing Hz apart on the frame's axis. The group's drum range is the
// span of its direct members that are percussion notes of the note's layer; among the group's images
// of that layer (ghost images left out), each sums its loudness over the 0.05 s of frames before the
// range's start and over those from the start on, weighted down linearly with the distance; the image
// with the largest sum sets the lift when that sum is above 0 and it has a pitch at the range's middle:
// the lift puts the band of 11 kHz on the row of that pitch. 0 otherwise, and for a note in no group.
float PercussionGroupLift(const DLNote* note, float bandSpacing, const PitchAxis& axis);
