// Stepping from a note to the first note of the next bar or the last note of the previous bar on the
// current track, for the editor's bar-by-bar note keys. Relies on document/timing/bar_lines.h and
// document/notes/visible_note_walk.h. Reads only. Main thread.
#pragma once

#include <cstdint>

// From note noteIndex of the current track: with b the first bar line after the note's end - 0.001 s,
// the first visible note after it that starts at or after bar line b - 0.001 s (the last note when
// none does); without such a bar line, the next visible note after it (the note count when none).
// 0 without a current track or for an index past the notes.
uint32_t NextNoteInNextBar(uint32_t noteIndex);

// The mirror image: with b the first bar line after the note's start + 0.001 s, the last visible note
// before it that ends at or before the start of bar b + 0.001 s (0 when none); without such a bar line,
// the previous visible note (at least 0).
uint32_t PrevNoteInPrevBar(uint32_t noteIndex);
