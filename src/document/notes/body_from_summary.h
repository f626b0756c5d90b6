// Note body upkeep after edits: a synthetic body built from a note's summary values (frequency and
// volume) for notes made by the scripting API, MIDI input and the pencil; phases rebuilt so that a note
// continues the phase of the legato note sounding before it (and the chain of notes after it); the
// inharmonicity re-estimated from a body's harmonics. Relies on document/notes/note_data.h,
// document/notes/note_access.h, document/notes/note_set.h (the preferred set), document/harmonics/fundamental_fit.h and the
// layer service of document/selection/range_edit_hooks.h. Main thread; callers hold the edit lock around body changes.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;
struct NoteSet;

// Gives part `part` (0) of the note a synthetic body: n = trunc((end - start) / step + 0.5) frames
// (a negative n becomes 0 and the note's ends collapse onto its starts; end = start + step n), a new
// body id, no origin, placement times = start and end, the template's harmonic and layer counts (48
// harmonics of one layer without template) and flags, pitch and formant = the part's frequency, every
// layer's frequency the model harmonic of it (0 on percussion bodies or without a frequency), harmonic
// 0's amplitude = the part's volume, everything else 0. layerId (0 none) is the body's layer; a layer
// other than 0 and kLayerZeroId is added to the track when it lacks it (the layer of a name comes from
// DLLayerIdForName, recognition/layer_changes.h). step: seconds per frame, 0 = the track's (-1 = current). Returns 1; 0 for an invalid track or step, a
// missing part, or when the body's arrays cannot be made (the part keeps the cleared body).
int DLAddNoteFromData(DLNote* note, uint32_t part, const DLNoteData* templateBody, int32_t track, uint16_t layerId,
                      double step);

// Rebuilds the phases of note noteIndex of the track (-1 = current) so that they continue from its legato
// predecessor: the pitched note ending within 0.001 s of its placement start whose last fundamental is
// closest to its first (closer than max(6 Hz, f / 25.97573)); notes of the preferred set (null: the
// selection) win over others. start: -1 searches downward from noteIndex - 1 (from the last note with
// wholeList, which also skips instead of stopping at notes starting more than 30 s earlier); otherwise
// only that note is tried. fit re-estimates the inharmonicity first; preEdit is the body as it was before
// the edit. With followSuccessors, the chain of legato notes after it (outside the set) is continued too,
// each logged for undo first.
void NoteLinkPhases(uint32_t noteIndex, bool fit, const DLNoteData* preEdit, bool followSuccessors, int32_t track,
                    bool wholeList, const NoteSet* preferred, int32_t start);

// Optionally re-estimates the body's inharmonicity from its harmonics (pitched bodies outside shift mode),
// then rebuilds the phases of every harmonic and layer (NoteHarmonicContinuePhases) over [first, end)
// (-1: the body's own). With preEdit, a body whose first frame is not 0 is left alone. Nothing for an
// invalid track (-1 = current) beyond the fit.
void NoteDataContinuePhases(DLNoteData* body, bool fit, const DLNoteData* preEdit, const DLNoteData* predecessor,
                            int32_t track, int32_t first, int32_t end);

// Rebuilds the packed phase pairs of harmonic h, layer l over frames first .. end - 1: each frame becomes
// its stored pair (the pre-edit body's at the matching frame when given) plus an offset, wrapped. The offset
// joins the edited frames onto the frame before `first` (with a pre-edit body and first past both bodies'
// starts) or onto the predecessor's last phase advanced by one frame (first at the body's start); it then
// follows the difference between the new and pre-edit frequencies and time steps. A frame whose new or
// pre-edit frequency is 0 is left alone and restarts the offset at 0. Nothing when either body lacks the
// harmonic or layer, or the body has no frames.
void NoteHarmonicContinuePhases(DLNoteData* body, uint32_t h, uint32_t l, int32_t first, int32_t end,
                                const DLNoteData* preEdit, uint32_t preH, uint32_t preL, int32_t preFirst,
                                const DLNoteData* predecessor);
