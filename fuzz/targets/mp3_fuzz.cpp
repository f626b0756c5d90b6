// Fuzz target: an MP3 file decoded by the MP3 import into a wave file (mpg123, loaded at run time).
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "app/mp3_decode.h"

KORVO_FUZZ_TARGET(mp3) {
    FuzzProcessSetUp();
    const std::u16string path = WriteFuzzInput("input.mp3", data, size);
    const std::u16string output = WriteFuzzInput("output.wav", nullptr, 0);
    Mp3DecodeToWave(path.c_str(), output.c_str(), 0, -1.0f, -1.0f);
    return 0;
}
