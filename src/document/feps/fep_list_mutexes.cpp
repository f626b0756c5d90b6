// The FepList's two mutexes and the wait for FepListMutex alone. See document/feps/fep_list_mutexes.h.
#include "document/feps/fep_list_mutexes.h"

MutexHandle DocumentsMutex = nullptr;
MutexHandle FepListMutex = nullptr;

void LockFepList() {
    WaitForMutex(&FepListMutex, kWaitForever);
}
