// Failures of the file layer reach the caller as the error record with the text of their "ER_" key,
// and open failures reach the user as "%s%s (%d)" messages: bad mode codes, short reads, a full disk,
// renames of missing files, over-long paths, loads into a destination that is too small.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
#include "platform/message_text.h"
#include "platform/posix_path.h"
#include "platform/system_string.h"
#include "support/shown_messages.h"
#include "support/temp_home.h"
#include "support/test_files.h"

namespace {

// Each test passes its own name, so files left by one test cannot satisfy or upset the checks of
// another.
std::string FreshFailuresFolder(const std::string& name) { return FreshTestFolder("failures-" + name); }

// Writes through the standard stream instead of the file layer, so the input files do not depend
// on the code being tested. Binary mode keeps the bytes as given.
void WriteRawFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a comparison
// with "" would not prove that the file exists.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Expected messages come from the same lookup as the product's, so the tests do not depend on the
// wording. The capacity is passed on to LoadString and must not exceed the 512 units of the local
// array.
std::u16string Text(const char* key, uint32_t capacity = kFileErrorTextCapacity) {
    char16_t text[512];
    LoadString(0, key, text, capacity);
    return text;
}

// The record's text as a string, or a note that there was no record.
std::u16string TextOf(const FileErrorRecord* record) {
    // The placeholder lets a check on a missing record fail with readable text instead of reading
    // through a null pointer.
    return record != nullptr ? std::u16string(record->text) : std::u16string(u"<success>");
}

// On Linux every write to /dev/full fails for lack of space, which gives a full disk without
// filling one. Systems without the device skip the test.
bool DevFullWritable() { return std::filesystem::exists("/dev/full") && access("/dev/full", W_OK) == 0; }

}  // namespace

