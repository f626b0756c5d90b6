// The shared region id counter (see region_ids.h) and its mutex. Any worker thread.
#include "engine/segmentation/region_ids.h"

uint32_t DLRegionIdCounter = 0;
MutexHandle DLRegionIdMutex = nullptr;

void DLRegionIdMutexInit() {
    if (DLRegionIdMutex == nullptr) CreateRecursiveMutex(&DLRegionIdMutex);
}

uint32_t DLRegionNewId() {
    MutexGuard guard(&DLRegionIdMutex);
    return ++DLRegionIdCounter;
}
