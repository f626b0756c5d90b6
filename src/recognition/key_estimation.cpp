// The key of a track at its start and at its end (see key_estimation.h).
// Main thread.
#include "recognition/key_estimation.h"

void DLEstimateStartEndKey(int32_t /*track*/, uint16_t* startKey, uint16_t* endKey) {
    if (startKey != nullptr) startKey[0] = startKey[1] = 0;
    if (endKey != nullptr) endKey[0] = endKey[1] = 0;
}
