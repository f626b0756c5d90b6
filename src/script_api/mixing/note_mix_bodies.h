// Readying note bodies for the script-side mixing and timbre removal: filling the frequencies and
// phases of frames that have none, scaling a range of amplitudes from a reference, and readying the
// note that collects removed amplitude. Frames are indexes from the body's first frame. Relies on
// document/harmonics/harmonic_layout.h (growing bodies). Main thread, inside a script call under the edit lock
// (or on a body the caller owns).
#pragma once

#include <cstdint>

struct DLNoteData;

// Walks the frames of layer l of harmonic k in order with a running phase pair that starts at 0: a
// frame with a frequency loads its stored phase pair; a frame without one gets the harmonic's nominal
// frequency at the frame's target pitch and the running pair stored; then both phases advance by
// 2 pi x frequency x step (seconds), wrapped into [0, 2 pi). Nothing on a percussion body or for a
// harmonic or layer the body lacks.
void NoteLayerFillPhases(DLNoteData* body, uint32_t k, uint32_t l, double step);

// NoteLayerFillPhases over every layer of every harmonic of a pitched body.
void NoteDataFillPhases(DLNoteData* body, double step);

// The amplitudes of the harmonics the mask takes (null = all) over frames [first, end) of the working
// body become the reference's x gain, rounded and held to 65535; only layers and frames both bodies
// have are written.
void DLScaleNoteAmplitudes(DLNoteData* working, const DLNoteData* reference, int32_t first, int32_t end,
                           const uint8_t* mask, float gain);

// Readies the body that collects removed amplitude: each harmonic the mask takes (null = all) gets at
// least as many layers as the working body's (the body is grown when not), and in each frame of
// [first, end) that it has, a silent layer takes the working body's frequency and packed phase.
// Returns 0, or -1 when growing failed.
int32_t DLPrepareRemoveTo(DLNoteData* removeTo, const DLNoteData* working, int32_t first, int32_t end,
                          const uint8_t* mask);
