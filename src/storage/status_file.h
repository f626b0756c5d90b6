// The status file "Quendal.status" in the shared folder: the application's working state carried from
// one run to the next: the default value slots that every new Fep and FepCut copies and the values the
// file carries for its own layout (storage/session_status.h reads and writes them). The Feps folder
// setting it will also carry lives with the folder getters that read it (platform/folders.h).
// Main thread (the options and the status-file reader change them; readers on any thread only read).
#pragma once

#include <cstdint>

// Per-document value slots: each Fep and FepCut carries fourteen of them. Their meanings belong to the
// code that reads them; the FepList and the status file only copy, store and restore them.
constexpr int kFepValueSlotCount = 14;

struct FepValueSlot {
    float value;
    uint8_t enabled;  // 0 or 1
};

// The slots a new Fep or FepCut starts with; the status file keeps the user's values.
extern FepValueSlot DefaultFepValueSlots[kFepValueSlotCount];

// Puts the factory defaults into DefaultFepValueSlots: every slot enabled with value 1.0, except
// slot 6, which is disabled (value 1.0).
void ResetDefaultFepValueSlots();

// Values the status file carries from one run to the next for its own layout: the GUI layout mode
// (read by the panel layout once it exists), four carried bytes, four carried words and the words read
// and ignored, written back as they were read so the file keeps its layout.
struct SessionStatusCarried {
    int32_t guiLayoutMode;
    uint8_t carriedBytes[4];
    int32_t ignoredWords[2];
    uint8_t ignoredByte;
    int32_t ignoredPair[2];
    int32_t carriedWords[4];  // the fourth is 0 when the value slots were reset to their defaults
    int32_t ignoredWord;
};

extern SessionStatusCarried StatusCarried;

// Puts the defaults into StatusCarried: layout mode 2, carried bytes 1, 0, 0, 1, the rest 0.
void ResetSessionStatusCarried();
