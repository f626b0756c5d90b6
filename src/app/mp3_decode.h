// MP3 sources decoded into 16-bit PCM wave files for fepping: through the run-time loaded mpg123
// library, or through the scripting side's converter. The source is fed in 16384-byte blocks and the
// output drained through a 32768-byte block; a time range trims the source by bytes (constant bit
// rate assumed). Relies on media/mpg123_library.h, the file layer, app/recording_commands.h
// (admission of the file), document/progress_overlay.h and the message boxes. Main thread (or the Fepper
// job preparation); blocks its caller.
#pragma once

#include <cstdint>

// Results of Mp3DecodeToWave besides 0.
constexpr int32_t kMp3CannotOpen = -1;       // source or output cannot be opened ("ER_DLOpeningErrOnMac")
constexpr int32_t kMp3DecoderFailed = -2;    // mpg123 failed ("ER_DLOpeningMP3" + its error text)
constexpr int32_t kMp3LibraryMissing = -3;   // the library cannot be bound ("ER_DLOpeningMP3Inst")
constexpr int32_t kMp3OpenDeclined = -4;     // DLOpenAudioFile declined the file (it showed why)
constexpr int32_t kMp3ConverterFailed = -5;  // the scripting side's converter failed

// Decodes the MP3 at source into a wave file at output (46-byte header, 16-bit samples, 1 or 2
// channels). With useConverter the scripting side's converter does the work instead. startSeconds
// and endSeconds trim the source (-1 and -1: the whole file). Returns 0 only for a complete decode;
// otherwise one of the codes above, each shown to the user once (the declined admission excepted).
// A failure part-way leaves the output as far as it was written.
int32_t Mp3DecodeToWave(const char16_t* source, const char16_t* output, int32_t useConverter,
                        float startSeconds, float endSeconds);
