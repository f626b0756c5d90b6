// Note access: the time step, frames and stretch of a note, its frame range on the track's grid,
// reading and writing its body at track frames, and its whole-note values (volume, mean frequency,
// pan). A track frame becomes the note's own frame by subtracting the frame of its placement start.
// Relies on document/tracks/track_table.h, document/notes/note_data.h and the body readers and writers of
// document/harmonics/harmonic_access.h, document/notes/note_body_measurements.h, document/notes/note_pitch_estimation.h,
// document/notes/note_body_readers.h and document/notes/note_frame_pitch.h. Takes no lock: callers that may race
// with edits hold the edit lock.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// Stretch ratios closer to 1 than this count as exactly 1.
constexpr float kStretchUnityTolerance = 0.0001f;

// The analysis frame of a time on the track (-1 = current): trunc((seconds + 0.0005) / time step);
// 0 when the time step is 0 or the track is bad. Frames that do not fit an i32 are held at its limits.
int32_t DLTimeToFrame(int32_t track, double seconds);

// Seconds per frame of the note: its body's own time step when it has a body, else the track's
// (-1 = current); 0 without a body on a bad track.
float DLNoteTimeStep(const DLNote* note, int32_t track);

// How much the note is stretched: with a body of n = end - first frames, (placement end - placement
// start) / (track time step x n), 1.0 when n < 1; without a body, placement length / source length,
// 1.0 when the source length is <= 0. Within 0.0001 of 1 the result is exactly 1.0; a time step of 0
// (or a bad track, -1 = current) gives 1.0.
float DLNoteStretchRatio(const DLNote* note, int32_t track);

// The part's frame range in track frames: f = max(0, DLTimeToFrame(placement start)), first = f + the
// body's first frame, end = f + the body's end frame, or with applyStretch f + trunc(body end frame x
// DLNoteStretchRatio + 0.5). 0 and 0 when the part does not exist or has no body. Track -1 = current.
void NoteFrameRange(const DLNote* note, uint32_t part, int32_t* first, int32_t* end, bool applyStretch,
                    int32_t track);
// NoteFrameRange with -1 resolved to the current track first.
void NoteFrameRangeCurrent(const DLNote* note, uint32_t part, int32_t* first, int32_t* end, bool applyStretch,
                           int32_t track);

// The note's own frame at a track frame: trackFrame - DLTimeToFrame(current track, placement start).
int32_t NoteFrameAtTrackFrame(const DLNote* note, int32_t trackFrame);

// The accessors below read or write the part's body (0 or nothing without one) at the note frame of
// a track frame (NoteFrameAtTrackFrame); `body`, where taken, replaces the part's body when not null.
// Frequency (Hz) of harmonic k at that frame, model frequency for layer -1.
float NoteHarmonicFreqAtTrackFrame(const DLNote* note, uint32_t part, uint32_t k, int32_t trackFrame);
// Fundamental (Hz) at that frame.
float NoteF0AtTrackFrame(const DLNote* note, uint32_t part, int32_t trackFrame, const DLNoteData* body);
// Amplitude of harmonic k at that frame, all layers summed.
float NoteHarmonicAmplitudeAtTrackFrame(const DLNote* note, uint32_t part, uint32_t k, int32_t trackFrame);
// Sum of the amplitudes at that frame over harmonics firstHarmonic .. endHarmonic - 1 (0 = all) and
// the layer asked for (kEveryLayer = all); harmonicSums (48 or null) collects each harmonic's share.
float NoteHarmonicEnergyAtTrackFrame(const DLNote* note, uint32_t part, int32_t trackFrame, uint32_t layer,
                                     uint32_t firstHarmonic, uint32_t endHarmonic, float* harmonicSums,
                                     const DLNoteData* body);
// Sets harmonic k's frequency at that frame with layer -1 (k 0: the fundamental; else the fundamental
// becomes value / harmonic number).
void NoteSetHarmonicFreqAtTrackFrame(DLNote* note, uint32_t part, uint32_t k, int32_t trackFrame, float value);
// Sets the fundamental at that frame; with rescaleHarmonics every harmonic follows by the same ratio.
void NoteSetF0AtTrackFrame(DLNote* note, uint32_t part, int32_t trackFrame, bool rescaleHarmonics, float value);
// Sets the amplitude of every layer of harmonic k at that frame.
void NoteSetHarmonicAmplitudeAtTrackFrame(DLNote* note, uint32_t part, uint32_t k, int32_t trackFrame,
                                          float value);

// Multiplies the body's fundamental at frame by factor, clamped to FrequencyLimitLow ..
// FrequencyLimitHigh, harmonics following. Factor 1.0 changes nothing and gives true; a fundamental of
// 0 at that frame gives false; otherwise true.
bool NoteScaleF0AtFrame(DLNoteData* body, int32_t frame, float factor);

// The body's mean level over [firstFrame, endFrame) (-1, -1 = the whole note; harmonicMask of 48 or
// null = all harmonics); 255.0 when the note has no body.
float NoteVolumeAtFrame(const DLNote* note, int32_t firstFrame, int32_t endFrame, const uint8_t* harmonicMask);
// The body's mean frequency (Hz) over the frames (-1, -1 = the whole note), of the formant with
// useFormant, else of the fundamental, on the track's time step (-1 = current); the stored part
// frequency when the note has no body.
float NoteFormantAtFrame(const DLNote* note, int32_t firstFrame, int32_t endFrame, bool useFormant,
                         int32_t track);
// NoteFormantAtFrame of the fundamental on the current track.
float NoteMeanFrequencyCurrent(const DLNote* note, int32_t firstFrame, int32_t endFrame);
// The body's amplitude-weighted pan over the frames; 0 without a body.
int32_t NotePanOverFrames(const DLNote* note, int32_t firstFrame, int32_t endFrame);
