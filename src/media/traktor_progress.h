// The Traktor hand-over files beside a track's source: the progress file "%s.progress" that tells
// Traktor how far the stems of a track it handed over are, and the data file "%s.traktor" Traktor
// leaves there naming itself. The progress file is shared with Traktor under an exclusive
// non-blocking lock (storage's locked files, through media/media_export_hooks.h). Main thread.
#pragma once

#include <cstdint>

// Attempts at the progress file's lock, and the wait between them.
constexpr int32_t kTraktorProgressAttempts = 50;
constexpr int32_t kTraktorProgressRetryMilliseconds = 100;

// Writes value ("%d" and CR LF) into the progress file of the source at sourcePath, emptying it
// under its lock. Up to 50 attempts 100 ms apart; when all fail, "Could not open Traktor progress
// file." is shown the first time in the run and never again.
void TraktorWriteProgress(const char16_t* sourcePath, int32_t value);

// Reads the data file of the entry's (a FepList index) source: lines ended by CR LF, "N:" giving the
// workstation's application name (at most 63 characters) and "I:" its desktop-entry id (at most 159),
// any other line ignored; then deletes the data file and writes progress 0. 1 when read; 0 for an
// index outside the FepList or when there is no data file (nothing changes), and 0 after "Could not
// open Traktor data file. ..." when it cannot be opened (the name and id are cleared first).
int32_t TraktorDataRead(int32_t fep);
