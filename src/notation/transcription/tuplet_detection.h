// Tuplet detection of the transcription engine: gives every voiced note of the current track its
// notation tick and end tick, then finds beats that one voice divides into three equal parts (two in a
// compound metre), marks those notes as a tuplet (the first note both tuplet bits, the inner notes
// kNoteTupletInner, the note on the next beat kNoteTupletClose) and places them exactly on the beat's
// parts. Reads bar lines and writes notation times, ticks and pass marks of notes of the current track;
// the caller holds the document's edit protection.
#pragma once

#include <cstdint>

// Sorts the notes by notation start (endTicks, one u32 per note, moving with them), clears the pass
// marks of visible notes, gives each visible note inside the bar lines its tick and end tick (others
// kNoNotationTick), and marks and places the tuplets found, voice by voice. Nothing for a signature
// without ticks or beats.
void DetectTuplets(uint32_t* endTicks);
