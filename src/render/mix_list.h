// The mix list of playback: for one segment of an output block, the harmonic layers of the notes that
// sound in it, each measured by its peak and listed loudest first, with the render bodies brought up to
// date for the segment. Also the window margin that echoes add before a segment. Relies on
// document/ (notes, bodies, visibility, sets), render/note_rendering.h, render/render_bodies.h,
// render/mix_gains.h, render/meter_bands.h, render/effects/ (voices, evolving effects, tails) and
// audio_io/ (loop, playback time, input recording). Runs on the playback thread inside the mixer's hold
// of RenderCacheMutex; the list is the mixer's and is used by that thread alone.
#pragma once

#include <cstdint>

struct DLNoteData;
struct NoteSet;

// Records the mix list holds; a collection stops when it is full.
constexpr uint32_t kMixListCapacity = 21504;
// Lists of up to this many records are sorted by adjacent swaps, longer ones by MixListQuickSort.
constexpr uint32_t kMixListSwapSortLimit = 256;
// Value 8 of a note's flags: the note lies in the window being collected (set and cleared by a
// collection; a playback's first block clears what a broken one left).
constexpr uint32_t kNoteInPlaybackWindow = 0x0008;

// One harmonic layer to mix.
struct MixRecord {
    DLNoteData* renderBody;  // the voice's render body (owned by the note body's render-body array)
    uint8_t harmonic;        // harmonic index in the render body
    uint8_t layer;           // layer index within the harmonic
    float timeStep;          // seconds per frame of the note (DLNoteTimeStep)
    int32_t samplesPerFrame; // round((analysed end - analysed start) / frame count x rate)
    int32_t startSample;     // the sample the note's first frame begins on (DLNoteFirstFrameSample)
    float peak;              // peak amplitude estimate, 16-bit units: the sort key
};

// The mixer's list: kMixListCapacity records made on first use (null until then, or when memory
// failed) and kept for the life of the process.
MixRecord* MixListRecords();

// Sorts n records by peak, descending, with a non-recursive quicksort (the first record of each range
// is its pivot; two index stacks of n entries). False, the records in some order, when the stacks
// cannot be made.
bool MixListQuickSort(MixRecord* records, uint32_t n);

// Sorts n records by peak, descending: up to kMixListSwapSortLimit by repeated adjacent swaps, more
// with MixListQuickSort.
void MixListSort(MixRecord* records, uint32_t n);

// The reverb tail every note may carry: the largest first Reverb value times the largest second one.
float DLFixedReverbTail();
// Twice the longest bar of the track (-1 = current; bar 0 starts at the track's start time); 0 without
// bars or for a bad track.
float DLFixedDelayTail(int32_t track);
// Seconds before a segment in which a note may end and still sound: the larger of the two fixed tails.
float DLMixWindowMargin(int32_t track);

// Fills records (at most kMixListCapacity) and *count for output samples [s0, s1) of the track: the
// layers of the notes sounding there (noteIndexes: the track's notes, or the source's, in start order,
// noteCount of them), whose peak reaches the loudness threshold, loudest first. Brings the render
// bodies of those notes up to date for the window (FepRenderNote, mode 0), registering new ones, and
// writes the spectrum meter. source: the playback's note set, or null. budgetMs: the time it may use
// (30 % searching, 60 % rendering). *count is 0, and the meter untouched, when nothing sounds.
// Expects RenderCacheMutex held; playback thread.
void DLCollectMixList(int32_t track, const uint32_t* noteIndexes, uint32_t noteCount, int32_t s0, int32_t s1,
                      const NoteSet* source, MixRecord* records, uint32_t* count, int32_t budgetMs);
