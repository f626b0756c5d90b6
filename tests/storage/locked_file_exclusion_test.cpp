// Files shared between processes under an exclusive lock: a lock held by another process gives null at
// once and leaves the file's bytes alone, even when asked to empty it; once the holder closes, another
// process can lock the file and finds every byte written; the field forwarders write and read back.
// Other processes are forked children that use only plain system calls and leave with _exit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system_string.h"
#include "platform/locked_file.h"
#include "record_file_fixture.h"

namespace {

// Ten seconds, the most either process waits for the other's next byte, so a lost partner becomes
// a failed check and not a hung test.
constexpr int kChildWaitMs = 10000;

// A pipe end that waits at most kChildWaitMs for one byte; 0 when none came.
char AwaitByte(int descriptor) {
    pollfd waiting{descriptor, POLLIN, 0};
    // Both a time-out (0) and an error (-1) end as byte 0. Each process keeps copies of all four
    // pipe ends after the fork, so a partner that dies shows up as a time-out, not as end of file.
    if (poll(&waiting, 1, kChildWaitMs) != 1) return 0;
    char byte = 0;
    return read(descriptor, &byte, 1) == 1 ? byte : 0;
}

// The negation uses the result of write, which a plain void cast does not always do for the
// compiler's unused-result warning. A byte that was not sent shows as a time-out on the reading
// side.
void SendByte(int descriptor, char byte) { (void)!write(descriptor, &byte, 1); }

// Two pipes between the test and one forked child.
struct ChildChannel {
    // In each pair index 0 is the read end and index 1 the write end; -1 marks an end that was
    // never opened.
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    pid_t child = -1;

    // The pipes must exist before fork, since the child gets its ends by inheriting them.
    ChildChannel() {
        EXPECT_EQ(pipe(toChild), 0);
        EXPECT_EQ(pipe(fromChild), 0);
    }
    // Runs in the test process only, as the child leaves by _exit. The wait reaps the child, and
    // the child's own time-outs bound it when a test returns early without sending its last byte.
    ~ChildChannel() {
        for (int descriptor : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) {
            if (descriptor >= 0) close(descriptor);
        }
        // Keeps out -1, which waitpid would take to mean any child.
        if (child > 0) {
            int status = 0;
            waitpid(child, &status, 0);
        }
    }
};

// Removes what an earlier run left, so create = false really gives a path with no file behind it.
// The folder is made in either case.
std::string LockedFilePath(const std::string& name, const std::string& contents, bool create = true) {
    const std::string folder = TestHomeFolder() + "/locked";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    std::filesystem::remove(path);
    if (create) {
        std::ofstream out(path, std::ios::binary);
        out << contents;
    }
    return path;
}

std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = RecordFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(LockedFiles, LockHeldByAnotherProcessGivesNullAndKeepsTheBytes) {
    const std::string path = LockedFilePath("queue.dat", "three queued jobs");
    ChildChannel channel;
    channel.child = fork();
    ASSERT_GE(channel.child, 0);
    // The child must never leave this branch: returning would run the rest of the test program a
    // second time.
    if (channel.child == 0) {
        const int descriptor = open(path.c_str(), O_RDWR);
        const bool locked = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        SendByte(channel.fromChild[1], locked ? 'L' : 'F');
        AwaitByte(channel.toChild[0]);  // holds the lock until the test is done, or for 10 s
        _exit(0);
    }
    // Waiting for 'L' makes sure the lock is already held when the opens below are tried.
    ASSERT_EQ(AwaitByte(channel.fromChild[0]), 'L') << "the other process could not take the lock";

    const std::u16string widePath = Utf8ToWide(path);
    // kLockedFileRecreate is the harder case: an open that emptied the file before it had the lock
    // would destroy the holder's bytes although it returns null.
    for (uint32_t flags : {kLockedFileRecreate, 0u}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        FILE* file = OpenLockedFile(widePath.c_str(), flags);
        EXPECT_EQ(file, nullptr) << "a file locked by another process was handed out";
        if (file != nullptr) CloseLockedFile(file);
        EXPECT_EQ(FileText(path), "three queued jobs") << "a file locked by another process was changed";
    }
    SendByte(channel.toChild[1], 'D');
}

TEST(LockedFiles, AfterCloseAnotherProcessLocksAndFindsEveryByte) {
    const std::string path = LockedFilePath("progress.dat", "stale contents of a longer line");
    ChildChannel channel;
    // Forked before the file is opened here, so the child inherits no copy of the locked
    // descriptor; such a copy could keep the file locked after the close.
    channel.child = fork();
    ASSERT_GE(channel.child, 0);
    if (channel.child == 0) {
        if (AwaitByte(channel.toChild[0]) != 'G') _exit(1);
        const int descriptor = open(path.c_str(), O_RDWR);
        // Expected to answer 'H': the child opened the file itself, so its flock competes with the
        // test's lock. The same descriptor tries again after 'C' and must then get 'L'.
        SendByte(channel.fromChild[1], flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 'L' : 'H');
        if (AwaitByte(channel.toChild[0]) != 'C') _exit(1);
        SendByte(channel.fromChild[1], flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 'L' : 'H');
        char contents[64] = {};
        const ssize_t got = pread(descriptor, contents, sizeof contents - 1, 0);
        (void)!write(channel.fromChild[1], contents, got > 0 ? static_cast<size_t>(got) : 0);
        _exit(0);
    }
    const std::u16string widePath = Utf8ToWide(path);
    FILE* file = OpenLockedFile(widePath.c_str(), kLockedFileRecreate);
    ASSERT_NE(file, nullptr) << "a free file could not be locked";
    // Five bytes with the line end, fewer than the 30 stale ones, so leftovers would show if the
    // file had not been emptied.
    EXPECT_EQ(LockedWriteLineA(file, "42%"), nullptr);
    SendByte(channel.toChild[1], 'G');
    EXPECT_EQ(AwaitByte(channel.fromChild[0]), 'H') << "another process took the lock while it was held";

    EXPECT_EQ(CloseLockedFile(file), nullptr) << "closing the locked file failed";
    SendByte(channel.toChild[1], 'C');
    EXPECT_EQ(AwaitByte(channel.fromChild[0]), 'L') << "the lock was not released by the close";
    char contents[64] = {};
    // The contents come in a second write after 'L', so they may not have arrived yet; the poll
    // keeps the read below from blocking for good.
    pollfd waiting{channel.fromChild[0], POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, kChildWaitMs), 1);
    const ssize_t got = read(channel.fromChild[0], contents, sizeof contents - 1);
    EXPECT_EQ(std::string(contents, got > 0 ? static_cast<size_t>(got) : 0), "42%\r\n")
        << "the other process did not find the file emptied and rewritten";
}

