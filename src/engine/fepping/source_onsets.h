// The onsets of a file fep: the fep range of the read wave heard through the onset detector
// (engine/analysis/onset_detection.h) and left in AnalysisOnsetList for the new-note passes, which split
// new notes there instead of looking for re-attacks. Runs on the fepping task; reads the file under
// WaveFileMutex and writes the list under the edit lock.
#pragma once

#include <cstdint>

// Detects the onsets of the samples [start, end) of FeppingReadPath (its mix of all channels, as
// DLReadChannelBlock gives channel 0) and replaces AnalysisOnsetList with them, in track seconds (the
// range's first sample at AnalysisStartFrame). The list is left empty when the file cannot be read.
void DLDetectSourceOnsets(uint32_t start, uint32_t end);

// Empties AnalysisOnsetList under the edit lock: a fep that detects none (a capture) must not split
// its notes at another recording's onsets.
void DLClearSourceOnsets();
