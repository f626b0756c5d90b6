// The fepping road's mutexes (see engine_mutexes.h).
#include "engine/fepping/engine_mutexes.h"

MutexHandle WaveFileMutex = nullptr;
MutexHandle InputMutex = nullptr;
MutexHandle WorkerMutex = nullptr;
MutexHandle SectionMutex = nullptr;
MutexHandle LayerCacheMutex = nullptr;

void DLEngineMutexesInit() {
    for (MutexHandle* handle : {&WaveFileMutex, &InputMutex, &WorkerMutex, &SectionMutex, &LayerCacheMutex}) {
        // Handles that already exist are skipped, so a second call is harmless; replacing one
        // would let two threads hold different mutexes for the same data.
        if (*handle == nullptr) CreateRecursiveMutex(handle);
    }
}
