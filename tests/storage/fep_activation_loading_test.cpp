// Opening an unloaded Fep with the FepList's own loading service, under the ranked locks the program
// creates (debug builds stop a lock taken out of order): the document loads, its track becomes the
// current one, and the Fep shown before is remembered; whether it is opened directly, added with
// activation, or opened while another Fep is shown. A separated Fep read from a file older than version
// 118 has its bar lines detected again after one undo step, with a notice.
#include <functional>
#include <string>
#include <vector>

#include "app/activation/fep_activation.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_name_kinds.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_set.h"
#include "platform/timed_status.h"
#include "document/feps/previous_fep.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_tempo.h"
#include "document/tracks/track_table.h"
#include "platform/editor_setting_values.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/project_open_fixture.h"
#include "storage/record_file_fixture.h"
#include "support/scoped_hook.h"

namespace {

// Where a project file keeps its format version, and the chord-diagram mode byte that files below
// version 119 lack.
constexpr size_t kActivationVersionByte = 19;
constexpr uint8_t kActivationChordMarker = 0x5A;
int32_t activationUndoSteps = 0;

class FepActivationLoading : public ProjectOpenFixture {
protected:
    void SetUp() override {
        ProjectOpenFixture::SetUp();
        NoteSetsInit();
        FepViewHooks view = InstalledHook(SetFepViewHooks);
        view.activate = FepActivate;
        previousView_ = SetFepViewHooks(view);
        PreviousFep = -1;
        PreviousFepCut = -1;
        paths_.clear();
        for (uint32_t notes : {kFirstNotes, kSecondNotes}) {
            paths_.push_back(Save(AddTrackWithNotes(notes, 1), "fep" + std::to_string(notes) + ".fep"));
            Reset();
        }
    }
    void TearDown() override {
        SetFepViewHooks(previousView_);
        PreviousFep = -1;
        PreviousFepCut = -1;
        ProjectOpenFixture::TearDown();
    }

public:
    // Adds the saved Fep quietly, without loading or opening it.
    int32_t AddQuietly(size_t which) const {
        return FepListAddFep(Wide(paths_[which]).c_str(), 0, false, 1, false, false);
    }

