// The open-file queue: files from outside are queued by kind (the extension, or the first bytes of a
// file without one), at most 400; the queue is sorted and worked off in two passes (FepList files
// first, then the Fepper's audio files, then the rest by kind, stopping at a FepList file for the next
// run), drops AAC and video files the Fepper left, waits while input is busy and is emptied when the
// user holds the cancel key.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/clocks.h"
#include "platform/file_operations.h"
#include "platform/fixture_key_state.h"
#include "platform/key_codes.h"
#include "storage/fep_list_save.h"
#include "storage/open_file_queue.h"
#include "storage/project_open_fixture.h"
#include "storage/record_file_fixture.h"

namespace {

// What the stand-in openers saw: the command and file name of each file opened, in order.
std::vector<std::string> opened;
// The inputBusy hook reads this at each call, so a test can change it after SetUp has installed
// the hooks.
bool inputBusy = false;
// The Fepper stand-in takes the ".wav" files of the queue.
std::vector<std::string> fepperTook;

// A path without a slash comes back whole: rfind gives npos, and npos + 1 wraps to 0.
std::string FileName(const char16_t* path) {
    const std::string text = WideToUtf8(path);
    return text.substr(text.rfind('/') + 1);
}

// Removes the wave files in place and keeps the rest in order. The write index never passes the
// read index, so no entry is overwritten before it has been looked at. From c.wav, b.fep the first
// is taken, b.fep moves to slot 0 and the count becomes 1.
void TakeWaveFiles() {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < OpenFileQueue.count; ++i) {
        const std::string name = FileName(OpenFileQueue.entries[i].path);
        // The size test comes first, since the subtraction would wrap for names shorter than four
        // characters. The comparison is case-sensitive.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".wav") {
            fepperTook.push_back(name);
        } else {
            OpenFileQueue.entries[kept++] = OpenFileQueue.entries[i];
        }
    }
    OpenFileQueue.count = kept;
}

// Truncating matters because one path is rewritten with contents of different lengths, and old
// bytes must not remain behind a shorter row.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Swaps the queue's hooks for recorders, so that a run leaves a list of commands and names to
// compare. The queue and the recorders are globals that outlive a test, which is why SetUp clears
// them and TearDown puts the former hooks back.
class OpenFileQueueRuns : public ProjectOpenFixture {
protected:
    void SetUp() override {
        ProjectOpenFixture::SetUp();
        OpenFileQueue.count = 0;
        opened.clear();
        fepperTook.clear();
        inputBusy = false;
        OpenFileQueueHooks hooks{};
        hooks.inputBusy = [] { return inputBusy; };
        hooks.fepperTakeFiles = TakeWaveFiles;
        // Records the command number and the bare name, for example "1700 take.mp3", so one
        // comparison checks both the kind chosen and the order.
        hooks.openFile = [](int32_t command, const OpenFileQueueEntry* entry, bool) {
            opened.push_back(std::to_string(command) + " " + FileName(entry->path));
        };
        previous_ = SetOpenFileQueueHooks(hooks);
    }
    void TearDown() override {
        SetOpenFileQueueHooks(previous_);
        OpenFileQueue.count = 0;
        ProjectOpenFixture::TearDown();
    }
    // Queues files the way a drop does, in the order given. The return value alone is not enough:
    // a file of unknown kind also returns true, with queued left false.
    static void Drop(std::initializer_list<std::string> names) {
        for (const std::string& name : names) {
            bool queued = false;
            EXPECT_TRUE(OpenFileByExtension(Utf8ToWide(RecordFilePath(name)).c_str(), &queued, nullptr));
            EXPECT_TRUE(queued) << name << " was not queued";
        }
    }
    static std::vector<std::string> Queued() {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < OpenFileQueue.count; ++i) names.push_back(FileName(OpenFileQueue.entries[i].path));
        return names;
    }
    OpenFileQueueHooks previous_{};
};

