// The workstation hand-over: the FepLink log and the Traktor data file read into the FepList entry,
// the Traktor progress file under a lock another open holds, whether a workstation runs (a fixture
// desktop entry with and without its process), and Update Source: the questions and the one backup of
// a Fep of no workstation, extensions ignoring case, a source type it cannot write left untouched, a
// failed render that changes nothing, a workstation that has gone, the Pro Tools marker file and the
// Traktor stem file. The Feps are fixture entries over a track without notes, so renders are silence.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scripting/host/yes_no_question.h"
#include "document/tracks/track_table.h"
#include "app/exports/feplink_log.h"
#include "media/media_export_hooks.h"
#include "media/media_probe.h"
#include "media/media_test_files.h"
#include "media/pro_tools_running.h"
#include "media/running_applications.h"
#include "app/exports/source_file_update.h"
#include "app/exports/traktor_data_file.h"
#include "media/traktor_progress.h"
#include "media/wave_samples.h"
#include "app/exports/workstation_apps.h"
#include "platform/locked_file.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "support/shown_messages.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

// Each case puts a fixture entry into the global FepList with AddFep, calls the code under test on
// its index, and then checks the entry's fields, the files on disk and the recorded messages and
// questions. The readers copy the workstation's name and id into the entry, and
// FepUpdateSourceFile renders the entry's silent track over or beside its source. Silence against
// a loud tone therefore shows whether a source was rewritten. The cases share process-wide state,
// namely the FepList, the track table, the answer provider and the Pro Tools id, which SetUp and
// TearDown reset. Cases that replace export hooks put them back themselves.
extern char** environ;

namespace {

// It must equal the stem of the desktop entry file that FixtureWorkstation writes, because the
// running check is given only this id and has to reach the program through that entry.
constexpr const char16_t* kDawId = u"korvo-test-daw";

// Filled by RecordQuestion. A case clears it before an update whose questions it counts, so that
// the size belongs to that update alone.
std::vector<std::u16string> questions;
// SetUp puts it back to yes, so a case that answers no does not change the cases after it.
int32_t answer = kAnswerYes;

// Stands in for the dialog during a case. It copies the text, so the caller's buffer may go away
// afterwards, and answers at once.
int32_t RecordQuestion(const char16_t* text) {
    questions.emplace_back(text);
    return answer;
}

// A wave file of a 440 Hz tone, 16-bit stereo 44100 Hz, half a second.
void WriteTone(const std::string& path) {
    std::vector<uint8_t> bytes;
    // 22050 frames at 44100 Hz are half a second, the same length as the track that AddFep builds.
    for (uint32_t i = 0; i < 22050; ++i) {
        // A peak of 12000 out of 32768 is about -8.7 dB, which clears the -10.0 dB bound used for
        // the backup and lies far above the -80.0 dB bound used for a silent render.
        const int16_t value = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
        // The value goes in twice, once for each channel, so a frame takes 4 bytes and matches
        // blockAlign.
        AppendU16(&bytes, static_cast<uint16_t>(value));
        AppendU16(&bytes, static_cast<uint16_t>(value));
    }
    WaveFormat format{};
    format.formatTag = kWaveFormatPcm;
    format.channels = 2;
    format.sampleRate = 44100;
    format.blockAlign = 4;
    format.avgBytesPerSecond = 44100 * 4;
    format.bitsPerSample = 16;
    // The count is in 16-bit samples over both channels: 22050 frames make 88200 bytes and so
    // 44100 samples. A failure here leaves only this helper, and the calling test goes on.
    ASSERT_FALSE(WaveWriteSamples(bytes.data(), static_cast<uint32_t>(bytes.size() / 2), nullptr,
                                  ToUtf16(path).c_str(), &format).empty());
}

// The fixture workstation: a copy of the sleep program named by a desktop entry, started on demand.
class FixtureWorkstation {
public:
    // Prepares the program and its desktop entry without starting anything, so a case can first
    // see the workstation as installed but not running.
    FixtureWorkstation() {
        const std::string folder = TestHomeFolder() + "/workstation";
        std::filesystem::create_directories(folder);
        program_ = folder + "/testdaw";
        // A copy has an executable path of its own, so another sleep process on the machine is not
        // taken for the workstation. Overwriting lets a later fixture reuse the folder.
        std::filesystem::copy_file("/bin/sleep", program_, std::filesystem::copy_options::overwrite_existing);
        const char* data = std::getenv("XDG_DATA_HOME");
        // The null test is needed because building a std::string from a null pointer is undefined.
        const std::string applications = std::string(data != nullptr ? data : "") + "/applications";
        std::filesystem::create_directories(applications);
        const std::string entry = Entry();
        WriteWholeFile(applications + "/korvo-test-daw.desktop", std::vector<uint8_t>(entry.begin(), entry.end()));
    }
    // Also runs when a failed ASSERT leaves the test early, so the child process does not outlive
    // the case.
    ~FixtureWorkstation() { Stop(); }

