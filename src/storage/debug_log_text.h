// The text hook of the debug log: internal notes that a developer build might keep (for example a
// table that ran full) all pass through it. The hook shows and records nothing but a count of the texts
// handed in, which diagnostics may read. Any thread.
#pragma once

#include <cstdint>

// Takes a terminated text (null is fine); nothing visible happens.
void DebugLogText(const char* text);
void DebugLogText(const char16_t* text);
// Texts handed to DebugLogText since start-up.
uint64_t DebugLogTextCount();
