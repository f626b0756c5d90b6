// Fuzz target: the timbre training data file ("idat") read into the timbre store, as at start-up; the
// store is emptied before and after each input.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "recognition/timbre_data_file.h"
#include "recognition/timbre_store.h"

KORVO_FUZZ_TARGET(timbre_data) {
    FuzzProcessSetUp();
    const std::u16string path = WriteFuzzInput("input.idat", data, size);
    TimbreStoreFreeAll();
    ReadTimbreTrainingFile(path.c_str());
    TimbreStoreFreeAll();
    return 0;
}
