// The Traktor progress file beside a track's source, "%s.progress", that tells Traktor how far the stems
// of a track it handed over are. It is shared with Traktor under an exclusive non-blocking lock
// (platform/locked_file.h). The data file Traktor leaves beside it is read by
// app/exports/traktor_data_file.h. Main thread.
#pragma once

#include <cstdint>

// Attempts at the progress file's lock, and the wait between them.
constexpr int32_t kTraktorProgressAttempts = 50;
constexpr int32_t kTraktorProgressRetryMilliseconds = 100;

// Writes value ("%d" and CR LF) into the progress file of the source at sourcePath, emptying it
// under its lock. Up to 50 attempts 100 ms apart; when all fail, "Could not open Traktor progress
// file." is shown the first time in the run and never again.
void TraktorWriteProgress(const char16_t* sourcePath, int32_t value);