    // Returns only once the process can be found through its desktop entry, so the caller may test
    // for it straight away.
    void Start() {
        // The strings are held in a local because posix_spawn wants writable char pointers that
        // stay valid during the call. The argument of 60 seconds limits how long the child lives
        // if it is never stopped.
        std::vector<std::string> arguments = {program_, "60"};
        char* argv[] = {arguments[0].data(), arguments[1].data(), nullptr};
        // posix_spawn returns the error number itself, so 0 is the only success, and it stores the
        // child's id for Stop.
        ASSERT_EQ(posix_spawn(&process_, program_.c_str(), nullptr, nullptr, argv, environ), 0);
        // The process shows its executable once exec has happened.
        ASSERT_TRUE(WaitUntil(30.0, [] { return ApplicationIsRunning(kDawId); }))
            << "the stand-in workstation did not start";
    }
    void Stop() {
        // The guard makes a second Stop harmless and matters for kill: a process id of 0 would
        // send the signal to the test's own process group.
        if (process_ <= 0) return;
        kill(process_, SIGKILL);
        // Waiting reaps the child. Without it a zombie would stay in the process table, and the
        // next running check might race with the child's end.
        waitpid(process_, nullptr, 0);
        // Marks the workstation as stopped, so the destructor does not signal an id the system may
        // have given to another process.
        process_ = 0;
    }

private:
    // Exec names the copied program, which is what ties the id to a process. The %f is the
    // standard placeholder for a file to open.
    std::string Entry() const { return "[Desktop Entry]\nType=Application\nName=Test DAW\nExec=" + program_ + " %f\n"; }

    std::string program_;
    pid_t process_ = 0;
};

// Gives every case an empty FepList, no tracks and recorded instead of displayed questions. It
// cleans up on both sides, so neither an earlier case nor a later one sees its entries.
class WorkstationHandOver : public testing::Test {
protected:
    void SetUp() override {
        PrepareMediaFolders();
        ClearShownMessages();
        questions.clear();
        answer = kAnswerYes;
        // The provider in place before is kept, so TearDown can restore it instead of leaving the
        // recorder installed.
        previousProvider_ = SetYesNoAnswerProvider(RecordQuestion);
        FepListReset();
        DLRemoveAllTracks(1, 0);
        // No track is current until AddFep creates track 0.
        DLCurrentTrack = -1;
        ProToolsDesktopEntryId[0] = u'\0';
    }
    void TearDown() override {
        SetYesNoAnswerProvider(previousProvider_);
        FepListReset();
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        // The Pro Tools case sets this global id, and it must not carry over into other cases.
        ProToolsDesktopEntryId[0] = u'\0';
    }

