// The progress overlay: one global band with a message and a percentage that long operations
// (opening and fepping audio, saving, rendering, exports) show while they run.
// Interim: nothing is drawn; only ProgressPercent is kept, so callers can be followed. The calls may
// come from any thread.
#pragma once

#include <cstdint>

// The percentage shown, 0..100; -1 while no overlay is up.
extern int32_t ProgressPercent;

// Shows the overlay with message (followed by the localised ellipsis) at 0 percent. The three
// reserved values are ignored; force redraws at once; fepListIndex names the document the work
// belongs to, or -1. Interim: sets ProgressPercent to 0 and shows nothing.
void BeginProgress(const char16_t* message, int32_t reserved1, int32_t reserved2, int32_t reserved3,
                   bool force, int32_t fepListIndex);
// Moves the overlay to percent (held to 0..100; negative keeps the percentage) and optionally changes
// the message. Nothing when no overlay is up. Interim: only ProgressPercent changes.
void SetProgress(int32_t percent, const char16_t* message, bool force);
// Removes the overlay. Interim: ProgressPercent becomes -1.
void EndProgress();
