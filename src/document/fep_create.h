// Making a new Fep from an audio file or empty, and making it current. Main thread.
#pragma once

#include <cstdint>

// Creates a Fep and makes it current: from the audio file at path (starting its fepping), or with a
// null path a new empty Fep with a new track. Negative on failure.
// Interim: new Feps are not made here yet; answers -1.
int32_t FepCreate(const char16_t* path, int32_t makeCurrent, int32_t flags, int32_t options);
