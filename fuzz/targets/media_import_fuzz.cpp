// Fuzz target: a media file (AIFF, AAC, M4A or a movie) converted by the FFmpeg import: every audio
// track into a 16-bit stereo wave file, and the picture of a movie into the muted movie. The file is
// given the extension ".m4a"; FFmpeg finds the format from the bytes.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "media/av_import_media.h"

KORVO_FUZZ_TARGET(media_import) {
    FuzzProcessSetUp();
    const std::u16string path = WriteFuzzInput("input.m4a", data, size);
    const std::u16string output = WriteFuzzInput("output.wav", nullptr, 0);
    char16_t videoPath[kVideoPathUnits] = {};
    AvImportMedia(path.c_str(), output.c_str(), videoPath, -1.0f, -1.0f);
    return 0;
}
