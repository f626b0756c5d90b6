// The status hook of the debug log: long operations announce what they are doing through it, with a
// channel and a level. The hook records nothing; it is kept so that every announcement passes one
// place. Any thread.
#pragma once

#include <cstdint>

// Takes a status text (terminated, may be empty or null) for a channel and level; does nothing.
void DebugLogStatus(int32_t channel, int32_t level, const char16_t* text);
