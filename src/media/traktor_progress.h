// The progress file that tells Traktor how far the stems of a track it handed over are: "%s.progress"
// beside the track's source. Main thread.
#pragma once

#include <cstdint>

// Writes value (0..100) into the progress file of the source at sourcePath.
// Interim: the Traktor hand-over is not built; nothing is written.
void TraktorWriteProgress(const char16_t* sourcePath, int32_t value);
