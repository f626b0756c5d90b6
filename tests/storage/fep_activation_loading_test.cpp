// Opening an unloaded Fep with the FepList's own loading service, under the ranked locks the program
// creates (debug builds stop a lock taken out of order): the document loads, its track becomes the
// current one, and the Fep shown before is remembered; whether it is opened directly, added with
// activation, or opened while another Fep is shown.
#include <functional>
#include <string>
#include <vector>

#include "document/fep_loading.h"
#include "document/fep_name_kinds.h"
#include "document/fep_view_hooks.h"
#include "document/note_set.h"
#include "document/previous_fep.h"
#include "document/track_table.h"
#include "platform/editor_setting_values.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/project_open_fixture.h"

namespace {

class FepActivationLoading : public ProjectOpenFixture {
protected:
    void SetUp() override {
        ProjectOpenFixture::SetUp();
        NoteSetsInit();
        FepViewHooks view{};
        view.ensureLoaded = [](int32_t fep) { return FepListEnsureLoaded(fep, nullptr, 0); };
        view.isPalette = FepListEntryIsPalette;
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

}  // namespace
