// Calls into the scripting side's Python library. Without an embedded interpreter so far every call
// reports failure (see python_library_calls.h); the calls under the interpreter lock come with the
// scripting host. Main thread.
#include "scripting/python_library_calls.h"

bool CallConvertMp3ToWave(const char16_t* source, const char16_t* output) {
    // Interim: no embedded interpreter yet; the conversion is reported as failed.
    (void)source;
    (void)output;
    return false;
}
