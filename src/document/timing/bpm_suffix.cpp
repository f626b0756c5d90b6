// The tempo suffix of a name (see bpm_suffix.h).
#include "document/timing/bpm_suffix.h"

#include <cstring>

const char* FindBPMSuffix(const char* text) {
    if (text == nullptr) return nullptr;
    return std::strstr(text, " BPM");
}
