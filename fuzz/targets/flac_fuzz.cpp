// Fuzz target: a FLAC stream decoded by the FLAC import into a wave file; a file that starts as an Ogg
// page ("OggS") is read as FLAC in Ogg, any other as native FLAC.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include <cstring>

#include "media/flac_decode.h"

KORVO_FUZZ_TARGET(flac) {
    FuzzProcessSetUp();
    const bool inOgg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    const std::u16string path = WriteFuzzInput(inOgg ? "input.oga" : "input.flac", data, size);
    const std::u16string output = WriteFuzzInput("output.wav", nullptr, 0);
    FlacDecodeToWave(path.c_str(), inOgg ? kFlacInOgg : kFlacNative, output.c_str(), 0);
    return 0;
}
