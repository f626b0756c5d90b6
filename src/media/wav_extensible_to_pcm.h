// The rewrite of a WAVE_FORMAT_EXTENSIBLE wave file (16-bit PCM as the media import writes it) into
// the plain 46-byte PCM header of the decoders (media/decoded_wave_header.h): "RIFF", "WAVE", an 18-byte
// "fmt " chunk and "data", followed byte for byte by the source from its "data" size field to its end.
// Relies on the file layer (platform/file_layer.h). No state; the thread that calls it.
#pragma once

#include <cstdint>

// Conversion codes of WavExtensibleToPcm.
constexpr int32_t kExtensibleNoRiff = -1;        // no "RIFF" id, or a file that could not be opened or written
constexpr int32_t kExtensibleNoWave = -2;        // no "WAVE" form, or no "fmt " or "data" chunk before the end
constexpr int32_t kExtensibleBadExtension = -3;  // the "fmt " extension size is not 22
constexpr int32_t kExtensibleNotPcm = -4;        // the sub-format is not the PCM sub-format

// Copy blocks of the sample data.
constexpr uint32_t kExtensibleCopyBlockBytes = 0x100000;

// Rewrites the extensible wave file at sourcePath into targetPath: chunks before "fmt " and between
// "fmt " and "data" are left out; format tag 1, the copied channels, rate, byte rate, block align and
// bits, extension size 0; the "data" size field and everything after it are copied unchanged in 1 MB
// blocks; the RIFF size is patched to the target's length - 8. Both files go through the file layer
// unbuffered; a failed open is shown by the file layer. Returns 0 and deletes the source on success.
// On failure returns one of the codes above, keeps the source and removes the partly written target.
int32_t WavExtensibleToPcm(const char16_t* sourcePath, const char16_t* targetPath);
