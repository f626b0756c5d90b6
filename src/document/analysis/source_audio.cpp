// The current source audio of the analysis (see source_audio.h).
#include "document/analysis/source_audio.h"

WaveFormat DLSourceFormat = {kWaveFormatPcm, 1, 44100, 88200, 2, 16, 0, 0};
float DLSourceStartOffset = 0.0f;
