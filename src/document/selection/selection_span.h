// The selection's extent in bars and in playback time: the whole bars the selected notes span, whether
// the selection holds anything, and where playing the selection starts and ends. Relies on
// document/notes/note_set.h, document/timing/bar_lines.h, document/tracks/track_extent.h and the editor's clicked bar line through
// document/notes/note_command_hooks.h. Reads only. Main thread.
#pragma once

#include <cstdint>

struct NoteSet;

// Whether the selection holds notes; with acceptRange also when its time range is longer than 0.
bool NoteSelectionHasNotes(bool acceptRange);

// The whole bars that the placement starts of set's (null = the selection) notes span on the current
// track: *start and *end in seconds, *firstBar (-1 before the first bar line) and *barCount. An empty
// set gives *start = *end = -1 and leaves the other two. With oneBeatTolerance a note starting up to
// one beat before a bar line counts into that bar, and one reaching one beat into the next bar extends
// the span. A beat is a bar's length divided by the time signature's numerator (track 0's without a
// current track).
void SelectionBarSpan(float* start, float* end, int32_t* firstBar, int32_t* barCount, bool oneBeatTolerance,
                      const NoteSet* set);

// Where playing the selection starts (seconds): with SelectionByTimeRange and a range whose end is >= 0,
// max(0, its start); without it the placement start of the selected note with the lowest index; else
// the fallback: the track's end with endAsFallback, else 0.
float PlaybackRangeStart(bool endAsFallback);

// Where playing the selection ends (seconds): with SelectionByTimeRange the range's end when >= 0;
// without it the placement end of the selected note with the highest index; else the track's end.
float PlaybackRangeEnd();

// PlaybackRangeStart(true) (PlaybackRangeEnd()), unless that lies within 0.001 s of the track's end:
// then the time of the bar line clicked last when there is one (>= 0).
float PlaybackStartOrBarMarker();
float PlaybackEndOrBarMarker();
