// A temporary timbre store: a TimbreStore over group and description tables of its own (128 groups,
// 1,024 descriptions), used by one operation that teaches and matches without touching the global
// store, and freed with all its groups (and their note copies) and descriptions when it goes out of
// scope. Relies on recognition/timbre_store.h. Main thread.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "recognition/timbre_store.h"

constexpr uint32_t kTemporaryTimbreGroups = 128;
constexpr uint32_t kTemporaryTimbreDescriptions = 1024;

struct TemporaryTimbreStore {
    std::vector<TimbreGroup*> groups = std::vector<TimbreGroup*>(kTemporaryTimbreGroups, nullptr);
    std::vector<TimbreDescription*> descriptions =
        std::vector<TimbreDescription*>(kTemporaryTimbreDescriptions, nullptr);
    TimbreStore view{groups.data(), 0, kTemporaryTimbreGroups, descriptions.data(), 0, kTemporaryTimbreDescriptions,
                     nullptr};

    TemporaryTimbreStore() = default;
    TemporaryTimbreStore(const TemporaryTimbreStore&) = delete;
    TemporaryTimbreStore& operator=(const TemporaryTimbreStore&) = delete;
    ~TemporaryTimbreStore() {
        for (TimbreGroup* group : groups) {
            TimbreGroupFreeNote(group);
            std::free(group);
        }
        for (TimbreDescription* description : descriptions) std::free(description);
    }
};
