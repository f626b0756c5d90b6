// The table of fuzz targets the replay program knows: filled at static start-up by the
// KORVO_FUZZ_TARGET registrations of the targets linked into it (fuzz_target.h).
#include "fuzz_target.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Made on first use: registrations run during static start-up, in no fixed order across files.
std::vector<std::pair<const char*, FuzzEntry>>& Targets() {
    static std::vector<std::pair<const char*, FuzzEntry>> targets;
    return targets;
}

}  // namespace

FuzzTargetRegistration::FuzzTargetRegistration(const char* name, FuzzEntry entry) {
    Targets().emplace_back(name, entry);
}

FuzzEntry FindFuzzTarget(const char* name) {
    for (const auto& [targetName, entry] : Targets()) {
        if (std::strcmp(targetName, name) == 0) return entry;
    }
    return nullptr;
}
