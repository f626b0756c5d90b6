// The buffered-file primitives: reversed and plain reads across refills, reads past the end, writes
// larger than the buffer, the limit of eight slots, and slots claimed and freed by several threads at
// once, each thread checking its own files and its own error record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/file_string_io.h"
#include "platform/message_text.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "support/temp_home.h"
#include "support/test_files.h"

namespace {

std::string FreshFolder(const std::string& name) { return FreshTestFolder("buffered-" + name); }

}  // namespace

TEST(BufferedFilePrimitives, ReversedReadsTurnTheByteOrderAcrossRefills) {
    const std::string folder = FreshFolder("reverse");
    WriteRawFile(folder + "/bytes.bin", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B});
    const std::u16string path = Utf8ToWide(folder + "/bytes.bin");
    // With 3 bytes of buffer the first read takes 01 02 03 from one fill and 04 from the next, so
    // the turn has to apply to the whole 4-byte field and not to each chunk; 64 bytes hold the
    // entire file. Nine of the eleven bytes are read, which keeps the end of the file out of this
    // test.
    for (uint32_t bufferSize : {3u, 64u}) {
        SCOPED_TRACE("buffer of " + std::to_string(bufferSize) + " bytes");
        FILE* file = OpenFile(path.c_str(), kFileModeRead, false, bufferSize);
        ASSERT_NE(file, nullptr);
        uint8_t four[4] = {};
        // The result tells who serves the call: null means the buffer did, anything else sends the
        // caller to the stream.
        EXPECT_EQ(BufferedFileRead(file, four, 4, true), nullptr) << "a buffered file was sent to the stream";
        EXPECT_EQ(std::vector<uint8_t>(four, four + 4), (std::vector<uint8_t>{4, 3, 2, 1}))
            << "a reversed read of 01 02 03 04 did not give 04 03 02 01";
        uint8_t plain[5] = {};
        uint64_t delivered = 0;
        EXPECT_EQ(BufferedFileRead(file, plain, 5, false, &delivered), nullptr);
        EXPECT_EQ(delivered, 5u);
        EXPECT_EQ(std::vector<uint8_t>(plain, plain + 5), (std::vector<uint8_t>{5, 6, 7, 8, 9}))
            << "a plain read across a refill lost or reordered bytes";
        CloseFile(file);
    }
}