    // An entry named name made from source, loaded into a track without notes of half a second; it
    // becomes the current entry.
    static int32_t AddFep(const char16_t* name, const std::string& source) {
        // Track 0 is built once in a case and shared by later calls. The tables pointer and the
        // in-use flag are both tested, because either one missing means that the slot holds no
        // usable track.
        if (DLTracks[0].tables == nullptr || (DLTracks[0].flags & kTrackSlotInUse) == 0) {
            // EXPECT is used here because ASSERT can only return from a function without a result.
            EXPECT_EQ(DLAddTrack(0, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                                 kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), 0);
            DLTrack& track = DLTracks[0];
            // The same format as WriteTone uses. The positional order puts the byte rate, 176400,
            // before the block size of 4.
            track.sourceFormat = WaveFormat{kWaveFormatPcm, 2, 44100, 44100 * 4, 4, 16, 0, 0};
            track.timeStep = 0.01;
            DLTrackTablesOf(&track);
            track.barCount = 1;
            // The end of the only bar. As there are no notes, this line is what gives the track
            // its half second.
            track.tables->barLineTimes[0] = 0.5f;
            DLCurrentTrack = 0;
        }
        // One entry owns the track: the earlier ones are no longer loaded.
        for (uint32_t i = 0; i < FepListCount; ++i) FepListEntries[i].track = -1;
        // The new entry takes the old count as its index. The count is raised first because
        // FepListResize is given no size and so has to find the new count already set.
        const uint32_t index = FepListCount;
        ++FepListCount;
        EXPECT_TRUE(FepListResize());
        EXPECT_TRUE(FepListEntryInit(index));
        // The reference is taken after the resize, since growing the list may move its entries.
        FepListEntry& entry = FepListEntries[index];
        WideCopy(entry.name, kFepNameCapacity, name);
        const std::u16string path = ToUtf16(source);
        WideCopy(entry.sourcePath, kFepPathCapacity, path.c_str());
        entry.track = 0;
        CurrentFep = static_cast<int32_t>(index);
        return static_cast<int32_t>(index);
    }

