// Tidying a note body after a script reshaped it: merging layers that continue one another, dropping
// empty layers, harmonics left without layers and silent trailing frames, but never below the shape
// the body had before the script changed it. Relies on document/harmonics/harmonic_layout.h (the rebuild),
// document/harmonics/phase_continuity.h (phase tests and blending) and
// the time-effect service of document/selection/range_edit_hooks.h. The caller holds the edit lock; main thread.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;
struct NoteShapeRecord;

// Tidies body, the body of note on the track (-1 = current), against record (its recorded shape):
// with merge, layers at or above the recorded layer count of their harmonic whose two phases continue
// those of a lower layer in a frame are merged into it there; with kinds bit 2 layers at or above the
// recorded count that are silent in every frame are removed; with bit 1 the harmonics after the last
// one that has layers go, keeping at least the recorded count; with bit 4 silent trailing frames go,
// keeping at least the recorded frame count. When anything went the body is rebuilt (first frame kept,
// end frame moved in with dropped frames; the note's end, sorted end and source end move earlier in
// proportion and its time effects are applied again) and the result is 1; otherwise 0. Nothing (0)
// for an invalid track, a null body, note or record.
uint32_t NoteBodyTidy(DLNoteData* body, uint8_t kinds, bool merge, const NoteShapeRecord* record, DLNote* note,
                      int32_t track);
