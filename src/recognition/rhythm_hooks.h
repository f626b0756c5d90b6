// What bar-line detection needs of the subsystems beside and above it, reached through hooks they
// install at start-up: the documents lock (storage's) and the metre rules of a time signature
// (notation's). Every program installs all three (InstallShellHooks); a call without its hook stops the
// program. Detection that changed the current track's bar lines announces a ScoreBarsStale record
// (document/document_changes.h). Set at start-up on the main thread.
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
};

// Installs the hooks and returns the previous set.
RhythmHooks SetRhythmHooks(RhythmHooks hooks);

void RhythmLockDocuments();
void RhythmUnlockDocuments();
MetreGrouping RhythmMetreGrouping(uint32_t numerator, uint32_t denominator);
