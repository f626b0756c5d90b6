// The track table: one DLTrack record per loaded Fep or FepCut in the fixed table DLTracks, the
// number of tracks in use and the current track. Valid track indexes are 0 .. DLNumTracks - 1; an
// argument of -1 stands for DLCurrentTrack where a function says so.
// Changed on the main thread, with the edit lock held where notes may be in use.
#pragma once

#include <cstdint>

#include "media/wave_format.h"

// Slots of the track table.
constexpr uint32_t kMaxTracks = 768;

// Bit of DLTrack::flags: the slot holds a track.
constexpr uint8_t kTrackSlotInUse = 0x40;

// One loaded Fep or FepCut.
// Interim: only the analysis fields the note-body code reads; the note lists, bar lines, layers and
// the rest of the record come with the full track table.
struct DLTrack {
    uint8_t flags;            // kTrackSlotInUse and the view, engine and FepCut bits
    double timeStep;          // seconds per analysis frame; 0 until analysis is prepared
    uint32_t frameSize;       // analysis frame step in samples (the FFT size field)
    uint32_t frameCount;      // analysis frames of the track
    WaveFormat sourceFormat;  // the track's source audio format; its sample rate is the analysis rate
};

extern DLTrack DLTracks[kMaxTracks];
// Leading slots that count as tracks.
extern uint32_t DLNumTracks;
// Index of the current track, -1 when there is none.
extern int32_t DLCurrentTrack;

// The index that a track argument names: -1 gives DLCurrentTrack; the result is -1 when that index is
// not a valid track (negative, or at or past DLNumTracks).
int32_t DLResolveTrack(int32_t track);

// The record of a track argument (-1 = current), or null when it names no valid track.
DLTrack* DLTrackRecord(int32_t track);
