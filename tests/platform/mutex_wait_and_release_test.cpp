// Timed waits, recursion and release results of the platform mutexes, seen from two threads: a
// holder thread keeps the mutex while the test thread tries it with the time-outs callers use.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/mutex.h"
#include "platform/mutex_holder_thread.h"

namespace {

// Checks the answers of the mutex calls: a wait gives 0 when it got the mutex and kWaitTimeout
// when it did not, a release gives 1 when it gave up a hold and 0 when there was none. The fixture
// makes a new recursive mutex for each test. Contention has to come from a second thread, through
// MutexHolder or OtherThreadTry, because a try on the owning thread just re-enters. Handles are
// passed by address, since a first wait can create the mutex and DestroyMutex sets the handle back
// to null.
class MutexWaitAndRelease : public testing::Test {
protected:
    void SetUp() override { CreateRecursiveMutex(&mutex); }
    void TearDown() override { DestroyMutex(&mutex); }
    MutexHandle mutex = nullptr;
};

}  // namespace

TEST_F(MutexWaitAndRelease, ZeroTimeOutTriesOnceAgainstAnotherHolder) {
    {
        // The constructor returns only after the holder's wait has been answered, so the mutex is
        // already taken when the tries below begin.
        MutexHolder holder(&mutex);
        ASSERT_EQ(holder.WaitResult(), 0) << "the holder thread could not take a free mutex";
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForMutex(&mutex, 0), kWaitTimeout) << "a zero time-out got a mutex another thread holds";
        // A negative time-out must act like zero. If it meant a wait for ever the test would hang,
        // as the holder lets go only in Finish() below.
        EXPECT_EQ(WaitForMutex(&mutex, -5), kWaitTimeout) << "a negative time-out got a held mutex";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
            << "a zero time-out wait did not return at once";
        // The holder's destructor calls Finish() again; by then the thread is joined, so that call
        // does nothing more.
        EXPECT_EQ(holder.Finish(), 1) << "the holder's release did not report success";
    }
    EXPECT_EQ(WaitForMutex(&mutex, 0), 0) << "a zero time-out wait failed on a free mutex";
    EXPECT_EQ(WaitForMutex(&mutex, 0), 0) << "a zero time-out wait failed on a mutex the caller holds";
    EXPECT_EQ(ReleaseMutex(&mutex), 1);
    EXPECT_EQ(ReleaseMutex(&mutex), 1);
}

TEST_F(MutexWaitAndRelease, TimedWaitGivesUpOnlyAfterItsTimeOut) {
    // Nobody calls Finish() before the end of the scope, so the wait below can end only through
    // its time-out.
    MutexHolder holder(&mutex);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForMutex(&mutex, 60), kWaitTimeout) << "a timed wait got a mutex that stayed held";
    // The wait counts whole ticks of the millisecond clock, so the first tick may come just after start.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(59))
        << "a timed wait gave up before its time-out";
}

TEST_F(MutexWaitAndRelease, TimedWaitGetsTheMutexWhenTheHolderLetsGo) {
    // 0x7ffffffe is an ordinary (polling) time-out, so it must notice a release and answer 0.
    MutexHolder holder(&mutex);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        holder.Finish();
    });
    // 0x7ffffffe ms is almost 25 days, so in practice only the release after about 50 ms can end
    // this wait.
    EXPECT_EQ(WaitForMutex(&mutex, 0x7ffffffe), 0) << "a long timed wait did not get the mutex once it was freed";
    // Must come before the end of the scope: the holder's destructor also calls Finish(), and the
    // two calls must not overlap.
    releaser.join();
    EXPECT_EQ(ReleaseMutex(&mutex), 1);
}

TEST_F(MutexWaitAndRelease, ForeverWaitBlocksUntilTheHolderReleases) {
    std::atomic<bool> isReleased{false};
    MutexHolder holder(&mutex);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set before Finish(), so a wait that returns while this is still false got the mutex
        // before the holder was asked to let go.
        isReleased = true;
        holder.Finish();
    });
    EXPECT_EQ(WaitForMutex(&mutex, kWaitForever), 0) << "a wait for ever did not end with the mutex held";
    EXPECT_TRUE(isReleased) << "a wait for ever returned while another thread still held the mutex";
    releaser.join();
    EXPECT_EQ(ReleaseMutex(&mutex), 1);
}

TEST_F(MutexWaitAndRelease, EachHoldNeedsItsOwnRelease) {
    ASSERT_EQ(WaitForMutex(&mutex, kWaitForever), 0);
    ASSERT_EQ(WaitForMutex(&mutex, 0), 0) << "re-entering a held mutex failed";
    EXPECT_EQ(ReleaseMutex(&mutex), 1);
    // Two holds less one release leaves one, so the other thread is still kept out.
    EXPECT_EQ(OtherThreadTry(&mutex), kWaitTimeout) << "one release freed a mutex that was held twice";
    EXPECT_EQ(ReleaseMutex(&mutex), 1);
    EXPECT_EQ(OtherThreadTry(&mutex), 0) << "the second release did not free the mutex";
    EXPECT_EQ(ReleaseMutex(&mutex), 0) << "releasing a mutex no longer held reported success";
}

TEST_F(MutexWaitAndRelease, ReleaseByAThreadThatDoesNotHoldItFails) {
    ASSERT_EQ(WaitForMutex(&mutex, 0), 0);
    // -1 is neither answer of ReleaseMutex, so the 0 expected below must come from the other
    // thread's call.
    int32_t foreignRelease = -1;
    RunOnOtherThread([&] { foreignRelease = ReleaseMutex(&mutex); });
    EXPECT_EQ(foreignRelease, 0) << "a thread released a mutex it did not hold";
    EXPECT_EQ(OtherThreadTry(&mutex), kWaitTimeout) << "a foreign release freed the holder's mutex";
    EXPECT_EQ(ReleaseMutex(&mutex), 1);
}

TEST(MutexHandleLifecycle, FirstWaitCreatesTheMutexInPlace) {
    // No CreateRecursiveMutex here: the wait has to make the mutex and store it in this variable.
    MutexHandle handle = nullptr;
    EXPECT_EQ(WaitForMutex(&handle, 0), 0) << "a first wait on a null handle did not lock";
    EXPECT_NE(handle, nullptr) << "a first wait left the handle null";
    EXPECT_EQ(OtherThreadTry(&handle), kWaitTimeout) << "the mutex made by the first wait was not held";
    EXPECT_EQ(ReleaseMutex(&handle), 1);
    EXPECT_EQ(DestroyMutex(&handle), 0) << "destroying a free mutex failed";
    EXPECT_EQ(handle, nullptr) << "DestroyMutex left the handle set";
}

TEST(MutexHandleLifecycle, NullHandlesAnswerZero) {
    MutexHandle handle = nullptr;
    EXPECT_EQ(ReleaseMutex(&handle), 0) << "releasing a null handle reported success";
    EXPECT_EQ(DestroyMutex(&handle), 0) << "destroying a null handle reported a failure";
    EXPECT_EQ(ReleaseMutex(nullptr), 0);
    // Differs from a null handle, which a wait fills in: with no variable there is nowhere to keep
    // a mutex, so the answer must not look like a hold.
    EXPECT_EQ(WaitForMutex(nullptr, 0), kWaitTimeout) << "a wait without a handle variable reported a hold";
}