TEST(FileFailureReports, EveryFailureKeyHasAText) {
    // A key without a text comes back as the key itself, so the text differing from its key is the
    // sign that a message exists.
    for (const char* key : {"ER_noopen_", "ER_noopen", "ER_noclose", "ER_noseek", "ER_nobytesstored", "ER_noload",
                            "ER_noloadprop", "ER_nocopyprop", "ER_nodelete"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(Text(key), Utf8ToWide(key)) << "the user would see the bare key instead of a message";
    }
}

TEST(FileFailureReports, OpenFailuresShowTheNoOpenMessageWithPathAndErrorNumber) {
    const std::string folder = FreshFailuresFolder("open");
    WriteRawFile(folder + "/there.bin", "x");
    struct OpenRow {
        const char* name;
        std::string path;
        uint32_t mode;
        int errorNumber;
    };
    // The first row uses a file that exists, so its EINVAL can come only from the mode code. The
    // other two separate a missing file from a missing parent folder; both give ENOENT.
    const OpenRow rows[] = {
        {"mode 100 on an existing file", folder + "/there.bin", 100, EINVAL},
        {"a missing file", folder + "/missing.bin", kFileModeRead, ENOENT},
        {"a file in a missing folder", folder + "/no/such.bin", kFileModeWrite, ENOENT},
    };
    for (const OpenRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::u16string path = Utf8ToWide(row.path);
        // The list of shown messages outlives a row, so it is cleared here to make the counts of 0
        // and 1 below belong to this row alone.
        ClearShownMessages();
        EXPECT_EQ(OpenFile(path.c_str(), row.mode, false, 0), nullptr) << "a failing open returned a stream";
        EXPECT_EQ(ShownMessageCount(), 0u) << "an open without the show-error flag showed a message";
        // The second open asks for a buffer as well, so the slot check after the loop covers opens
        // that fail with buffering requested.
        EXPECT_EQ(OpenFile(path.c_str(), row.mode, true, 1024), nullptr);
        ASSERT_EQ(ShownMessageCount(), 1u) << "a failing open with the show-error flag showed no message";
        // For the missing file, the expected message is the ER_noopen_ text, then the path as the
        // caller gave it, then the value of ENOENT in brackets. The prefix is looked up with a
        // capacity of 64, not the default.
        const std::u16string expected =
            Text("ER_noopen_", 64) + path + u" (" + Utf8ToWide(std::to_string(row.errorNumber)) + u")";
        EXPECT_EQ(LastShownMessage(), expected) << "the open-failure message is not text, path and error number";
    }
    EXPECT_EQ(BufferedFileCount(), 0u) << "a failed buffered open kept a slot";
    ClearShownMessages();
}

TEST(FileFailureReports, ShortReadsReturnTheBytesNotDelivered) {
    const std::string folder = FreshFailuresFolder("short-read");
    WriteRawFile(folder + "/ten.bin", "0123456789");
    const std::u16string path = Utf8ToWide(folder + "/ten.bin");
    // The three sizes take different routes: no buffer, one smaller than the 7 bytes left for the
    // second read, and one larger than the whole file. The counts must be the same for each.
    for (uint32_t bufferSize : {0u, 4u, 4096u}) {
        SCOPED_TRACE("buffer of " + std::to_string(bufferSize) + " bytes");
        FILE* file = OpenFile(path.c_str(), kFileModeRead, false, bufferSize);
        ASSERT_NE(file, nullptr);
        char destination[16];
        std::memset(destination, '#', sizeof destination);
        EXPECT_EQ(ReadBytes(file, destination, 3), 0u) << "a read within the file came short";
        // Three of the ten bytes are already consumed, so 7 remain and 16 - 7 = 9 are reported.
        // The '#' fill then shows that the last nine places of the destination were left alone.
        EXPECT_EQ(ReadBytes(file, destination, 16), 9u) << "a read past the end must report the 9 bytes not read";
        EXPECT_EQ(std::string(destination, 7), "3456789");
        EXPECT_EQ(std::string(destination + 7, 9), std::string(9, '#')) << "bytes not delivered were overwritten";
        EXPECT_EQ(ReadBytes(file, destination, 2), 2u) << "a read at the end must report both bytes not read";
        // SkipBytes counts as ReadBytes does: the result is what could not be skipped, so 5 means
        // that the position did not move.
        EXPECT_EQ(SkipBytes(file, 5), 5u) << "skipping at the end of the file must skip nothing";
        CloseFile(file);
    }
}

TEST(FileFailureReports, FullDiskIsReportedByTheCloseAndEndsBufferedWrites) {
    if (!DevFullWritable()) GTEST_SKIP() << "/dev/full is not available here";
    const char16_t* full = u"/dev/full";

    FILE* file = OpenFile(full, kFileModeWrite, false, 64);
    ASSERT_NE(file, nullptr);
    // Confirms that this stream really has a buffer slot; without one, the next write would not
    // test the delayed failure.
    ASSERT_GE(BufferedFileFind(file), 0);
    // The 4 bytes fit in the 64-byte buffer, so nothing has reached the device yet and the write
    // succeeds. The failure can first appear when CloseFile stores the buffer, and the slot must
    // be released even then.
    EXPECT_EQ(WriteInt32(file, 7), nullptr) << "a field that fits the buffer must be taken";
    FileErrorRecord* closed = CloseFile(file);
    EXPECT_EQ(TextOf(closed), Text("ER_nobytesstored")) << "the close did not report the bytes it could not store";
    EXPECT_EQ(BufferedFileCount(), 0u) << "a failed close kept its buffer slot";

    file = OpenFile(full, kFileModeWrite, false, 16);
    ASSERT_NE(file, nullptr);
    // Forty bytes cannot be held in a 16-byte buffer, so this write has to flush and meets the
    // full disk at once instead of at the close.
    const std::string block(40, 'z');
    FileErrorRecord* written = WriteBytes(file, block.data(), block.size());
    EXPECT_EQ(TextOf(written), Text("ER_nobytesstored")) << "a write whose flush failed reported success";
    // The failure has to stick to the stream: this 4-byte field would fit an empty 16-byte buffer,
    // yet it must be refused, and the close must report the lost bytes again.
    EXPECT_NE(WriteInt32(file, 1), nullptr) << "a field written after a failed flush was taken";
    EXPECT_EQ(TextOf(CloseFile(file)), Text("ER_nobytesstored")) << "the close forgot the earlier failed flush";

    file = OpenFile(full, kFileModeWrite, false, 0);
    ASSERT_NE(file, nullptr);
    // The result is not checked because the failure is expected from the close. With no buffer of
    // the file layer involved, the key there is ER_noclose and not ER_nobytesstored.
    WriteInt32(file, 7);
    EXPECT_EQ(TextOf(CloseFile(file)), Text("ER_noclose")) << "an unbuffered close on a full disk reported success";
}

TEST(FileFailureReports, RenamingAMissingFileOntoAnExistingOneFailsAndKeepsIt) {
    const std::string folder = FreshFailuresFolder("rename");
    WriteRawFile(folder + "/kept.bin", "kept");
    const std::u16string missing = Utf8ToWide(folder + "/missing.bin");
    const std::u16string kept = Utf8ToWide(folder + "/kept.bin");
    // The target exists before the call, so finding the new name afterwards proves nothing; the
    // rename must fail because its source is missing, and the content check shows that the target
    // survived.
    EXPECT_NE(RenameFile(missing.c_str(), kept.c_str()), nullptr)
        << "renaming a missing file was reported as done because the new name exists";
    EXPECT_EQ(FileText(folder + "/kept.bin"), "kept") << "the failed rename touched the existing file";

    WriteRawFile(folder + "/new.bin", "new");
    const std::u16string fresh = Utf8ToWide(folder + "/new.bin");
    // With a source that exists, the same target is replaced, as POSIX rename does. The target
    // held "kept" until now, so reading "new" proves the replacement.
    EXPECT_EQ(RenameFile(fresh.c_str(), kept.c_str()), nullptr) << "renaming onto an existing file failed";
    EXPECT_EQ(FileText(folder + "/kept.bin"), "new") << "the rename did not replace the existing file";
    EXPECT_FALSE(std::filesystem::exists(folder + "/new.bin")) << "the old name is still there after the rename";
}

TEST(FileFailureReports, WholeFileOperationsReportTheirKeys) {
    const std::string folder = FreshFailuresFolder("whole");
    WriteRawFile(folder + "/eight.bin", "01234567");
    const std::u16string eight = Utf8ToWide(folder + "/eight.bin");
    const std::u16string missing = Utf8ToWide(folder + "/missing.bin");

    char destination[12];
    // The '#' fill and the length of 99 are markers: a refused load must leave both as they were,
    // so a caller can go on using its old data.
    std::memset(destination, '#', sizeof destination);
    uint32_t length = 99;
    EXPECT_EQ(TextOf(LoadFileToBuffer(eight.c_str(), destination, 4, &length)), Text("ER_noloadprop"))
        << "a file longer than the destination was loaded";
    EXPECT_EQ(std::string(destination, sizeof destination), std::string(12, '#'))
        << "a refused load wrote into the destination";
    EXPECT_EQ(length, 99u) << "a refused load stored a length";
    // The same file now fits, 8 bytes into 12, so the earlier refusal came from the capacity of 4
    // and not from the file.
    EXPECT_EQ(LoadFileToBuffer(eight.c_str(), destination, sizeof destination, &length), nullptr);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(std::string(destination, 8), "01234567");
    EXPECT_EQ(TextOf(LoadFileToBuffer(missing.c_str(), destination, 12, &length)), Text("ER_noopen"));

    // Cleared before both copies, so the count of 1 further down also shows that the successful
    // copy displayed nothing.
    ClearShownMessages();
    const std::u16string copy = Utf8ToWide(folder + "/copy.bin");
    EXPECT_EQ(CopyFile(eight.c_str(), copy.c_str()), nullptr) << "copying a file failed";
    EXPECT_EQ(FileText(folder + "/copy.bin"), "01234567") << "the copy differs from its source";
    EXPECT_EQ(TextOf(CopyFile(missing.c_str(), copy.c_str())), Text("ER_nocopyprop"));
    EXPECT_EQ(ShownMessageCount(), 1u) << "copying a missing file did not show the open failure";
    ClearShownMessages();

    // This also depends on the failed copy above: its destination was copy.bin, which must still
    // hold the eight bytes.
    EXPECT_EQ(CompareFiles(eight.c_str(), copy.c_str()), 1) << "a file and its copy compare as different";
    WriteRawFile(folder + "/longer.bin", "0123456789");
    const std::u16string longer = Utf8ToWide(folder + "/longer.bin");
    // The longer file starts with the same eight bytes, so only the length tells the two apart; a
    // comparison that stopped at the shorter end would call them equal.
    EXPECT_EQ(CompareFiles(eight.c_str(), longer.c_str()), 0) << "files of different lengths compare as equal";
    EXPECT_EQ(CompareFiles(eight.c_str(), missing.c_str()), 0) << "a file that does not open compares as equal";
    EXPECT_EQ(CompareFiles(missing.c_str(), missing.c_str()), 0) << "two missing files compare as equal";

    EXPECT_EQ(TextOf(DeleteFileChecked(missing.c_str())), Text("ER_nodelete"));
    const std::u16string sub = Utf8ToWide(folder + "/sub");
    EXPECT_EQ(CreateFolder(sub.c_str()), 0) << "a folder could not be created";
    EXPECT_EQ(CreateFolder(sub.c_str()), -1) << "creating an existing folder reported success";
    // The umask can be read only by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process, and no file should be created between the two calls. With a mask of
    // 022 the expected permissions are 0755; with 077 they are 0700.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(std::filesystem::status(folder + "/sub").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755 & ~mask))
        << "the folder was not created with permissions 0755 (less the umask)";
    EXPECT_EQ(FileExists(sub.c_str()), 1) << "an existing folder is reported missing";
    // The file inside makes the folder non-empty, so the checked delete must refuse. Removing the
    // file first then lets the same call succeed, which shows that DeleteFolderChecked does not
    // delete recursively.
    WriteRawFile(folder + "/sub/inner.bin", "x");
    EXPECT_EQ(TextOf(DeleteFolderChecked(sub.c_str())), Text("ER_nodelete")) << "a folder with a file was removed";
    const std::u16string inner = Utf8ToWide(folder + "/sub/inner.bin");
    EXPECT_EQ(DeleteFileChecked(inner.c_str()), nullptr);
    EXPECT_EQ(FileExists(inner.c_str()), 0) << "a deleted file still exists";
    EXPECT_EQ(DeleteFolderChecked(sub.c_str()), nullptr) << "an empty folder could not be removed";

    // Comes after the comparisons because it changes longer.bin, cutting its ten bytes to three.
    EXPECT_EQ(TruncateFile(longer.c_str(), 3), 0);
    EXPECT_EQ(FileText(folder + "/longer.bin"), "012") << "truncation did not set the length";
    EXPECT_EQ(TruncateFile(missing.c_str(), 3), -1) << "truncating a missing file reported success";
    EXPECT_EQ(FileAccess(eight.c_str(), R_OK), 0);
    EXPECT_EQ(FileAccess(missing.c_str(), F_OK), -1);

    const std::u16string folderPath = Utf8ToWide(folder);
    // 2^62 is the answer for a volume that cannot be measured, so a real measurement has to lie
    // above 0 and below it.
    const uint64_t free = GetFreeDiskSpace(folderPath.c_str());
    EXPECT_GT(free, 0u);
    EXPECT_LT(free, uint64_t{1} << 62) << "the free space of an existing folder's volume was not measured";
    EXPECT_EQ(GetFreeDiskSpace(missing.c_str()), uint64_t{1} << 62) << "an unmeasurable volume must give 2^62";
}

TEST(FileFailureReports, SeekFailsWithNoSeekAndLengthsAreMeasured) {
    const std::string folder = FreshFailuresFolder("seek");
    WriteRawFile(folder + "/empty.bin", "");
    WriteRawFile(folder + "/source.bin", std::string(3000, 'q') + "end");
    const std::u16string empty = Utf8ToWide(folder + "/empty.bin");
    FILE* file = OpenFile(empty.c_str(), kFileModeRead, false, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetFileLength(file), 0) << "an empty file has a length";
    // A failed seek must not spoil the stream: the seek to 0 and the close that follow are both
    // expected to succeed.
    EXPECT_EQ(TextOf(SeekFile(file, -5)), Text("ER_noseek")) << "a seek before the start reported success";
    EXPECT_EQ(SeekFile(file, 0), nullptr);
    EXPECT_EQ(CloseFile(file), nullptr);

    const std::u16string sourcePath = Utf8ToWide(folder + "/source.bin");
    const std::u16string copyPath = Utf8ToWide(folder + "/copy.bin");
    FILE* source = OpenFile(sourcePath.c_str(), kFileModeRead, false, 0);
    FILE* copy = OpenFile(copyPath.c_str(), kFileModeWrite, false, 512);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(copy, nullptr);
    // A length of -1 means the whole source. Its 3003 bytes go over as four pieces of 700 and a
    // last one of 203, so the short final piece is covered; each full piece is also larger than
    // the copy's 512-byte buffer.
    EXPECT_EQ(CopyFileBytes(copy, source, -1, 700), 1) << "copying the whole source in pieces failed";
    EXPECT_EQ(CloseFile(copy), nullptr);
    // The copy stream is already closed here, so a length of 0 has to return before either stream
    // is used.
    EXPECT_EQ(CopyFileBytes(copy, source, 0, 700), 1) << "a copy of nothing must succeed without touching files";
    CloseFile(source);
    EXPECT_EQ(FileText(folder + "/copy.bin"), FileText(folder + "/source.bin")) << "the piecewise copy differs";
}

TEST(FileFailureReports, PathsAreConvertedWholeOrRefused) {
    char destination[kPosixPathBufferSize];
    EXPECT_TRUE(WidePathToPosix(u"Data/x.wav", destination, sizeof destination));
    EXPECT_STREQ(destination, "/volumes/Data/x.wav") << "a relative path is not placed under /volumes/";
    // The accented letter becomes two UTF-8 bytes and the Chinese character three, so the
    // converted path has more bytes than the wide one has units.
    EXPECT_TRUE(WidePathToPosix(u"/tmp/caf\u00e9 \u97f3.wav", destination, sizeof destination));
    EXPECT_STREQ(destination, "/tmp/caf\xc3\xa9 \xe9\x9f\xb3.wav") << "an absolute path was not kept as UTF-8";
    EXPECT_FALSE(WidePathToPosix(u"", destination, sizeof destination)) << "an empty path was converted";

    // One slash and kPosixPathCapacity - 2 letters make kPosixPathCapacity - 1 bytes, which leaves
    // room for the terminator. One more letter passes the limit. The letters are ASCII, so units
    // and bytes agree.
    const std::u16string longest = u"/" + std::u16string(kPosixPathCapacity - 2, u'a');
    const std::u16string tooLong = longest + u"a";
    EXPECT_TRUE(WidePathToPosix(longest.c_str(), destination, sizeof destination))
        << "a path that just fits the limit was refused";
    EXPECT_EQ(std::strlen(destination), kPosixPathCapacity - 1);
    EXPECT_FALSE(WidePathToPosix(tooLong.c_str(), destination, sizeof destination))
        << "a path over the limit was converted instead of refused";
    EXPECT_STREQ(destination, "") << "a refused path left a cut path in the destination";
    // Cleared first so that a value left by an earlier call cannot pass for the expected one.
    errno = 0;
    EXPECT_EQ(_wfopen(tooLong.c_str(), u"rb"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG) << "an over-long path was not refused as too long";
    EXPECT_EQ(_wfopen(u"", u"rb"), nullptr) << "an empty path opened something";
}
