// The audio that old project files embed in a track body: the track's "fw" wave file after the
// audio-track byte, and "sk" and "ssk" blocks after the second audio marker (8-bit blocks expanded to
// 16 bits on the way). The bytes are copied into the track's temporary files in the shared folder
// (document/tracks/track_temp_files.h) in 1 MiB pieces. This program never writes embedded audio.
// The file belongs to the calling thread.
#pragma once

#include <cstdint>
#include <cstdio>

// After the audio-track byte: an i32 byte count and that many bytes of the track's "fw" file. With
// copy false (the track's flags have bit 2 set) nothing is copied and reading goes on after the count.
// Returns 1, or 0 when a copy fails.
int32_t ReadEmbeddedWaveBlock(FILE* file, uint32_t track, bool copy);

// After a second audio marker other than 255: with bit 7 of flagsWord only an "ssk" block, else an
// "sk" block and then an "ssk" block; bit 8 says the blocks hold 8-bit audio. copySk false (bit 2 of the
// track's flags set) leaves an unexpanded "sk" block uncopied. Returns 1, or 0 when a copy fails.
int32_t ReadEmbeddedSampleBlocks(FILE* file, uint32_t track, int32_t flagsWord, bool copySk);
