// The lock order: a thread may take ranked locks only from the outermost down (one total order over
// every rank), may always re-enter a lock it holds, and (unless it is the main task) takes the
// documents mutex only with no ranked lock held. Debug builds stop the program on a wait that breaks
// the order. The locks here are local, given the ranks of the table.
#include <gtest/gtest.h>

#include "platform/mutex.h"
#include "platform/mutex_holder_thread.h"
#include "platform/task.h"

namespace {

// One mutex per rank of the table, plus one outside it.
class MutexLockOrder : public testing::Test {
protected:
    // Pairs locks[i] with kRanks[i], which Lock() relies on. The ranks are set before any test
    // waits on a lock.
    void SetUp() override {
        for (int i = 0; i < kLockCount; ++i) {
            SetMutexRank(&locks[i], kRanks[i]);
        }
    }
    // Destroys every lock, also those the test never waited on; DestroyMutex accepts a handle that
    // is still null.
    void TearDown() override {
        for (MutexHandle& lock : locks) {
            DestroyMutex(&lock);
        }
    }
    // Returns the address of the handle, as the mutex calls expect. kLockRankNone is looked up
    // like any other rank and gives the unranked last lock; a rank outside the table gives
    // nullptr.
    MutexHandle* Lock(int32_t rank) {
        for (int i = 0; i < kLockCount; ++i) {
            if (kRanks[i] == rank) {
                return &locks[i];
            }
        }
        return nullptr;
    }

    // Must match the number of ranks listed: a larger count would compile and fill the rest of
    // kRanks with 0.
    static constexpr int kLockCount = 9;
    static constexpr int32_t kRanks[kLockCount] = {
        kLockRankDocuments, kLockRankFepList, kLockRankSliceStore, kLockRankEdit, kLockRankRenderCache,
        kLockRankNoteImageCache, kLockRankSelection, kLockRankMouseState, kLockRankNone};
    MutexHandle locks[kLockCount] = {};
};

struct OrderRow {
    const char* name;
    int32_t held[2];  // kLockRankNone entries are not taken
    // Only asked about, never taken, so a row can describe a forbidden step without stopping a
    // debug build.
    int32_t next;
    bool onMainTask;
    bool isAllowed;
};

// In "a later rank between two held" the edit lock comes after the slice store but before the note
// images. It is refused because of the second lock held, so comparing with the first one alone
// would not be enough.
const OrderRow kOrderRows[] = {
    {"edit lock then render cache", {kLockRankEdit, kLockRankNone}, kLockRankRenderCache, true, true},
    {"render cache then edit lock", {kLockRankRenderCache, kLockRankNone}, kLockRankEdit, true, false},
    {"slice store, edit lock, note images", {kLockRankSliceStore, kLockRankEdit}, kLockRankNoteImageCache, true, true},
    {"note images then slice store", {kLockRankNoteImageCache, kLockRankNone}, kLockRankSliceStore, true, false},
    {"edit lock then selection", {kLockRankEdit, kLockRankNone}, kLockRankSelection, true, true},
    {"selection then edit lock", {kLockRankSelection, kLockRankNone}, kLockRankEdit, true, false},
    {"FepList then slice store", {kLockRankFepList, kLockRankNone}, kLockRankSliceStore, false, true},
    {"slice store then FepList", {kLockRankSliceStore, kLockRankNone}, kLockRankFepList, false, false},
    {"skipping ranks: FepList then mouse state", {kLockRankFepList, kLockRankNone}, kLockRankMouseState, true, true},
    {"a later rank between two held", {kLockRankSliceStore, kLockRankNoteImageCache}, kLockRankEdit, true, false},
    {"re-entering the render cache", {kLockRankEdit, kLockRankRenderCache}, kLockRankRenderCache, true, true},
    {"documents then FepList", {kLockRankDocuments, kLockRankNone}, kLockRankFepList, true, true},
    {"FepList then documents", {kLockRankFepList, kLockRankNone}, kLockRankDocuments, true, false},
    {"main task: edit lock then documents", {kLockRankEdit, kLockRankNone}, kLockRankDocuments, true, false},
    {"worker: edit lock then documents", {kLockRankEdit, kLockRankNone}, kLockRankDocuments, false, false},
    {"worker: documents with nothing held", {kLockRankNone, kLockRankNone}, kLockRankDocuments, false, true},
    {"unranked lock under the FepList", {kLockRankFepList, kLockRankNone}, kLockRankNone, true, true},
};

}  // namespace

