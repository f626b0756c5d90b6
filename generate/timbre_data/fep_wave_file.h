// The data generators' (timbre data, sound library) engine set-up and the fep of a rendered WAVE file into
// the current track, waiting for the fep to end. Drains the main queue while it waits.
// Main thread of the generator.
#pragma once

#include <string>

// Sets the engine's globals as the application's start-up leaves them for a file fep (locks, folders,
// instrument and sine tables), with at most three analysis workers and no recognition at the fep's end.
void PrepareEngineForFileFeps();

// Feps wave into the current track; false when the fep could not start.
bool FepWaveIntoCurrentTrack(const std::string& wave);
