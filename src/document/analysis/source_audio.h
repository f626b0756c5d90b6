// The current source audio of the analysis: the wave format of the audio being analysed and the start
// offset of the analysed part within it. Set on the main thread before an analysis starts (a file's
// format when it is opened for fepping, the capture format when a recording starts); read by the
// analysis set-up and, without a lock, by the workers.
#pragma once

#include "document/wave/wave_format.h"

// Format of the source audio being analysed.
// Only DLBlockBytes and DLOverlapBytes read it; the analysis takes each track's own format
// (DLTrack::sourceFormat), so this keeps its start value, 16-bit PCM mono at 44100 Hz.
extern WaveFormat DLSourceFormat;

// Seconds of the source skipped before the analysed part; 0 when a recording starts.
// Nothing opens a source part-way in (a Fepper's sections are files of their own), so it stays 0.
extern float DLSourceStartOffset;
