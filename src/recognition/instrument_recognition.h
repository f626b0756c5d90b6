// Instrument recognition of a fepped track: every pitched note's windows are matched against the
// timbre store on worker tasks (one per range of notes), then ambiguous notes are settled by the
// piano/guitar majority of their bar, by merging sibling types, and by the votes of neighbouring
// notes; layers no note scores on are removed. DLRecogniseInstruments and DLClearNoteLayers are
// declared in recognition/fep_recognition_hooks.h, which the fepping task calls. Relies on
// recognition/timbre_match_note.h, recognition/layer_changes.h, recognition/recognition_hooks.h and
// platform/task.h. Runs on the calling thread (the fepping task); the workers write only the
// candidate lists of their own notes and the timbre groups' hit scores (atomically).
#pragma once

#include <cstdint>

// The most recognition worker tasks, and the fewest notes worth a task of their own.
constexpr uint32_t kRecognitionTaskLimit = 16;
constexpr uint32_t kNotesPerRecognitionTask = 16;

// One worker's range of notes of the current track's list 0.
struct RecognitionRange {
    uint32_t first;      // first note index
    uint32_t end;        // one past the last note index
    uint32_t reserved;   // 0
    uint32_t taskIndex;  // the task's slot
};

// The worker count for a note count and physical processor count:
// max(1, min(16, 2 x processors, notes / 16)).
uint32_t RecognitionTaskCount(uint32_t noteCount, int32_t physicalProcessors);

// The ranges of n tasks over noteCount notes, written into ranges (n entries); returns how many are not
// empty (no further task is started after an empty range). Task k starts where k - 1 ended; its end
// is the note count for the last task, else min(count, max(start + 1, count (k + 1) / n)).
uint32_t RecognitionTaskRanges(uint32_t noteCount, uint32_t n, RecognitionRange* ranges);

// Worker task body: matches the notes of the range (a RecognitionRange), then frees its task slot.
void TimbreMatchWorker(void* range);

// Runs the matching of the current track on worker tasks and waits for them (polls every 20 ms,
// refreshing the note images every 2 s under the edit lock). A track without notes waits 20 ms once.
void RunTimbreMatching();

// Adds (without undo) layer 0, the voices, Piano and every other defined built-in type of the track
// (-1 = current), unmuting layers that exist, and then removes the layers of Flute (9) and Clarinet (11).
void DLAddDefaultLayers(int32_t track);

// The settling stages on the current track, in the order recognition runs them.
void PianoGuitarPerBar();
void MergeSiblingTypes();
void ResolveWithNeighbours();
void ResolveAmbiguousNotes();
// Removes (without undo) every layer 0..127 that no note lies on (65535 and a note without a body count
// as layer 0).
void RemoveLayersWithoutNotes();
