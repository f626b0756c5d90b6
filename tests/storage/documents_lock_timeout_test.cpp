// The documents lock: a timed LockDocuments that times out leaves its caller holding exactly the locks
// it held before, while it waits the main thread's held locks are free for the thread it waits on,
// and unlocking gives them back.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "lock_test_threads.h"

namespace {

// Adds nothing to the fixture; it names the suite for the tests below.
class DocumentsLock : public GlobalLocksFixture {};

// Covers the path where LockDocuments gives up the held locks, waits in vain and has to take them
// all back itself, since no UnlockDocuments follows a time-out.
TEST_F(DocumentsLock, TimeOutInsideAScriptCallKeepsEveryHeldLock) {
    EnterScriptCall();
    LockFepList();
    // The edit lock is taken twice on purpose: a mutex counts its holds, and a time-out that took
    // it back just once would leave 1 where the caller still owes two releases.
    WaitForMutex(&EditMutex, kWaitForever);
    WaitForMutex(&EditMutex, kWaitForever);
    WaitForMutex(&RenderCacheMutex, kWaitForever);
    // Another thread must own the documents lock, because a thread that already holds a mutex can
    // take it again without waiting.
    LockHolderThread drawing(&DocumentsMutex);
    ASSERT_EQ(drawing.WaitResult(), 0) << "the other thread could not take the documents lock";

    EXPECT_EQ(LockDocuments(50), kWaitTimeout) << "a held documents lock was reported as taken";

    EXPECT_EQ(HoldCount(&EditMutex), 2) << "the time-out changed how often the edit lock is held";
    EXPECT_EQ(HoldCount(&RenderCacheMutex), 1) << "the time-out lost the render-cache lock";
    EXPECT_EQ(HoldCount(&FepListMutex), 1) << "the time-out lost the FepList lock";
    EXPECT_EQ(HoldCount(&DocumentsMutex), 0) << "the time-out left the documents lock held";
    // A frame records the locks to give back at unlocking. One left after a time-out would never
    // be matched by an unlock.
    EXPECT_EQ(HeldLockStackDepth(), 0u) << "the time-out left a frame on the held-lock stack";
}

// The same time-out without EnterScriptCall, first on the main thread with a wait of 0, which only
// tries the lock, then on a worker that holds nothing.
TEST_F(DocumentsLock, TimeOutInANativeCommandAndOnAWorker) {
    WaitForMutex(&EditMutex, kWaitForever);
    LockHolderThread drawing(&DocumentsMutex);
    EXPECT_EQ(LockDocuments(0), kWaitTimeout) << "a try of a held documents lock succeeded";
    EXPECT_EQ(HoldCount(&EditMutex), 1) << "a time-out outside a command changed the edit lock";

    int32_t workerResult = -1;
    bool workerHoldsDocuments = true;
    std::thread worker([&] {
        workerResult = LockDocuments(30);
        workerHoldsDocuments = MutexHeldByThisThread(&DocumentsMutex);
    });
    // Joining first makes the worker's two results readable here without a lock of their own.
    worker.join();
    EXPECT_EQ(workerResult, kWaitTimeout) << "a worker's timed wait did not time out";
    EXPECT_FALSE(workerHoldsDocuments) << "a worker whose wait timed out holds the documents lock";
    EXPECT_EQ(HeldLockStackDepth(), 0u) << "a worker's wait touched the main thread's held-lock stack";
}

// Two threads want each other's lock: the main thread holds the edit lock and waits for the
// documents lock, while the other holds the documents lock and waits for the edit lock. This ends
// well only if LockDocuments gives the edit lock up before it waits.
TEST_F(DocumentsLock, WaitingGivesTheHeldLocksAwayAndUnlockTakesThemBack) {
    EnterScriptCall();
    WaitForMutex(&EditMutex, kWaitForever);

    std::promise<void> documentsTaken;
    // The other thread's wait for the edit lock has a limit, so if the main thread kept that lock,
    // the wait would run out, the documents lock would be released and the test would fail instead
    // of hanging.
    int32_t editWhileWaiting = -1;
    std::thread fepper([&] {
        WaitForMutex(&DocumentsMutex, kWaitForever);
        documentsTaken.set_value();
        // The main thread gives the edit lock up before it waits for the documents lock.
        editWhileWaiting = WaitForMutex(&EditMutex, 5000);
        // Only a wait that returned 0 took the lock, so only then may it be released.
        if (editWhileWaiting == 0) {
            ReleaseMutex(&EditMutex);
        }
        ReleaseMutex(&DocumentsMutex);
    });
    // Without this wait the main thread could reach the documents lock first and take it at once,
    // and nothing would be tested.
    documentsTaken.get_future().wait();
    EXPECT_EQ(LockDocuments(kWaitForever), 0) << "the documents lock was not taken once it was free";
    fepper.join();
    EXPECT_EQ(editWhileWaiting, 0) << "the main thread kept the edit lock while it waited";
    // The edit lock stays away for as long as the documents are locked; the frame on the stack
    // keeps it for UnlockDocuments to take back.
    EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "the edit lock came back before unlocking";
    EXPECT_EQ(HeldLockStackDepth(), 1u) << "the locked documents left no frame to restore";

    UnlockDocuments();
    EXPECT_EQ(HoldCount(&EditMutex), 1) << "unlocking the documents did not give the edit lock back";
    EXPECT_EQ(HoldCount(&DocumentsMutex), 0) << "unlocking left the documents lock held";
    EXPECT_EQ(HeldLockStackDepth(), 0u) << "unlocking left a frame on the held-lock stack";
}

// The combined call must also give up the edit lock, keep it free while both locks are held and
// take it back at the paired unlock.
TEST_F(DocumentsLock, DocumentsAndFepListTogether) {
    EnterScriptCall();
    WaitForMutex(&EditMutex, kWaitForever);
    LockDocumentsAndFepList();
    EXPECT_EQ(HoldCount(&DocumentsMutex), 1) << "the documents lock was not taken";
    EXPECT_EQ(HoldCount(&FepListMutex), 1) << "the FepList lock was not taken";
    EXPECT_EQ(HoldCount(&EditMutex), 0) << "the edit lock was kept while taking the documents lock";
    // HoldCount speaks for the lock's count here; trying from another thread shows that the lock
    // can really be taken there, with 0 meaning it was.
    EXPECT_EQ(TryFromOtherThread(&EditMutex), 0) << "the edit lock was not free for other threads";
    UnlockDocumentsAndFepList();
    EXPECT_EQ(HoldCount(&DocumentsMutex), 0) << "the documents lock stayed held";
    EXPECT_EQ(HoldCount(&FepListMutex), 0) << "the FepList lock stayed held";
    EXPECT_EQ(HoldCount(&EditMutex), 1) << "the edit lock was not taken back";
}

}  // namespace
