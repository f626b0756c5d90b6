// A Fepper process's side of the queue: taking queued jobs one at a time under the lock (a taken job is
// never taken twice), and writing progress into its own job, which also tells the process when to
// finish early or that its Fep was cancelled.
#include "app/fepper/fepper_job.h"
#include "engine/fepper_fixture.h"

class FepperJobClaims : public FepperFixture {};

TEST_F(FepperJobClaims, QueuedJobsAreTakenOnceEachInOrder) {
    FepperQueueEntry first = QueueJob(u"/a.wav", u"/a.fep");
    first.flags = kFepperJobMono | (3u << kFepperJobKindShift);
    first.startTime = 2.0f;
    first.endTime = 5.5f;
    ASSERT_TRUE(WriteQueue(
        {QueueJob(u"/busy.wav", u"/busy.fep", 30), first, QueueJob(u"/b.wav", u"/b.fep", 255, u"Bass")}));
    FepperJob job;
    ASSERT_TRUE(FepperTakeJob(&job)) << "a queued job was not taken";
    EXPECT_EQ(WideToUtf8(job.sourcePath), "/a.wav") << "a job in progress was taken again";
    EXPECT_EQ(job.flags, first.flags);
    EXPECT_EQ(job.startTime, 2.0f);
    EXPECT_EQ(job.endTime, 5.5f) << "the job's time range was not handed over";
    ASSERT_TRUE(FepperTakeJob(&job));
    EXPECT_EQ(WideToUtf8(job.cutName), "Bass");
    EXPECT_FALSE(FepperTakeJob(&job)) << "a job was taken twice";
    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].state, 30) << "a job in progress changed";
    EXPECT_EQ(jobs[1].state, 0) << "a taken job was not marked as started";
    EXPECT_EQ(jobs[2].state, 0);
}

TEST_F(FepperJobClaims, ProgressReportsTellWhetherToGoOn) {
    ASSERT_TRUE(WriteQueue({QueueJob(u"/a.wav", u"/a.fep"), QueueJob(u"/b.wav", u"/b.fep")}));
    FepperJob job;
    ASSERT_TRUE(FepperTakeJob(&job));
    EXPECT_EQ(FepperReportJobState(job, 42), FepperJobNews::kGoesOn);
    std::vector<FepperQueueEntry> jobs = ReadQueue();
    EXPECT_EQ(jobs[0].state, 42) << "the progress was not written into the job";
    EXPECT_EQ(jobs[1].state, 255) << "another job's state changed";

    jobs[0].flags |= kFepperJobFinishNow;
    ASSERT_TRUE(WriteQueue(jobs));
    EXPECT_EQ(FepperReportJobState(job, 43), FepperJobNews::kFinishNow) << "the finish-now flag was not noticed";

    ASSERT_TRUE(WriteQueue({jobs[1]}));
    EXPECT_EQ(FepperReportJobState(job, 44), FepperJobNews::kGone) << "a cancelled job was not noticed";
    EXPECT_EQ(ReadQueue()[0].state, 255) << "a report of a cancelled job changed another job";
}
