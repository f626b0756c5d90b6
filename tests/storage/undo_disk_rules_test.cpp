// The undo store's disk rules: the decision as a table of figures, carrying it out on a real history
// in the temporary shared folder, the once-per-run warning and the 64-bit size estimate.
#include "storage/undo_fixture.h"

#include "support/shown_messages.h"
#include "platform/file_operations.h"

namespace {

constexpr uint64_t kMiB = 1048576;

TEST(UndoDiskRulePlan, DecidesFromItsFigures) {
    const uint64_t steps[] = {10 * kMiB, 10 * kMiB, 10 * kMiB};
    const uint64_t estimate = 50 * kMiB;
    // Both limits include the estimated size of the step about to be stored. Free space exactly at
    // the limit is enough; one byte less starts the dropping.
    const uint64_t keep = kUndoKeepFreeBytes + estimate;
    const uint64_t critical = kUndoCriticalFreeBytes + estimate;
    struct Row {
        const char* name;
        uint64_t freeBytes;
        int32_t count;
        bool isRedo;
        bool warningShown;
        // How many old steps may go, which can be less than count. In the last row 25 MiB are
        // lacking, which would take three steps of 10 MiB, but only one may be dropped.
        int32_t droppable;
        // The values are, in order, the steps to drop, whether to clear the history and whether to
        // warn.
        UndoDiskPlan expected;
    };
    // Two rows worked through: 15 MiB short needs two steps, since one gives back only 10. At 31
    // MiB under the critical limit, dropping all three gives back 30, still 1 MiB short, so the
    // history is cleared too. With the warning already shown, the same figures still drop three
    // steps but neither clear nor warn.
    const Row rows[] = {
        {"plenty of space", keep, 3, false, false, 3, {0, false, false}},
        {"just under: one step", keep - 1, 3, false, false, 3, {1, false, true}},
        {"needs two steps", keep - 15 * kMiB, 3, false, false, 3, {2, false, true}},
        {"one step held goes", keep - 1, 1, false, false, 1, {1, false, true}},
        {"many steps held: no warning", keep - 1, 20, false, false, 3, {1, false, false}},
        {"redo steps drop nothing", keep - 1, 3, true, false, 3, {0, false, false}},
        {"empty history drops nothing", keep - 1, 0, false, false, 0, {0, false, false}},
        {"critical after drops", critical - 31 * kMiB, 3, false, false, 3, {3, true, true}},
        {"critical on a redo step", critical - 1, 3, true, false, 3, {0, true, true}},
        {"critical once warned", critical - 31 * kMiB, 3, false, true, 3, {3, false, false}},
        {"few steps once warned", keep - 1, 3, false, true, 3, {1, false, false}},
        {"redo steps ahead stay", keep - 25 * kMiB, 3, false, false, 1, {1, false, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const UndoDiskFigures figures{row.freeBytes, estimate, row.count, row.isRedo, row.warningShown, steps,
                                      row.droppable};
        const UndoDiskPlan plan = UndoPlanDiskRules(figures);
        EXPECT_EQ(plan.dropSteps, row.expected.dropSteps) << "the wrong number of old steps would be dropped";
        EXPECT_EQ(plan.clearHistory, row.expected.clearHistory) << "the history clear was decided wrongly";
        EXPECT_EQ(plan.showWarning, row.expected.showWarning) << "the low-space warning was decided wrongly";
    }
}

TEST(UndoDiskRulePlan, HugeEstimateDoesNotWrap) {
    // Adding 11 or more to this estimate passes the 64-bit limit and wraps to a tiny need, which
    // the free space would seem to cover. With nothing droppable, the step sizes may be null.
    const UndoDiskFigures figures{UINT64_MAX - 1, UINT64_MAX - 10, 1, false, false, nullptr, 0};
    const UndoDiskPlan plan = UndoPlanDiskRules(figures);
    EXPECT_TRUE(plan.clearHistory) << "an estimate near the 64-bit limit wrapped into a small need";
}

using UndoDiskRules = UndoFixture;

TEST_F(UndoDiskRules, DroppingMakesRoomAndDeletesTheOldestFiles) {
    MakeSong(2);
    for (int32_t e = 0; e < 3; ++e) MoveNote(0, 0.1f);
    // Proves the file existed before the drop; otherwise its absence afterwards would mean
    // nothing.
    ASSERT_TRUE(StepFileExists(0, true, u"")) << "the first step's snapshot is missing";
    const uint64_t estimate = 1000;
    const uint64_t keep = kUndoKeepFreeBytes + estimate;
    ClearShownMessages();
    // The free space is passed in as a figure, so the test needs no full disk. It is one byte
    // short, which the files of a single step make up.
    ASSERT_TRUE(UndoMakeRoom(fepId, song, &History(), keep - 1, estimate, false)) << "the step was refused";
    EXPECT_EQ(History().count, 2) << "space just under the need should drop exactly one step";
    EXPECT_EQ(History().oldest, 1) << "the oldest step did not move on";
    EXPECT_FALSE(StepFileExists(0, true, u"")) << "the dropped step's snapshot stayed on disk";
    EXPECT_FALSE(StepFileExists(0, true, u"ID")) << "the dropped step's id file stayed on disk";
    EXPECT_TRUE(StepFileExists(1, true, u"")) << "a kept step's snapshot was deleted";
    EXPECT_EQ(ShownMessageCount(), 1u) << "losing steps of a short history did not warn";
    // The flag is global and outlives a test; SetUp resets it so that each test starts unwarned.
    EXPECT_TRUE(UndoLowSpaceWarningShown) << "the warning was not remembered";
}

TEST_F(UndoDiskRules, SingleStepIsDroppedAndTheHistoryEmpties) {
    MakeSong(2);
    MoveNote(0, 0.1f);
    // The need is the reserve plus 1000 bytes, so free space equal to the reserve alone is 1000
    // bytes short.
    ASSERT_TRUE(UndoMakeRoom(fepId, song, &History(), kUndoKeepFreeBytes, 1000, false)) << "the step was refused";
    EXPECT_EQ(History().count, 0) << "the one step was not dropped";
    EXPECT_EQ(History().position, 0) << "an emptied history did not start again at 0";
    EXPECT_FALSE(CanUndo()) << "undo was offered with an emptied history";
}

TEST_F(UndoDiskRules, CriticalSpaceClearsTheHistoryAndWarnsOncePerRun) {
    MakeSong(2);
    MoveNote(0, 0.1f);
    MoveNote(0, 0.1f);
    ClearShownMessages();
    // False tells the caller not to store the step. With no free space at all, dropping old steps
    // cannot lift it over the critical limit.
    EXPECT_FALSE(UndoMakeRoom(fepId, song, &History(), 0, 1000, false)) << "a step was allowed without space";
    EXPECT_EQ(History().count, 0) << "the history was not cleared";
    EXPECT_FALSE(StepFileExists(1, true, u"")) << "the cleared history's files stayed";
    EXPECT_EQ(ShownMessageCount(), 1u) << "the low-space warning was not shown";
    // Two new steps give the second call a history it could clear. The figures are the same as
    // before, and only the remembered warning changes the answer to true.
    MoveNote(0, 0.1f);
    MoveNote(0, 0.1f);
    EXPECT_TRUE(UndoMakeRoom(fepId, song, &History(), 0, 1000, false)) << "after the warning steps are stored";
    EXPECT_EQ(ShownMessageCount(), 1u) << "the low-space warning was shown twice in one run";
}

TEST_F(UndoDiskRules, SizeEstimateCountsFilesPastFourGiB) {
    MakeSong(1);
    // The size has to exceed 32 bits with a low part that is not zero: cut to 32 bits it would
    // read as 1073741831, one GiB and 7 bytes, which the comparison catches.
    const uint64_t big = 5ull * 1024 * 1024 * 1024 + 7;
    ASSERT_EQ(TruncateFile(FepListEntries[CurrentFep].documentPath, static_cast<int64_t>(big)), 0)
        << "the large project file could not be made";
    EXPECT_EQ(UndoSizeEstimate(fepId), big) << "a project file over 4 GiB was measured wrongly";
    // The path and the name are both changed, so neither leads to the project file any more and
    // the fixed fallback estimate has to be used.
    FepListEntries[CurrentFep].documentPath[0] = 0;
    WideCopy(FepListEntries[CurrentFep].name, kFepNameCapacity, u"No such file");
    EXPECT_EQ(UndoSizeEstimate(fepId), kUndoUnknownSizeEstimate) << "a missing project file has the wrong estimate";
}

}  // namespace
