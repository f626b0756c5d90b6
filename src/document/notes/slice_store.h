// The slice store: the fixed-layout hand-over between the analysis workers and the document model.
// One slice per analysis frame of the window the current track holds at the moment (slice i stands
// for frame SliceStoreFirstFrame + i); each slice holds up to 112 harmonic groups, and groups of
// consecutive slices that belong to one sound carry the same link id. The analysis fills the store
// one block at a time; the note builder (document/notes/notes_from_slices.h) reads it.
// Relies on document/analysis/analysis_frames.h for the block length. Guarded by SliceStoreMutex
// (rank kLockRankSliceStore: before the edit lock); analysis workers and the note builder.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

// Most groups one slice holds, harmonics per group and layer values per harmonic.
constexpr uint32_t kMaxHarmonicGroupsPerSlice = 112;
constexpr uint32_t kSliceHarmonics = 48;
constexpr uint32_t kSliceLayerValues = 3;

// Bits of DLSliceGroup::flags.
constexpr uint16_t kSliceGroupTaken = 0x0001;        // already taken into a note chain
constexpr uint16_t kSliceGroupPercussion2 = 0x0004;  // percussion of the second kind
constexpr uint16_t kSliceGroupPercussion = 0x8000;   // not a harmonic group: percussion
// A link id meaning "belongs to no chain".
constexpr uint32_t kSliceLinkNone = 0xFFFFFFFF;
// CollectSliceChain's answer when no chain is left.
constexpr uint32_t kNoSliceChain = 0xFFFFFFFF;

// One layer of one harmonic at one frame.
struct DLHarmonicValue {
    float frequency;   // Hz
    uint32_t phases;   // left and right phases packed by DLPackPhasePair
    float amplitude;   // linear (expanded) amplitude, 0..65535
    int16_t pan;       // -32767 (left) .. 32767 (right)
    uint16_t spare;
};

// One harmonic of a group.
struct DLSliceHarmonic {
    DLHarmonicValue values[kSliceLayerValues];  // layers 0..2, zero where absent
    uint8_t valueCount;                         // layers filled; 1 for a harmonic without an entry
    uint8_t harmonicNumber;                     // h + 1 for a harmonic group, 0 for percussion
};

// One harmonic group of a slice: one sound at one frame.
struct DLSliceGroup {
    float fundamental;         // Hz
    uint16_t flags;            // kSliceGroup* bits
    DLSliceHarmonic harmonics[kSliceHarmonics];
    float inharmonicity;       // B of f(n) = n f0 (1 + B (n^2 - 1))
    uint8_t harmonicCount;     // harmonics filled; 48 once stored
    uint8_t kind;              // the analysis's classification; percussion kinds map to instrument types
    uint32_t analysisValue;    // the analysis's band id, carried into the note body
    uint32_t linkId;           // the chain (note in progress) the group belongs to; kSliceLinkNone = none
};

// One slice: the groups found at one analysis frame.
struct DLSlice {
    DLSliceGroup groups[kMaxHarmonicGroupsPerSlice];
    uint8_t groupCount;
};

// The store: DLSliceStoreLength slices, null while no fep or capture runs. Guarded by SliceStoreMutex.
extern DLSlice* DLSliceStore;
extern uint32_t DLSliceStoreLength;
// The frame window the store holds for the current track: slice i is frame SliceStoreFirstFrame + i,
// and slices up to SliceStoreEndFrame - SliceStoreFirstFrame are filled. Written by the analysis.
extern int32_t SliceStoreFirstFrame;
extern int32_t SliceStoreEndFrame;
// Guards the store and the window. Made with its rank by the start-up routine (app/global_locks.h).
extern MutexHandle SliceStoreMutex;

// Releases any old store and makes a zeroed one of max(2 B, B + the look-back frames) slices (B the
// analysis block length), so that neither the note builder's window nor a block with its margin is
// cut short; sets the window to (0, 0) and restarts the feed sequence. Returns 1, 0 when memory fails
// (no store then). Takes SliceStoreMutex.
uint32_t AnalysisSliceStoreAlloc();

// Releases the store; window (0, 0). Takes SliceStoreMutex.
void AnalysisSliceStoreFree();

// The block sequence of the store: returns the sequence number for the next input block handed to the
// analysis (0 for the first block after AnalysisSliceStoreAlloc) and advances it. The capture feed
// (AnalysisFeedSequencedBlock, engine/fepping/capture_feed.h) numbers its blocks with it. Fepping task.
uint32_t SliceStoreNextFeedSequence();

// Clears the mask bits in the flags of every group of slices [first, end) (end 0 = the whole window).
// Expects SliceStoreMutex held.
void SliceGroupsClearFlags(uint16_t mask, uint32_t firstSlice, uint32_t endSlice);

// Finds the next chain from slice *slice on (raised to the playback start's slice when that is later):
// the first group not taken and with a link id starts it; each following slice adds its first group not
// taken with the same link id and percussion bit. Every group taken is marked. The chain ends at a
// slice without groups or without a match, at capacity or at the window's last slice. Writes the groups
// to chain and their number to *count; returns the start slice (also written to *slice), or
// kNoSliceChain with *slice where the search stopped. Expects SliceStoreMutex held.
uint32_t CollectSliceChain(DLSliceGroup** chain, uint32_t* count, uint32_t capacity, uint32_t* slice);

// The longest run of consecutive entries of chain[0 .. n) that are not null.
uint32_t LongestNonEmptyRun(DLSliceGroup* const* chain, uint32_t n);
