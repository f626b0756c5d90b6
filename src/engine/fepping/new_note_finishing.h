// Finishing notes that the analysis or live input appended to a track: the track's extent, the note
// post-processing passes, settling the notes still flagged new and handing each new body its sequence
// number. Relies on engine/fepping/new_note_passes.h, document/tracks/track_extent.h, document/notes/note_record.h and
// the note image cache (editor/notes/note_image_cache.h). Runs on the fepping worker and on the main thread
// under the edit lock, then the note image cache mutex (always in that order).
#pragma once

#include <cstdint>

struct DLRunSettings;

// The next body sequence number to hand out: starts at 1 and only grows, so a number is given once
// per run. Changed under the edit lock.
extern uint32_t NoteBodySequenceCounter;

// Finishes the notes of the track (-1 = current) appended from index from on: under the edit lock and
// the note image cache mutex, recomputes the track's extent; splits new notes at the sung note ends
// of VocalNoteEndTimes when there are any; splits them at the analysis onsets when there are any, else
// at pitch changes and re-attacks (from on); trims their silence; deletes the release tails found again
// and, with onsets, moves the notes found under a louder voice with no attack heard back to the onset
// before them; copies their pitch into the formant; refreshes the summary of every new body from `from`
// on (flags & 0x820 = 0x20) and clears its new bit; then gives every body from `from` to the end the next
// sequence number. The whole note image cache is cleared once before the edit lock goes. False, with
// nothing done and no lock taken, for an invalid track. from at or past the note count only recomputes
// the extent and runs the passes. The passes take their mode settings from run, the record of the run
// that made the notes (never the views published since).
bool DLFinaliseNewNotes(uint32_t from, int32_t track, const DLRunSettings& run);