    YesNoAnswerProvider previousProvider_ = nullptr;
};

// Builds a log as version, id byte count, id, name byte count, name. The counts are passed apart
// from the texts, so a row can claim more or fewer bytes than the text has.
std::vector<uint8_t> LogBytes(uint16_t version, const std::u16string& id, uint32_t idBytes, const std::u16string& name,
                              uint32_t nameBytes) {
    std::vector<uint8_t> bytes;
    AppendU16(&bytes, version);
    AppendU32(&bytes, idBytes);
    const auto append = [&bytes](const std::u16string& text, uint32_t count, uint8_t filler) {
        for (uint32_t i = 0; i < count; ++i) {
            // Two bytes make one unit, low byte first: i = 4 and i = 5 are the halves of unit 2.
            // The id "abc" with a count of 5 thus ends in half of its c, which is why that row
            // expects "ab".
            const bool inText = i / 2 < text.size();
            bytes.push_back(inText ? static_cast<uint8_t>(i % 2 == 0 ? text[i / 2] & 0xFF : text[i / 2] >> 8) : filler);
        }
    };
    // The fillers differ, so bytes read beyond a text show up in the compared strings and tell
    // which field they came from.
    append(id, idBytes, 'x');
    AppendU32(&bytes, nameBytes);
    append(name, nameBytes, 'y');
    return bytes;
}

// The path of name in the test folder, leaving a file already there in place (MediaTestPath removes it).
std::string InTestFolder(const std::string& name) {
    // Being static, the probe path is asked for only on the first call, and the folder is then
    // kept for the whole run.
    static const std::string folder = std::filesystem::path(MediaTestPath("folder-probe")).parent_path().string();
    return folder + "/" + name;
}

// Works on its own copy. The count must not exceed the size, because the unsigned subtraction
// would wrap round to a huge length.
std::vector<uint8_t> CutShort(std::vector<uint8_t> bytes, size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST_F(WorkstationHandOver, TheFepLinkLogNamesTheWorkstation) {
    // These lengths sit right at the limits: 79 units are 158 bytes and pass, while 160 bytes are
    // refused. Likewise 31 units, 62 bytes, pass for a name and 64 are refused.
    const std::u16string id79(79, u'a');
    const std::u16string name31(31, u'N');
    const std::u16string suffix = u"\n\nThe DAW will not open automatically when you have finished editing.";
    struct Row {
        const char* name;
        std::vector<uint8_t> log;  // empty: no log file
        int32_t result;
        std::u16string message;    // empty: none
        std::u16string id;
        std::u16string appName;
    };
    // The refused rows also show the order of reading. A bad version or id leaves both fields
    // empty, while a bad name comes after the id was stored, so "ab" stays. The cut row claims 6
    // name bytes where 3 are left.
    const Row kRows[] = {
        {"version 1, an id of 158 bytes and a name of 62", LogBytes(1, id79, 158, name31, 62), 1, u"", id79, name31},
        {"version 0", LogBytes(0, u"org.example.daw", 30, u"Daw", 6), 1, u"", u"org.example.daw", u"Daw"},
        {"an odd byte count ends after the last whole unit", LogBytes(0, u"abc", 5, u"Daw", 6), 1, u"", u"ab", u"Daw"},
        {"version 2 is newer", LogBytes(2, u"a", 2, u"b", 2), 0,
         u"The FepLink log file version is newer than is supported." + suffix, u"", u""},
        {"an id of 160 bytes", LogBytes(1, id79, 160, u"b", 2), 0,
         u"The FepLink log file contains an invalid App Bundle Identifier." + suffix, u"", u""},
        {"a name of 64 bytes", LogBytes(1, u"ab", 4, name31, 64), 0,
         u"The FepLink log file contains an invalid App Name." + suffix, u"ab", u""},
        {"a log cut short in its name", CutShort(LogBytes(1, u"ab", 4, u"Daw", 6), 3), 0,
         u"The FepLink log file contains an invalid App Name." + suffix, u"ab", u""},
        {"no log", {}, 0, u"Could not open FepLink log file for DAW information." + suffix, u"", u""},
    };
    // One entry serves all rows. Its source file is not created, since reading the log needs only
    // the entry.
    const int32_t fep = AddFep(u"[From FepLink]Region", MediaTestPath("region.wav"));
    const std::string log = SharedFolderFile("ARATemp/feplink.log");
    std::filesystem::create_directories(std::filesystem::path(log).parent_path());
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        // Old values go in first, so an expected empty field proves that the reader cleared it
        // even when it fails.
        WideCopy(FepListEntries[fep].dawName, kFepDawNameCapacity, u"old name");
        WideCopy(FepListEntries[fep].dawBundleId, kFepDawBundleIdCapacity, u"old.id");
        // Removes the log of the previous row, which the row without a log would otherwise read.
        std::filesystem::remove(log);
        if (!row.log.empty()) WriteWholeFile(log, row.log);
        EXPECT_EQ(FeplinkLogRead(fep), row.result);
        EXPECT_EQ(LastShownMessage(), row.message);
        EXPECT_EQ(std::u16string(FepListEntries[fep].dawBundleId), row.id);
        EXPECT_EQ(std::u16string(FepListEntries[fep].dawName), row.appName);
    }
    ClearShownMessages();
    // The list holds one entry, so index 7 is out of range. That answers 0 silently, unlike a
    // missing log, which shows a message.
    EXPECT_EQ(FeplinkLogRead(7), 0) << "an index outside the FepList was read";
    EXPECT_EQ(ShownMessageCount(), 0u);
}

TEST_F(WorkstationHandOver, TheTraktorDataFileIsReadDeletedAndAnsweredWithProgressZero) {
    const std::string source = MediaTestPath("track.mp3");
    const int32_t fep = AddFep(u"[From Traktor]track", source);
    struct Row {
        const char* name;
        std::string data;  // empty: no data file
        int32_t result;
        std::u16string appName;
        std::u16string id;
    };
    const std::string longName(100, 'n');
    const Row kRows[] = {
        {"a name and an id, other lines ignored", "X:skip\r\nN:Traktor\r\nI:org.example.traktor\r\nN\r\n", 1,
         u"Traktor", u"org.example.traktor"},
        {"a name longer than 63 characters is cut", "N:" + longName + "\r\n", 1, std::u16string(63, u'n'), u""},
        {"no data file changes nothing", "", 0, u"kept", u"kept.id"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        WideCopy(FepListEntries[fep].dawName, kFepDawNameCapacity, u"kept");
        WideCopy(FepListEntries[fep].dawBundleId, kFepDawBundleIdCapacity, u"kept.id");
        // A progress file from the row before would hide whether this row wrote one. The data file
        // needs no such removal, as each read is expected to delete it.
        std::filesystem::remove(source + ".progress");
        if (!row.data.empty())
            WriteWholeFile(source + ".traktor", std::vector<uint8_t>(row.data.begin(), row.data.end()));
        EXPECT_EQ(TraktorDataRead(fep), row.result);
        EXPECT_EQ(std::u16string(FepListEntries[fep].dawName), row.appName);
        EXPECT_EQ(std::u16string(FepListEntries[fep].dawBundleId), row.id);
        EXPECT_FALSE(FileIsThere(source + ".traktor")) << "the data file was not consumed";
        // The zero is written only after a successful read; without a data file no progress file
        // may appear.
        if (row.result == 1) EXPECT_EQ(Text(ReadWholeFile(source + ".progress")), "0\r\n");
        else EXPECT_FALSE(FileIsThere(source + ".progress"));
    }
}

TEST_F(WorkstationHandOver, TheProgressFileWaitsForTheLockAndGivesUpWithOneMessage) {
    const std::string source = MediaTestPath("locked.mp3");
    const std::u16string progress = ToUtf16(source + ".progress");
    // An old value that is never written below, so finding 37 later proves that the content was
    // replaced.
    WriteWholeFile(source + ".progress", {'9', '9', '\r', '\n'});

    // The other side holds the lock for a moment: the value is written once it lets go.
    FILE* held = OpenLockedFile(progress.c_str(), 0);
    ASSERT_NE(held, nullptr);
    // The thread takes over closing the held file, so this thread must not touch it again before
    // the join.
    std::thread releaser([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseLockedFile(held);
    });
    // Starts while the lock is normally still held, so it has to keep trying for longer than the
    // 300 ms hold.
    TraktorWriteProgress(ToUtf16(source).c_str(), 37);
    // Must come before held gets a new value and before the thread object is destroyed, since
    // destroying a joinable thread ends the program.
    releaser.join();
    EXPECT_EQ(Text(ReadWholeFile(source + ".progress")), "37\r\n");
    EXPECT_EQ(ShownMessageCount(), 0u);

    // Held throughout: the file keeps its bytes, the message comes once in the run.
    held = OpenLockedFile(progress.c_str(), 0);
    ASSERT_NE(held, nullptr);
    // Two failing writes in a row, so the single message checked below shows that the second
    // stayed quiet.
    TraktorWriteProgress(ToUtf16(source).c_str(), 50);
    TraktorWriteProgress(ToUtf16(source).c_str(), 60);
    CloseLockedFile(held);
    // The whole list is compared, so a repeated message would fail too. As the message comes once
    // in a run, no earlier case in the same process may have used it up.
    EXPECT_EQ(ShownMessages(), std::vector<std::u16string>{u"Could not open Traktor progress file."});
    EXPECT_EQ(Text(ReadWholeFile(source + ".progress")), "37\r\n");
}

TEST_F(WorkstationHandOver, UpdateSourceKeepsOneBackupOfTheFirstSource) {
    const std::string source = MediaTestPath("song.wav");
    // MediaTestPath also removes a backup left by an earlier run, which would change the first
    // question.
    const std::string backup = MediaTestPath("song [Original].wav");
    WriteTone(source);
    const std::vector<uint8_t> original = ReadWholeFile(source);
    const int32_t fep = AddFep(u"song", source);
    const std::u16string source16 = ToUtf16(source);

    // Refusing gives the same answer of 0 as a failure does, so the files are compared as well.
    answer = kAnswerNo;
    EXPECT_EQ(FepUpdateSourceFile(fep), 0);
    EXPECT_EQ(ReadWholeFile(source), original) << "No still changed the source";
    EXPECT_FALSE(FileIsThere(backup));

    answer = kAnswerYes;
    // Drops the question from the refused round, so that exactly one is counted here.
    questions.clear();
    ASSERT_EQ(FepUpdateSourceFile(fep), 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], u"This will update:\n\n" + source16 +
                                u"\n\nA backup 'song [Original].wav' will be created.\n\nDo you want to go ahead?");
    EXPECT_EQ(ReadWholeFile(backup), original) << "the backup does not hold the first source";
    const DetectedVolume updated = DetectVolume(source);
    EXPECT_LT(updated.max, -80.0) << "the source does not hold the edited (silent) render";
    EXPECT_GT(DetectVolume(backup).max, -10.0);

    questions.clear();
    // Makes the source loud again, so the silence found after the second update has to come from a
    // new render.
    WriteTone(source);  // something else wrote the source since
    ASSERT_EQ(FepUpdateSourceFile(fep), 1);
    ASSERT_EQ(questions.size(), 1u);
    // With a backup already there, the question no longer announces one.
    EXPECT_EQ(questions[0], u"This will update the following file:\n\n" + source16 + u"\n\nDo you want to go ahead?");
    EXPECT_EQ(ReadWholeFile(backup), original) << "the backup was overwritten";
    EXPECT_LT(DetectVolume(source).max, -80.0);
    // Scans the whole folder, because the temporary render carries the marker in its name beside
    // the source.
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(source).parent_path()))
        EXPECT_EQ(file.path().filename().string().find("[Updating]"), std::string::npos) << "a temporary render stayed";
}

