// The video window follows the document made current: a Fep with a video opens the window on its
// source copy, loops it over the stored selected range when the selection starts inside it and seeks
// to the selection's start; a Fep without a video closes the window. A counter movie plays the source
// copy in a real SDL window under the test display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/activation/fep_activation.h"
#include "app/dialogs/video_player.h"
#include "app/dialogs/video_window.h"
#include "app/dialogs/video_window_controller.h"
#include "platform/startup_flags.h"
#include "document/feps/fep_loading.h"
#include "document/notes/note_set.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "audio_io/playback/fep_time_range.h"
#include "support/ffmpeg_sources.h"

namespace {

class ActivationVideo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        savedActive_ = AppIsActive;
        AppIsActive = 1;
        NoteSetsInit();
        FepListReset();
        const std::string movie = CounterMovie(12);
        ASSERT_FALSE(movie.empty()) << "ffmpeg made no movie";
        const size_t slash = movie.rfind('/');
        ASSERT_NE(slash, std::string::npos);
        // The Fep's project file sits beside the movie, which is its source copy.
        const std::u16string document = Utf8ToWide(movie.substr(0, slash + 1) + "activation_video.fep");
        fep_ = FepCreate(document.c_str(), 0, 1, 0);
        ASSERT_GE(fep_, 0) << "the Fep could not be made";
        FepListEntries[fep_].fepperState = kFepperStateFinished;
        movieName_ = Utf8ToWide(movie.substr(slash + 1));
    }
    void TearDown() override {
        VideoWindowClose();
        if (fep_ >= 0) FepUnload(fep_, 1, 0);
        FepListReset();
        AppIsActive = savedActive_;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void GiveVideo() const {
        WideCopy(FepListEntries[fep_].sourceCopyName, kFepPathCapacity, movieName_.c_str());
    }

    int32_t fep_ = -1;
    std::u16string movieName_;
    uint8_t savedActive_ = 0;
};

TEST_F(ActivationVideo, AFepWithAVideoOpensLoopsAndSeeksIt) {
    struct Row {
        const char* name;
        float rangeStart;  // the stored selected range; -1 none
        float rangeEnd;
        bool loops;
    };
    const Row rows[] = {
        {"a stored range loops the video over it", 4.0f, 6.0f, true},
        {"without a stored range nothing loops", -1.0f, -1.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        GiveVideo();
        CurrentFep = fep_;
        SetCurrentFepTimeRange(row.rangeStart, row.rangeEnd, false);
        FepActivate(fep_, 0, 0);
        ASSERT_NE(VideoWindowController(), nullptr) << "the video window was not opened on the Fep's video";
        const QDVideoWindowController& window = *VideoWindowController();
        ASSERT_NE(NoteSelectionSet, nullptr);
        ASSERT_GE(NoteSelectionSet->end, 0.0f);
        EXPECT_FLOAT_EQ(window.seekTime(), std::max(0.0f, NoteSelectionSet->start))
            << "the video was not sought to the selection's start";
        if (row.loops) {
            ASSERT_NE(window.loopPlayer(), nullptr) << "the video does not loop over the stored range";
            EXPECT_DOUBLE_EQ(window.loopPlayer()->loopStart(), 4.0) << "the video does not loop from the range's start";
            EXPECT_DOUBLE_EQ(window.loopPlayer()->loopDuration(), 2.0) << "the video does not loop over the range";
        } else {
            EXPECT_EQ(window.loopPlayer(), nullptr) << "a video looped without a stored range";
        }
    }
}

TEST_F(ActivationVideo, AFepWithoutAVideoClosesTheWindow) {
    GiveVideo();
    FepActivate(fep_, 0, 0);
    ASSERT_NE(VideoWindowController(), nullptr) << "the video window was not opened on the Fep's video";
    FepListEntries[fep_].sourceCopyName[0] = 0;
    FepActivate(fep_, 0, 0);
    EXPECT_EQ(VideoWindowController(), nullptr) << "a Fep without a video left the video window open";
}

}  // namespace
