// Fuzz target: a localised string table (".strings", "KEY" = "text";) read by our parser.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "platform/strings_file.h"
#include "platform/system_string.h"

KORVO_FUZZ_TARGET(strings) {
    FuzzProcessSetUp();
    const std::u16string path = WriteFuzzInput("input.strings", data, size);
    StringsTable table;
    ReadStringsFile(WideToUtf8(path.c_str()), &table);
    return 0;
}
