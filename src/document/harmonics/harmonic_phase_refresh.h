// Re-deriving the packed phase pairs of a note body from its layer frequencies after the renderer or an
// effect has moved its pitch or timing, so that each frame's sine starts where the previous frame's
// ended. Frame bounds here are positions counted from the body's first frame (0 .. F), the ranges the
// renderer works in. Relies on document/notes/note_data.h, document/notes/note_record.h (phase packing),
// document/notes/note_body_measurements.h (frame durations) and document/notes/body_from_summary.h (the
// inharmonicity fit). Callers hold the edit lock, or own the body (render bodies under the render-cache
// lock, export chunks their local copies).
#pragma once

#include <cstdint>

struct DLNoteData;

// Rewrites the phase pairs of layer `layer` of harmonic k over positions [firstPosition, endPosition)
// (clipped to the body). The first position's pair is the reference's pair at the same position
// (harmonic k, layer referenceLayer) when a reference is given and holds that layer and position;
// otherwise it continues from the position before it (its pair advanced by 2 pi x its frequency x its
// duration), or keeps its stored pair at the body's first frame. Every later position advances both
// phases of the one before by 2 pi x that position's frequency (Hz) x its duration (seconds), so a
// steady partial runs on without a jump. Nothing for a null body, or a harmonic or layer it lacks.
void NoteLayerRefreshPhases(DLNoteData* body, uint32_t k, uint32_t layer, int32_t firstPosition, int32_t endPosition,
                            const DLNoteData* reference, uint32_t referenceLayer);

// The renderer's phase refresh of a render body. pitchMoved: first re-fit the body's inharmonicity from
// the amplitude-weighted frequencies of its first harmonics (pitched bodies whose pitch moves scale
// their harmonics; others keep theirs). Then, when the track (-1 = current) is valid, every layer of
// every harmonic is refreshed over [firstPosition, endPosition) as NoteLayerRefreshPhases does; a
// negative bound stands for the body's own bound (0 or F). The reference (the body's copy from before
// its effects, or null) sets the phases at the note's first frame, so a phase effect applied to it is
// heard; a range that starts later continues the frames already refreshed. predecessor: not read,
// callers pass null. Nothing for a null body.
void NoteDataRefreshPhases(DLNoteData* body, bool pitchMoved, const DLNoteData* reference,
                           const DLNoteData* predecessor, int32_t track, int32_t firstPosition, int32_t endPosition);
