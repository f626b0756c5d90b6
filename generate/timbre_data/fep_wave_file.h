// Fepping a rendered WAVE file into the current track and waiting for the fep to end, as the data
// generators (timbre data, sound library) do for each render. Drains the main queue while it waits.
// Main thread of the generator.
#pragma once

#include <string>

// Feps wave into the current track; false when the fep could not start.
bool FepWaveIntoCurrentTrack(const std::string& wave);