TEST(BufferedFilePrimitives, ReadsPastTheEndKeepTheMissingBytes) {
    const std::string folder = FreshFolder("past-end");
    WriteRawFile(folder + "/two.bin", {0xAA, 0xBB});
    const std::u16string path = Utf8ToWide(folder + "/two.bin");

    FILE* file = OpenFile(path.c_str(), kFileModeRead, false, 16);
    ASSERT_NE(file, nullptr);
    uint8_t dest[4] = {0x11, 0x22, 0x33, 0x44};
    uint64_t delivered = 99;
    EXPECT_EQ(BufferedFileRead(file, dest, 4, false, &delivered), nullptr)
        << "a buffered read past the end must still answer null";
    EXPECT_EQ(delivered, 2u) << "the count of delivered bytes is wrong";
    EXPECT_EQ(std::vector<uint8_t>(dest, dest + 4), (std::vector<uint8_t>{0xAA, 0xBB, 0x33, 0x44}))
        << "bytes not delivered were changed";
    EXPECT_EQ(ReadFileByte(file), 0) << "a byte read at the end of a buffered file must be 0";
    CloseFile(file);

    // A buffer size of 0 opens the file unbuffered. The refused read below must take nothing from
    // the stream, as the next byte read still gets 0xAA, the first one. The end also looks
    // different: -1 here, but 0 from a buffered file, where it cannot be told from a zero byte.
    file = OpenFile(path.c_str(), kFileModeRead, false, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(BufferedFileRead(file, dest, 1, false), nullptr) << "an unbuffered file was served from a buffer";
    EXPECT_EQ(ReadFileByte(file), 0xAA);
    EXPECT_EQ(ReadFileByte(file), 0xBB);
    EXPECT_EQ(ReadFileByte(file), -1) << "a byte read at the end of an unbuffered file must be -1";
    CloseFile(file);
}

TEST(BufferedFilePrimitives, WritesLargerThanTheBufferArriveInOrder) {
    const std::string folder = FreshFolder("split");
    const std::u16string path = Utf8ToWide(folder + "/split.bin");
    std::vector<uint8_t> expected;
    for (int i = 0; i < 50; ++i) expected.push_back(static_cast<uint8_t>(i));
    FILE* file = OpenFile(path.c_str(), kFileModeWrite, false, 8);
    ASSERT_NE(file, nullptr);
    // The low byte of 0x1FF is what gets stored, hence 0xFF in front of the expected bytes. It
    // also puts one byte in the 8-byte buffer before the 50-byte block arrives, so the block has
    // to be placed behind it.
    EXPECT_EQ(WriteFileByte(file, 0x1FF), nullptr);
    EXPECT_EQ(BufferedFileWrite(file, expected.data(), expected.size(), false), nullptr);
    const uint8_t word[4] = {1, 2, 3, 4};
    EXPECT_EQ(BufferedFileWrite(file, word, 4, true), nullptr);
    // Closing writes out what is still buffered, so it comes before the file is compared: 1 + 50 +
    // 4 = 55 bytes.
    ASSERT_EQ(CloseFile(file), nullptr);
    expected.insert(expected.begin(), 0xFF);
    expected.insert(expected.end(), {4, 3, 2, 1});
    EXPECT_EQ(FileBytes(folder + "/split.bin"), expected)
        << "a write larger than the buffer reached the file out of order";
}

TEST(BufferedFilePrimitives, AtMostEightFilesHaveABufferAndClosingFreesTheirSlots) {
    const std::string folder = FreshFolder("slots");
    std::vector<FILE*> files;
    for (int i = 0; i < kBufferedFileSlotCount + 1; ++i) {
        const std::u16string path = Utf8ToWide(folder + "/f" + std::to_string(i) + ".bin");
        files.push_back(OpenFile(path.c_str(), kFileModeWrite, false, 32));
        ASSERT_NE(files.back(), nullptr);
    }
    for (int i = 0; i < kBufferedFileSlotCount; ++i) {
        EXPECT_GE(BufferedFileFind(files[i]), 0) << "buffered file " << i + 1 << " got no slot";
    }
    EXPECT_EQ(BufferedFileFind(files.back()), -1) << "a ninth file got a slot";
    EXPECT_EQ(BufferedFileCount(), static_cast<uint32_t>(kBufferedFileSlotCount));
    const uint8_t byte = 7;
    EXPECT_NE(BufferedFileWrite(files.back(), &byte, 1, false), nullptr)
        << "the ninth file was not sent to the stream";

    // Closing a file from the middle of the set frees a slot between used ones. Its pointer is
    // invalid after this call, so the closing loop below has to pass over it.
    EXPECT_EQ(CloseFile(files[3]), nullptr);
    const std::u16string again = Utf8ToWide(folder + "/again.bin");
    FILE* reopened = OpenFile(again.c_str(), kFileModeWrite, false, 32);
    EXPECT_GE(BufferedFileFind(reopened), 0) << "a slot freed by closing was not taken by the next open";
    EXPECT_EQ(CloseFile(reopened), nullptr);
    for (size_t i = 0; i < files.size(); ++i) {
        if (i == 3) continue;
        EXPECT_EQ(CloseFile(files[i]), nullptr);
    }
    EXPECT_EQ(BufferedFileCount(), 0u) << "slots stayed in use after every file was closed";
}

namespace {

constexpr int kWorkerCount = 12;  // more than the 8 slots, so some opens fall back to unbuffered
constexpr int kRounds = 25;
// 400 fields of 4 + 2 bytes make 2400 bytes per file, against buffers of 16 to 35 bytes.
constexpr int kFieldsPerFile = 400;

// Belongs to one worker while it runs. The main thread fills the input fields before starting the
// worker and reads the counts after the semaphore has been signalled, so the struct has no lock.
struct WorkerState {
    int id = 0;
    std::string folder;
    SemaphoreId done = nullptr;
    std::u16string ownErrorText;  // the text this worker's own failure must leave in its record
    int failures = 0;
    std::string firstFailure;
    int buffered = 0;
    int unbuffered = 0;
};

// Counts every failure but keeps the text of the first, as later ones may just follow from it. The
// main thread turns the count into a test failure once the workers are done.
void Fail(WorkerState* state, const std::string& what) {
    if (state->failures++ == 0) state->firstFailure = what;
}

// Each round writes a file, reads it back, then provokes an error and checks this thread's record.
// A failed open skips the rest of its round, but no path leaves the function early, because the
// main thread waits for one signal per worker.
void RunWorker(void* parameter) {
    WorkerState* state = static_cast<WorkerState*>(parameter);
    const std::u16string missing = Utf8ToWide(state->folder + "/missing-" + std::to_string(state->id));
    for (int round = 0; round < kRounds; ++round) {
        const std::u16string path =
            Utf8ToWide(state->folder + "/w" + std::to_string(state->id) + "-" + std::to_string(round) + ".bin");
        // Small buffers of different sizes: many flushes and refills, fields straddling them.
        FILE* file = OpenFile(path.c_str(), kFileModeWrite, false, static_cast<uint32_t>(24 + state->id));
        if (file == nullptr) {
            Fail(state, "open for writing failed");
            continue;
        }
        (BufferedFileFind(file) >= 0 ? state->buffered : state->unbuffered)++;
        for (int i = 0; i < kFieldsPerFile; ++i) {
            // Unique to worker, round and field: worker 3, round 2, field 5 gives 3002005, and its
            // low 16 bits, 52885, go into the second field. The largest value, 11024399, fits in
            // 32 bits. Data from another file therefore shows up as a wrong number.
            const int32_t value = state->id * 1000000 + round * 1000 + i;
            if (WriteInt32(file, value) != nullptr || WriteUInt16BE(file, static_cast<uint16_t>(value)) != nullptr) {
                Fail(state, "a field write failed");
            }
            // A text line follows the numbers at fields 0, 100, 200 and 300; the reader has to
            // expect it at the same places.
            if (i % 100 == 0 && WriteWideLine(file, u"marker") != nullptr) Fail(state, "a line write failed");
        }
        if (CloseFile(file) != nullptr) Fail(state, "close after writing failed");

        file = OpenFile(path.c_str(), kFileModeRead, false, static_cast<uint32_t>(16 + state->id));
        if (file == nullptr) {
            Fail(state, "open for reading failed");
            continue;
        }
        for (int i = 0; i < kFieldsPerFile; ++i) {
            const int32_t value = state->id * 1000000 + round * 1000 + i;
            // The operands are evaluated from left to right, so the two fields are read in the
            // order they were written. After a wrong field the position can no longer be relied
            // on, hence the break.
            if (ReadInt32(file) != value || ReadUInt16BE(file) != static_cast<uint16_t>(value)) {
                Fail(state, "field " + std::to_string(i) + " of round " + std::to_string(round) + " read back wrong");
                break;
            }
            if (i % 100 == 0) {
                char16_t line[16];
                ReadWideLine(file, line, 16);
                if (std::u16string(line) != u"marker") Fail(state, "a line read back wrong");
            }
        }
        if (CloseFile(file) != nullptr) Fail(state, "close after reading failed");

        // A failure of this thread's own; other threads fail in other ways at the same time.
        if (state->id % 2 == 0) {
            DeleteFileChecked(missing.c_str());
        } else {
            FILE* probe = OpenFile(path.c_str(), kFileModeRead, false, 0);
            if (probe != nullptr) {
                SeekFile(probe, -1);
                // The probe was opened without a buffer and holds no slot, so closing the stream
                // directly leaves none in use.
                std::fclose(probe);
            }
        }
        // Gives the other threads time to fail between this thread's failure and its check;
        // without the pause, a record shared by the threads would be more likely to go unnoticed.
        SleepMs(1);
        if (std::u16string(LastFileError()->text) != state->ownErrorText) {
            Fail(state, "the error record holds another thread's failure");
        }
    }
    SignalSemaphore(state->done);
}

}  // namespace

TEST(BufferedFileThreads, ThreadsUsingBufferedFilesAtOnceEachReadBackTheirOwnData) {
    const std::string folder = FreshFolder("threads");
    SemaphoreId done = CreateTaskSemaphore(kWorkerCount, 0);
    ASSERT_NE(done, nullptr);
    char16_t noDelete[kFileErrorTextCapacity];
    char16_t noSeek[kFileErrorTextCapacity];
    LoadString(0, "ER_nodelete", noDelete, kFileErrorTextCapacity);
    LoadString(0, "ER_noseek", noSeek, kFileErrorTextCapacity);

    // Sized once before the first task starts. The tasks hold pointers into states, which growing
    // the vector would invalidate.
    std::vector<WorkerState> states(kWorkerCount);
    std::vector<TaskHandle> handles(kWorkerCount);
    for (int i = 0; i < kWorkerCount; ++i) {
        states[i].id = i;
        states[i].folder = folder;
        states[i].done = done;
        // Matches the failure each worker provokes: even ids delete a missing file, odd ids seek
        // to -1. With two texts in play, a record shared between threads can show the wrong one.
        states[i].ownErrorText = i % 2 == 0 ? noDelete : noSeek;
        CreateTask(&handles[i], RunWorker, &states[i], nullptr, false, 100);
        ASSERT_NE(handles[i].taskId, 0u) << "worker " << i << " could not be started";
    }
    for (int i = 0; i < kWorkerCount; ++i) {
        ASSERT_EQ(WaitOnSemaphore(done, 120000), 0) << "the workers did not finish in time";
    }
    DestroyTaskSemaphore(done);

    int buffered = 0;
    for (const WorkerState& state : states) {
        SCOPED_TRACE("worker " + std::to_string(state.id));
        EXPECT_EQ(state.failures, 0) << state.firstFailure;
        buffered += state.buffered;
    }
    // Without this check the test could pass with every open unbuffered and the slots untested.
    EXPECT_GT(buffered, 0) << "no worker ever got a buffered file";
    EXPECT_EQ(BufferedFileCount(), 0u) << "slots stayed in use after every worker closed its files";
}
