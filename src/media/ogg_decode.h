// Ogg Vorbis sources decoded into 16-bit PCM wave files for fepping, 4096 bytes at a time. A source
// whose path holds characters outside Latin-1 is decoded from a temporary copy in the system temporary
// folder, which is removed afterwards. Relies on libvorbisfile, media/codec_temp_files.h, the file
// layer, document/progress_overlay.h and the message boxes. Main thread (or the Fepper job preparation).
#pragma once

#include <cstdint>

// Decodes the Ogg Vorbis stream at source into a wave file at output (46-byte header, 16-bit signed
// samples, the stream's channels and rate). unusedFlag is not used. 0 after a complete decode; -1
// when the source or output cannot be opened, or the negative result of a failing read, each after
// "ER_DLOpeningErrOnMac". A failure part-way leaves the output as written.
int32_t OggDecodeToWave(const char16_t* source, const char16_t* output, int32_t unusedFlag);