TEST_F(MutexLockOrder, AllowsOnlyTheTablesOrder) {
    for (const OrderRow& row : kOrderRows) {
        SCOPED_TRACE(row.name);
        // Starts as the wrong answer, so a row whose check returns early fails instead of passing
        // by accident.
        bool isAllowed = !row.isAllowed;
        auto check = [&] {
            for (int32_t rank : row.held) {
                if (rank != kLockRankNone) {
                    // A failed ASSERT leaves only this lambda, not the test. In debug builds the
                    // wait itself is checked for order, so the locks in held must be listed from
                    // the outermost down.
                    ASSERT_EQ(WaitForMutex(Lock(rank), 0), 0);
                }
            }
            isAllowed = MutexOrderAllows(Lock(row.next));
            for (int32_t rank : row.held) {
                if (rank != kLockRankNone) {
                    // The locks must be free again before the next row, or they would count in its
                    // answer.
                    ReleaseMutex(Lock(rank));
                }
            }
        };
        if (row.onMainTask) {
            check();
        } else {
            // Holds belong to a thread, so the taking, the question and the releases must all run
            // on the worker. It is joined before the call returns, so isAllowed can be read
            // afterwards.
            RunOnOtherThread(check);
        }
        EXPECT_EQ(isAllowed, row.isAllowed) << "the lock order check judged this nesting wrongly";
    }
}

TEST_F(MutexLockOrder, HeldQueryFollowsWaitsAndReleases) {
    MutexHandle* edit = Lock(kLockRankEdit);
    EXPECT_FALSE(MutexHeldByThisThread(edit)) << "a free lock counted as held";
    ASSERT_EQ(WaitForMutex(edit, 0), 0);
    // A second hold, so that the first release below leaves the lock held and the second one frees
    // it.
    ASSERT_EQ(WaitForMutex(edit, 0), 0);
    EXPECT_TRUE(MutexHeldByThisThread(edit)) << "a lock the thread took did not count as held";
    // Starts as true so that the check below passes only if the other thread really answered
    // false.
    bool isHeldElsewhere = true;
    RunOnOtherThread([&] { isHeldElsewhere = MutexHeldByThisThread(edit); });
    EXPECT_FALSE(isHeldElsewhere) << "another thread's hold counted as this thread's";
    ReleaseMutex(edit);
    EXPECT_TRUE(MutexHeldByThisThread(edit)) << "one of two holds released dropped the lock from the held list";
    ReleaseMutex(edit);
    EXPECT_FALSE(MutexHeldByThisThread(edit)) << "a released lock still counted as held";
    // The slice store ranks outside the edit lock, so this would be refused if the edit lock were
    // still listed as held.
    EXPECT_TRUE(MutexOrderAllows(Lock(kLockRankSliceStore))) << "a released lock still constrained the order";
}

TEST_F(MutexLockOrder, GuardReleasesOnEveryExit) {
    MutexHandle* render = Lock(kLockRankRenderCache);
    {
        MutexGuard guard(render);
        ASSERT_TRUE(guard.IsHeld()) << "a guard on a free lock did not take it";
        // Tried from another thread because this one would simply re-enter the lock and get 0.
        EXPECT_EQ(OtherThreadTry(render), kWaitTimeout) << "the guarded lock was not held";
    }
    EXPECT_EQ(OtherThreadTry(render), 0) << "the guard kept the lock after its scope ended";
    {
        MutexGuard guard(render);
        guard.Release();
        EXPECT_FALSE(guard.IsHeld());
        // The guard is still in scope here, so only Release() can have freed the lock.
        EXPECT_EQ(OtherThreadTry(render), 0) << "an early release kept the lock";
    }
    EXPECT_EQ(ReleaseMutex(render), 0) << "the guard released a second time after an early release";
}

TEST_F(MutexLockOrder, DebugBuildsStopAWaitOutOfOrder) {
#ifdef NDEBUG
    GTEST_SKIP() << "the order is asserted in debug builds only";
#else
    // In this style the death test re-runs the test program in a child process, so the lock taken
    // in the statement is never held in this process and TearDown finds it free.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The first wait is in order and passes; the second goes back to an outer rank and must end
    // the child with "lock order" in its error output.
    EXPECT_DEATH(
        {
            WaitForMutex(Lock(kLockRankRenderCache), 0);
            WaitForMutex(Lock(kLockRankEdit), 0);
        },
        "lock order")
        << "taking the edit lock under the render-cache lock went unnoticed";
#endif
}
