// The held-lock stack: inside a FepScript call the main thread gives up every global lock it holds,
// however often it holds each, and takes exactly those holds back; in a native command, on other
// threads and beyond eight frames nothing moves; locks come back in the lock order.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "lock_test_threads.h"
#include "platform/task.h"

namespace {

class HeldLockStack : public GlobalLocksFixture {
protected:
    // The main thread holds DocumentsMutex once, FepListMutex three times, EditMutex twice and
    // RenderCacheMutex once, taken in the lock order.
    void HoldEverything() {
        WaitForMutex(&DocumentsMutex, kWaitForever);
        for (int hold = 0; hold < 3; ++hold) {
            WaitForMutex(&FepListMutex, kWaitForever);
        }
        WaitForMutex(&EditMutex, kWaitForever);
        WaitForMutex(&EditMutex, kWaitForever);
        WaitForMutex(&RenderCacheMutex, kWaitForever);
    }
};

TEST_F(HeldLockStack, InsideAScriptCallEveryHoldIsReleasedAndRestored) {
    EnterScriptCall();
    HoldEverything();
    ReleaseHeldLocks();
    EXPECT_EQ(HeldLockStackDepth(), 1u) << "the release pushed no frame";
    for (MutexHandle* handle : {&EditMutex, &RenderCacheMutex, &DocumentsMutex, &FepListMutex}) {
        EXPECT_EQ(TryFromOtherThread(handle), 0) << "a lock stayed held after the release";
    }
    RestoreHeldLocks();
    EXPECT_EQ(HeldLockStackDepth(), 0u) << "the restore left its frame";
    EXPECT_EQ(HoldCount(&EditMutex), 2) << "the edit lock was not held as often as before";
    EXPECT_EQ(HoldCount(&RenderCacheMutex), 1) << "the render-cache lock was not taken back";
    EXPECT_EQ(HoldCount(&DocumentsMutex), 1) << "the documents lock was not taken back";
    EXPECT_EQ(HoldCount(&FepListMutex), 3) << "the FepList lock was not held as often as before";
}

TEST_F(HeldLockStack, InANativeCommandAndOnOtherThreadsNothingMoves) {
    HoldEverything();
    ReleaseHeldLocks();
    EXPECT_EQ(HeldLockStackDepth(), 0u) << "a release in a native command pushed a frame";
    EXPECT_EQ(HoldCount(&EditMutex), 2) << "a release in a native command let go of the edit lock";
    RestoreHeldLocks();
    EXPECT_EQ(HoldCount(&FepListMutex), 3) << "a restore in a native command took a lock again";

}

TEST_F(HeldLockStack, AWorkerInsideTheMainThreadsScriptCallKeepsItsLocks) {
    EnterScriptCall();
    int32_t workerHolds = -1;
    std::thread worker([&] {
        WaitForMutex(&EditMutex, kWaitForever);
        ReleaseHeldLocks();
        workerHolds = HoldCount(&EditMutex);
        RestoreHeldLocks();
        ReleaseAll(&EditMutex);
    });
    worker.join();
    EXPECT_EQ(workerHolds, 1) << "a worker's release let go of the edit lock it holds";
    EXPECT_EQ(HeldLockStackDepth(), 0u) << "a worker's release pushed a frame on the main thread's stack";
}

TEST_F(HeldLockStack, NinthNestedLockOfTheDocumentsTakesNothingBackTooEarly) {
    EnterScriptCall();
    WaitForMutex(&EditMutex, kWaitForever);
    for (int level = 0; level < 9; ++level) {
        ASSERT_EQ(LockDocuments(kWaitForever), 0) << "nested documents lock " << level << " failed";
    }
    EXPECT_EQ(HeldLockStackDepth(), kHeldLockStackDepth) << "the stack did not stop at eight frames";
    EXPECT_EQ(HoldCount(&DocumentsMutex), 2) << "the ninth lock found the eighth's hold released";

    UnlockDocuments();  // the ninth: its release moved nothing, so its restore takes nothing back
    EXPECT_EQ(HoldCount(&DocumentsMutex), 1) << "the ninth unlock took back a hold of an outer level";
    for (int level = 8; level > 0; --level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(HeldLockStackDepth(), static_cast<uint32_t>(level)) << "a frame was restored out of turn";
        EXPECT_EQ(HoldCount(&DocumentsMutex), 1) << "the documents lock was not held exactly once";
        UnlockDocuments();
    }
    EXPECT_EQ(HoldCount(&DocumentsMutex), 0) << "the documents lock stayed held after the last unlock";
    EXPECT_EQ(HoldCount(&EditMutex), 1) << "the edit lock did not come back after the outermost unlock";
}

TEST_F(HeldLockStack, LocksComeBackInTheLockOrder) {
    EnterScriptCall();
    WaitForMutex(&DocumentsMutex, kWaitForever);
    WaitForMutex(&FepListMutex, kWaitForever);
    ReleaseHeldLocks();

    // A worker takes the documents lock and then the FepList lock, as the lock order allows. The
    // main thread, restoring, must wait for the documents lock before it takes the FepList lock,
    // or each would hold what the other waits for.
    std::promise<void> documentsTaken;
    int32_t fepListResult = -1;
    std::thread worker([&] {
        WaitForMutex(&DocumentsMutex, kWaitForever);
        documentsTaken.set_value();
        SleepMs(100);  // the main thread is in its restore by now
        fepListResult = WaitForMutex(&FepListMutex, 2000);
        if (fepListResult == 0) {
            ReleaseMutex(&FepListMutex);
        }
        ReleaseMutex(&DocumentsMutex);
    });
    documentsTaken.get_future().wait();
    RestoreHeldLocks();
    worker.join();
    EXPECT_EQ(fepListResult, 0) << "the restore took the FepList lock before the documents lock";
    EXPECT_EQ(HoldCount(&DocumentsMutex), 1) << "the documents lock was not taken back";
    EXPECT_EQ(HoldCount(&FepListMutex), 1) << "the FepList lock was not taken back";
}

}  // namespace
