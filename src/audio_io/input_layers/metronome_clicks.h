// The metronome of a live recording's count-in: the clicks are sound notes of the recording track's
// metronome layer, made just ahead of the render position and dropped once they are over, and how far
// the count-in has come (shown on the metronome row). The mixer brings the list up to date for each
// block it renders and plays it with the other notes (through input_recording_state.h). Relies on
// audio_io/input_layers/input_layer_commands.h (click length), document/ (bars, notes), notation/ (the
// bar's beat grid) and sounds/ (sound notes). Called by the mixer under its render lock; freed on the
// main thread only when live input starts or ends.
#pragma once

#include <cstdint>
#include <vector>

#include "document/notes/note_record.h"

// The click notes in rising start order.
extern std::vector<DLNote> ClickNotes;
// The count-in's progress in per cent and the kind of the click before its end (0 bar, 1 beat, 2
// subdivision).
extern uint8_t CountInProgress;
extern uint8_t CountInLevel;

// Brings the click list up to date for renderTime (seconds): clicks over by then go (and, while the
// playback loops, those from endTime on), then the clicks of the bars around the start up to endTime
// (the count-in's end) that have not ended are made, one per grid position (96 for bar lines, 84 for
// beats), and the count-in's progress measured. A track without bar lines gets no clicks. Returns 1.
int32_t DLScheduleMetronomeClicks(float renderTime, float endTime);

// Frees the click notes and clears the count-in progress.
void DLFreeClickNotes();
