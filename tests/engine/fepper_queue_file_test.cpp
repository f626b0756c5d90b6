// The Fepper queue file: a version-7 round trip field for field and byte for byte at the header, files
// of versions 1, 4 and 6 with the values their missing fields stand for, a file whose writer stopped
// (emptied under the lock the load already holds), an empty file, a shorter queue saved over a longer
// one, damaged counts refused at once, the source lookups, the finish-all command, and a load that
// gives up after its tries while another process holds the lock.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "app/fepper/fepper_finish_all.h"
#include "engine/fepper_fixture.h"
#include "platform/locked_file.h"

namespace {

// A job whose every field differs from Korvo's starting values and from the other jobs'.
FepperQueueEntry RichJob(int32_t seed) {
    const std::u16string n = Utf8ToWide(std::to_string(seed));
    // The seed goes into the paths, the state and most numbers, so that mixed-up jobs show; seed 1
    // gives state 41 and the cut name Stem 1.
    FepperQueueEntry job = QueueJob(u"/music/source" + n + u".wav", u"/feps/song" + n + u".fep",
                                    static_cast<uint8_t>(40 + seed), u"Stem " + n);
    WideCopy(job.mutedVideoName, kFepperPathCapacity, (u"song" + n + u".muted.mp4").c_str());
    // Seed 1 gives 0x315. The value needs more than eight bits, so a queue that stored the flags
    // in one byte would be caught.
    job.flags = 0x305u + static_cast<uint32_t>(seed) * 0x10u;
    job.workerValue = -7 - seed;
    job.startTime = 1.5f + static_cast<float>(seed);
    job.endTime = 9.25f + static_cast<float>(seed);
    job.jobParams[0] = (seed + 1) << 20;
    job.jobParams[1] = 2;
    job.jobParams[2] = 3;
    job.jobParams[3] = 30;
    job.sampleNumbers[0] = static_cast<uint8_t>(60 + seed);
    job.sampleNumbers[1] = 100;
    job.sampleNumbers[2] = 127;
    job.sampleValue = static_cast<uint16_t>(0xBEEF + seed);
    return job;
}

void ExpectSameJob(const FepperQueueEntry& read, const FepperQueueEntry& written) {
    EXPECT_EQ(WideToUtf8(read.sourcePath), WideToUtf8(written.sourcePath)) << "the source path changed";
    EXPECT_EQ(WideToUtf8(read.fepPath), WideToUtf8(written.fepPath)) << "the project path changed";
    EXPECT_EQ(WideToUtf8(read.cutName), WideToUtf8(written.cutName)) << "the FepCut name changed";
    EXPECT_EQ(WideToUtf8(read.mutedVideoName), WideToUtf8(written.mutedVideoName)) << "the muted video changed";
    EXPECT_EQ(read.state, written.state) << "the state changed";
    EXPECT_EQ(read.flags, written.flags) << "the flags changed";
    EXPECT_EQ(read.workerValue, written.workerValue) << "the worker value changed";
    EXPECT_EQ(read.startTime, written.startTime) << "the start time changed";
    EXPECT_EQ(read.endTime, written.endTime) << "the end time changed";
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(read.jobParams[k], written.jobParams[k]) << "job parameter " << k;
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(read.sampleNumbers[k], written.sampleNumbers[k]) << "sample number " << k;
    EXPECT_EQ(read.sampleValue, written.sampleValue) << "the sample value changed";
}

// A queue file of an older version holding the one job, its fields gated as the file layout says.
std::vector<uint8_t> OldQueueFile(uint16_t version, const FepperQueueEntry& job) {
    ByteBuilder b;
    // The 14-byte header: marker at offset 0, version at 4, two zero fields at 6 and 10, and the
    // entry count of 1 at 12. The round-trip test checks the same offsets in a file the program
    // wrote.
    b.I32(kFepperQueueMarker).U16(version).I32(0).U16(0).U16(1);
    QueueText(b, job.sourcePath);
    QueueText(b, job.fepPath);
    b.U8(job.state);
    // The flags take four bytes from version 3 on and one byte before that. A reader with the
    // wrong width would be three bytes off for workerValue and all that follows.
    if (version >= 3) {
        b.I32(job.flags);
    } else {
        b.U8(job.flags);
    }
    b.I32(job.workerValue);
    // Each gate below appends a group to the entry: times from version 2, muted video from 4, cut
    // name from 5, job parameters from 6. The sample fields are not written here at all, so the
    // loader has to supply them.
    if (version >= 2) b.F32(job.startTime).F32(job.endTime);
    if (version >= 4) QueueText(b, job.mutedVideoName);
    if (version >= 5) QueueText(b, job.cutName);
    if (version >= 6) b.I32(job.jobParams[0]).I32(job.jobParams[1]).I32(job.jobParams[2]).I32(job.jobParams[3]);
    return b.bytes;
}

int64_t FileLength(const std::string& path) {
    std::error_code error;
    const auto length = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(length);
}

}  // namespace

