// The edit mutex while the end-of-playback listener runs: through the transport's wait refusal, which
// the test program's start-up installs as it does for the application, threads other than the main
// task are refused new waits on it and their unmatched releases are skipped, but a thread that really
// holds it can always let go; the main task and every other mutex are unaffected.
#include <gtest/gtest.h>

#include "audio_io/playback/transport_state.h"
#include "document/selection/edit_lock.h"
#include "platform/mutex.h"
#include "platform/mutex_holder_thread.h"
#include "platform/task.h"

namespace {

// Puts a fresh mutex in EditMutex and raises the listener flag only where a test asks.
class EditMutexDuringPlaybackStop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IsMainTask()) << "the tests must run on the main task";
        savedEditMutex = EditMutex;
        EditMutex = nullptr;
        CreateRecursiveMutex(&EditMutex);
        CreateRecursiveMutex(&otherMutex);
    }
    void TearDown() override {
        PlaybackListenerFlag = 0;
        DestroyMutex(&EditMutex);
        DestroyMutex(&otherMutex);
        EditMutex = savedEditMutex;
    }
    MutexHandle savedEditMutex = nullptr;
    MutexHandle otherMutex = nullptr;  // stands for FepListMutex
};

}  // namespace

TEST_F(EditMutexDuringPlaybackStop, WorkerWaitIsRefusedEvenWhenFree) {
    PlaybackListenerFlag = 1;
    int32_t workerWait = -1;
    int32_t workerRelease = -1;
    RunOnOtherThread([&] {
        workerWait = WaitForMutex(&EditMutex, kWaitForever);
        workerRelease = ReleaseMutex(&EditMutex);
    });
    EXPECT_EQ(workerWait, kWaitTimeout) << "a worker got the edit mutex while playback was being stopped";
    EXPECT_EQ(workerRelease, 0) << "the worker's release matching a refused wait was not skipped";
    PlaybackListenerFlag = 0;
    EXPECT_EQ(OtherThreadTry(&EditMutex), 0) << "the refused wait or skipped release left the edit mutex held";
}

TEST_F(EditMutexDuringPlaybackStop, WorkerReleaseWithoutHoldLeavesMainTasksHold) {
    ASSERT_EQ(WaitForMutex(&EditMutex, 0), 0);
    PlaybackListenerFlag = 1;
    int32_t workerRelease = -1;
    RunOnOtherThread([&] { workerRelease = ReleaseMutex(&EditMutex); });
    EXPECT_EQ(workerRelease, 0) << "a worker's release changed an edit mutex it did not hold";
    PlaybackListenerFlag = 0;
    EXPECT_EQ(OtherThreadTry(&EditMutex), kWaitTimeout) << "the main task lost its hold of the edit mutex";
    EXPECT_EQ(ReleaseMutex(&EditMutex), 1);
}

TEST_F(EditMutexDuringPlaybackStop, MainTaskAndOtherMutexesAreUnaffected) {
    PlaybackListenerFlag = 1;
    EXPECT_EQ(WaitForMutex(&EditMutex, 0), 0) << "the main task was refused the edit mutex";
    EXPECT_EQ(ReleaseMutex(&EditMutex), 1) << "the main task's release of the edit mutex was skipped";
    int32_t workerWait = -1;
    int32_t workerRelease = -1;
    RunOnOtherThread([&] {
        workerWait = WaitForMutex(&otherMutex, 0);
        workerRelease = ReleaseMutex(&otherMutex);
    });
    EXPECT_EQ(workerWait, 0) << "a worker was refused a mutex other than the edit mutex";
    EXPECT_EQ(workerRelease, 1) << "a worker's release of another mutex was skipped";
}

TEST_F(EditMutexDuringPlaybackStop, WorkerThatHoldsTheEditMutexCanStillRelease) {
    // The worker took the edit mutex twice before playback stopped; while the listener runs it
    // tries once more (refused) and then releases three times, once per wait it made.
    int32_t refusedWait = -1;
    int32_t releases[3] = {-1, -1, -1};
    RunOnOtherThread([&] {
        ASSERT_EQ(WaitForMutex(&EditMutex, 0), 0);
        ASSERT_EQ(WaitForMutex(&EditMutex, 0), 0);
        PlaybackListenerFlag = 1;
        refusedWait = WaitForMutex(&EditMutex, 0);
        for (int32_t& result : releases) {
            result = ReleaseMutex(&EditMutex);
        }
    });
    EXPECT_EQ(refusedWait, kWaitTimeout) << "the listener rule did not refuse the worker's new wait";
    EXPECT_EQ(releases[0], 1) << "the worker's release of a real hold was skipped";
    EXPECT_EQ(releases[1], 1) << "the worker's release of its second hold was skipped";
    EXPECT_EQ(releases[2], 0) << "the release matching the refused wait was not skipped";
    PlaybackListenerFlag = 0;
    EXPECT_EQ(OtherThreadTry(&EditMutex), 0) << "the edit mutex stayed held after its holder let go";
}

TEST_F(EditMutexDuringPlaybackStop, GuardDoesNotReleaseARefusedWait) {
    ASSERT_EQ(WaitForMutex(&EditMutex, 0), 0);
    PlaybackListenerFlag = 1;
    bool isHeld = true;
    RunOnOtherThread([&] {
        MutexGuard guard(&EditMutex, 0);
        isHeld = guard.IsHeld();
    });
    EXPECT_FALSE(isHeld) << "a guard reported a refused wait as held";
    PlaybackListenerFlag = 0;
    EXPECT_EQ(OtherThreadTry(&EditMutex), kWaitTimeout) << "a guard's exit changed the main task's hold";
    EXPECT_EQ(ReleaseMutex(&EditMutex), 1);
}