TEST_F(WorkstationHandOver, UpdateSourceTestsTheSourceTypeFirst) {
    struct Row {
        const char* name;
        const char16_t* fepName;
        const char* file;
        int32_t result;
        const char* backup;  // null: none is made
    };
    // The backup keeps the upper-case extension of its source, so only the test of the type
    // ignores case.
    const Row kRows[] = {
        {"an upper-case extension is a wave", u"LOUD", "LOUD.WAV", 1, "LOUD [Original].WAV"},
        {"an aiff source of FepLink stays untouched", u"[From FepLink]Region", "region.aiff", 0, nullptr},
        {"an aiff source of no workstation is neither asked about nor renamed", u"take", "take.aiff", 0, nullptr},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        questions.clear();
        const std::string source = MediaTestPath(row.file);
        // Writes wave data whatever the file is called, so the contents of the aiff rows give no
        // cause to refuse them.
        WriteTone(source);
        const std::vector<uint8_t> original = ReadWholeFile(source);
        // Each row adds another entry on the same track, and AddFep unloads the earlier ones.
        const int32_t fep = AddFep(row.fepName, source);
        EXPECT_EQ(FepUpdateSourceFile(fep), row.result);
        if (row.backup != nullptr) {
            // InTestFolder is needed here: MediaTestPath would delete the backup before it could
            // be read.
            EXPECT_EQ(ReadWholeFile(InTestFolder(row.backup)), original);
            EXPECT_NE(ReadWholeFile(source), original);
        } else {
            EXPECT_TRUE(questions.empty()) << "a source that cannot be written was asked about";
            EXPECT_EQ(ReadWholeFile(source), original);
        }
    }
}

