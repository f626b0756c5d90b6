// The fields of a FepList entry that the hand-over back to a workstation reads and writes: the name
// and its origin tag, the source file and its format, and the workstation's application name and
// desktop-entry id. Read by Update Source, the workstation checks, the Traktor data file and the
// FepLink log. Main thread.
#pragma once

#include <cstdint>

// The workstation a Fep came from, by the origin tag its name begins with.
enum class HandOverOrigin : int32_t { None = 0, ProTools, FepLink, Traktor };

// The fields of a FepList entry the hand-over reads and writes; the pointers lead into the entry and
// stay good until the FepList changes.
struct HandOverEntry {
    const char16_t* name;      // may begin with an origin tag
    HandOverOrigin origin;     // from the tag
    const char16_t* sourcePath;
    int32_t track;             // -1 when the Fep is not loaded
    char16_t* dawName;         // the workstation's application name
    uint32_t dawNameUnits;     // capacity of dawName, terminator included
    char16_t* dawBundleId;     // the workstation's desktop-entry id
    uint32_t dawBundleIdUnits;
    int32_t sampleRate;        // the source's format when the Fep was made; 0 when unknown
    int16_t channels;
    int16_t bitsPerSample;
};

// Fills *entry from the FepList entry at index fep; false when there is none.
bool HandOverEntryOf(int32_t fep, HandOverEntry* entry);
