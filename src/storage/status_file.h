// The status file "Quendal.status" in the shared folder: the application's working state carried from
// one run to the next: the default value slots that every new Fep and FepCut copies (declared with the
// slots, document/feps/fep_value_slots.h) and the values the file carries for its own layout
// (storage/session_status.h reads and writes them). The Feps folder setting it will also carry lives
// with the folder getters that read it (platform/folders.h).
// Main thread (the options and the status-file reader change them; readers on any thread only read).
#pragma once

#include <cstdint>

#include "document/feps/fep_value_slots.h"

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
