// Small wave-file functions of the fepping road that callers also use before they start a fep: the
// retrying open, the check whether a file can be fepped, its duration, the PCM format of a device
// format code, the analysed channel count, and recording the source format in the current track.
// Relies on document/wave/wave_reader.h. No locks of their own (callers hold WaveFileMutex where the file may
// be written meanwhile); any thread unless noted.
#pragma once

#include <cstdint>

#include "document/wave/wave_reader.h"

// Tries DLWaveReaderOpen; after a failure waits 10 ms and tries again until timeOut seconds have
// passed since the first try (0: one try and one 10 ms pause). The last result code (0 = opened).
int32_t DLWaveReaderOpenRetry(DLWaveReader* reader, const char16_t* path, uint32_t mode, float timeOut);

// True when the file can be fepped: it opens, has a bit depth, at most 16 channels and format tag 1, 3
// or 0xFFFE. With report set a failure shows "ER_DLwaveunsupported", "ER_DLchannelerror" or
// "ER_DLformaterror" (main thread only). The reader is closed on every path.
bool DLCheckWaveFile(const char16_t* path, bool report);

// Sample frames / sample rate of the file; 0 when it cannot be opened or has no rate.
float DLWaveFileDuration(const char16_t* path);

// True when the wave file holds fewer whole frames than its "data" chunk's size field claims (a file cut
// short in a copy or a download): the reader keeps the frames that are there. A size field of 0 or
// 0xFFFFFFFF (a stream whose writer never learnt its length) claims nothing. False when the file cannot
// be opened as a wave file.
bool DLWaveFileIsCutShort(const char16_t* path);

// Fills a PCM format (tag 1) for a device format code 0..19: the rate by code / 4 (48000, 44100,
// 22050, 11025, 8000 Hz; 5 or more leaves the rate as it was), code % 4 the width and channels
// (8-bit mono, 16-bit mono, 8-bit stereo, 16-bit stereo).
void DLWaveFormatFromCode(int32_t code, WaveFormat* format);

// The analysed channel count for a source: 1 for one channel or while "QD Fepper Downmix to Mono" is
// on, otherwise min(3, channels + 1) (the mix, the first and the second channel).
uint32_t DLAnalysedChannelsFor(uint16_t channels, bool downmixToMono);

// Copies the source format of DLSourceWave into the current track's source format (tag, channels,
// rate, bytes per second, block align, bits and the four bytes after them), then makes the track's
// block align 2, bits 16 and bytes per second rate x 2. Returns true. Main thread, no fep running.
bool DLTrackSetSourceFormat();