TEST(LockedFiles, OpeningMakesMissingFilesAndEmptiesOnlyWhenAsked) {
    struct Row {
        const char* name;
        bool exists;
        uint32_t flags;
        // The file's text once it is opened and closed with nothing written; its length is also
        // what the open file must report, 10 for the kept bytes.
        const char* after;
    };
    const Row rows[] = {
        {"a missing file is made empty", false, 0, ""},
        {"a missing file asked to be emptied", false, kLockedFileRecreate, ""},
        {"an existing file keeps its bytes", true, 0, "kept bytes"},
        {"an existing file asked to be emptied", true, kLockedFileRecreate, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = LockedFilePath("open.dat", "kept bytes", row.exists);
        const std::u16string widePath = Utf8ToWide(path);
        FILE* file = OpenLockedFile(widePath.c_str(), row.flags);
        ASSERT_NE(file, nullptr) << "a free file could not be opened under the lock";
        EXPECT_EQ(LockedFileLength(file), static_cast<int64_t>(std::strlen(row.after)));
        EXPECT_EQ(LockedTell(file), 0) << "a locked file must start at its beginning";
        // Asks for exclusion per open, not per process: a lock owned by the whole process, such as
        // a POSIX record lock, would let this second open through.
        EXPECT_EQ(OpenLockedFile(widePath.c_str(), 0), nullptr)
            << "a second open of a locked file in the same process was handed out";
        EXPECT_EQ(CloseLockedFile(file), nullptr);
        EXPECT_EQ(FileText(path), row.after);
    }
}

TEST(LockedFiles, ForwardersWriteAndReadBackEveryField) {
    const std::string path = LockedFilePath("fields.dat", "", false);
    const std::u16string widePath = Utf8ToWide(path);
    FILE* file = OpenLockedFile(widePath.c_str(), kLockedFileRecreate);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(LockedWriteInt32(file, -7), nullptr);
    EXPECT_EQ(LockedWriteInt64(file, int64_t{1} << 40), nullptr);
    EXPECT_EQ(LockedWriteUInt16(file, 0xBEEF), nullptr);
    EXPECT_EQ(LockedWriteByte(file, 0x1FE), nullptr);
    EXPECT_EQ(LockedWriteFloat32(file, 2.5f), nullptr);
    EXPECT_EQ(LockedWriteWideLine(file, u"Fep"), nullptr);
    EXPECT_EQ(LockedWriteLineA(file, "done"), nullptr);
    // The wide line is 3 letters and 2 line-end units of 2 bytes each, 10 in all; the narrow one
    // is 4 letters and 2 line-end bytes. The total is 35.
    EXPECT_EQ(LockedTell(file), 4 + 8 + 2 + 1 + 4 + 10 + 6);
    ASSERT_EQ(LockedSeek(file, 0), nullptr);
    EXPECT_EQ(LockedReadInt32(file), -7);
    EXPECT_EQ(LockedReadInt64(file), int64_t{1} << 40);
    EXPECT_EQ(LockedReadUInt16(file), 0xBEEF);
    EXPECT_EQ(LockedReadByte(file), 0xFE) << "a byte write must keep only the low 8 bits";
    EXPECT_EQ(LockedReadFloat32(file), 2.5f);
    char16_t line[8] = {};
    LockedReadWideLine(file, line, 8);
    EXPECT_EQ(std::u16string(line), u"Fep");
    // Finding 'd' here shows that the wide line's reader also took its line end.
    EXPECT_EQ(LockedReadByte(file), 'd');
    // Only 30 bytes have been read by now, so the length must not depend on the position.
    EXPECT_EQ(LockedFileLength(file), 35);
    EXPECT_EQ(CloseLockedFile(file), nullptr);
}
