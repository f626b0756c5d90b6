// Re-detection of the bar lines after the user drags one bar line of the current Fep: the lines up to
// the dragged one stay, the later ones are found again from the notes by the rhythm detection, and the
// Fep's script objects learn which bar positions went and came. Relies on the score layout, the
// document's bar lines and bar cache, the rhythm detection and the script index notices. Main thread
// (the editor's event handling); takes no lock itself.
#pragma once

#include <cstdint>

// Flag of RedetectBarLinesFrom: leave the bar lines as they are.
constexpr uint32_t kRedetectKeepBars = 0x400;

// Keeps bar lines 0..barLine of the current track (at most up to its last line) and has the later ones
// detected again: nothing with kRedetectKeepBars in flags or when the track has no bar lines; the
// detection is skipped when the kept lines already reach past the notes. flags and reuseOnsets are
// passed on to the rhythm detection. Returns -1 in every case.
int32_t RedetectBarLinesFrom(int32_t barLine, uint32_t flags, uint32_t reuseOnsets);
