// FLAC sources (native or in an Ogg container) decoded into PCM wave files of the stream's own width
// (rounded up to whole bytes), mono or stereo, for fepping. A source whose path holds characters
// outside Latin-1 is decoded from a temporary copy in the system temporary folder, which is removed
// afterwards. Relies on libFLAC, media/codec_temp_files.h, the file layer, document/progress_overlay.h and
// the message boxes. Main thread (or the Fepper job preparation); blocks its caller.
#pragma once

#include <cstdint>

// Containers of FlacDecodeToWave.
constexpr int32_t kFlacNative = 0;
constexpr int32_t kFlacInOgg = 1;

// Decodes the FLAC stream at source into a wave file at output (46-byte header, then the samples
// interleaved little-endian; 8-bit samples unsigned). Streams without a total-sample count in their
// STREAMINFO, or with more than 2 channels, are refused. unusedFlag is not used. 0 after a complete
// decode, else -1 after "ER_DLOpeningErrOnMac"; a failure part-way leaves the output as written.
int32_t FlacDecodeToWave(const char16_t* source, int32_t container, const char16_t* output, int32_t unusedFlag);
