// What bar-line detection needs of the subsystems beside and above it, reached through hooks they
// install at start-up: the documents lock (storage's), the metre rules of a time signature and the
// score layout's per-bar rebuild (notation's). Every program installs all four (InstallShellHooks); a
// call without its hook stops the program. Set at start-up on the main thread.
#pragma once

#include <cstdint>

// The grouping of a time signature: beat groups of a bar (0 when not grouped), beats per group
// (in the bar without groups) and parts of a beat; all 0 for a numerator without a metre.
struct MetreGrouping {
    uint32_t groupCount;
    uint32_t beatsPerGroup;
    uint32_t subdivision;
};

struct RhythmHooks {
    void (*lockDocuments)() = nullptr;    // waits for the documents mutex without a time-out
    void (*unlockDocuments)() = nullptr;
    MetreGrouping (*metreGrouping)(uint32_t numerator, uint32_t denominator) = nullptr;
    void (*rebuildBars)() = nullptr;      // the score layout's per-bar list of the current track
};

// Installs the hooks and returns the previous set.
RhythmHooks SetRhythmHooks(RhythmHooks hooks);

void RhythmLockDocuments();
void RhythmUnlockDocuments();
MetreGrouping RhythmMetreGrouping(uint32_t numerator, uint32_t denominator);
void RhythmRebuildBars();
