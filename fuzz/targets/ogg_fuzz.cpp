// Fuzz target: an Ogg Vorbis file decoded by the Ogg import into a wave file.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "media/ogg_decode.h"

KORVO_FUZZ_TARGET(ogg) {
    FuzzProcessSetUp();
    const std::u16string path = WriteFuzzInput("input.ogg", data, size);
    const std::u16string output = WriteFuzzInput("output.wav", nullptr, 0);
    OggDecodeToWave(path.c_str(), output.c_str(), 0);
    return 0;
}
