// Fuzz target: the instrument list ("Instruments.dat" in the shared folder) read into the instrument
// definitions, as at start-up: names, colours, sizes and each definition's effect lists.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "platform/folders.h"
#include "platform/system_string.h"
#include "recognition/instrument_list_file.h"

KORVO_FUZZ_TARGET(instrument_list) {
    FuzzProcessSetUp();
    char16_t path[kFolderPathCapacity];
    InstrumentListPath(path);
    WriteFuzzFile(WideToUtf8(path), data, size);
    LoadInstrumentList();
    return 0;
}
