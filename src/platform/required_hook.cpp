// The stop for a hook called before its program installed it (see required_hook.h).
#include "platform/required_hook.h"

#include <cstdio>
#include <cstdlib>

void StopForMissingHook(const char* slot) {
    std::fprintf(stderr, "hook not installed: %s\n", slot);
    std::fflush(stderr);
    std::abort();
}