TEST_F(WorkstationHandOver, AFailedRenderLeavesSourceAndBackupAsTheyWere) {
    // Setting empty hooks is the way to get the installed ones. They are changed in one member and
    // set again, so the other hooks keep working.
    MediaExportHooks hooks = SetMediaExportHooks({});
    const MediaExportHooks previous = hooks;
    hooks.renderToWave = [](const char16_t*, uint32_t, uint16_t, uint16_t, int32_t, const NoteSet*) -> int32_t {
        return 0;
    };
    SetMediaExportHooks(hooks);
    const std::string source = MediaTestPath("fails.wav");
    WriteTone(source);
    const std::vector<uint8_t> original = ReadWholeFile(source);
    const int32_t fep = AddFep(u"fails", source);
    EXPECT_EQ(FepUpdateSourceFile(fep), 0);
    // The real hooks go back before the results are checked. Only an EXPECT stands in between,
    // which does not leave the test.
    SetMediaExportHooks(previous);
    EXPECT_EQ(ReadWholeFile(source), original) << "a failed render lost the source";
    EXPECT_FALSE(FileIsThere(InTestFolder("fails [Original].wav"))) << "a failed render made a backup";
}

TEST_F(WorkstationHandOver, AWorkstationThatHasGoneStopsTheUpdate) {
    // Installed but not yet started, so the first update meets a workstation that is gone.
    FixtureWorkstation daw;
    const std::string source = MediaTestPath("region.wav");
    WriteTone(source);
    const std::vector<uint8_t> original = ReadWholeFile(source);
    const int32_t fep = AddFep(u"[From FepLink]Region", source);
    // The id is what the running check uses; the name set next appears in the message.
    WideCopy(FepListEntries[fep].dawBundleId, kFepDawBundleIdCapacity, kDawId);
    WideCopy(FepListEntries[fep].dawName, kFepDawNameCapacity, u"Test DAW");

    EXPECT_FALSE(DawAppIsRunning(fep));
    EXPECT_EQ(FepUpdateSourceFile(fep), 0);
    EXPECT_EQ(LastShownMessage(), u"Test DAW no longer appears to be running.");
    EXPECT_EQ(ReadWholeFile(source), original);

    daw.Start();
    EXPECT_TRUE(DawAppIsRunning(fep)) << "the running fixture workstation was not found";
    // Removes the message of the refused update, so the count below covers only the successful
    // one.
    ClearShownMessages();
    EXPECT_EQ(FepUpdateSourceFile(fep), 1);
    EXPECT_EQ(ShownMessageCount(), 0u);
    EXPECT_TRUE(questions.empty()) << "a workstation's Fep was asked about a backup";
    EXPECT_NE(ReadWholeFile(source), original);
    EXPECT_FALSE(FileIsThere(InTestFolder("region [Original].wav"))) << "a workstation's source got a backup";

    // Pro Tools by its id setting: gone, then running, when the marker file is made.
    daw.Stop();
    // A second entry on the same source, without an id of its own: for Pro Tools the global
    // setting written next decides.
    const int32_t proTools = AddFep(u"[From Pro Tools]Take", source);
    WideCopy(ProToolsDesktopEntryId, kProToolsDesktopEntryIdUnits, kDawId);
    EXPECT_EQ(FepUpdateSourceFile(proTools), 0);
    EXPECT_EQ(LastShownMessage(), u"Pro Tools no longer appears to be running.");
    EXPECT_FALSE(FileIsThere(SharedFolderFile("ProToolsTemp/source_updated")));
    daw.Start();
    EXPECT_TRUE(ProToolsIsRunning());
    // The source is already silent from the update above, so only the answer and the marker file
    // tell that this one went through.
    EXPECT_EQ(FepUpdateSourceFile(proTools), 1);
    EXPECT_TRUE(FileIsThere(SharedFolderFile("ProToolsTemp/source_updated"))) << "no marker file for Pro Tools";
}

