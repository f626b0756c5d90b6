// The 128 MIDI note frequencies and what they say about frequency resolution: the lowest note whose
// semitone step a given resolution still tells apart, and the analysis window length that resolves
// notes down to the bass. Owns the note frequency table, built once on first use under a one-time guard
// and read-only afterwards, so any thread may call these. Nothing in the fepping road calls them; they
// answer what window a bass-resolving analysis would need.
#pragma once

#include <cstdint>

// Notes of the table: MIDI numbers 0..127.
constexpr uint32_t kNoteFrequencyCount = 128;
// What DLLowestResolvedNote answers when no semitone step of the table reaches the resolution, Hz.
constexpr float kNoNoteResolved = 40000.0f;

// f(n) = 13.75 x 2^((n - 9) / 12) Hz for note n (440 Hz at n = 69), computed in double precision and
// kept as f32; 0 for n above 127. Builds the table on first use.
float DLNoteFrequency(uint32_t n);

// The lowest note frequency whose step to the next note, divided by scale, is at least resolution Hz:
// f(n) for the first n in 0..126 with (f(n + 1) - f(n)) / scale >= resolution, else kNoNoteResolved.
// resolution in Hz; scale a positive factor (1 compares the steps as they are).
float DLLowestResolvedNote(float resolution, float scale);

// Seconds of an analysis window that resolves notes down to 82.5 Hz at 22050 Hz: with the hop of the
// default 1/64 s frame step (256 samples) and the resolution 11025 / hop, the resolution is halved
// until DLLowestResolvedNote(resolution, 1) is at most 82.5 Hz, k times; the answer is hop x 2^k /
// 22050 (k = 4: 0.18576 s).
float DLWindowLengthForBass();