class FepperQueueFile : public FepperFixture {};

TEST_F(FepperQueueFile, Version7RoundTripKeepsEveryField) {
    const std::vector<FepperQueueEntry> written = {RichJob(1), RichJob(2)};
    ASSERT_TRUE(WriteQueue(written)) << "the queue could not be written";
    const std::vector<uint8_t> bytes = FileBytes(QueueFilePath8());
    ASSERT_GE(bytes.size(), 14u) << "the queue file lacks its header";
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0x67, 0x45, 0x23, 0x01}))
        << "a complete queue file does not start with its marker";
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 7) << "the queue file is not version 7";
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 2) << "the entry count is not at offset 12";

    const std::vector<FepperQueueEntry> read = ReadQueue();
    ASSERT_EQ(read.size(), written.size()) << "jobs were lost or added";
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE("job " + std::to_string(i));
        ExpectSameJob(read[i], written[i]);
    }
}

TEST_F(FepperQueueFile, OlderVersionsGiveTheValuesOfTheirMissingFields) {
    FepperQueueEntry job = RichJob(3);
    // RichJob(3) has flags 0x335, which the single byte of version 1 would cut to 0x35. 0xF5 fits,
    // and its top bit is set, so a reader that took the byte as signed would return 0xFFFFFFF5.
    job.flags = 0xF5;
    struct Row {
        uint16_t version;
        bool hasTimes;
        bool hasMutedVideo;
        bool hasCutName;
        bool hasJobParams;
    };
    // Version 1 lacks all the optional groups, version 4 lies just before the cut name and the
    // parameters, and version 6 has everything but the sample fields.
    const Row rows[] = {{1, false, false, false, false}, {4, true, true, false, false}, {6, true, true, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE("version " + std::to_string(row.version));
        WriteRawFile(QueueFilePath8(), OldQueueFile(row.version, job));
        const std::vector<FepperQueueEntry> read = ReadQueue();
        ASSERT_EQ(read.size(), 1u) << "an older queue file was not read";
        const FepperQueueEntry& r = read[0];
        EXPECT_EQ(WideToUtf8(r.sourcePath), WideToUtf8(job.sourcePath));
        EXPECT_EQ(WideToUtf8(r.fepPath), WideToUtf8(job.fepPath));
        EXPECT_EQ(r.state, job.state);
        EXPECT_EQ(r.flags, 0xF5u) << "the flags were not read in the version's width";
        EXPECT_EQ(r.workerValue, job.workerValue) << "the field after the flags was read out of step";
        EXPECT_EQ(r.startTime, row.hasTimes ? job.startTime : -1.0f) << "a missing start time is not -1";
        EXPECT_EQ(r.endTime, row.hasTimes ? job.endTime : -1.0f) << "a missing end time is not -1";
        EXPECT_EQ(WideToUtf8(r.mutedVideoName), row.hasMutedVideo ? WideToUtf8(job.mutedVideoName) : "");
        EXPECT_EQ(WideToUtf8(r.cutName), row.hasCutName ? WideToUtf8(job.cutName) : "")
            << "the FepCut name follows the wrong version";
        // The first parameter defaults to 1, not 0, while the other three default to 0.
        const int32_t params[4] = {row.hasJobParams ? job.jobParams[0] : 1, row.hasJobParams ? 2 : 0,
                                   row.hasJobParams ? 3 : 0, row.hasJobParams ? 30 : 0};
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(r.jobParams[k], params[k]) << "job parameter " << k;
        EXPECT_EQ(r.sampleNumbers[0] | r.sampleNumbers[1] | r.sampleNumbers[2], 0) << "sample numbers are not 0";
        EXPECT_EQ(r.sampleValue, 0) << "the sample value is not 0";
    }
}

TEST_F(FepperQueueFile, AFileWithoutItsMarkerIsEmptiedUnderTheLoadsOwnLock) {
    ASSERT_TRUE(WriteQueue({RichJob(1), RichJob(2)}));
    // Only the marker is wiped below; version, count and both jobs stay intact. A loader that went
    // by the count would take 2 jobs, so the marker alone has to decide.
    std::vector<uint8_t> stopped = FileBytes(QueueFilePath8());
    stopped[0] = stopped[1] = stopped[2] = stopped[3] = 0;  // its writer stopped before the marker
    WriteRawFile(QueueFilePath8(), stopped);

    // Given a pointer, the load hands the open file back still locked, so that load, change and
    // save are one step to other processes.
    FILE* file = nullptr;
    ASSERT_TRUE(FepperQueueLoad(&file)) << "a half-written queue file made the load fail";
    EXPECT_EQ(FepperQueueCount, 0u) << "jobs of a half-written file were taken";
    EXPECT_EQ(FileLength(QueueFilePath8()), 0) << "the half-written file was not emptied";
    EXPECT_EQ(OpenLockedFile(FepperQueueFilePath(), 0), nullptr)
        << "the lock was let go while the file was emptied: another process could have written in between";
    EXPECT_TRUE(FepperQueueSave(file)) << "the emptied queue could not be saved on the load's handle";
    EXPECT_TRUE(ReadQueue().empty());
    // Loading again needs the lock, so it works only if the save let it go.
    EXPECT_TRUE(FepperQueueLoad(nullptr)) << "the saved empty queue is not a complete file";
}

TEST_F(FepperQueueFile, AnEmptyFileIsAnEmptyQueueAndStaysUntouched) {
    WriteRawFile(QueueFilePath8(), {});
    // The length would still be 0 after a rewrite with no bytes, so the time stamp is compared as
    // well.
    const auto stamp = std::filesystem::last_write_time(QueueFilePath8());
    FepperQueueCount = 0;
    EXPECT_TRUE(FepperQueueLoad(nullptr)) << "an empty queue file could not be loaded";
    EXPECT_EQ(FepperQueueCount, 0u);
    EXPECT_EQ(FileLength(QueueFilePath8()), 0) << "loading an empty queue file wrote to it";
    EXPECT_EQ(std::filesystem::last_write_time(QueueFilePath8()), stamp) << "loading an empty queue file rewrote it";
}

TEST_F(FepperQueueFile, ADamagedCountIsRefusedAtOnceAndTheFileKept) {
    struct Row { const char* file; const char* what; };
    const Row kRows[] = {
        {"queue_huge_entry_count.dat", "a 14-byte header claiming 65,535 entries"},
        {"queue_entry_count_past_end.dat", "a version past 7 claiming three entries, one short entry present"},
        {"queue_v1_count_past_end.dat", "a version-1 file claiming two entries, one present"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        const std::vector<uint8_t> crafted = FileBytes(std::string(KORVO_TEST_DATA_DIR) + "/" + row.file);
        ASSERT_FALSE(crafted.empty()) << "the crafted file is missing";
        // A good job is loaded first, so FepperQueueCount stands at 1. The count of 0 expected
        // after the refusal then shows that the load dropped the old jobs and did not merely leave
        // an empty queue alone.
        ASSERT_TRUE(WriteQueue({RichJob(1)}));
        ASSERT_EQ(ReadQueue().size(), 1u);
        WriteRawFile(QueueFilePath8(), crafted);
        ClearShownMessages();

        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(FepperQueueLoad(nullptr)) << "a queue file with a damaged count was loaded";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The bound also rules out the retries used for a held lock: their 49 pauses of at least
        // 0.1 s would take 4.9 s. A damaged count will not mend by waiting.
        EXPECT_LT(seconds, 0.5) << "refusing a tiny damaged queue file took " << seconds << " s";
        EXPECT_EQ(FepperQueueCount, 0u) << "jobs of a damaged queue file were kept";
        EXPECT_EQ(ShownMessageCount(), 0u) << "a damaged queue file showed a message on a poll";
        EXPECT_EQ(FileBytes(QueueFilePath8()), crafted) << "loading a damaged queue file changed it";
    }
}

TEST_F(FepperQueueFile, ThreeJobsSavedOverFiveLeaveTheOldTailUnread) {
    ASSERT_TRUE(WriteQueue({RichJob(1), RichJob(2), RichJob(3), RichJob(4), RichJob(5)}));
    const int64_t longLength = FileLength(QueueFilePath8());
    const std::vector<FepperQueueEntry> three = {RichJob(6), RichJob(7), RichJob(8)};
    ASSERT_TRUE(WriteQueue(three));
    // The writer overwrites from the start and does not cut the file, so old bytes remain after
    // the third job; only the entry count of 3 keeps the reader out of them.
    EXPECT_EQ(FileLength(QueueFilePath8()), longLength) << "the writer shortened the file";
    const std::vector<FepperQueueEntry> read = ReadQueue();
    ASSERT_EQ(read.size(), 3u) << "the old tail was read as jobs";
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("job " + std::to_string(i));
        ExpectSameJob(read[i], three[i]);
    }
}

TEST_F(FepperQueueFile, SourceLookupsSkipFinishedJobs) {
    const std::vector<FepperQueueEntry> jobs = {
        QueueJob(u"/music/Song.wav", u"/feps/Song.fep", 40),
        QueueJob(u"/music/Done.wav", u"/feps/Done.fep", kFepperJobDone),
        QueueJob(u"/music/Early.wav", u"/feps/Early.fep", kFepperJobEnded),
    };
    ASSERT_TRUE(WriteQueue(jobs));
    ASSERT_EQ(ReadQueue().size(), 3u);
    struct Row {
        const char16_t* path;
        bool byName;
        bool found;
    };
    // An exact lookup compares the whole path and its case: Song.wav is found, song.wav is not. By
    // name, folder and section number are ignored, so /sections/Song.1.wav finds /music/Song.wav.
    // Of the states tried here only kFepperJobDone hides a job; Early.wav, marked kFepperJobEnded,
    // is still found.
    const Row rows[] = {
        {u"/music/Song.wav", false, true},     {u"/music/song.wav", false, false},
        {u"/music/Done.wav", false, false},    {u"/music/Early.wav", false, true},
        {u"/sections/Song.1.wav", true, true}, {u"/sections/Song.1.wav", false, false},
        {u"/sections/Done.1.wav", true, false}, {u"/sections/Other.1.wav", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Label(row.path) + (row.byName ? " by name" : ""));
        EXPECT_EQ(FepperQueueHasSource(row.path, row.byName), row.found) << "the source lookup answered wrongly";
    }
}

TEST_F(FepperQueueFile, FinishAllSetsTheFlagOnlyAfterYes) {
    ASSERT_TRUE(WriteQueue({QueueJob(u"/a.wav", u"/a.fep", 20), QueueJob(u"/b.wav", u"/b.fep")}));
    FepperScriptedAnswer = kAnswerNo;
    EXPECT_FALSE(FepperFinishAll()) << "finishing all went ahead after No";
    for (const FepperQueueEntry& job : ReadQueue()) EXPECT_EQ(job.flags & kFepperJobFinishNow, 0u);
    FepperScriptedAnswer = kAnswerYes;
    EXPECT_TRUE(FepperFinishAll());
    const std::vector<FepperQueueEntry> read = ReadQueue();
    ASSERT_EQ(read.size(), 2u);
    for (const FepperQueueEntry& job : read) {
        EXPECT_NE(job.flags & kFepperJobFinishNow, 0u) << "a job did not get the finish-now flag";
    }
    EXPECT_EQ(FepperQuestionsAsked, 2) << "the user was not asked each time";
}

class FepperQueueLock : public FepperFixture {};

TEST_F(FepperQueueLock, ALoadGivesUpAfterFiftyTriesWhileAnotherProcessHoldsTheLock) {
    ASSERT_TRUE(WriteQueue({QueueJob(u"/a.wav", u"/a.fep")}));
    const std::string path = QueueFilePath8();
    // One pipe for each direction: the child writes to ready once it holds the lock, and the
    // parent closes release to let it go.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "no process could be started to hold the lock";
    if (child == 0) {
        // The other process: takes the lock, says so, and keeps it until told (or 60 s at most).
        alarm(60);
        // The child inherits both ends of both pipes. If it kept this write end, its own read
        // below would not see the end of the pipe when the parent closes its copy, and it would
        // hold the lock until the alarm.
        close(release[1]);
        close(ready[0]);
        // Opened after the fork, so the lock belongs to the child's own open file. flock ties a
        // lock to the open file, and a descriptor shared with the parent would share the lock.
        const int descriptor = open(path.c_str(), O_RDWR);
        if (descriptor < 0 || flock(descriptor, LOCK_EX) != 0) _exit(1);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        char ignored = 0;
        while (read(release[0], &ignored, 1) > 0) {
        }
        // _exit skips the exit handlers and buffered output copied from the parent, which exit
        // would run or print a second time.
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    pollfd wait{ready[0], POLLIN, 0};
    // The load below must meet a lock that is already held, so the parent waits up to 10 s for the
    // child's byte.
    ASSERT_EQ(poll(&wait, 1, 10000), 1) << "the other process did not take the lock";

    FepperQueueCount = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FepperQueueLoad(nullptr)) << "a load succeeded while another process held the lock";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(FepperQueueCount, 0u) << "a failed load changed the queue in memory";
    // Fifty tries have 49 pauses between them, of 0.1 to just under 0.2 s. That makes at least 4.9
    // s; the upper bound is 9.8 s plus 2 s for a slow machine.
    EXPECT_GE(seconds, 49 * 0.1) << "the load did not wait 100 to 199 ms between its 50 tries: " << seconds << " s";
    EXPECT_LE(seconds, 49 * 0.2 + 2.0) << "the load waited too long: " << seconds << " s";

    close(release[1]);
    int status = 0;
    // The kernel drops the lock when the child's descriptor closes at its end, so waiting for that
    // makes sure the load below finds the lock free.
    waitpid(child, &status, 0);
    close(ready[0]);
    EXPECT_TRUE(FepperQueueLoad(nullptr)) << "the queue could not be loaded once the lock was free";
    EXPECT_EQ(FepperQueueCount, 1u);
}