TEST_F(WorkstationHandOver, ATraktorFepGetsAStemFileBesideItsSource) {
    MediaExportHooks hooks = SetMediaExportHooks({});
    const MediaExportHooks previous = hooks;
    // The hook lambda captures nothing, so the list it fills has to be static. It is cleared
    // because it outlives the case.
    static std::vector<std::string> handed;
    handed.clear();
    hooks.saveStems = [](const char16_t* const media[5], const char16_t* const[4], const char16_t* const[4],
                         const char16_t* output) {
        // The paths are copied into strings, since the pointers belong to the caller.
        for (int i = 0; i < 5; ++i) handed.push_back(WideToUtf8(media[i]));
        // One byte is enough to make the output exist, which is all that is checked of it.
        WriteWholeFile(WideToUtf8(output), {1});
    };
    SetMediaExportHooks(hooks);
    const std::string source = MediaTestPath("deck.mp3");
    // Not playable audio, only bytes to compare afterwards.
    WriteWholeFile(source, {'I', 'D', '3'});
    // No workstation is started in this case, and the update is expected to succeed all the same.
    const int32_t fep = AddFep(u"[From Traktor]deck", source);
    EXPECT_EQ(FepUpdateSourceFile(fep), 1);
    SetMediaExportHooks(previous);
    EXPECT_TRUE(FileIsThere(InTestFolder("deck.stem.mp4")));
    EXPECT_EQ(handed.size(), 5u);
    // The update ends by reporting 100, in the same form as the zero written after reading the
    // data file.
    EXPECT_EQ(Text(ReadWholeFile(source + ".progress")), "100\r\n");
    EXPECT_EQ(Text(ReadWholeFile(source)), "ID3") << "the Traktor source itself was changed";
}
