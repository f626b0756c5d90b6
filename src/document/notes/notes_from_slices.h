// Note bodies from analysis slices: while audio is fepped or recorded live, each chain of linked
// groups in the slice store becomes a note body, joined onto the note it continues or appended to the
// current track as a new note (body flag 0x20, for the post-processing passes). Also the small helpers
// of that road: the loop time of live recordings, the drum-type test and the rate limit of the passes.
// Relies on document/notes/slice_store.h, document/notes/note_data.h, document/analysis/frame_ranges.h (joining),
// audio_io/live_input_state.h and the Sound Palette and recognition calls for layers.
// Locks: the builder takes SliceStoreMutex, then the edit lock, then the note image cache's mutex,
// and releases them in reverse order. Analysis side (the fepping task) while the main thread draws.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;
struct DLSliceGroup;

// The mode of the analysis run whose slices become notes, from the worker's run record (the builder
// reads no process-wide mode): the mode code of the run's flags (65280 .. 65286, 0 for the general
// mode), which decides the layer a percussion kind starts on, and the mode word the run was asked for
// (0 = the plain mode, in which live input may keep the drum types the analysis finds).
struct SliceNotesMode {
    uint32_t modeCode = 0;
    uint32_t modeWord = 0;
};

// The peak summed amplitude seen in pitched and in percussion notes built from slices (only ever
// raised; the note image cache scales its drawings by them), and whether new notes were made with the
// end time (seconds) of the newest. Written under the builder's locks; read without them.
extern float SliceNotesPeakPitched;
extern float SliceNotesPeakPercussion;
extern bool SliceNotesNew;
extern float SliceNotesNewestEnd;

// Builds a body of `length` frames from a chain of groups (null entries are gaps: a gap repeats the
// frame before it, a gap at frame 0 is silent): 48 harmonics of 3 layers (1 for a percussion chain,
// whose first group decides), first frame firstFrame, the given time step, fundamental and formant per
// frame (one pitch frame for percussion), inharmonicity weighted by each group's level, layer 0 of a
// percussion body on its kind's instrument type under modeCode, the analysis value and link id of the first group.
// Raises the peak levels. Returns the body (owned by the caller), or null when the chain starts with a
// gap, length is 0 or memory fails.
DLNoteData* NoteDataFromSliceChain(DLSliceGroup* const* chain, uint32_t length, int32_t firstFrame, float timeStep,
                                   uint32_t modeCode);

// Turns every chain of the store's window into a note of the current track (below). Runs only while
// fepping or live input is active. joinAllowed: a chain starting at the window's first slice may extend
// the note it continues (same link id and percussion state, within one frame and 1.0 semitone). mode is
// the mode of the run the slices come from. Returns 1.
uint32_t DLBuildNotesFromSlices(bool joinAllowed, const SliceNotesMode& mode);

// The time t folded into the loop of a loop recording: outside live input, without a loop (the current
// Fep's time range without an input device, else the capture loop), before the loop's end or with the
// playback starting at its end, t itself; otherwise t - length x trunc((t - loop start) / length), or
// with a note the note's start + t - its source start.
double LiveNoteLoopTime(const DLNote* note, double t);

// True for the drum instrument types 31, 32, 33, 36, 37, 42 and 43.
bool IsDrumInstrumentType(uint32_t type);

// 1 when the post-processing passes should run now, 0 to wait until two more seconds of frames have
// been analysed on the current track (force runs them at once). reset remembers the track's note and
// frame counts and returns 1.
uint32_t LiveNotesCheckpoint(bool force, bool reset);

// Sets out[0..6] to 0 and out[7] to the analysis block length.
void AnalysisCountersReset(uint32_t out[8]);

// For the current track: r = 1 / (2 x time step x B) Hz and r / 8, its bin width, 8, max(27, half the
// lowest analysed frequency) and 4300. Zeros for r when the track has no time step.
void AnalysisParametersGet(double* rate, double* rateEighth, double* binWidth, uint32_t* eight, float* lowest,
                           float* highest);