TEST_F(OpenFileQueueRuns, FilesWithoutExtensionAreKnownByTheirFirstBytes) {
    struct Row {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    // The swapped rows hold the four signature bytes in reverse order, as in "FDP%" for "%PDF".
    // Three bytes are too few to decide, even when they begin like a JPEG.
    const std::vector<Row> rows = {
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, ".jpg"},
        {"JPEG swapped", {0xE0, 0xFF, 0xD8, 0xFF}, ".jpg"},
        {"TIFF little-endian", {0x49, 0x49, 0x2A, 0x00}, ".tif"},
        {"TIFF swapped", {0x00, 0x2A, 0x49, 0x49}, ".tif"},
        {"TIFF big-endian", {0x2A, 0x00, 0x4D, 0x4D}, ".tif"},
        {"PDF", {'%', 'P', 'D', 'F', '-'}, ".pdf"},
        {"PDF swapped", {'F', 'D', 'P', '%'}, ".pdf"},
        {"three bytes", {0xFF, 0xD8, 0xFF}, ""},
        {"a wave file", {'R', 'I', 'F', 'F'}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string path = RecordFilePath("sniffed");
        WriteFile(path, row.bytes);
        // Starting with an x shows that an empty result was really written by the call and not
        // left over from the initializer.
        char16_t extension[kSniffedExtensionUnits] = {u'x'};
        SniffImageKind(Utf8ToWide(path).c_str(), extension);
        EXPECT_EQ(WideToUtf8(extension), row.expected) << "the file's kind was read wrongly";
    }
    char16_t extension[kSniffedExtensionUnits] = {u'x'};
    SniffImageKind(Utf8ToWide(RecordFilePath("missing")).c_str(), extension);
    EXPECT_EQ(WideToUtf8(extension), "") << "a missing file was given a kind";

    // Dropped without extension: the JPEG is opened as a background image, the PDF is queued but left.
    WriteFile(RecordFilePath("picture"), {0xFF, 0xD8, 0xFF, 0xE0});
    WriteFile(RecordFilePath("document"), {'%', 'P', 'D', 'F'});
    WriteFile(RecordFilePath("plain"), {'t', 'e', 'x', 't'});
    // Preset to the opposite of what is expected, so the call itself has to clear it.
    bool queued = true;
    EXPECT_TRUE(OpenFileByExtension(Utf8ToWide(RecordFilePath("plain")).c_str(), &queued, nullptr));
    EXPECT_FALSE(queued) << "a file of unknown kind was queued";
    Drop({"picture"});
    ASSERT_TRUE(QueueFileToOpen(Utf8ToWide(RecordFilePath("document")).c_str(), nullptr, -1, nullptr, 0, 0));
    // No file named "decoded" is written here. The extension passed in settles the kind, and the
    // entry opens with 1700 like the other .mp3 files.
    ASSERT_TRUE(QueueFileToOpen(Utf8ToWide(RecordFilePath("decoded")).c_str(), u".mp3", -1, nullptr, 7, 3));
    // Index 2 follows from picture and document being queued before it; the plain text file took
    // no place.
    EXPECT_EQ(OpenFileQueue.entries[2].scriptId, 7u);
    EXPECT_EQ(OpenFileQueue.entries[2].fepperSetting, 3);
    EXPECT_EQ(OpenFileQueue.entries[2].duration, 0.0f);
    // With 0 the run happens inside the call. The files were queued as picture, document, decoded
    // and open in the reverse order, so the sort by kind decides and not the order of arrival.
    ScheduleOpenQueuedFiles(0);
    EXPECT_EQ(opened, (std::vector<std::string>{"1700 decoded", "1698 document", "1703 picture"}))
        << "files without extension were opened as the wrong kind";
    EXPECT_EQ(OpenFileQueue.count, 0u);
}

TEST_F(OpenFileQueueRuns, FepListFilesGoFirstAndStopTheMainPass) {
    // An empty FepList written to a file that the FepList pass then opens.
    for (const char* project : {"b.fep", "x.fep"}) Save(AddTrackWithNotes(1, 1), project);
    Reset();
    const std::string feplist = RecordFilePath("a.feplist");
    ASSERT_EQ(FepListSave(Utf8ToWide(feplist).c_str(), false), nullptr) << "the test FepList was not written";
    Drop({"c.wav", "b.fep", "a.feplist"});
    EXPECT_EQ(Queued(), (std::vector<std::string>{"c.wav", "b.fep", "a.feplist"}));
    // Cleared so that the path checked below can only come from the pass that follows.
    FepListPath[0] = 0;

    // True selects the FepList pass. It takes a.feplist out and leaves the others sorted, with
    // b.fep now ahead of c.wav although it was dropped later.
    OpenQueuedFiles(true);
    EXPECT_EQ(Queued(), (std::vector<std::string>{"b.fep", "c.wav"})) << "the FepList pass did the wrong files";
    EXPECT_EQ(WideToUtf8(FepListPath), feplist) << "the FepList file was not opened";
    OpenQueuedFiles(false);
    EXPECT_EQ(fepperTook, std::vector<std::string>{"c.wav"}) << "the Fepper did not take the audio file";
    ASSERT_EQ(FepListCount, 1u) << "the project file did not join the FepList";
    EXPECT_EQ(FileName(FepListEntries[0].documentPath), "b.fep");
    EXPECT_EQ(CurrentFep, 0) << "the last file of the run was not made current";
    EXPECT_GE(FepListEntries[0].track, 0) << "the last file of the run was not loaded";
    EXPECT_EQ(OpenFileQueue.count, 0u);

    // x.fep opens; y.feplist waits for the next run's FepList pass.
    Drop({"y.feplist", "x.fep"});
    // y.feplist was dropped first, yet x.fep still opens, because the main pass works on the
    // sorted queue.
    OpenQueuedFiles(false);
    EXPECT_EQ(Queued(), std::vector<std::string>{"y.feplist"}) << "the main pass went past a FepList file";
    ASSERT_EQ(FepListCount, 2u);
    EXPECT_EQ(FileName(FepListEntries[1].documentPath), "x.fep");
}

TEST_F(OpenFileQueueRuns, TheQueueHoldsFourHundredAndDropsWhatTheFepperLeft) {
    for (uint32_t i = 0; i < kOpenFileQueueLimit; ++i) {
        bool queued = false;
        bool full = false;
        ASSERT_TRUE(OpenFileByExtension(Utf8ToWide(RecordFilePath(std::to_string(i) + ".mp3")).c_str(), &queued,
                                        &full));
        // The flag turns true together with the last file that fits: at i = 399 the call still
        // succeeds and reports a full queue.
        EXPECT_EQ(full, i + 1 == kOpenFileQueueLimit) << "the full flag is wrong after file " << i + 1;
    }
    bool queued = true;
    bool full = false;
    // A full queue refuses by returning false, unlike an unknown kind, which returns true without
    // queuing.
    EXPECT_FALSE(OpenFileByExtension(u"/music/401.mp3", &queued, &full)) << "the 401st file was taken";
    EXPECT_FALSE(queued);
    EXPECT_TRUE(full);
    EXPECT_FALSE(QueueFileToOpen(u"/music/401.mp3", nullptr, -1, nullptr, 0, 0));
    EXPECT_EQ(OpenFileQueue.count, kOpenFileQueueLimit);

    OpenFileQueue.count = 0;
    // Drop expects all eight to be queued, so the unwanted kinds must be removed during the run
    // and not on arrival. The capitals in film.MOV check that case does not matter.
    Drop({"clip.m4a", "film.MOV", "song.aac", "take.mp3", "v.m4v", "x.avi", "y.mp4", "z.qt"});
    ScheduleOpenQueuedFiles(0);
    EXPECT_EQ(opened, std::vector<std::string>{"1700 take.mp3"}) << "AAC or video files were opened";
    EXPECT_EQ(OpenFileQueue.count, 0u) << "AAC or video files stayed in the queue";
}

TEST_F(OpenFileQueueRuns, BusyInputWaitsAndTheCancelKeyEmptiesTheQueue) {
    Drop({"1.mp3", "2.mp3", "3.mp3"});
    inputBusy = true;
    ScheduleOpenQueuedFiles(0);
    EXPECT_TRUE(opened.empty()) << "files were opened while input was busy";
    EXPECT_EQ(OpenFileQueue.count, 3u) << "busy input changed the queue";

    inputBusy = false;
    FixtureKeyState keys;
    // The key is already down when the run starts, yet one file still opens, so the cancel takes
    // effect after a file and not before the first.
    keys.isFrontProcess = true;
    keys.Hold({kVirtualKeyEscape});
    ScheduleOpenQueuedFiles(0);
    EXPECT_EQ(opened, std::vector<std::string>{"1700 1.mp3"}) << "the cancel key did not stop after one file";
    EXPECT_EQ(OpenFileQueue.count, 0u) << "the cancel key did not empty the queue";
}

// The exact moment of scheduling is unknown, so it is bracketed by two clock readings. A run due
// 30 after some moment between them cannot be due at before + 29 and must be due at now + 30,
// however slow the machine is.
TEST_F(OpenFileQueueRuns, AScheduledRunWaitsThirtyHundredths) {
    Drop({"late.mp3"});
    const uint32_t before = GetTime100ths();
    ScheduleOpenQueuedFiles(1);
    const uint32_t now = GetTime100ths();
    EXPECT_TRUE(opened.empty()) << "a scheduled run ran at once";
    OpenQueuedFilesWhenDue(before + 29);
    EXPECT_TRUE(opened.empty()) << "a scheduled run ran early";
    OpenQueuedFilesWhenDue(now + 30);
    EXPECT_EQ(opened, std::vector<std::string>{"1700 late.mp3"}) << "a due run did not run";
    opened.clear();
    Drop({"again.mp3"});
    // The time is well past the first due time and a file is waiting, so this passes only if the
    // finished run also cleared its schedule.
    OpenQueuedFilesWhenDue(now + 62);
    EXPECT_TRUE(opened.empty()) << "a run ran without being scheduled";
}