    static constexpr uint32_t kFirstNotes = 3;
    static constexpr uint32_t kSecondNotes = 5;
    std::vector<std::string> paths_;
    FepViewHooks previousView_{};
};

TEST_F(FepActivationLoading, AnUnloadedFepLoadsAndBecomesCurrent) {
    struct Row {
        const char* name;
        std::function<int32_t(FepActivationLoading&)> open;  // returns the entry expected current
        uint32_t notes;                                      // the notes of the current track afterwards
        int32_t previousFep;
    };
    const Row rows[] = {
        {"opened directly",
         [](FepActivationLoading& t) {
             const int32_t index = t.AddQuietly(0);
             FepActivate(index, 0, 0);
             return index;
         },
         kFirstNotes, -1},
        {"added with activation",
         [](FepActivationLoading& t) {
             return FepListAddFep(Wide(t.paths_[1]).c_str(), 0, true, 0, false, false);
         },
         kSecondNotes, -1},
        {"opened while another Fep is shown",
         [](FepActivationLoading& t) {
             const int32_t first = t.AddQuietly(0);
             const int32_t second = t.AddQuietly(1);
             FepActivate(first, 0, 0);
             EXPECT_EQ(CurrentFep, first) << "the first Fep did not open";
             FepActivate(second, -1, 0);
             EXPECT_GE(FepListEntries[first].track, 0) << "the Fep shown before was unloaded";
             return second;
         },
         kSecondNotes, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        const int32_t expected = row.open(*this);
        ASSERT_GE(expected, 0) << "the Fep could not be added";
        EXPECT_EQ(CurrentFep, expected) << "the Fep did not become current";
        const int32_t track = FepListEntries[expected].track;
        ASSERT_GE(track, 0) << "opening the Fep did not load its document";
        EXPECT_EQ(DLCurrentTrack, track) << "the loaded document's track is not the current track";
        EXPECT_EQ(DLTracks[track].noteLists[0].count, row.notes) << "another document was loaded";
        EXPECT_EQ(PreviousFep, row.previousFep) << "the Fep shown before is not remembered";
        EXPECT_TRUE(FepListIsValid());
    }
}

TEST_F(FepActivationLoading, AFirstLoadTakesTheAutoPitchToScaleSetting) {
    // A document loaded for the first time in this run takes the setting, whatever its file holds.
    const bool saved = DLSettings.autoPitchToScale;
    for (const bool setting : {true, false}) {
        SCOPED_TRACE(setting ? "setting on" : "setting off");
        TearDown();
        SetUp();
        DLSettings.autoPitchToScale = setting;
        const int32_t index = AddQuietly(0);
        ASSERT_GE(index, 0) << "the Fep could not be added";
        ASSERT_TRUE(FepListEnsureLoaded(index, nullptr, 0)) << "the Fep's document did not load";
        const int32_t track = FepListEntries[index].track;
        ASSERT_GE(track, 0);
        EXPECT_EQ((DLTracks[track].flags & kTrackFlagAutoScale) != 0, setting)
            << "the first load did not follow the Auto Pitch To Scale setting";
    }
    DLSettings.autoPitchToScale = saved;
}

TEST_F(FepActivationLoading, AnOlderSeparatedFepHasItsBarLinesRecalculated) {
    struct Row {
        const char* name;
        uint8_t version;
        const char16_t* sourcePath;
        const char16_t* uneditedPath;
        bool recalculated;
    };
    const Row rows[] = {
        {"a version-117 separation", 117, u"song.wav", u"", true},
        {"a version-117 Fep with only an unedited copy", 117, u"", u"song.fep.unedited", true},
        {"a version-117 Fep without separation paths", 117, u"", u"", false},
        {"a version-118 separation", 118, u"song.wav", u"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // An older file: its version byte and the layout it had, without the chord-diagram byte.
        Reset();
        const size_t viewBytesOfNoTracks = RecordFileBytes(Save(-1, "empty.fep")).size() - 38;
        const int32_t source = AddTrackWithNotes(2, 2);
        ASSERT_GE(source, 0);
        DLTracks[source].chordDiagramMode = kActivationChordMarker;
        std::vector<uint8_t> bytes = RecordFileBytes(Save(source, "older.fep"));
        Reset();
        bytes[kActivationVersionByte] = row.version;
        const size_t chordAt = bytes.size() - 8 - (viewBytesOfNoTracks + 4) - 1;
        ASSERT_EQ(bytes[chordAt], kActivationChordMarker) << "the chord-diagram byte is not where expected";
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(chordAt));
        const std::string path = RecordFilePath("older_separation.fep");
        WriteBytes(path, bytes);

        const int32_t index = FepListAddFep(Wide(path).c_str(), 0, false, 1, false, false);
        ASSERT_GE(index, 0) << "the Fep could not be added";
        std::u16string(row.sourcePath).copy(FepListEntries[index].sourcePath, 64);
        std::u16string(row.uneditedPath).copy(FepListEntries[index].uneditedPath, 64);
        FepListEntries[index].tempo = -1.0f;
        TimedStatusText[0] = 0;
        activationUndoSteps = 0;
        TrackCommandHooks commands = SetTrackCommandHooks(TrackCommandHooks{});
        const TrackCommandHooks installed = commands;
        commands.storeUndoStep = [] { ++activationUndoSteps; };
        SetTrackCommandHooks(commands);
        FepActivate(index, 0, 0);
        SetTrackCommandHooks(installed);
        const int32_t track = FepListEntries[index].track;
        ASSERT_GE(track, 0) << "the Fep's document did not load";
        EXPECT_EQ(DLCurrentTrack, track) << "the loaded Fep's track is not current";
        EXPECT_EQ(activationUndoSteps, row.recalculated ? 1 : 0) << "the undo steps before the recalculation are wrong";
        EXPECT_EQ(TimedStatusText[0] != 0, row.recalculated) << "the recalculation notice is wrong";
        EXPECT_EQ(FepListEntries[index].tempo, DLTrackTempo(track)) << "a Fep without a stored tempo did not take its track's";
        EXPECT_EQ(FepListEntries[index].tempo, FepListEntries[index].tempoCopy) << "the two tempo copies differ";
    }
}

}  // namespace
