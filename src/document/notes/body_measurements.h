// Measurements that scripts, the editor and the renderer take from a note body over a range of its
// frames: a time as a count of the note's frames, the weighted mean pitch (or formant), the mean
// summed amplitude and the mean pan. Frames are on the body's own grid: F = end - first frames, PF
// pitch frames (one for percussion). A frame argument of -1 means "not given": the range starts at
// the first frame, and ends at the last frame when neither is given, else at the end frame (the start
// frame when only that is given), held inside the body. Relies on document/notes/note_data.h,
// document/notes/note_access.h and document/selection/script_note_edits.h (reads of a note under a multi-edit).
// Changes nothing; callers that may race with edits hold the edit lock.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// seconds / the note's time step + 0.5, truncated; 0 for an invalid track (-1 = current), a step of 0
// or a time that is not above 0.
uint64_t TimeToFrameCount(const DLNote* note, int32_t track, float seconds);

// The mean frequency (Hz) of the fundamental, or with formant of the formant, over the frames. Without
// a mask (48 bytes, non-zero = harmonic taken) or with one that takes other than exactly one harmonic:
// each frame whose frequency is not 0 weighs 1 on a percussion body, else max(0.001, the summed
// amplitude of every layer of the taken harmonics, all without a mask). With exactly one harmonic: the
// mean of that harmonic's layer frequencies (every layer, or the given one), each frame and layer
// weighing max(0.001, its amplitude). useCopy reads the multi-edit's copy when it stands for the body.
// 0 without a body, for an empty range, without any weight, and for a layer >= 0 without a mask.
float HarmonicPitchAtFrame(const DLNote* note, bool formant, int32_t startFrame, int32_t endFrame,
                           const uint8_t* harmonicMask, int32_t layer, bool useCopy);

// The sum over the frames of the amplitudes of the taken layers (with a mask every layer of each taken
// harmonic, or only the given layer; without a mask every layer of every harmonic) divided by the
// number of frames. 0 without a body, for an empty range and for a layer >= 0 without a mask.
double HarmonicVolumeAtFrame(const DLNote* note, int32_t startFrame, int32_t endFrame,
                             const uint8_t* harmonicMask, int32_t layer, bool useCopy);

// The mean pan over the frames and every layer of every harmonic (the mask does not narrow it), each
// sample weighing its amplitude, or 1 when that is 0; clamped to -32767..32767 and rounded half away
// from zero. 0 without a body or harmonics, for an empty range and for a layer >= 0 without a mask.
int32_t NoteMeanPanOverFrames(const DLNoteData* body, int32_t startFrame, int32_t endFrame,
                              const uint8_t* harmonicMask, int32_t layer);
