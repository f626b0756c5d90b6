// The group id counter (see group_ids.h). The mutex is created once under std::call_once because the
// first worker to need an id may be any of them.
#include "engine/analysis/group_ids.h"

#include <mutex>

MutexHandle GroupIdMutex = nullptr;
int32_t DLGroupIdCounter = 1;

namespace {

std::once_flag groupIdMutexMade;

}  // namespace

int32_t DLTakeGroupId() {
    std::call_once(groupIdMutexMade, [] {
        if (GroupIdMutex == nullptr) CreateRecursiveMutex(&GroupIdMutex);
    });
    MutexGuard guard(&GroupIdMutex);
    return DLGroupIdCounter++;
}
