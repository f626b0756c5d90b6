// Fuzz target: a WAVE file opened by the wave reader (chunks, format block, data and fact fields) and,
// when it opens, its samples rewritten as 16-bit PCM, as the fepping input does for other widths.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "document/wave/wave_reader.h"
#include "document/wave/wave_to_pcm16.h"

KORVO_FUZZ_TARGET(wave) {
    FuzzProcessSetUp();
    const std::u16string path = WriteFuzzInput("input.wav", data, size);
    const std::u16string output = WriteFuzzInput("output.wav", nullptr, 0);
    DLWaveReader reader{};
    if (DLWaveReaderOpen(&reader, path.c_str(), 0) == 0) WavWriteFromStream(&reader, output.c_str());
    DLWaveReaderClose(&reader);
    return 0;
}
