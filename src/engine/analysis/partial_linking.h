// Partial track refinement of a block: the harmonic tracks' fundamentals and amplitudes are smoothed,
// each note gets one common inharmonicity, re-attacks are marked, the points are re-estimated from the
// signal in order of strength (layer 0, then a second source at the same frequency as layer 1), and
// the tracks are cut at the block's end with low background energy removed. Worker thread on its own
// block state; no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Layers the re-estimation fills (0 and 1), and the extra layer that only moved energy fills.
constexpr uint32_t kReestimatedLayers = 2;
constexpr uint32_t kExtraLayers = 1;

// The whole refinement of the block's harmonic tracks (the steps below, then the re-estimation).
void DLLinkPartials(DLBlockState* state);

// Smooths each non-final point's fundamental (a triangular mean over 35 ms, 25 ms from 100 Hz) and,
// with amplitudes, its layer-0 amplitude (the mean over 0.35 s), from the old values.
void DLSmoothTracks(DLBlockState* state, bool amplitudes);

// Gives the tracks of each note that starts in the block one inharmonicity: their collected sum over
// their collected weight, or 0 below DLInharmonicityThreshold; with recompute, layer 0 of every
// non-final point of the block moves to the harmonic frequency of that inharmonicity.
void DLShareGroupInharmonicity(DLBlockState* state, bool recompute);

// Marks the re-attacks of every harmonic track (point flag bit 2): its first point, and, at least
// 0.2 s after the previous one, the peak of a rise above 1.624505 times the lowest amplitude of the
// last 50 ms.
void DLMarkOnsets(DLBlockState* state);

// Frames before a point that DLMarkOnsets reads to judge it: the 0.2 s hold after a track's first point
// (always an onset), that point, and the 50 ms the rise is measured over.
uint32_t DLOnsetLookBackFrames();

// Cuts each harmonic track before the last frame of the block's look-ahead (end frame + look-ahead - 1)
// and marks its points from the block's first frame final (pan cleared).
void DLClipTracks(DLBlockState* state);

// Removes the background level from the channel amplitudes of the block's points of every harmonic
// track whose amplitude-weighted mean frequency is at most 500 Hz (any frequency in voice mode).
void DLRemoveBackgroundLevels(DLBlockState* state);
