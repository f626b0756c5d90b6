// Joining the notes of a track that meet at an analysis seam: after a file was fepped in concurrent
// sections, a sound that crosses the frame where two sections meet is first stored as two notes, one
// ending on the seam frame and one starting there; these are made one note again. Also the plain sort
// of a track's note list by start that the joining relies on. Relies on document/analysis/frame_ranges.h
// (NoteDataJoin), document/notes/note_deletion.h and document/notes/note_sorting.h. Take the edit lock themselves;
// the fepping task calls them with the slice-store mutex and the layer-cache mutex held.
#pragma once

#include <cstdint>

struct DLNote;

// Sorts count note records of the track (-1 = current) by start, keeping the track's stored note
// indexes on their notes when notes is the track's list 0. Takes the edit lock.
void DLTrackSortNoteList(DLNote* notes, uint32_t count, int32_t track);

// Joins notes of the current track that meet at the track frame `frame`: a note whose body ends on the
// seam (its end frame within one frame of frame + 1) takes over a note that starts within one frame of
// the seam and not before it, when neither is kept out of joining, both are percussion or both are
// not, and the first note's last pitch and the second note's first pitch lie within 1.0 semitone.
// The notes are matched in the order of their start, the longer first (then kind, pitch and level),
// never in list order, so the joins do not depend on the order the sections stored their notes in: a
// note ending on the seam takes the longest match starting there (the later section's continuation
// before the earlier section's one-frame note on the seam frame). The second note's frames from the
// seam on continue the first note's body (NoteDataJoin), its record is deleted and the first note's
// end times follow its new body. *counter, when given, grows by the joins made. keepOrder and unused
// are not read. Returns the joins made. Takes the edit lock.
// Notes are matched by frame, percussion state and pitch alone; no finer seam rule (link ids carried
// across sections, overlaps of more than one frame) is defined.
uint32_t DLJoinNotesAtFrame(int32_t frame, uint32_t* counter, uint32_t keepOrder, uint32_t unused);
